// Target sizes inside the program's page: every control the pointer can
// press (button, text box, list, link, or anything else the keyboard stops
// on) at least 24 × 24 CSS pixels, with no allowance for spacing.
export const SMALLEST_TARGET = 24;

// The controls smaller than that, as role, name and size. A control not laid
// out at all (a run of library cards that content-visibility skips, far from
// the window) has no size yet and is left out; the window is scrolled to it
// where a journey needs it.
export function smallTargets(session) {
  return session.execute(`const smallest = arguments[0];
    const controls = document.querySelectorAll('button, input, select, textarea, a[href], summary, [tabindex]:not([tabindex="-1"])');
    return [...controls].flatMap((e) => {
      if (!e.checkVisibility()) return [];
      const box = e.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) return [];
      if (box.width >= smallest && box.height >= smallest) return [];
      const name = e.getAttribute('aria-label') ?? e.textContent.trim();
      return [{ tag: e.tagName.toLowerCase(), name, width: Math.round(box.width * 10) / 10, height: Math.round(box.height * 10) / 10 }];
    });`, [SMALLEST_TARGET]);
}
