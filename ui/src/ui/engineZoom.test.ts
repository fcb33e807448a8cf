import { describe, expect, it } from 'vitest';
import { engineZoom } from './engineZoom';

describe('engineZoom', () => {
  it.each([
    // [device pixels across, CSS pixels across, zoom]
    [720, 720, 1],
    [1400, 1399, 1], // a pixel of rounding
    [720, 480, 1.5],
    [720, 360, 2],
    [1000, 800, 1.25],
    [1366, 911, 1.5], // not a whole number of CSS pixels
    [0, 720, 1], // a window not yet laid out
    [720, 0, 1],
    [Number.NaN, 720, 1],
  ])('%d device pixels over %d CSS pixels is a zoom of %d', (outer, inner, zoom) => {
    expect(engineZoom(outer, inner)).toBe(zoom);
  });
});
