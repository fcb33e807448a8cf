// Reading at real latencies (part `latency`): at each simulated link, the
// protocol's floor in the bare window (page/floor.js) and then the program read
// as a person reads, keys pressed through the driver.
import path from 'node:path';
import { runBare } from '../bare-window.mjs';
import { readingRequests } from '../demo-server.mjs';
import { closeDocument, goTo, heldTurns, inPage, longTitle, screen, session, setScale, settle, shownPage, turnByKey } from '../reader.mjs';
import { base, caDir, links, log, sleep } from '../settings.mjs';
import { waitFor } from '../../../e2e/lib/webdriver.mjs';

// Reads as a person does, keys pressed through the driver: opens the long
// document from the library (timed from pressing its button to the first page
// on screen), reads 100 pages forward and 50 back, each page until its
// neighbours have come, counting the connections opened at the proxy and the
// seeks and page requests the server answered, then 30 pages forward each
// turned as soon as it is on screen;
// reads 20 pages at 2 turns a second, noting every page that showed the
// loading line; and jumps far, once the neighbours have settled and while a
// neighbour's fetch is in flight. Starts and ends in the library.
async function readAtLatency({ rtt, rate }, farPages, server, proxy) {
  const quiet = 300 + 2 * rtt;
  const out = { open: [], openSteps: [], far: [], farInFlight: [] };
  for (let i = 0; i < 3; i += 1) {
    await inPage('await window.inkBench.sleep(500);');
    // The calls the interface made on the way, in ms from the click.
    const opened = await inPage(`const [title] = args;
      const card = [...document.querySelectorAll('li')].find((e) => e.querySelector('h2')?.innerText.trim() === title);
      const from = performance.now();
      const mark = window.inkCalls.length;
      const result = await window.inkBench.onScreen(() => card.querySelector('button').click(), () => { ${shownPage} return page === 1; });
      result.calls = window.inkCalls.slice(mark).map((c) => ({ what: c.what, start: c.start - from, end: (c.end ?? NaN) - from }));
      return result;`,
    [longTitle]);
    out.open.push(opened.ms);
    out.openSteps.push(opened);
    await settle(quiet);
    if (i < 2) await closeDocument();
  }

  // Every page that shows the loading line in any frame, from start() to stop().
  const loadingLine = {
    start: () => session.execute(`window.inkLoading = new Set(); window.inkLoadingOn = true;
      const watch = () => {
        const line = document.body.textContent.match(/Loading page (\\d+)/);
        if (line) window.inkLoading.add(Number(line[1]));
        if (window.inkLoadingOn) requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
      return true;`),
    stop: () => session.execute('window.inkLoadingOn = false; return [...window.inkLoading].sort((a, b) => a - b);'),
  };

  const reading = async (key, from, turns, { rushed = false } = {}) => {
    await settle(quiet);
    const connections = proxy.connections;
    const requests = server.requests.length;
    await loadingLine.start();
    let ms = 0;
    for (let i = 1; i <= turns; i += 1) {
      ms += await turnByKey(key, key === 'PageDown' ? from + i : from - i) / turns;
      // A reader stays on a page longer than its neighbours take to arrive.
      if (!rushed) await settle(150);
    }
    await settle(quiet);
    const loading = await loadingLine.stop();
    // The first requests in order, to show the pattern.
    const pattern = server.requests.slice(requests, requests + 30)
      .map((r) => `${r.method} ${r.path.replace(/^\/api\/pdf\/[^/]+\//, '')} ${r.status}`);
    return { turns, msPerTurn: ms, connections: proxy.connections - connections, loading: loading.length, pattern,
      ...readingRequests(server, requests) };
  };
  out.forward = await reading('PageDown', 1, 100);
  out.backward = await reading('PageUp', 101, 50);
  out.rushed = await reading('PageDown', 51, 30, { rushed: true });
  // Skimming once more with the keys given in the page: the bar's figure, each turn from its key to the end of
  // the frame that painted its page.
  await settle(quiet);
  const { turns: skimmed } = await heldTurns(30, 0);
  out.skim = { msPerTurn: skimmed.reduce((sum, t) => sum + t.ms, 0) / skimmed.length, loading: skimmed.filter((t) => t.blank).length };

  // A steady reading from a page reached by a jump, its neighbours settled.
  await goTo(400);
  await settle(quiet);
  await loadingLine.start();
  const turns = 20;
  const start = Date.now();
  for (let i = 1; i <= turns; i += 1) {
    await sleep(Math.max(0, start + i * 500 - Date.now()));
    await screen.pressKey('PageDown');
  }
  // The keys go through the driver: the rate they kept.
  const seconds = (Date.now() - start) / 1000;
  await waitFor(() => session.execute(`${shownPage} return page === arguments[0];`, [400 + turns]),
    { what: `page ${400 + turns} after the steady reading`, timeout: 60000 });
  await settle(quiet);
  const loading = await loadingLine.stop();
  out.steady = { turns, perSecond: turns / seconds, loading: loading.filter((p) => p > 400) };

  for (const page of farPages) {
    await settle(quiet);
    out.far.push(await goTo(page));
  }
  for (const page of farPages) {
    await settle(quiet);
    out.farInFlight.push(await goTo(page, { duringFetch: true }));
  }
  if (rate > 0) {
    // Over a slow link, at 300 %: how fast skimming goes, against what the link allows.
    await setScale(3);
    await settle(quiet);
    out.rushed300 = await reading('PageDown', farPages.at(-1), 15, { rushed: true });
    await setScale(1);
  }
  await settle(quiet);
  await closeDocument();
  return out;
}

export default async function latency({ proxy, server, work, reference, farPages, add }) {
  for (const link of links) {
    const { rtt, rate } = link;
    const over = `a ${rtt} ms round trip${rate ? ` at ${rate} kbit/s` : ''}`;
    proxy.delay = rtt / 2;
    proxy.rate = rate;
    log(`reading at ${over}: the protocol's floor`);
    const floorQuery = new URLSearchParams({ doc: reference.documentId, device: reference.deviceId, reps: '3',
      far: farPages.join(',') });
    const floor = await runBare(work, `reference.html?run=floor&${floorQuery}`, ['--net', base, path.join(caDir, 'ca.crt'), reference.token]);
    if (floor.error) throw new Error(`the protocol's floor: ${floor.error}`);
    log(`reading at ${over}: the program`);
    add(`latency${rtt}${rate ? `r${rate}` : ''}`, { floor, ...await readAtLatency(link, farPages, server, proxy) });
  }
  proxy.delay = 0;
  proxy.rate = 0;
}
