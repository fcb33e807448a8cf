// The memory slope (part `memory`): the resident size of the window and web
// processes over a long reading at 100 % and at 300 %, and the most page
// images the interface held at once.
import fs from 'node:fs';
import { instancesOf } from '../../../e2e/lib/program.mjs';
import { processTree } from '../processes.mjs';
import { closeDocument, goTo, inPage, openLongDocument, session, setScale, shownPage } from '../reader.mjs';
import { log, program, readPages } from '../settings.mjs';

function memoryOf(pid) {
  const rss = (p) => {
    try {
      return Number(fs.readFileSync(`/proc/${p}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]) / 1024;
    } catch {
      return 0;
    }
  };
  // The web processes are descendants of the program, below the sandbox's own bwrap processes when it is on.
  const web = processTree(pid).filter(({ name }) => name.startsWith('WebKitWebProces'));
  return { program: rss(pid), web: web.reduce((sum, { pid: p }) => sum + rss(p), 0) };
}

export default async function memory({ add, server }) {
  log(`memory over ${readPages} pages`);
  await openLongDocument();
  const [pid] = instancesOf(program).map(Number);
  for (const scale of [1, 3]) {
    await setScale(scale);
    await goTo(1);
    await session.execute('window.inkMostUrls = window.inkLiveUrls.size; return true;');
    const samples = [];
    const slowTurns = [];
    for (let page = 1; page < readPages; page += 1) {
      // A page not on screen 5 s after its key is waited for 35 s more and counted with what the reader
      // showed at 5 s, so that the reading goes on; one not there by then ends the run with what it shows.
      const stuck = await inPage(`const b = window.inkBench; ${shownPage} const target = page + 1;
        const press = () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown' }));
        const shown = () => { ${shownPage} return page === target; };
        const late = (ms) => new Promise((resolve) => setTimeout(() => resolve('late'), ms));
        const pressed = performance.now();
        if (await Promise.race([late(5000), b.onScreen(press, shown)]) !== 'late') return null;
        const at5s = document.body.innerText.slice(0, 300);
        while (!shown() && performance.now() - pressed < 40000) await b.sleep(50);
        const after = Math.round(performance.now() - pressed);
        if (shown()) return { after, at5s };
        return { after, at5s, images: [...document.querySelectorAll('img')].map((i) => [i.alt, i.complete, i.naturalWidth]),
          text: document.body.innerText.slice(0, 300),
          calls: window.inkCalls.slice(-8).map((c) => [c.what, Math.round(c.start - pressed), c.end === undefined ? 'open' : Math.round(c.end - pressed)]),
          errors: window.inkErrors.slice(-5) };`);
      if (stuck && stuck.images) {
        const answered = server.requests.slice(-6).map((r) => `${r.status} ${r.path}`);
        throw new Error(`turn ${page} → ${page + 1} at ${scale * 100} % not on screen: ${JSON.stringify(stuck)}; `
          + `the server's last answers: ${answered.join(', ')}`);
      }
      if (stuck) {
        slowTurns.push({ page: page + 1, ms: stuck.after });
        log(`turn ${page} → ${page + 1} at ${scale * 100} %: on screen after ${stuck.after} ms (at 5 s: ${JSON.stringify(stuck.at5s)})`);
      }
      if ((page + 1) % 50 === 0) samples.push({ page: page + 1, ...memoryOf(pid) });
    }
    const mostUrls = await session.execute('return window.inkMostUrls');
    add(`memory${scale * 100}`, { samples, mostUrls, slowTurns });
  }
  await setScale(1);
  await closeDocument();
}
