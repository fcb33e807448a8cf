import { afterEach, expect, it, vi } from 'vitest';
import { createPageUrl } from './objectUrls';

afterEach(() => vi.restoreAllMocks());

it.each([
  ['a buffer of its own', (bytes: Uint8Array<ArrayBuffer>) => bytes, true],
  ['a view of part of a larger buffer', (bytes: Uint8Array<ArrayBuffer>) => bytes.subarray(1), false],
])('makes the address from a copy of the bytes, and lets go of the buffer only when they are all of it: %s', async (_what, view, released) => {
  const blobs: Blob[] = [];
  vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => (blobs.push(blob as Blob), 'blob:page'));
  const bytes = view(new Uint8Array([1, 2, 3, 4]));
  const transfer = vi.fn((length: number) => new ArrayBuffer(length));
  Object.defineProperty(bytes.buffer, 'transfer', { value: transfer });
  const expected = [...bytes];
  expect(createPageUrl(bytes)).toBe('blob:page');
  expect(blobs[0]!.type).toBe('image/webp');
  expect([...new Uint8Array(await blobs[0]!.arrayBuffer())]).toEqual(expected);
  expect(transfer.mock.calls).toEqual(released ? [[0]] : []);
});
