// Held turns, call costs and far jumps at no added latency (part `turns`):
// the program in batches against the bare window on page/bare.js, batch by
// batch in the same run.
import fs from 'node:fs';
import path from 'node:path';
import { runBare } from '../bare-window.mjs';
import { closeDocument, goTo, heldTurns, idleFrames, inPage, openLongDocument, session, setScale } from '../reader.mjs';
import { batches, log, variantNames } from '../settings.mjs';

// Variants of the program's page for the held turns, each a style sheet (or a
// delay of the page fetches) put in for one run of turns and taken out after, so that each is measured beside
// the program as it is, in the same batch: where the turn's frame goes.
const turnVariants = {
  // The page's focus layer (made anew at every turn, over the whole page area) as a 1 px box.
  smallLayer: { css: 'div[role="region"][tabindex="-1"] { inset: auto !important; width: 1px !important; height: 1px !important; }' },
  // The same layer at full size, in a compositing layer of its own.
  ownLayer: { css: 'div[role="region"][tabindex="-1"] { will-change: transform; }' },
  // The same layer as a 1 px box in the flow beside the scrolling element: no layer of its own in the engine, so
  // no compositing layer made anew over the page at every turn.
  staticLayer: {
    css: 'div[role="region"][tabindex="-1"] { position: static !important; inset: auto !important; width: 1px !important;'
      + ' height: 1px !important; margin-left: -1px; align-self: flex-start; }',
  },
  // The toolbar in a compositing layer of its own: its changes repaint that layer alone.
  toolbarLayer: { css: '.border-b.bg-slate-900 { will-change: transform; }' },
  // The toolbar laid out but not painted, then not there at all: what its changes cost in the turn's frame.
  toolbarUnpainted: { css: '.border-b.bg-slate-900 { visibility: hidden; }' },
  noToolbar: { css: '.border-b.bg-slate-900 { display: none !important; }' },
  // Each of the toolbar's parts that a turn changes, gone alone: the page box, the turn buttons (made anew at
  // each turn), the counter for assistive technology, and the title beside them (not changed, but in their row).
  noPageBox: { css: '.border-b.bg-slate-900 input { display: none !important; }' },
  noTurnButtons: { css: '.border-b.bg-slate-900 button[aria-describedby] { display: none !important; }' },
  noCounter: { css: '.border-b.bg-slate-900 [role="status"] { display: none !important; }' },
  noTitle: { css: '.border-b.bg-slate-900 h1 { display: none !important; }' },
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
  // The page image without `decoding="sync"`, as the bare window's: whether a paint decodes the held page again
  // although it was decoded ahead.
  asyncDecoding: {
    script: "document.querySelectorAll('img[decoding]').forEach((i) => i.removeAttribute('decoding'));",
    undo: "document.querySelectorAll('[role=region] img').forEach((i) => i.setAttribute('decoding', 'sync'));",
  },
  // No scroll to the page's top at a turn (the page is at its top already): the layout that scroll forces.
  noScrollTop: {
    script: 'window.inkScrollTo = Element.prototype.scrollTo; Element.prototype.scrollTo = function none() {};',
    undo: 'Element.prototype.scrollTo = window.inkScrollTo; delete window.inkScrollTo;',
  },
  // Every blob address let go 150 ms late: the page leaving the held window at a turn is let go in the turn's
  // own microtasks.
  lateRevoke: {
    script: 'window.inkRevoke = URL.revokeObjectURL; URL.revokeObjectURL = (u) => setTimeout(() => window.inkRevoke(u), 150);',
    undo: 'URL.revokeObjectURL = window.inkRevoke; delete window.inkRevoke;',
  },
  // The page's focus layer not there: no layer made anew, no focus moved.
  noFocusLayer: { css: 'div[role="region"][tabindex="-1"] { display: none !important; }' },
  // The focus layer made anew as it is, but no focus moved to it: what the focus move costs in the frame.
  noFocusMove: {
    script: 'window.inkFocus = HTMLElement.prototype.focus; HTMLElement.prototype.focus = function none() {};',
    undo: 'HTMLElement.prototype.focus = window.inkFocus; delete window.inkFocus;',
  },
  // The focus moved as it is, to a layer with no name or description: what a screen reader's text of the
  // page (its name and the counter, title and loading line it refers to) costs in the frame.
  unnamedLayer: {
    script: 'window.inkSetAttribute = Element.prototype.setAttribute;\n'
      + "Element.prototype.setAttribute = function named(name, value) { if (this.tabIndex === -1 && name.startsWith('aria-')) return; window.inkSetAttribute.call(this, name, value); };",
    undo: 'Element.prototype.setAttribute = window.inkSetAttribute; delete window.inkSetAttribute;',
  },
  // Everything a turn changes but the image's source taken away: no toolbar, no focus layer, no scroll to the
  // top, the image decoded as the bare window's is. What is left is the page swap itself in the program's page.
  imageOnly: {
    css: '.border-b.bg-slate-900 { display: none !important; } div[role="region"][tabindex="-1"] { display: none !important; }',
    script: "window.inkScrollTo = Element.prototype.scrollTo; Element.prototype.scrollTo = function none() {};\n"
      + "document.querySelectorAll('img[decoding]').forEach((i) => i.removeAttribute('decoding'));",
    undo: 'Element.prototype.scrollTo = window.inkScrollTo; delete window.inkScrollTo;\n'
      + "document.querySelectorAll('[role=region] img').forEach((i) => i.setAttribute('decoding', 'sync'));",
  },
  // The program as it is once more, after the others: what the order of the runs adds.
  asIs: {},
};

async function heldVariant({ css = '', delay = 0, decodeDelay = 0, script = '', undo = '' }, count, pause) {
  await session.execute(`const [css, delay, decodeDelay] = arguments;
    ${script}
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
      ${undo}
      if (window.inkDecode) { HTMLImageElement.prototype.decode = window.inkDecode; delete window.inkDecode; }
      return true;`);
  }
}

const chosenVariants = Object.entries(turnVariants).filter(([name]) => variantNames === null || variantNames.includes(name));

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
    for (const [name, variant] of chosenVariants) add(`held100-${name}`, await heldVariant(variant, 5, 800));
    for (const page of farPages) add('far', await goTo(page));
    await goTo(bytesPage);
    await setScale(3);
    await inPage('await window.inkBench.sleep(800);');
    add('idle300', await idleFrames());
    add('held300', await heldTurns(5, 1200));
    for (const [name, variant] of chosenVariants) add(`held300-${name}`, await heldVariant(variant, 5, 1200));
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
