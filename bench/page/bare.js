// The reference side of every in-page figure, run once per launch with the
// page images named in the address; the results go to the "report" handler.
(async () => {
  const b = window.inkBench;
  const params = new URLSearchParams(location.search);
  const list = (name) => (params.get(name) || '').split(',').filter(Boolean);
  const reps = Number(params.get('reps') || 5);
  const img = document.getElementById('page');
  const counter = document.getElementById('counter');
  const results = { done: true };
  const echo = (i) => window.webkit.messageHandlers.echo.postMessage({ command: 'get_server', args: { i } });

  await b.settle(10);
  // Rounds of calls, their median: other work on the machine comes in bursts.
  const rounds = async (count, call) => {
    const times = [];
    for (let i = 0; i < 5; i += 1) times.push(await b.perCall(count, call));
    return times.sort((x, y) => x - y)[2];
  };
  results.echo = await rounds(200, echo);
  if (params.get('bytes')) {
    const url = `bare://app/${params.get('bytes')}`;
    await fetch(url).then((r) => r.arrayBuffer());
    results.fetch = await rounds(10, () => fetch(url).then((r) => r.arrayBuffer()));
    results.fetchBytes = (await fetch(url).then((r) => r.arrayBuffer())).byteLength;
  }

  // Pages read one after another, each fetched from the scheme into the page
  // as the reader's loop takes it from the core: ms per page, each round's mean.
  if (params.get('loop')) {
    const names = list('loop');
    results.loop = [];
    for (let round = 0; round < 3; round += 1) {
      results.loop.push(await b.perCall(names.length, (i) => fetch(`bare://app/${names[i]}`).then((r) => r.arrayBuffer())));
    }
  }

  // The smallest change that reaches the screen: one text node.
  results.floor = [];
  for (let i = 0; i < reps * 2; i += 1) {
    await b.sleep(100);
    results.floor.push((await b.onScreen(() => { counter.textContent = `${i + 2} / 400`; }, () => true)).ms);
  }

  // Held pages, as the reader holds them: the bytes of every page, and the
  // next page decoded ahead during the pause before a turn swaps the source.
  for (const group of ['pages100', 'pages300']) {
    const names = list(group);
    if (names.length === 0) continue;
    const urls = await Promise.all(names.map(async (name) => {
      const bytes = await fetch(`bare://app/${name}`).then((r) => r.arrayBuffer());
      return URL.createObjectURL(new Blob([bytes], { type: 'image/webp' }));
    }));
    img.src = urls[0];
    await img.decode();
    results[group] = [];
    results[`${group}Detail`] = [];
    // Every other swap also changes the page counter in the same frame, as a turn of the reader must.
    results[`${group}Counter`] = [];
    // The image decoded ahead for the last swap lets go of its source after the next, as the reader's does.
    let previous = null;
    for (let i = 1; i < urls.length; i += 1) {
      const ahead = new Image();
      ahead.src = urls[i];
      await Promise.all([ahead.decode(), b.sleep(300)]);
      const withCounter = i % 2 === 0;
      const swap = await b.onScreen(() => {
        img.src = urls[i];
        if (withCounter) counter.textContent = `${i + 1} / 400`;
      }, () => b.shown(img) && img.src === urls[i]);
      previous?.removeAttribute('src');
      previous = ahead;
      if (withCounter) {
        results[`${group}Counter`].push(swap.ms);
      } else {
        results[group].push(swap.ms);
        results[`${group}Detail`].push(swap);
      }
    }
    urls.forEach((url) => URL.revokeObjectURL(url));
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
