// A library page of ten thousand documents (part `library`): the demo server
// started again with the long library, the library shown again on closing a
// document, and its scrolling against the bare window scrolling the same markup.
import fs from 'node:fs';
import path from 'node:path';
import { waitFor } from '../../../e2e/lib/webdriver.mjs';
import { runBare } from '../bare-window.mjs';
import { startServer } from '../demo-server.mjs';
import { currentPage, idleFrames, inPage, prepareProgramPage, screen, session } from '../reader.mjs';
import { batches, log } from '../settings.mjs';

// Documents on the one library page.
const bigLibrary = 10000;

// Arms the page to time the next answer of the library command: from its
// arrival to the end of the frame that painted the first card, and to the end
// of the frame that painted the last; every frame interval in between. With
// `scrollPx`, the page is scrolled down that far each frame from the first
// card on, as a reader does who starts looking at once.
const armLibraryWatch = (scrollPx = 0) => session.execute(`const [total, scrollPx] = arguments;
  const from = window.inkCalls.length;
  const cards = document.getElementsByTagName('li');
  const out = { frames: [] };
  window.inkLibrary = null;
  let answer = null, last = null, firstSeen = false, allSeen = false;
  const tick = (t) => {
    if (answer === null) {
      const call = window.inkCalls.slice(from).find((c) => c.what === 'library' && c.end !== undefined);
      if (call) answer = call.end;
    }
    if (answer !== null) {
      if (last !== null) out.frames.push(t - last);
      last = t;
      const now = performance.now();
      if (firstSeen && out.firstCards === undefined) out.firstCards = now - answer;
      if (allSeen) { out.filled = now - answer; window.inkLibrary = out; return; }
      if (cards.length > 0) firstSeen = true;
      if (cards.length === total) allSeen = true;
      if (firstSeen && scrollPx > 0) document.scrollingElement.scrollTop += scrollPx;
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  return true;`, [bigLibrary, scrollPx]);

// Frame intervals while the filled page is scrolled `px` a frame for `ms`.
const scrollFrames = (px, ms) => inPage('return window.inkBench.scrollFrames(document.scrollingElement, ...args);', [px, ms]);

// The library as it stands, as one static page for the bare window: its
// markup and style rules without the interface's code, so that scrolling it
// there shows what the engine alone pays for a page of this many cards.
const librarySnapshot = () => session.execute(`const root = document.documentElement.cloneNode(true);
  root.querySelectorAll('script, link, style').forEach((e) => e.remove());
  const rules = [...document.styleSheets].map((s) => [...s.cssRules].map((r) => r.cssText).join('\\n')).join('\\n');
  const head = root.querySelector('head');
  const style = document.createElement('style');
  style.textContent = rules;
  head.append(style);
  for (const src of ['measure.js', 'scroll.js']) {
    const script = document.createElement('script');
    script.src = src;
    script.defer = true;
    head.append(script);
  }
  return '<!doctype html>' + root.outerHTML;`);

// The library part: the last document of the page opened from its card, then
// the library shown again on closing it, timed from the library's answer;
// the filled page scrolled, and the same page scrolled as a static copy in the
// bare window (sandboxed alike); and once more, scrolled from its first card on.
async function libraryPage(work) {
  const lastTitle = `Document ${bigLibrary}`;
  const filled = async () => {
    await waitFor(() => session.execute('return window.inkLibrary'), { what: `${bigLibrary} cards`, timeout: 300000 });
    return session.execute('return window.inkLibrary');
  };
  const reopen = async (scrollPx) => {
    await screen.openCard(lastTitle);
    await currentPage();
    await armLibraryWatch(scrollPx);
    await screen.press('Close');
    return filled();
  };
  const out = { idle: await idleFrames() };
  out.fill = await reopen(0);
  out.scroll = await scrollFrames(100, 3000);
  const staticPage = path.join(work, 'library-static.html');
  if (!fs.existsSync(staticPage)) fs.writeFileSync(staticPage, await librarySnapshot());
  const bare = await runBare(work, 'library-static.html', ['--sandbox']);
  out.bareScroll = bare.scroll;
  out.bareIdle = bare.idle;
  out.plainScroll = (await runBare(work, 'plain-text.html', ['--sandbox'])).scroll;
  out.scrollWhileFilling = await reopen(100);
  return out;
}

// Restarts the server with the long library (ctx.server is the new one) and signs in to it.
export default async function library(ctx) {
  const { work, add } = ctx;
  log(`a library page of ${bigLibrary} documents`);
  // The engine's own scrolling, for comparison: a tall page of nothing but text.
  const lines = Array.from({ length: 20000 }, (_, i) => `<p>Line ${i + 1} of a tall page of plain text, words across the window.</p>`);
  fs.writeFileSync(path.join(work, 'plain-text.html'), `<!doctype html><html lang="en"><head><meta charset="UTF-8" />
    <script src="measure.js"></script><script src="scroll.js" defer></script></head><body>${lines.join('')}</body></html>`);
  // The same server with the long page: its sign-in is another, so the program signs in again.
  await ctx.server.stop();
  ctx.server = await startServer(['--big-library', String(bigLibrary)]);
  await screen.press('Sign out');
  await screen.press('Sign in in your browser');
  await screen.waitForText('My Library');
  await prepareProgramPage();
  await waitFor(() => session.execute('return document.getElementsByTagName("li").length === arguments[0]', [bigLibrary]),
    { what: `${bigLibrary} cards`, timeout: 300000 });
  for (let batch = 0; batch < batches; batch += 1) {
    log(`batch ${batch + 1} of ${batches}: library`);
    add('library', await libraryPage(work));
  }
}
