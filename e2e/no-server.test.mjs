// A build without a server address: the page says so, and get_server is null.
import assert from 'node:assert/strict';
import path from 'node:path';
import { buildDir } from './lib/program.mjs';
import { screenshot } from './lib/screenshot.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

let session;

const { test } = e2eSuite({
  server: false, browser: false, binary: path.join(buildDir, 'bin', 'inkwarden-test-noserver'), window: null,
  ready: (started) => { session = started.screen.session; },
});

test('get_server answers null and the not-configured screen names INKWARDEN_SERVER', async () => {
  assert.deepEqual(await session.callCommand('get_server'), { ok: true, value: null });
  const text = await waitFor(() => session.execute(
    `const t = document.body.innerText; return t.includes('INKWARDEN_SERVER') && t;`), { what: 'the not-configured screen' });
  assert.match(text, /تنظیم نشده/);
  await screenshot(session, 'fa-not-configured');
  await session.execute(`localStorage.setItem('lang', 'en'); location.reload();`);
  await waitFor(() => session.execute(`return document.body.innerText.includes('Not configured')`), { what: 'the English screen' });
  assert.equal(await session.execute('return document.documentElement.dir'), 'ltr');
  await screenshot(session, 'en-not-configured');
});
