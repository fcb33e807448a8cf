// Reading from the server over TLS (part `server`): `get_page` in a loop
// from the page, against a libcurl loop over the same proxy, at 0 and 25 ms
// each way; and held turns while the network is slow.
import { curlLoop } from '../demo-server.mjs';
import { closeDocument, goTo, heldTurns, inPage, openLongDocument } from '../reader.mjs';
import { log } from '../settings.mjs';

export default async function server({ proxy, reference, add }) {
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
  // A held turn must not wait for the network.
  proxy.delay = 25;
  await openLongDocument();
  await goTo(1);
  add('heldDelay', await heldTurns(5, 1000));
  proxy.delay = 0;
  await closeDocument();
}
