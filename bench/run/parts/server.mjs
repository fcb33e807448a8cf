// Reading from the server over TLS (part `server`): `get_page` in a loop
// from the page, against a libcurl loop over the same proxy, at 0 and 25 ms
// each way, plus what the bare window pays to move the same bytes into its
// page; and held turns while the network is slow.
import fs from 'node:fs';
import path from 'node:path';
import { runBare } from '../bare-window.mjs';
import { curlLoop } from '../demo-server.mjs';
import { closeDocument, goTo, heldTurns, inPage, openLongDocument } from '../reader.mjs';
import { log } from '../settings.mjs';

export default async function server({ proxy, work, reference, name, add }) {
  log('reading from the server over TLS');
  const readFromServer = () => inPage(`const [id] = args;
    const post = (command, a) => window.webkit.messageHandlers.inkwarden.postMessage({ command, args: a });
    const opened = await post('open_pdf', { pdfId: id });
    if (!opened.ok) return { failed: opened.error };
    const ms = [];
    for (let page = 1; page <= 50; page += 1) {
      const start = performance.now();
      const r = await fetch('ipc://localhost/get_page', { method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ page, focus: true, scale: 1 }) });
      await r.arrayBuffer();
      if (r.status !== 200) return { failed: await r.text() };
      ms.push(performance.now() - start);
    }
    await post('close_session', {});
    return { ms };`, [reference.documentId]);
  for (const delay of [0, 25]) {
    proxy.delay = delay;
    for (let i = 0; i < 3; i += 1) {
      const before = proxy.connections;
      const read = await readFromServer();
      if (read.failed) throw new Error(`reading through the program: ${read.failed}`);
      add(`serverProgram${delay}`, { ms: read.ms, connections: proxy.connections - before });
      await reference.reopen();
      const curlBefore = proxy.connections;
      add(`serverCurl${delay}`, await curlLoop(reference, 1, 1, 50));
      add(`curlConnections${delay}`, proxy.connections - curlBefore);
    }
  }
  // The curl loop moves no bytes into a page: the bare window fetches the same
  // pages from its scheme into its page, one after another. The files are
  // written after the loops above, so that the server renders nothing for
  // them ahead of those.
  const loop = Array.from({ length: 50 }, (_, i) => name(1, i + 1));
  for (const [i, file] of loop.entries()) {
    if (!fs.existsSync(path.join(work, file))) fs.writeFileSync(path.join(work, file), await reference.page(i + 1, 1));
  }
  for (let i = 0; i < 3; i += 1) {
    add('serverBareLoop', (await runBare(work, `reference.html?run=bare&reps=1&loop=${loop.join(',')}`)).loop);
  }
  // A held turn must not wait for the network.
  proxy.delay = 25;
  await openLongDocument();
  await goTo(1);
  add('heldDelay', await heldTurns(5, 1000));
  proxy.delay = 0;
  await closeDocument();
}
