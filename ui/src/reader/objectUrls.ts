import type { PageBytes } from '../bridge/types';

/** An array buffer of an engine that can move its contents out (`ArrayBuffer.prototype.transfer`). */
type Transferable = ArrayBuffer & { transfer?: (length: number) => ArrayBuffer };

/**
 * A blob address for a page's bytes. The Blob takes a copy of its own, so the bytes' buffer is let go of at once
 * where the engine can (a transfer to a buffer of no bytes frees its contents): otherwise every page read would
 * keep its bytes twice, once in the Blob and once in the buffer until the next full garbage collection. The
 * bytes are of no use to the caller afterwards.
 */
export function createPageUrl(bytes: PageBytes): string {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'image/webp' }));
  const buffer: Transferable = bytes.buffer;
  if (bytes.byteLength === buffer.byteLength) buffer.transfer?.(0);
  return url;
}

export function revokePageUrl(url: string): void {
  URL.revokeObjectURL(url);
}
