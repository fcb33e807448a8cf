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

export default async function memory({ add }) {
  log(`memory over ${readPages} pages`);
  await openLongDocument();
  const [pid] = instancesOf(program).map(Number);
  for (const scale of [1, 3]) {
    await setScale(scale);
    await goTo(1);
    await session.execute('window.inkMostUrls = window.inkLiveUrls.size; return true;');
    const samples = [];
    for (let page = 1; page < readPages; page += 1) {
      await inPage(`const b = window.inkBench; ${shownPage} const target = page + 1;
        await b.onScreen(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown' })),
          () => { ${shownPage} return page === target; });`);
      if ((page + 1) % 50 === 0) samples.push({ page: page + 1, ...memoryOf(pid) });
    }
    const mostUrls = await session.execute('return window.inkMostUrls');
    add(`memory${scale * 100}`, { samples, mostUrls });
  }
  await setScale(1);
  await closeDocument();
}
