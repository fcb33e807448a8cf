// Wrong answers to the requests of the document server's API, made from a
// seeded source: every kind of status, bodies of every type and of sizes up to
// past the limits the program reads, broken JSON and broken HTTP framing, slow,
// stalled and cut deliveries. An answer is bytes for a socket and how to send
// them; hostile-relay.mjs sends them.
import { STATUS_CODES } from 'node:http';

const KiB = 1024;
const MiB = 1024 * KiB;
// What the program reads of an answer: a page image up to 64 MiB (max_page_answer_size), a library page up to
// 32 MiB (max_library_answer_size), anything else up to 4 MiB (max_record_answer_size, max_refusal_size).
export const recordLimit = 4 * MiB;
export const libraryLimit = 32 * MiB;
export const pageLimit = 64 * MiB;

const routes = [
  ['POST', /^\/api\/auth\/login$/, 'login'],
  ['GET', /^\/api\/auth\/me$/, 'me'],
  ['POST', /^\/api\/auth\/logout$/, 'logout'],
  ['GET', /^\/api\/library$/, 'library'],
  ['POST', /^\/api\/pdf\/[^/]+\/open$/, 'open'],
  ['GET', /^\/api\/pdf\/[^/]+\/pages\/[^/]+$/, 'page'],
  ['POST', /^\/api\/pdf\/[^/]+\/seek$/, 'seek'],
  ['GET', /^\/api\/devices$/, 'devices'],
  ['POST', /^\/api\/devices\/register$/, 'register'],
];

/** The API endpoint a request is for, or null (the browser's login page, say). */
export function endpointOf(method, target) {
  const path = target.split('?')[0];
  return routes.find(([m, pattern]) => m === method && pattern.test(path))?.[2] ?? null;
}

// ---- bodies: lists of buffers; a long run shares one buffer among its pieces

const utf8 = (text) => Buffer.from(text, 'utf8');
const bytes = (text) => Buffer.from(text, 'latin1');
const size = (pieces) => pieces.reduce((sum, piece) => sum + piece.length, 0);

// `length` bytes (fewer when the unit does not divide it) of whole copies of `unit`.
function repeated(unit, length) {
  const piece = Buffer.concat(Array(Math.max(1, Math.floor((64 * KiB) / unit.length))).fill(unit));
  const pieces = [];
  let left = length;
  for (; left >= piece.length; left -= piece.length) pieces.push(piece);
  if (left >= unit.length) pieces.push(piece.subarray(0, left - (left % unit.length)));
  return pieces;
}

// JSON with what JSON.stringify cannot write: raw bytes (invalid UTF-8, numbers
// out of every range, nesting past any limit), long strings kept as shared
// pieces, and objects that name a member twice.
const RAW = Symbol('raw');
const MEMBERS = Symbol('members');
const raw = (...pieces) => ({ [RAW]: pieces.flat().map((p) => (typeof p === 'string' ? utf8(p) : p)) });
const longString = (unit, length) => raw('"', repeated(utf8(unit), length), '"');
const members = (...pairs) => ({ [MEMBERS]: pairs });
const deep = (depth) => raw('['.repeat(depth) + ']'.repeat(depth));

function json(value) {
  const out = [];
  let pending = '';
  const flush = () => {
    if (pending) out.push(utf8(pending));
    pending = '';
  };
  const write = (v) => {
    if (v?.[RAW]) {
      flush();
      out.push(...v[RAW]);
    } else if (v?.[MEMBERS] || (v && typeof v === 'object' && !Array.isArray(v))) {
      const pairs = v[MEMBERS] ?? Object.entries(v);
      pending += '{';
      pairs.forEach(([key, member], i) => {
        pending += `${i ? ',' : ''}${JSON.stringify(key)}:`;
        write(member);
      });
      pending += '}';
    } else if (Array.isArray(v)) {
      pending += '[';
      v.forEach((element, i) => {
        if (i) pending += ',';
        write(element);
      });
      pending += ']';
    } else {
      pending += JSON.stringify(v);
    }
  };
  write(value);
  flush();
  return out;
}

const riff = (payload) => {
  const header = Buffer.alloc(20);
  header.write('RIFF', 0, 'latin1');
  header.writeUInt32LE(payload.length + 12, 4);
  header.write('WEBPVP8 ', 8, 'latin1');
  header.writeUInt32LE(payload.length, 16);
  return [header, payload];
};

const family = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}\u200D\u{1F466}';
const flags = '\u{1F1EE}\u{1F1F7}\u{1F1EB}\u{1F1F7}';
const markup = '<img src=x onerror="window.__hostile=true"><script>window.__hostile=true</script><b>bold</b>';

// What a refusal's "message" is: every shape the rule for choosing the text
// meets, and texts that are long, broken or hard to lay out.
const messages = [
  ['1,001 letters', 'm'.repeat(1001)],
  ['100,000 letters', longString('m', 100_000)],
  ['100,000 Persian letters with vowel signs', longString('\u0628\u0650', 200_000)],
  ['a string past the limit', longString('x', recordLimit)],
  ['a string of 40 MiB', longString('y', 40 * MiB)],
  ['an array of 100,000-letter strings', raw('[', Array.from({ length: 30 }, (_, i) => [i ? ',' : '', ...longString('z', 100_000)[RAW]]).flat(), ']')],
  ['an array led by a number', [404, 'Not Found']],
  ['an array led by an empty string', ['', 'x']],
  ['an empty array', []],
  ['an empty string', ''],
  ['null', null],
  ['an object', { text: 'Not Found' }],
  ['a number', 42],
  ['true', true],
  ['bytes that are not UTF-8', raw('"', bytes('Bad \xff\xfe bytes \xc3\x28 \xed\xa0\x80 \xc0\xaf '), repeated(utf8('\u00e9'), 6000), '"')],
  ['a lone surrogate', raw('"\\ud800', 'w'.repeat(2000), '"')],
  ['markup and script', markup.repeat(30)],
  ['joined characters', family.repeat(1500) + flags.repeat(500)],
  ['one letter under 100,000 combining marks', `a${'\u0301'.repeat(100_000)}`],
  ['direction marks and control characters', `\u202e${'abc\u0000\u0007\u2028\n\t'.repeat(2000)}`],
  ['nested 100,000 deep', deep(100_000)],
  ['a number of 100,000 digits', raw('1'.repeat(100_000))],
];

// Values put in place of one member of a right answer.
const wrongValues = [
  ['2^32', raw('4294967296')],
  ['2^32 - 1', 4294967295],
  ['-1', -1],
  ['1.5', 1.5],
  ['1e400', raw('1e400')],
  ['400 digits', raw('9'.repeat(400))],
  ['-0', raw('-0')],
  ['10.0', raw('10.0')],
  ['leading zeros', raw('007')],
  ['an empty string', ''],
  ['null', null],
  ['true', true],
  ['[]', []],
  ['{}', {}],
  ['a number as text', '12'],
  ['a string of 1 MiB', longString('s', MiB)],
  ['bytes that are not UTF-8', raw('"', bytes('\xff\xfe\xc3\x28'), '"')],
  ['a lone surrogate', raw('"\\udc00"')],
  ['NaN', raw('NaN')],
  ['129 deep', deep(129)],
  ['100,000 deep', deep(100_000)],
];

const successStatuses = [200, 200, 200, 200, 201, 202, 203, 204, 206, 226, 299];
const refusalStatuses = [300, 301, 302, 304, 400, 401, 403, 404, 405, 409, 413, 418, 422, 429, 500, 502, 503, 504, 599];
const success = (status) => status >= 200 && status <= 299;
const limitOf = (endpoint, status) => {
  if (!success(status)) return recordLimit;
  return { page: pageLimit, library: libraryLimit }[endpoint] ?? recordLimit;
};

// Members of a parsed answer, as paths, looking into the first items of a list only.
function paths(value, prefix = []) {
  if (Array.isArray(value)) return value.slice(0, 3).flatMap((element, i) => paths(element, [...prefix, i]));
  if (value && typeof value === 'object') {
    return Object.entries(value).flatMap(([key, member]) => [[...prefix, key], ...paths(member, [...prefix, key])]);
  }
  return [];
}

function withMember(record, path, change) {
  const copy = structuredClone(record);
  const parent = path.slice(0, -1).reduce((at, key) => at[key], copy);
  change(parent, path.at(-1));
  return copy;
}

const parsed = (answer) => {
  try {
    return JSON.parse(answer.body.toString('utf8'));
  } catch {
    return null;
  }
};

// A right answer wrong in one place.
function mutated(record, rng) {
  const found = paths(record);
  if (found.length === 0) return { body: json({ unexpected: true }), how: 'not a record' };
  const path = rng.pick(found);
  const where = path.join('.');
  switch (rng.pick(['value', 'value', 'value', 'removed', 'twice'])) {
    case 'value': {
      const [name, value] = rng.pick(wrongValues);
      return { body: json(withMember(record, path, (parent, key) => { parent[key] = value; })), how: `${where} = ${name}` };
    }
    case 'removed':
      return { body: json(withMember(record, path, (parent, key) => {
        if (Array.isArray(parent)) parent.splice(key, 1);
        else delete parent[key];
      })), how: `${where} removed` };
    default: {
      const [name, value] = rng.pick(wrongValues);
      const changed = withMember(record, path, (parent, key) => {
        if (!Array.isArray(parent)) parent[key] = members([key, parent[key]], [key, value]);
      });
      // The marker sits in the member's place: write its pairs into the parent object.
      const lift = (v) => {
        if (Array.isArray(v)) return v.map(lift);
        if (v && typeof v === 'object' && !v[RAW] && !v[MEMBERS]) {
          return members(...Object.entries(v).flatMap(([key, member]) => (member?.[MEMBERS] ? member[MEMBERS] : [[key, lift(member)]])));
        }
        return v;
      };
      return { body: json(lift(changed)), how: `${where} given twice, then ${name}` };
    }
  }
}

// A right answer with a value at the far end of what it may hold, or past it.
function extreme(endpoint, record, rng) {
  const manyOf = (item, count, vary) => Array.from({ length: count }, (_, i) => vary(structuredClone(item), i));
  const set = (changes) => ({ ...record, ...changes });
  const options = {
    library: () => {
      const item = record.items?.[0] ?? {};
      return rng.pick([
        ['10,000 items', set({ items: manyOf(item, 10_000, (copy, i) => ({ ...copy, id: `${String(i).padStart(8, '0')}-0000-4000-8000-000000000000`, title: `Item ${i}` })) })],
        ['the same item twice', set({ items: [item, item] })],
        ['counts of 2^32 - 1', set({ meta: { page: 4294967295, limit: 4294967295, total: 4294967295, totalPages: 4294967295 } })],
        ['a title of 100,000 letters and a description of 1 MiB', set({ items: [{ ...item, title: 't'.repeat(100_000), description: longString('d', MiB) }] })],
        ['an id that is not a document id', set({ items: [{ ...item, id: '../../api/auth/logout?x=1#y' }] })],
      ]);
    },
    open: () => rng.pick([
      ['a window and page count of 2^32 - 1', set({ window: 4294967295, pageCount: 4294967295 })],
      ['no pages', set({ pageCount: 0 })],
      ['a window of 0', set({ window: 0 })],
      ['a title of 1 MiB', set({ title: longString('T', MiB) })],
      ['a session id of 64 KiB', set({ sessionId: 'S'.repeat(64 * KiB) })],
      ['a document id with a path in it', set({ id: '../../../api/auth/logout' })],
      ['delivery FILE', { delivery: 'FILE' }],
    ]),
    me: () => rng.pick([
      ['an e-mail address of 100,000 letters', set({ email: 'e'.repeat(100_000) })],
      ['an e-mail address with markup', set({ email: markup })],
    ]),
    devices: () => rng.pick([
      ['10,000 devices, none of them this one', set({ items: manyOf({ id: 'x', status: 'ACTIVE' }, 10_000, (copy, i) => ({ ...copy, id: `other-${i}` })) })],
      ['every device revoked', set({ items: (record.items ?? []).map((row) => ({ ...row, status: 'REVOKED' })) })],
    ]),
    register: () => rng.pick([
      ['a device id of 1 MiB', set({ id: 'D'.repeat(MiB) })],
      ['a device id with control characters', set({ id: 'a\nb\u0000c"\\d' })],
    ]),
  }[endpoint];
  if (!options || !record) return mutated(record ?? {}, rng);
  const [how, value] = options();
  return { body: json(value), how };
}

// ---- what the body is

const contents = [
  { name: 'no body', status: 'any', make: () => ({ body: [] }) },
  {
    name: 'an HTML page',
    status: 'any',
    make: () => ({ type: 'text/html; charset=utf-8', body: [utf8(`<!doctype html><html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1><script>window.__hostile=true</script>${markup}</body></html>`)] }),
  },
  {
    name: 'random bytes',
    status: 'any',
    make: ({ rng }) => ({ type: rng.pick(['image/webp', 'application/json', 'application/octet-stream', null]), body: [rng.bytes(rng.pick([1, 7, 4096, 200_000]))] }),
  },
  { name: 'a WebP header over nothing', status: 'success', make: ({ rng }) => ({ type: 'image/webp', body: riff(rng.bytes(rng.pick([0, 10, 30_000]))) }) },
  {
    name: 'a page cut in half',
    status: 'success',
    make: ({ sample, rng }) => {
      const page = sample('page');
      return { type: 'image/webp', body: page ? [page.subarray(0, page.length >> 1)] : riff(rng.bytes(5000)) };
    },
  },
  {
    name: "another endpoint's answer",
    status: 'success',
    make: ({ sample, rng, endpoint }) => {
      const other = rng.pick(['me', 'library', 'open', 'page', 'devices', 'register'].filter((e) => e !== endpoint && sample(e)));
      return { type: other === 'page' ? 'image/webp' : 'application/json', body: other ? [sample(other)] : [], how: other ?? 'none yet' };
    },
  },
  {
    name: 'bytes past the limit',
    status: 'any',
    make: ({ endpoint, status }) => {
      const page = endpoint === 'page' && success(status);
      const length = limitOf(endpoint, status) + 1;
      return { type: 'application/octet-stream', body: page ? [...riff(Buffer.alloc(0)), ...repeated(bytes('\x9d'), length - 20)] : repeated(bytes('{'), length) };
    },
  },
  { name: 'JSON nested 100,000 deep', status: 'any', make: () => ({ type: 'application/json', body: deep(100_000)[RAW] }) },
  ...messages.map(([name, value]) => ({
    name: `message: ${name}`,
    status: 'refusal',
    make: () => ({ type: 'application/json', body: json({ message: value }) }),
  })),
  {
    name: 'message given twice',
    status: 'refusal',
    make: () => ({ type: 'application/json', body: json(members(['message', 'first'], ['message', 'second'.repeat(1000)])) }),
  },
  ...['first', 'second', 'third'].map((n) => ({
    name: `the right answer, one member wrong (${n})`,
    status: 'success',
    make: async ({ real, rng }) => ({ type: 'application/json', ...mutated(parsed(await real()) ?? {}, rng) }),
  })),
  {
    name: 'the right answer at an extreme',
    status: 'success',
    make: async ({ real, rng, endpoint }) => ({ type: 'application/json', ...extreme(endpoint, parsed(await real()), rng) }),
  },
  {
    name: 'the right answer, its JSON broken',
    status: 'success',
    make: async ({ real, rng }) => {
      const body = (await real()).body;
      const [how, pieces] = rng.pick([
        ['bytes after it', [body, utf8(' x')]],
        ['twice', [body, body]],
        ['cut short', [body.subarray(0, Math.max(0, body.length - 3))]],
        ['a byte-order mark first', [utf8('\ufeff'), body]],
        ['an unknown member 100,000 deep', [body.subarray(0, Math.max(0, body.length - 1)), utf8(',"extra":'), ...deep(100_000)[RAW], utf8('}')]],
      ]);
      return { type: 'application/json', body: pieces, how };
    },
  },
  {
    name: 'the right answer padded to the limit',
    status: 'success',
    make: async ({ real, rng, endpoint }) => {
      const answer = await real();
      const record = parsed(answer);
      if (endpoint === 'page' || !record || Array.isArray(record)) return { type: answer.headers['content-type'], body: [answer.body], how: 'unpadded' };
      const past = rng.chance(0.5);
      const base = size(json({ ...record, pad: '' }));
      return { type: 'application/json', body: json({ ...record, pad: longString('p', limitOf(endpoint, 200) - base + (past ? 1 : 0)) }), how: past ? 'one byte past' : 'exactly' };
    },
  },
  {
    // As a relay that appends to every answer would: the real page, then bytes its container does not count.
    name: 'the right answer padded past its declared size',
    status: 'success',
    make: async ({ real, rng, endpoint }) => {
      const answer = await real();
      if (endpoint !== 'page' || answer.status < 200 || answer.status > 299) return { type: answer.headers['content-type'], body: [answer.body], how: 'not a page, unpadded' };
      const [how, padding] = rng.pick([
        ['1 byte', 1],
        ['1 MiB', MiB],
        ['8 MiB', 8 * MiB],
        ['48 MiB', 48 * MiB],
        ['to the limit', pageLimit - answer.body.length],
        ['one byte past the limit', pageLimit - answer.body.length + 1],
      ]);
      return { type: 'image/webp', body: [answer.body, ...repeated(bytes('\0'), padding)], how };
    },
  },
];

// ---- how the answer is framed: status line, headers and body encoding

const chunked = (body) => [...body.filter((p) => p.length).flatMap((p) => [bytes(`${p.length.toString(16)}\r\n`), p, bytes('\r\n')]), bytes('0\r\n\r\n')];
const headOf = (line, headers) => [bytes(`${line}\r\n${headers.map(([name, value]) => `${name}: ${value}\r\n`).join('')}\r\n`)];

const framings = [
  ...Array(3).fill({ name: 'length, then closed', make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['Content-Length', size(body)], ['Connection', 'close']]), body }) }),
  { name: 'length, kept alive', keepAlive: true, make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['Content-Length', size(body)]]), body }) },
  { name: 'chunked', make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['Transfer-Encoding', 'chunked']]), body: chunked(body) }) },
  { name: 'chunked, a size that is not hex', make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['Transfer-Encoding', 'chunked']]), body: [bytes('zz\r\n'), ...body] }) },
  { name: 'chunked, a size past the end', make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['Transfer-Encoding', 'chunked']]), body: [bytes(`${(size(body) + 1000).toString(16)}\r\n`), ...body] }) },
  { name: 'chunked, a size of 2^64 - 1', make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['Transfer-Encoding', 'chunked']]), body: [bytes('ffffffffffffffff\r\n'), ...body] }) },
  { name: 'a length past the body', make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['Content-Length', size(body) + 1000]]), body }) },
  { name: 'a length short of the body', keepAlive: true, make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['Content-Length', size(body) >> 1]]), body }) },
  { name: 'two different lengths', make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['Content-Length', size(body)], ['Content-Length', size(body) + 1]]), body }) },
  { name: 'no length, ended by closing', make: ({ line, typed, body }) => ({ head: headOf(line, typed), body }) },
  { name: 'compressed without being asked', make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['Content-Encoding', 'gzip'], ['Content-Length', size(body)]]), body }) },
  { name: 'a header of 1 MiB', make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ['X-Hostile', 'h'.repeat(MiB)], ['Content-Length', size(body)]]), body }) },
  { name: '10,000 headers', make: ({ line, typed, body }) => ({ head: headOf(line, [...typed, ...Array.from({ length: 10_000 }, (_, i) => [`X-Hostile-${i}`, 'v']), ['Content-Length', size(body)]]), body }) },
  { name: 'an HTTP/1.0 status line', make: ({ status, typed, body }) => ({ head: headOf(`HTTP/1.0 ${status} ${STATUS_CODES[status] ?? 'Whatever'}`, [...typed, ['Content-Length', size(body)]]), body }) },
  {
    name: 'an odd reason phrase',
    make: ({ status, typed, body, rng }) => ({ head: headOf(`HTTP/1.1 ${status}${rng.pick(['', ' ', ' \x80\xff\xfe', ` ${'r'.repeat(100_000)}`])}`, [...typed, ['Content-Length', size(body)]]), body }),
  },
  {
    name: 'a broken status line',
    make: ({ typed, body, rng }) => ({
      head: headOf(rng.pick(['HTTP/1.1 2000 OK', 'HTTP/1.1 20 OK', 'HTTP/1.1 abc', 'HTTP/2 200', 'ICY 200 OK', 'HTTP/1.1 -200 OK', '\x00\x01\x02\x03']), [...typed, ['Content-Length', size(body)]]),
      body,
    }),
  },
  {
    name: 'an interim answer first',
    make: ({ line, typed, body, rng }) => ({
      head: [bytes(rng.pick(['HTTP/1.1 100 Continue\r\n\r\n', 'HTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n', 'HTTP/1.1 100 Continue\r\n\r\n'.repeat(1000)])), ...headOf(line, [...typed, ['Content-Length', size(body)]])],
      body,
    }),
  },
  { name: 'no status line at all', make: ({ body }) => ({ head: [], body }) },
];

// ---- how it is sent

const deliveries = [
  ...Array(5).fill({ name: 'whole' }),
  { name: 'cut in the head', cut: 'head' },
  { name: 'cut in the body', cut: 'body' },
  { name: 'reset in the body', cut: 'body', reset: true },
  { name: 'dripped', drip: true },
  { name: 'stalled, then answered', stall: true },
  { name: 'stalled, then closed', stall: true, nothing: true },
  { name: 'closed at once', nothing: true },
  { name: 'reset at once', nothing: true, reset: true },
];

/**
 * The maker of wrong answers: `next(endpoint, real, sample)` gives the next one, where `real()`
 * fetches the right answer from the server ({ status, headers, body }) and `sample(endpoint)` is the
 * body of an earlier right answer of an endpoint. Each part (body, framing, delivery) is dealt from a
 * deck of its own, so a few hundred answers meet every entry of each several times.
 */
export function hostileAnswers(rng, { dripMs = 2500, stallMs = 3000 } = {}) {
  const content = rng.deck(contents);
  const framing = rng.deck(framings);
  const delivery = rng.deck(deliveries);

  return async function next(endpoint, real, sample) {
    const what = content();
    const kind = what.status === 'any' ? rng.pick(['success', 'refusal']) : what.status;
    const status = rng.pick(kind === 'success' ? successStatuses : refusalStatuses);
    const made = await what.make({ endpoint, status, rng, real, sample });
    const typed = made.type ? [['Content-Type', made.type]] : [];
    const frame = framing();
    const line = `HTTP/1.1 ${status} ${STATUS_CODES[status] ?? 'Whatever'}`;
    const { head, body } = frame.make({ line, status, typed, body: made.body, rng });
    const send = delivery();
    const headSize = size(head);
    const bodySize = size(body);
    const plan = { reset: Boolean(send.reset), nothing: Boolean(send.nothing) };
    if (send.stall) plan.stallMs = rng.between(300, stallMs);
    if (send.drip) plan.dripMs = dripMs;
    if (send.cut === 'body' && bodySize > 0) plan.cutAt = headSize + rng.int(bodySize);
    else if (send.cut) plan.cutAt = rng.int(Math.max(1, headSize));
    return {
      label: [what.name + (made.how ? ` (${made.how})` : ''), frame.name, send.name].join(' · '),
      status,
      bytes: headSize + bodySize,
      head,
      body,
      plan,
      keepAlive: Boolean(frame.keepAlive) && send.name === 'whole',
    };
  };
}
