export const ZOOM_LEVELS = [1, 1.5, 2, 3] as const;

export function zoomLabel(level: number): string {
  return `${Math.round(level * 100)}%`;
}
