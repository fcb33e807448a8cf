// Makes the stand-in browser the default handler of http and https links in
// this test session's own XDG directories (or another configuration directory).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { programPath, run } from './program.mjs';
import { waitFor } from './webdriver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

export function installFakeBrowser({ configHome = process.env.XDG_CONFIG_HOME } = {}) {
  const dataHome = process.env.XDG_DATA_HOME;
  fs.mkdirSync(path.join(dataHome, 'applications'), { recursive: true });
  fs.mkdirSync(configHome, { recursive: true });
  fs.writeFileSync(path.join(dataHome, 'applications', 'fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${process.execPath} ${path.join(here, 'fake-browser.mjs')} %u\n` +
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n');
  const list = path.join(configHome, 'mimeapps.list');
  const existing = fs.existsSync(list) ? fs.readFileSync(list, 'utf8') : '';
  fs.writeFileSync(list, `[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\nx-scheme-handler/https=fake-browser.desktop\n` +
    existing.replace('[Default Applications]\n', ''));
}

/** Where the stand-in browser logs what it is given, and the file that, while it exists, makes it hold a link. */
export const fakeBrowserLog = path.join(process.env.HOME, 'fake-browser.log');
export const fakeBrowserHold = path.join(process.env.HOME, 'fake-browser.hold');

/**
 * The program under test signs in through the stand-in browser, which logs every address it is given to
 * `log`; with `hold`, it holds the link while fakeBrowserHold exists. `configHome` is where it is made the
 * default browser.
 */
export function useFakeBrowser({ log = fakeBrowserLog, hold = false, configHome } = {}) {
  process.env.INKWARDEN_PROGRAM = programPath;
  process.env.INKWARDEN_FAKE_BROWSER_LOG = log;
  if (hold) process.env.INKWARDEN_FAKE_BROWSER_HOLD = fakeBrowserHold;
  installFakeBrowser(configHome ? { configHome } : undefined);
}

/** The last sign-in link the stand-in browser was given, with its state value changed: a link this program did not start. */
export function wrongStateLink() {
  const links = [...fs.readFileSync(fakeBrowserLog, 'utf8').matchAll(/location (inkwarden:\/\/auth\?\S+)/g)];
  const { searchParams } = new URL(links.at(-1)[1]);
  const state = searchParams.get('state');
  return `inkwarden://auth?token=${searchParams.get('token')}&state=${state[0] === 'A' ? 'B' : 'A'}${state.slice(1)}`;
}

/**
 * The sign-in card's two later states: waiting while the stand-in browser holds the link (`at('waiting')`),
 * then failed, after a link with the wrong state value (`at('failed')`). `texts` gives the card's button
 * label (`signIn`) and waiting line (`waiting`).
 */
export async function signInHeldThenRefused(screen, texts, at) {
  fs.writeFileSync(fakeBrowserHold, '');
  try {
    await screen.press(texts.signIn);
    await screen.waitForText(texts.waiting, { what: 'the waiting line' });
    await waitFor(() => fs.existsSync(fakeBrowserLog) && fs.readFileSync(fakeBrowserLog, 'utf8').includes('held'),
      { what: 'the browser to hold the link' });
    await at('waiting');
    assert.equal((await run(programPath, [wrongStateLink()])).code, 0, 'the second launch with the link');
    await waitFor(async () => (await screen.alerts()).length === 1, { what: 'the sign-in failure' });
    await at('failed');
  } finally {
    fs.rmSync(fakeBrowserHold, { force: true });
    fs.rmSync(fakeBrowserLog, { force: true });
  }
}
