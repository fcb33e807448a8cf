// Reads the pixels of a PNG screenshot, through pngjs.
import { PNG } from 'pngjs';

export function decodePng(buffer) {
  const { width, height, data } = PNG.sync.read(buffer); // RGBA, 8 bits a channel, whatever the file held
  return {
    width,
    height,
    // [r, g, b] at a pixel.
    at(x, y) {
      const i = (y * width + x) * 4;
      return [data[i], data[i + 1], data[i + 2]];
    },
  };
}
