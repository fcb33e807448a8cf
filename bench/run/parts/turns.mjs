// Held turns, call costs and far jumps at no added latency (part `turns`):
// the program in batches against the bare window on page/bare.js, batch by
// batch in the same run.
import fs from 'node:fs';
import path from 'node:path';
import { runBare } from '../bare-window.mjs';
import { closeDocument, goTo, heldTurns, idleFrames, inPage, openLongDocument, session, setScale } from '../reader.mjs';
import { batches, log } from '../settings.mjs';

// Variants of the program's page for the held turns, each a style sheet (or a
// delay of the page fetches) put in for one run of turns and taken out after, so that each is measured beside
// the program as it is, in the same batch: where the turn's frame goes.
const turnVariants = {
  // The page's focus layer (made anew at every turn, over the whole page area) as a 1 px box.
  smallLayer: { css: 'div[role="region"][tabindex="-1"] { inset: auto !important; width: 1px !important; height: 1px !important; }' },
  // The same layer at full size, in a compositing layer of its own.
  ownLayer: { css: 'div[role="region"][tabindex="-1"] { will-change: transform; }' },
  // The toolbar in a compositing layer of its own: its changes repaint that layer alone.
  toolbarLayer: { css: '.border-b.bg-slate-900 { will-change: transform; }' },
  // The toolbar laid out but not painted, then not there at all: what its changes cost in the turn's frame.
  toolbarUnpainted: { css: '.border-b.bg-slate-900 { visibility: hidden; }' },
  noToolbar: { css: '.border-b.bg-slate-900 { display: none !important; }' },
  // Both of the above: every change of a turn but the page's image in a compositing layer of its own, so
  // that the frame repaints no part of the window's own layer.
  layered: { css: '.border-b.bg-slate-900, div[role="region"][tabindex="-1"] { will-change: transform; }' },
  // The toolbar and the page area contained: what changes inside lays out and paints alone.
  contained: { css: '.flex-1.min-h-0 { contain: strict; } .border-b.bg-slate-900 { contain: content; }' },
  // Every page fetch of the interface held back 150 ms: the neighbour's fetch (the core's work, the server's,
  // the bytes' way into the page and their decode) kept out of the frames of the turn.
  lateFetch: { delay: 150 },
  // Every decode the interface asks for held back 150 ms: the decode ahead of the page after next kept out
  // of the frames of the turn.
  lateDecode: { decodeDelay: 150 },
  // The program as it is once more, after the others: what the order of the runs adds.
  asIs: {},
};

async function heldVariant({ css = '', delay = 0, decodeDelay = 0 }, count, pause) {
  await session.execute(`const [css, delay, decodeDelay] = arguments;
    const s = document.createElement('style'); s.id = 'bench-variant'; s.textContent = css; document.head.append(s);
    window.inkFetchDelay = delay;
    if (decodeDelay > 0) {
      const decode = HTMLImageElement.prototype.decode;
      window.inkDecode = decode;
      HTMLImageElement.prototype.decode = function later() {
        return new Promise((resolve) => setTimeout(resolve, decodeDelay)).then(() => decode.call(this));
      };
    }
    return true;`, [css, delay, decodeDelay]);
  try {
    return await heldTurns(count, pause);
  } finally {
    await session.execute(`document.getElementById('bench-variant')?.remove(); window.inkFetchDelay = 0;
      if (window.inkDecode) { HTMLImageElement.prototype.decode = window.inkDecode; delete window.inkDecode; }
      return true;`);
  }
}

export default async function turns({ work, held, farPages, name, add }) {
  const bytesName = held.map((p) => name(3, p)).sort((a, b) => Math.abs(fs.statSync(path.join(work, a)).size - 500e3)
    - Math.abs(fs.statSync(path.join(work, b)).size - 500e3))[0];
  const bytesPage = Number(bytesName.match(/-(\d+)\./)[1]);
  const bareQuery = new URLSearchParams({
    reps: '5', bytes: bytesName,
    pages100: held.map((p) => name(1, p)).join(','), pages300: held.map((p) => name(3, p)).join(','),
    far: farPages.map((p) => name(1, p)).join(','),
  }).toString();
  for (let batch = 0; batch < batches; batch += 1) {
    log(`batch ${batch + 1} of ${batches}: program`);
    await inPage('await window.inkBench.sleep(300);');
    add('command', await inPage(`const post = (command, a) => window.webkit.messageHandlers.inkwarden.postMessage({ command, args: a });
      const rounds = async (count, call) => {
        const times = [];
        for (let i = 0; i < 5; i += 1) times.push(await window.inkBench.perCall(count, call));
        return times.sort((x, y) => x - y)[2];
      };
      const small = await rounds(200, () => post('get_server', {}));
      const token = await rounds(10, () => post('seek', { page: 1 }));
      return { small, token };`));
    await openLongDocument();
    await goTo(1);
    add('idle100', await idleFrames());
    add('held100', await heldTurns(5, 800));
    // The smallest change that reaches the screen, in the program's page: one text node (the title's).
    add('textFloor', await inPage(`const b = window.inkBench;
      const title = document.querySelector('h1');
      const text = title.textContent;
      const times = [];
      for (let i = 0; i < 10; i += 1) {
        await b.sleep(100);
        times.push((await b.onScreen(() => { title.textContent = i % 2 ? text : text + ' .'; }, () => true)).ms);
      }
      title.textContent = text;
      return times;`));
    for (const [name, variant] of Object.entries(turnVariants)) add(`held100-${name}`, await heldVariant(variant, 5, 800));
    for (const page of farPages) add('far', await goTo(page));
    await goTo(bytesPage);
    await setScale(3);
    await inPage('await window.inkBench.sleep(800);');
    add('idle300', await idleFrames());
    add('held300', await heldTurns(5, 1200));
    for (const [name, variant] of Object.entries(turnVariants)) add(`held300-${name}`, await heldVariant(variant, 5, 1200));
    await goTo(bytesPage);
    add('fetch', await inPage(`const [page] = args;
      const get = () => fetch('ipc://localhost/get_page', { method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ page, focus: false, scale: 3 }) }).then((r) => r.arrayBuffer());
      const bytes = (await get()).byteLength;
      const times = [];
      for (let i = 0; i < 5; i += 1) times.push(await window.inkBench.perCall(10, get));
      return { ms: times.sort((x, y) => x - y)[2], bytes };`, [bytesPage]));
    await setScale(1);
    await closeDocument();
    log(`batch ${batch + 1} of ${batches}: reference window`);
    add('bare', await runBare(work, `reference.html?run=bare&${bareQuery}`));
  }
}
