// The protocol's floor at the network's latency and rate, in the reader's
// layout: the requests the protocol needs, made through bare://app/net (one
// libcurl handle on a warm connection), then the page decoded and painted.
// Opening a document: open, on a fresh connection with its TLS session
// resumed as the open must go, and the first page (once more all on the warm
// connection, for comparison). A far jump: seek and the page. A page within
// the window, and a seek alone: what skimming pays per page.
(async () => {
  const b = window.inkBench;
  const params = new URLSearchParams(location.search);
  const doc = params.get('doc');
  const device = params.get('device');
  const reps = Number(params.get('reps') || 3);
  const far = (params.get('far') || '').split(',').filter(Boolean).map(Number);
  const img = document.getElementById('page');
  const results = { done: true, open: [], openWarm: [], far: [], page: [], seek: [] };

  const net = async (method, path, body, { fresh = false } = {}) => {
    const query = new URLSearchParams({ m: method, p: path, ...(body ? { b: JSON.stringify(body) } : {}), ...(fresh ? { f: '1' } : {}) });
    const response = await fetch(`net?${query}`);
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
    return response;
  };
  const open = (options) => net('POST', `/api/pdf/${doc}/open`, { deviceId: device }, options).then((r) => r.json());
  const seek = (session, n) => net('POST', `/api/pdf/${doc}/seek`, { deviceId: device, sessionId: session, page: n });
  const page = (session, n) => net('GET', `/api/pdf/${doc}/pages/${n}?deviceId=${device}&sessionId=${session}&scale=1&focus=true`)
    .then((r) => r.arrayBuffer());

  // Steps run one after another; the time runs from the first request to the frame that paints the page.
  const timed = async (steps) => {
    let url = null;
    const result = await b.onScreen(() => {
      steps().then((bytes) => b.decodeInto(img, bytes)).then((u) => { url = u; }, (e) => { url = String(e); });
    }, () => url !== null && (img.src === url ? b.shown(img) : url.startsWith('Error')));
    if (url.startsWith('Error')) throw new Error(url);
    URL.revokeObjectURL(url);
    return result.ms;
  };

  try {
    await b.settle(10);
    // The first open makes the connection; every timed request reuses it.
    let session = (await open()).sessionId;
    await page(session, 1);
    for (const [list, fresh] of [[results.open, true], [results.openWarm, false]]) {
      for (let i = 0; i < reps; i += 1) {
        await b.sleep(200);
        list.push(await timed(async () => {
          session = (await open({ fresh })).sessionId;
          return page(session, 1);
        }));
      }
    }
    for (const n of far) {
      await b.sleep(200);
      results.far.push(await timed(async () => {
        await seek(session, n);
        return page(session, n);
      }));
      await b.sleep(200);
      results.page.push(await timed(() => page(session, n + 1)));
      await b.sleep(200);
      const start = performance.now();
      await seek(session, n);
      results.seek.push(performance.now() - start);
    }
  } catch (error) {
    results.error = String(error);
  }
  window.webkit.messageHandlers.report.postMessage(results);
})();
