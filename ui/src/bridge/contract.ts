import type { LibraryItem, PageMeta, Paginated, PagesSession, SessionUser } from './types';

/** Reads a reply: the value as T, or undefined when it does not have that shape. */
export type Reader<T> = (value: unknown) => T | undefined;

const string: Reader<string> = (v) => (typeof v === 'string' ? v : undefined);
const boolean: Reader<boolean> = (v) => (typeof v === 'boolean' ? v : undefined);
const u32: Reader<number> = (v) => (typeof v === 'number' && Number.isInteger(v) && v >= 0 && v < 2 ** 32 ? v : undefined);
const nothing: Reader<null> = (v) => (v === null ? null : undefined);

function nullable<T>(read: Reader<T>): Reader<T | null> {
  return (v) => (v === null ? null : read(v));
}

/** A member the core writes as null when it has no value; missing reads as null too. */
function optional<T>(read: Reader<T>): Reader<T | null> {
  return (v) => (v === null || v === undefined ? null : read(v));
}

/** An object with every member of T read by its own reader; other members are dropped. */
function record<T>(members: { [K in keyof T]-?: Reader<T[K]> }): Reader<T> {
  return (v) => {
    if (typeof v !== 'object' || v === null || Array.isArray(v)) return undefined;
    const out: Partial<T> = {};
    for (const name of Object.keys(members) as (keyof T)[]) {
      const member = members[name]((v as Record<PropertyKey, unknown>)[name]);
      if (member === undefined) return undefined;
      out[name] = member;
    }
    return out as T;
  };
}

function arrayOf<T>(read: Reader<T>): Reader<T[]> {
  return (v) => {
    if (!Array.isArray(v)) return undefined;
    const out: T[] = [];
    for (const item of v) {
      const element = read(item);
      if (element === undefined) return undefined;
      out.push(element);
    }
    return out;
  };
}

/** The records the core hands to the interface, member by member. */
export const readSessionUser = record<SessionUser>({ id: string, email: string, name: string, role: string });
const readPageMeta = record<PageMeta>({ page: u32, limit: u32, total: u32, totalPages: u32 });
const readLibraryItem = record<LibraryItem>({
  id: string,
  title: string,
  description: optional(string),
  delivery: string,
  allowOffline: boolean,
  availability: string,
  expiresAt: optional(string),
});
const readLibraryPage = record<Paginated<LibraryItem>>({ items: arrayOf(readLibraryItem), meta: readPageMeta });
const readPagesSession = record<PagesSession>({
  id: string,
  title: string,
  sessionId: string,
  pageCount: u32,
  window: u32,
  watermark: string,
});

/** Argument types as the contract names them, and their values in the page. */
interface ArgumentTypes {
  u32: number;
  f32: number;
  boolean: boolean;
  string: string;
}
export type ArgumentSpec = readonly [name: string, type: keyof ArgumentTypes];

export interface CommandSpec<Args extends readonly ArgumentSpec[], Answer> {
  name: string;
  args: Args;
  /** The answer as the contract names it ("SessionUser | null", "bytes", ...). */
  answer: string;
  read: Reader<Answer>;
}

/** The argument object a command takes: each name with its type's value. */
export type ArgumentsOf<S> =
  S extends CommandSpec<infer Args, unknown>
    ? { [A in Args[number] as A[0]]: ArgumentTypes[A[1]] }
    : never;

function spec<const Args extends readonly ArgumentSpec[], Answer>(
  name: string,
  answer: string,
  read: Reader<Answer>,
  args: Args,
): CommandSpec<Args, Answer> {
  return { name, args, answer, read };
}

const noReply: Reader<never> = () => undefined;

/**
 * Every command of the core, as its dispatcher registers it (contract.json is the
 * dispatcher's own copy; a test keeps the two equal).
 */
export const commands = {
  getServer: spec('get_server', 'string | null', nullable(string), []),
  restartApp: spec('restart_app', 'never', noReply, []),
  startBrowserLogin: spec('start_browser_login', 'null', nothing, []),
  takePendingAuth: spec('take_pending_auth', 'SessionUser | null', nullable(readSessionUser), []),
  takePendingLink: spec('take_pending_link', 'string | null', nullable(string), []),
  login: spec('login', 'SessionUser', readSessionUser, [
    ['email', 'string'],
    ['password', 'string'],
  ]),
  logout: spec('logout', 'null', nothing, []),
  me: spec('me', 'SessionUser | null', nullable(readSessionUser), []),
  library: spec('library', 'Paginated<LibraryItem>', readLibraryPage, [['page', 'u32']]),
  openPdf: spec('open_pdf', 'PagesSession', readPagesSession, [['pdfId', 'string']]),
  getPage: spec('get_page', 'bytes', noReply, [
    ['page', 'u32'],
    ['focus', 'boolean'],
    ['scale', 'f32'],
  ]),
  seek: spec('seek', 'null', nothing, [['page', 'u32']]),
  closeSession: spec('close_session', 'null', nothing, []),
} as const;
