// A seeded source of choices (mulberry32), so that a run can be told again
// from its seed.
export function seeded(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  const shuffle = (list) => {
    const copy = [...list];
    for (let i = copy.length - 1; i > 0; i--) {
      const j = int(i + 1);
      [copy[i], copy[j]] = [copy[j], copy[i]];
    }
    return copy;
  };
  return {
    next,
    int,
    between: (low, high) => low + int(high - low + 1),
    pick: (list) => list[int(list.length)],
    chance: (p) => next() < p,
    // Picks a key of { key: weight }.
    weighted(weights) {
      const entries = Object.entries(weights).filter(([, weight]) => weight > 0);
      let at = next() * entries.reduce((sum, [, weight]) => sum + weight, 0);
      for (const [key, weight] of entries) {
        at -= weight;
        if (at < 0) return key;
      }
      return entries.at(-1)[0];
    },
    bytes(length) {
      const bytes = Buffer.alloc(length);
      for (let i = 0; i < length; i++) bytes[i] = int(256);
      return bytes;
    },
    shuffle,
    // Deals the entries of `list` in a fresh order each round, so that a run of
    // any length meets every entry about equally often.
    deck(list) {
      let hand = [];
      return () => {
        if (hand.length === 0) hand = shuffle(list);
        return hand.pop();
      };
    },
    // An independent source, for a second sequence of choices that must not
    // shift when the first one makes more or fewer of them.
    fork: () => seeded(int(4294967296)),
  };
}
