#!/usr/bin/env node
// A stand-in for the user's web browser: it opens the server's login page,
// signs in with the demo account, follows the answer to the inkwarden: link
// and hands that link to the program, as a desktop would. While the file named
// by INKWARDEN_FAKE_BROWSER_HOLD exists it signs in but keeps the link: a user
// who has not finished in the browser yet.
//   fake-browser.mjs URL
import { execFile } from 'node:child_process';
import fs from 'node:fs';

const log = (line) => fs.appendFileSync(process.env.INKWARDEN_FAKE_BROWSER_LOG || '/dev/null', `${line}\n`);
const [url] = process.argv.slice(2);
log(`open ${url}`);

const page = await fetch(url);
const html = await page.text();
const state = new URL(url).searchParams.get('state');
const action = new URL(html.match(/<form[^>]*action="([^"]*)"/i)?.[1] ?? '/login', url);
const body = new URLSearchParams({
  email: process.env.INKWARDEN_FAKE_BROWSER_EMAIL || 'demo@inkwarden.test',
  password: process.env.INKWARDEN_FAKE_BROWSER_PASSWORD || 'inkwarden-demo',
  state,
  desktop: '1',
});
const answer = await fetch(action, { method: 'POST', body, redirect: 'manual' });
const link = answer.headers.get('location');
log(`status ${answer.status} location ${link}`);
if (!link || !link.startsWith('inkwarden://')) process.exit(1);
const hold = process.env.INKWARDEN_FAKE_BROWSER_HOLD;
if (hold && fs.existsSync(hold)) {
  log('held');
  process.exit(0);
}
execFile(process.env.INKWARDEN_PROGRAM, [link], (error) => {
  log(`handed over ${error ? `with error ${error.message}` : 'ok'}`);
});
