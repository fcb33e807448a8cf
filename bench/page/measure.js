// In-page measurement, loaded alike into the program's page (by the driver)
// and into the bare reference page, so both sides are timed the same way.
// performance.now() moves in whole milliseconds in this engine: time batches.
(() => {
  const now = () => performance.now();
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

  // Milliseconds per call over `count` calls made one after another.
  async function perCall(count, call) {
    const start = now();
    for (let i = 0; i < count; i += 1) await call(i);
    return (now() - start) / count;
  }

  // Stamps the moment, runs trigger(), then checks in every frame whether the
  // change is in the document (done()): the frame that paints it ends where
  // the next frame begins. blank() marks a frame without a page on show.
  // Where the time went, in ms from the stamp: `script` when trigger() returned,
  // `microtasks` once the work it queued as microtasks (a render) had run, and
  // `frames` the start of every frame until the end.
  function onScreen(trigger, done, blank = () => false) {
    return new Promise((resolve) => {
      let sawBlank = false;
      const frames = [];
      let microtasks = null;
      const start = now();
      trigger();
      const script = now() - start;
      let hops = Promise.resolve();
      for (let i = 0; i < 8; i += 1) hops = hops.then(() => undefined);
      hops.then(() => { microtasks = now() - start; });
      const watch = () => {
        frames.push(now() - start);
        if (done()) {
          requestAnimationFrame(() => resolve({ ms: now() - start, blank: sawBlank, script, microtasks, frames }));
          return;
        }
        if (blank()) sawBlank = true;
        requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    });
  }

  // Records frame intervals until stop() is called.
  function recordFrames() {
    const intervals = [];
    let last = null;
    let running = true;
    const tick = (t) => {
      if (last !== null) intervals.push(t - last);
      last = t;
      if (running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    return {
      stop() {
        running = false;
        return intervals;
      },
    };
  }

  // Frame intervals while `el` is scrolled `px` a frame for `ms`, from each
  // of the starting points (fractions of its height), as a scroll bar dragged
  // there and a wheel turned on.
  async function scrollFrames(el, px, ms, starts = [0, 0.5, 0.9]) {
    const frames = [];
    for (const at of starts) {
      el.scrollTop = at * el.scrollHeight;
      await settle(10);
      await new Promise((resolve) => {
        let last = null;
        const start = performance.now();
        const tick = (t) => {
          if (last !== null) frames.push(t - last);
          last = t;
          if (performance.now() - start >= ms) {
            resolve();
            return;
          }
          el.scrollTop += px;
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
    }
    el.scrollTop = 0;
    return frames;
  }

  const settle = async (frames = 3) => {
    for (let i = 0; i < frames; i += 1) await nextFrame();
  };
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const shown = (img) => img !== null && img.complete && img.naturalWidth > 0;

  // Bytes to an on-screen image: what a page the interface does not hold costs.
  async function decodeInto(img, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/webp' }));
    const decoded = new Image();
    decoded.src = url;
    await decoded.decode();
    img.src = url;
    return url;
  }

  window.inkBench = { now, nextFrame, perCall, onScreen, recordFrames, scrollFrames, settle, sleep, shown, decodeInto };
})();
