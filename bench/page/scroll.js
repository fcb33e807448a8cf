// The reference side of the scrolling figures: a page in the bare window (the
// library saved as static markup, or a plain tall page of text) scrolled as
// the program's library is; the frame intervals go to the "report" handler.
(async () => {
  const b = window.inkBench;
  await b.settle(10);
  // The idle window's frames, which a dropped frame is told by.
  const frames = b.recordFrames();
  await b.sleep(2000);
  const idle = frames.stop();
  const scroll = await b.scrollFrames(document.scrollingElement, 100, 3000);
  window.webkit.messageHandlers.report.postMessage({ done: true, idle, scroll });
})();
