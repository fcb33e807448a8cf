// The protocol's floor at the network's latency, in the reader's layout: the
// requests the protocol needs, made through bare://app/net (one libcurl handle
// on a warm connection), then the page decoded and painted. Opening a document:
// open and the first page. A far jump: seek and the page.
(async () => {
  const b = window.inkBench;
  const params = new URLSearchParams(location.search);
  const doc = params.get('doc');
  const device = params.get('device');
  const reps = Number(params.get('reps') || 3);
  const far = (params.get('far') || '').split(',').filter(Boolean).map(Number);
  const img = document.getElementById('page');
  const results = { done: true, open: [], far: [] };

  const net = async (method, path, body) => {
    const query = new URLSearchParams({ m: method, p: path, ...(body ? { b: JSON.stringify(body) } : {}) });
    const response = await fetch(`net?${query}`);
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
    return response;
  };
  const open = () => net('POST', `/api/pdf/${doc}/open`, { deviceId: device }).then((r) => r.json());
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
    for (let i = 0; i < reps; i += 1) {
      await b.sleep(200);
      results.open.push(await timed(async () => {
        session = (await open()).sessionId;
        return page(session, 1);
      }));
    }
    for (const n of far) {
      await b.sleep(200);
      results.far.push(await timed(async () => {
        await net('POST', `/api/pdf/${doc}/seek`, { deviceId: device, sessionId: session, page: n });
        return page(session, n);
      }));
    }
  } catch (error) {
    results.error = String(error);
  }
  window.webkit.messageHandlers.report.postMessage(results);
})();
