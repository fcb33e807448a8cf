/**
 * Reads a reply: the value as T, or undefined when it does not have that shape.
 * `type` is the name the core's contract gives that shape.
 */
export interface Reader<T> {
  (value: unknown): T | undefined;
  type: string;
}

function reader<T>(type: string, read: (value: unknown) => T | undefined): Reader<T> {
  return Object.assign(read, { type });
}

const string = reader('string', (v) => (typeof v === 'string' ? v : undefined));
const boolean = reader('boolean', (v) => (typeof v === 'boolean' ? v : undefined));
const u32 = reader('u32', (v) => (typeof v === 'number' && Number.isInteger(v) && v >= 0 && v < 2 ** 32 ? v : undefined));
const nothing = reader('null', (v) => (v === null ? null : undefined));

function nullable<T>(read: Reader<T>): Reader<T | null> {
  return reader(`${read.type} | null`, (v) => (v === null ? null : read(v)));
}

/** A member that may be left out: the core writes it as null when it has no value, and missing reads as null. */
interface OptionalReader<T> extends Reader<T | null> {
  optional: true;
}

function optional<T>(read: Reader<T>): OptionalReader<T> {
  const readOptional = reader(`${read.type} | null`, (v) => (v === null || v === undefined ? null : read(v)));
  return Object.assign(readOptional, { optional: true as const });
}

/** What a reader reads. */
export type ReadBy<R> = R extends Reader<infer T> ? T : never;

type Members = Record<string, Reader<unknown>>;

/** The record a member list reads: each member's value, optional where its reader is. */
type RecordOf<M extends Members> = {
  [K in keyof M as M[K] extends OptionalReader<unknown> ? never : K]: ReadBy<M[K]>;
} & { [K in keyof M as M[K] extends OptionalReader<unknown> ? K : never]?: ReadBy<M[K]> } extends infer R
  ? { [K in keyof R]: R[K] }
  : never;

/** A record: an object with every member read by its own reader, in the contract's order; other members are dropped. */
export interface RecordReader<T> extends Reader<T> {
  members: { name: string; type: string }[];
}

function record<M extends Members>(type: string, members: M): RecordReader<RecordOf<M>> {
  const names = Object.keys(members);
  const read = reader<RecordOf<M>>(type, (v) => {
    if (typeof v !== 'object' || v === null || Array.isArray(v)) return undefined;
    const out: Record<string, unknown> = {};
    for (const name of names) {
      const member = members[name]((v as Record<string, unknown>)[name]);
      if (member === undefined) return undefined;
      out[name] = member;
    }
    return out as RecordOf<M>;
  });
  return Object.assign(read, { members: names.map((name) => ({ name, type: members[name].type })) });
}

function arrayOf<T>(read: Reader<T>): Reader<T[]> {
  return reader(`${read.type}[]`, (v) => {
    if (!Array.isArray(v)) return undefined;
    const out: T[] = [];
    for (const item of v) {
      const element = read(item);
      if (element === undefined) return undefined;
      out.push(element);
    }
    return out;
  });
}

// The records the core hands to the interface, with the server's member names. Their types are what these
// readers read (below), so a record is described once.
const readSessionUser = record('SessionUser', { id: string, email: string, name: string, role: string });
const readPageMeta = record('PageMeta', { page: u32, limit: u32, total: u32, totalPages: u32 });
const readLibraryItem = record('LibraryItem', {
  id: string,
  title: string,
  description: optional(string),
  delivery: string,
  allowOffline: boolean,
  availability: string,
  expiresAt: optional(string),
});
const readLibraryPage = record('Paginated<LibraryItem>', {
  items: arrayOf(readLibraryItem),
  meta: readPageMeta,
});
const readPagesSession = record('PagesSession', {
  id: string,
  title: string,
  sessionId: string,
  pageCount: u32,
  window: u32,
  watermark: string,
});

/** The records the core hands to the interface. */
export const records = [readSessionUser, readPageMeta, readLibraryItem, readLibraryPage, readPagesSession];

export type SessionUser = ReadBy<typeof readSessionUser>;
export type PageMeta = ReadBy<typeof readPageMeta>;
export type LibraryItem = ReadBy<typeof readLibraryItem>;
export type LibraryPage = ReadBy<typeof readLibraryPage>;
export type PagesSession = ReadBy<typeof readPagesSession>;

/** Argument types as the contract names them, and their values in the page. */
interface ArgumentTypes {
  u32: number;
  f32: number;
  boolean: boolean;
  string: string;
}
export type ArgumentEntry = readonly [name: string, type: keyof ArgumentTypes];

export interface CommandEntry<Args extends readonly ArgumentEntry[], Answer> {
  name: string;
  args: Args;
  /** The answer as the contract names it ("SessionUser | null", "bytes", ...). */
  answer: string;
  read: Reader<Answer>;
}

/** The argument object a command takes: each name with its type's value. */
export type ArgumentsOf<S> =
  S extends CommandEntry<infer Args, unknown>
    ? { [A in Args[number] as A[0]]: ArgumentTypes[A[1]] }
    : never;

/** A command's arguments in the contract's order, as an operation's parameters. */
export type ParametersOf<S> =
  S extends CommandEntry<infer Args, unknown>
    ? { -readonly [I in keyof Args]: Args[I] extends ArgumentEntry ? ArgumentTypes[Args[I][1]] : never }
    : never;

/** What an operation returns: a promise of the answer read from the reply, or of nothing where the answer is null. */
export type ReplyOf<S> = S extends CommandEntry<readonly ArgumentEntry[], infer Answer> ? Reply<Answer> : never;
type Reply<Answer> = [Answer] extends [null] ? Promise<void> : Promise<Answer>;

function command<const Args extends readonly ArgumentEntry[], Answer>(
  name: string,
  read: Reader<Answer>,
  args: Args,
): CommandEntry<Args, Answer> {
  return { name, args, answer: read.type, read };
}

/** No JSON answer: raw bytes through the ipc scheme, or none at all. */
const bytes = reader<never>('bytes', () => undefined);
const never = reader<never>('never', () => undefined);

/**
 * Every command of the core, as its dispatcher registers it (contract.json is the
 * dispatcher's own copy; a test keeps the two equal).
 */
export const commands = {
  getServer: command('get_server', nullable(string), []),
  restartApp: command('restart_app', never, []),
  startBrowserLogin: command('start_browser_login', nothing, []),
  takePendingAuth: command('take_pending_auth', nullable(readSessionUser), []),
  takePendingLink: command('take_pending_link', nullable(string), []),
  login: command('login', readSessionUser, [
    ['email', 'string'],
    ['password', 'string'],
  ]),
  logout: command('logout', nothing, []),
  me: command('me', nullable(readSessionUser), []),
  library: command('library', readLibraryPage, [['page', 'u32']]),
  openPdf: command('open_pdf', readPagesSession, [['pdfId', 'string']]),
  getPage: command('get_page', bytes, [
    ['page', 'u32'],
    ['focus', 'boolean'],
    ['scale', 'f32'],
  ]),
  seek: command('seek', nothing, [['page', 'u32']]),
  closeSession: command('close_session', nothing, []),
} as const;

type Commands = typeof commands;

/**
 * The commands the bridge calls as the table has them, in its order. The others: the core restarts
 * itself and signs in from the browser, and pages come as raw bytes over the page scheme (the bridge's
 * own getPage).
 */
const notCalledAsTheyAre = ['restartApp', 'login', 'getPage'] as const;
export type BridgeCommand = Exclude<keyof Commands, (typeof notCalledAsTheyAre)[number]>;
export const bridgeCommands = (Object.keys(commands) as (keyof Commands)[]).filter(
  (key): key is BridgeCommand => !(notCalledAsTheyAre as readonly string[]).includes(key),
);

/** An operation's positional parameters as the command's named arguments. */
export function namedArguments<S extends CommandEntry<readonly ArgumentEntry[], unknown>>(
  entry: S,
  params: readonly unknown[],
): ArgumentsOf<S> {
  return Object.fromEntries(entry.args.map(([name], i) => [name, params[i]])) as ArgumentsOf<S>;
}

/**
 * One operation per command, typed from the table above: its arguments positionally, in the
 * contract's order, and its reply. The bridge's command operations are this type, so a command
 * whose table line and call site disagree does not compile.
 */
export type CommandOperations = {
  [K in keyof Commands]: (...args: ParametersOf<Commands[K]>) => ReplyOf<Commands[K]>;
};
