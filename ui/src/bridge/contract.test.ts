import contract from './contract.json';
import { commands, records } from './contract';

// contract.json is the core dispatcher's own table (its test keeps the file
// equal to it): the interface's table must say the same, so that neither side
// changes a command alone.
describe('the command table', () => {
  it('names every command of the core with its arguments and answer, in order', () => {
    const ours = Object.values(commands).map((c) => ({
      name: c.name,
      answer: c.answer,
      args: c.args.map(([name, type]) => ({ name, type })),
    }));
    const core = contract.commands.map((c) => ({ name: c.name, answer: c.answer, args: c.args }));
    expect(ours).toEqual(core);
  });

  it("reads every record the core hands on, member by member, with the core's types", () => {
    const ours = Object.fromEntries(records.map((r) => [r.type, r.members]));
    expect(ours).toEqual(contract.records);
  });
});

describe('replies', () => {
  const user = { id: 'u1', email: 'a@b.c', name: 'A', role: 'USER' };
  const item = {
    id: 'd1',
    title: 'T',
    description: null,
    delivery: 'PAGES',
    allowOffline: false,
    availability: 'AVAILABLE',
    expiresAt: null,
  };
  const meta = { page: 1, limit: 20, total: 1, totalPages: 1 };
  const session = { id: 'd1', title: 'T', sessionId: 's', pageCount: 3, window: 2, watermark: 'w' };

  it.each<[string, (v: unknown) => unknown, unknown, unknown]>([
    ['a user, extra members dropped', commands.me.read, { ...user, avatar: 'x' }, user],
    ['no user', commands.me.read, null, null],
    ['a library page', commands.library.read, { items: [item], meta }, { items: [item], meta }],
    [
      'a library item without its optional members',
      commands.library.read,
      { items: [{ ...item, description: undefined, expiresAt: undefined }], meta },
      { items: [item], meta },
    ],
    ['a reading session', commands.openPdf.read, session, session],
    ['a server address', commands.getServer.read, 'https://docs.example.org', 'https://docs.example.org'],
  ])('reads %s', (_case, read, reply, value) => {
    expect(read(reply)).toEqual(value);
  });

  it.each<[string, (v: unknown) => unknown, unknown]>([
    ['a user without a role', commands.me.read, { id: 'u1', email: 'a@b.c', name: 'A' }],
    ['a user whose name is null', commands.me.read, { ...user, name: null }],
    ['a login answer that is no object', commands.login.read, 'token'],
    ['a page count with a fraction', commands.openPdf.read, { ...session, pageCount: 2.5 }],
    ['a negative window', commands.openPdf.read, { ...session, window: -1 }],
    ['one bad item among good ones', commands.library.read, { items: [item, { ...item, id: 7 }], meta }],
    ['a list without its meta', commands.library.read, { items: [] }],
    ['a value where null is the answer', commands.seek.read, 0],
  ])('refuses %s', (_case, read, reply) => {
    expect(read(reply)).toBeUndefined();
  });
});
