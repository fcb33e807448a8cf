import type { PageBytes } from '../bridge/types';

export function createPageUrl(bytes: PageBytes): string {
  return URL.createObjectURL(new Blob([bytes], { type: 'image/webp' }));
}

export function revokePageUrl(url: string): void {
  URL.revokeObjectURL(url);
}
