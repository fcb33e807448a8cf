// The reference side of every in-page figure, run once per launch with the
// page images named in the address; the results go to the "report" handler.
(async () => {
  const b = window.inkBench;
  const params = new URLSearchParams(location.search);
  const list = (name) => (params.get(name) || '').split(',').filter(Boolean);
  const reps = Number(params.get('reps') || 5);
  document.documentElement.style.setProperty('--page-shadow', params.get('shadow') || 'none');
  const img = document.getElementById('page');
  const counter = document.getElementById('counter');
  const results = { done: true };
  const echo = (i) => window.webkit.messageHandlers.echo.postMessage({ command: 'get_server', args: { i } });

  await b.settle(10);
  results.echo = await b.perCall(400, echo);
  if (params.get('bytes')) {
    const url = `bare://app/${params.get('bytes')}`;
    await fetch(url).then((r) => r.arrayBuffer());
    results.fetch = await b.perCall(20, () => fetch(url).then((r) => r.arrayBuffer()));
    results.fetchBytes = (await fetch(url).then((r) => r.arrayBuffer())).byteLength;
  }

  // The smallest change that reaches the screen: one text node.
  results.floor = [];
  for (let i = 0; i < reps * 2; i += 1) {
    await b.sleep(100);
    results.floor.push((await b.onScreen(() => { counter.textContent = `${i + 2} / 400`; }, () => true)).ms);
  }

  // Held pages: every image decoded ahead, a turn swaps the source.
  for (const group of ['pages100', 'pages300']) {
    const names = list(group);
    if (names.length === 0) continue;
    const held = await Promise.all(names.map(async (name) => {
      const bytes = await fetch(`bare://app/${name}`).then((r) => r.arrayBuffer());
      const url = URL.createObjectURL(new Blob([bytes], { type: 'image/webp' }));
      const image = new Image();
      image.src = url;
      await image.decode();
      return { url, image };
    }));
    img.src = held[0].url;
    await b.sleep(300);
    results[group] = [];
    for (let i = 1; i < held.length; i += 1) {
      await b.sleep(200);
      const { url } = held[i];
      results[group].push((await b.onScreen(() => { img.src = url; }, () => b.shown(img) && img.src === url)).ms);
    }
  }

  // A page not held: bytes from the scheme, decoded, shown.
  results.far = [];
  for (const name of list('far')) {
    await b.sleep(200);
    let url = null;
    results.far.push((await b.onScreen(() => {
      fetch(`bare://app/${name}`).then((r) => r.arrayBuffer()).then((bytes) => b.decodeInto(img, bytes)).then((u) => { url = u; });
    }, () => url !== null && img.src === url && b.shown(img))).ms);
  }
  window.webkit.messageHandlers.report.postMessage(results);
})();
