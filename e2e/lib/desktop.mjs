// Makes the stand-in browser the default handler of http and https links in
// this test session's own XDG directories (or another configuration directory).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { programPath } from './program.mjs';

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

/** The program under test signs in through the stand-in browser, which logs every address it is given. */
export function useFakeBrowser({ log = path.join(process.env.HOME, 'fake-browser.log') } = {}) {
  process.env.INKWARDEN_PROGRAM = programPath;
  process.env.INKWARDEN_FAKE_BROWSER_LOG = log;
  installFakeBrowser();
}
