// The footprint reference: the program's reading shown in the reader's
// layout, page after page at 100 % and then at 300 %, each page's bytes held
// as a blob address and the next page decoded ahead before it is swapped in;
// the page turned from is let go. The last page of each list is not turned
// to: it is the page decoded ahead while the reading holds, as the reader
// holds the next page decoded.
// With ?behind=1 the page turned from stays decoded too (a neighbour kept
// decoded on each side); with ?ahead=0 nothing is decoded ahead, the page
// shown alone is held decoded, and each turn decodes its page as it swaps. After each reading the page settles
// and holds, for the whole window's memory to be measured from outside; the
// turns' times go to the report.
(async () => {
  const b = window.inkBench;
  const params = new URLSearchParams(location.search);
  const img = document.getElementById('page');
  const counter = document.getElementById('counter');
  const hold = (label) => window.webkit.messageHandlers.hold.postMessage(label);
  const behind = params.get('behind') === '1';
  const ahead = params.get('ahead') !== '0';
  const results = { done: true };
  const held = async (name) => {
    const bytes = await fetch(`bare://app/${name}`).then((r) => r.arrayBuffer());
    return URL.createObjectURL(new Blob([bytes], { type: 'image/webp' }));
  };

  await b.settle(10);
  for (const scale of [100, 300]) {
    const group = `pages${scale}`;
    const names = (params.get(group) || '').split(',').filter(Boolean);
    if (names.length === 0) continue;
    const pause = Number(params.get(`pause${scale}`));
    let url = await held(names[0]);
    let kept = null;
    const letGo = () => {
      if (!kept) return;
      URL.revokeObjectURL(kept.src);
      kept.removeAttribute('src');
      kept = null;
    };
    img.src = url;
    await img.decode();
    const turns = [];
    for (let i = 1; i < names.length - 1; i += 1) {
      const next = await held(names[i]);
      const decoding = new Image();
      if (ahead) decoding.src = next;
      await Promise.all([ahead ? decoding.decode() : null, b.sleep(pause)]);
      turns.push((await b.onScreen(() => {
        img.src = next;
        counter.textContent = `${i + 1} / 1000`;
      }, () => b.shown(img) && img.src === next)).ms);
      // The page shown holds its bitmap now; an image no longer wanted loses its
      // source at once, as in the reader, rather than at the next collection.
      decoding.removeAttribute('src');
      if (behind) {
        letGo();
        kept = new Image();
        kept.src = url;
        await kept.decode();
      } else {
        URL.revokeObjectURL(url);
      }
      url = next;
    }
    const after = new Image();
    if (ahead) {
      after.src = await held(names.at(-1));
      await after.decode();
    }
    await b.sleep(2000);
    await hold(group);
    results[group] = turns;
    letGo();
    URL.revokeObjectURL(url);
    if (ahead) URL.revokeObjectURL(after.src);
    after.removeAttribute('src');
  }
  window.webkit.messageHandlers.report.postMessage(results);
})();
