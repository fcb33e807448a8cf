import { vi } from 'vitest';
import type { PageBytes } from '../bridge/types';
import table from './pageAnswers.json';

/**
 * Page answers of every kind a server has sent for a page, each with whether the web engine decodes it as an
 * image. The same table runs in the real engine (e2e/reading-journeys.test.mjs), which keeps the fake below
 * honest.
 */
export const pageAnswers = table.samples.map(({ what, base64, decodes }) => {
  const bytes: PageBytes = new Uint8Array(Buffer.from(base64, 'base64'));
  return { what, bytes, decodes };
});

const ascii = (bytes: Uint8Array, from: number, to: number) => String.fromCharCode(...bytes.subarray(from, to));
const looksLikeWebP = (bytes: Uint8Array) => ascii(bytes, 0, 4) === 'RIFF' && ascii(bytes, 8, 12) === 'WEBP';

/**
 * The engine's image decoding, which the test document does not do: an image whose object address holds bytes
 * that begin as a WebP file decodes, any other image's decode() rejects, as the engine's does, and it has no
 * size. Judging by the file's header is as far as the fake goes; the table above keeps it to what the engine
 * does for the answers it holds.
 */
export function fakeImageDecoding() {
  const blobs = new Map<string, Blob>();
  const createObjectURL = URL.createObjectURL.bind(URL);
  const created = vi.spyOn(URL, 'createObjectURL').mockImplementation((object) => {
    const url = createObjectURL(object);
    if (object instanceof Blob) blobs.set(url, object);
    return url;
  });
  const decode = vi.spyOn(HTMLImageElement.prototype, 'decode').mockImplementation(async function (this: HTMLImageElement) {
    const blob = blobs.get(this.getAttribute('src') ?? '');
    const bytes = blob ? new Uint8Array(await blob.arrayBuffer()) : new Uint8Array();
    if (!looksLikeWebP(bytes)) throw new DOMException('The source image cannot be decoded.', 'EncodingError');
  });
  return {
    decode,
    restore() {
      created.mockRestore();
      decode.mockRestore();
    },
  };
}
