// What a screen reader finds in the program: its accessibility tree read over
// AT-SPI from outside the process, with the accessibility bus running in the
// suite's private session: the library's cards by their titles, the window's
// name, the reader's controls by their labels, the page image by its
// alternative text, the page count as a live region, and a failed page as an
// alert.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// Debian's own Python, which has the AT-SPI bindings the setup installs.

let relay;
let screen;

const { test } = e2eSuite({ relay: true, accessibilityBus: true, at: 'library', ready: (started) => ({ relay, screen } = started) });

const output = (command, args) => new Promise((resolve, reject) => {
  execFile(command, args, { maxBuffer: 64 * 1024 * 1024, timeout: 60000 }, (error, stdout, stderr) =>
    (error ? reject(new Error(`${command}: ${error.message}\n${stderr}`)) : resolve(stdout)));
});

// The program's accessible objects, in tree order.
async function tree() {
  const lines = (await output('/usr/bin/python3', [path.join(here, 'lib', 'atspi-tree.py'), 'inkwarden'])).trim().split('\n');
  const nodes = lines.map((line) => JSON.parse(line));
  if (nodes[0]?.error) throw new Error(nodes[0].error);
  return nodes;
}

// The objects below the one at index i (the tree is listed depth first).
function descendants(nodes, i) {
  const end = nodes.findIndex((n, j) => j > i && n.depth <= nodes[i].depth);
  return nodes.slice(i + 1, end < 0 ? undefined : end);
}

const named = (nodes, role, name) => nodes.filter((n) => n.role === role && n.name === name);

test('a library card is named by its title, and its button says which document it opens and whether it does', async () => {
  const nodes = await waitFor(async () => {
    const found = await tree();
    return named(found, 'list item', 'Annual Report 2023').length > 0 && found;
  }, { what: 'the library cards in the accessibility tree', timeout: 30000 });
  const buttonOf = (title) => {
    const i = nodes.findIndex((n) => n.role === 'list item' && n.name === title);
    return descendants(nodes, i).find((n) => n.role === 'push button');
  };
  assert.deepEqual(
    ['Field Notes on Bookbinding', 'Annual Report 2023'].map((title) => {
      const { name, description, states } = buttonOf(title);
      return { title, name, description, enabled: states.includes('enabled') };
    }),
    [
      { title: 'Field Notes on Bookbinding', name: 'باز کردن', description: 'Field Notes on Bookbinding نمایش صفحه\u200cبه\u200cصفحه', enabled: true },
      { title: 'Annual Report 2023', name: 'باز کردن', description: 'Annual Report 2023 دسترسی به پایان رسیده است', enabled: false },
    ],
  );
});

test('the reader as a screen reader finds it', async () => {
  await screen.openCard('Field Notes on Bookbinding');
  await screen.waitForPage('صفحه 1');

  const nodes = await waitFor(async () => {
    const found = await tree();
    return named(found, 'image', 'صفحه 1').length > 0 && found;
  }, { what: 'the page image in the accessibility tree', timeout: 30000 });
  const roles = (n) => `${n.role} "${n.name}"`;
  const shown = nodes.map((n) => `${'  '.repeat(n.depth)}${roles(n)}`).join('\n');

  assert.equal(named(nodes, 'frame', 'Inkwarden').length, 1, `the window by its title:\n${shown}`);
  assert.equal(named(nodes, 'image', 'صفحه 1').length, 1, `the page by its alternative text:\n${shown}`);
  for (const label of ['بستن', 'قبلی', 'بعدی']) {
    assert.equal(named(nodes, 'push button', label).length, 1, `the button "${label}":\n${shown}`);
  }
  assert.equal(named(nodes, 'entry', 'رفتن به صفحه').length, 1, `the page-number box:\n${shown}`);
  assert.equal(named(nodes, 'combo box', 'بزرگ\u200cنمایی').length, 1, `the zoom list:\n${shown}`);

  const live = nodes.filter((n) => n.attributes.live === 'polite' || n.attributes['container-live'] === 'polite');
  assert.ok(live.some((n) => n.text?.includes('1 / 12')), `the page count as a polite live region: ${JSON.stringify(live)}`);
});

test('a page that cannot be fetched is announced as an alert', async () => {
  await relay.close();
  try {
    await screen.goToPage(9);
    await waitFor(async () => (await screen.alerts()).length === 1, { what: 'the error line' });
    // What a screen reader speaks for the alert: its name and text and those of everything inside it.
    const spoken = await waitFor(async () => {
      const nodes = await tree();
      const alerts = nodes.map((n, i) => [n, i]).filter(([n]) => n.role === 'notification' || n.role === 'alert');
      return alerts.length > 0 && alerts.flatMap(([alert, i]) => [alert, ...descendants(nodes, i)])
        .map((n) => `${n.name} ${n.text ?? ''}`).join(' ');
    }, { what: 'an alert in the accessibility tree', timeout: 30000 });
    assert.match(spoken, /could not reach the server/);
    assert.match(spoken, /تلاش دوباره/);
  } finally {
    await relay.open();
  }
  await screen.press('تلاش دوباره');
  await screen.waitForPage('صفحه 9');
});
