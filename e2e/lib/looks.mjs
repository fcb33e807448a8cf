// Screenshots of the program's window compared with the pictures committed in
// e2e/looks/, one PNG per case. A pixel differs when one of its channels is
// more than CHANNEL_TOLERANCE away from the baseline's (a rasteriser's own
// rounding, another CPU's vector code); a case fails when more than
// SHARE_TOLERANCE of its pixels differ (one in ten thousand: a changed word
// is more), or its size does. Every picture taken goes to
// e2e/output/looks/NAME.png; a failure adds NAME-diff.png (ImageMagick's
// compare, the differing pixels in red; for another size, the two side by
// side). INKWARDEN_LOOKS_UPDATE=1 writes the pictures taken as the new
// baselines instead, where their pixels changed.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';
import { waitFor } from './webdriver.mjs';

const e2e = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
export const baselineDir = path.join(e2e, 'looks');
export const outputDir = path.join(e2e, 'output', 'looks');
export const updating = process.env.INKWARDEN_LOOKS_UPDATE === '1';

export const CHANNEL_TOLERANCE = 24;
export const SHARE_TOLERANCE = 0.0001;

const run = (command, args, { env, encoding = 'buffer' } = {}) => new Promise((resolve, reject) => {
  execFile(command, args, { env, encoding, maxBuffer: 256 * 1024 * 1024 }, (error, stdout, stderr) => {
    if (error && !(command === 'compare' && error.code === 1)) reject(new Error(`${command}: ${error.message} ${stderr}`));
    else resolve(stdout);
  });
});

// The screen of `display` cut to `rect` (device pixels), as RGBA pixels.
async function capture(display, rect) {
  const png = await run('import', ['-window', 'root', '-crop', `${rect.width}x${rect.height}+${rect.x}+${rect.y}`, '+repage', 'png:-'],
    { env: { ...process.env, DISPLAY: display } });
  return PNG.sync.read(png);
}

// What changes between two pictures of one state with nothing done: the caret, and the overlay scrollbars,
// which show when a scrolling box appears or changes size and fade a second later (gtk-enable-animations
// does not stop them). A style sheet of the suite's own hides both; the viewport's scrollbar, made before
// the sheet, is made again by a change of its overflow. Once per page, before its first picture.
export function steadyPage(session) {
  return session.execute(`if (window.__looksSheet) return;
    window.__looksSheet = new CSSStyleSheet();
    window.__looksSheet.replaceSync('* { caret-color: transparent !important; scrollbar-width: none !important }');
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, window.__looksSheet];
    const root = document.documentElement;
    const overflow = root.style.overflow;
    root.style.overflow = 'hidden';
    void root.offsetHeight;
    root.style.overflow = overflow;`);
}

// Waits for the page's fonts and the decoding of its images.
export function pageDrawn(session) {
  return session.executeAsync(`const done = arguments[arguments.length - 1];
    Promise.all([document.fonts.ready, ...[...document.images].map((img) => img.decode().catch(() => {}))]).then(() => done(true));`);
}

const samePixels = (a, b) => a.width === b.width && a.height === b.height && a.data.equals(b.data);

// Takes the window until two pictures in a row are the same: the engine paints a change over a few frames.
export async function settledCapture(display, rect) {
  let last = await capture(display, rect);
  await waitFor(async () => {
    await new Promise((resolve) => setTimeout(resolve, 150));
    const next = await capture(display, rect);
    const settled = samePixels(last, next);
    last = next;
    return settled;
  }, { what: 'the window to stop changing', timeout: 20000, interval: 0 });
  return last;
}

// How many pixels of `b` lie more than the channel tolerance from `a`'s.
export function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    if (Math.abs(a.data[i] - b.data[i]) > CHANNEL_TOLERANCE || Math.abs(a.data[i + 1] - b.data[i + 1]) > CHANNEL_TOLERANCE ||
        Math.abs(a.data[i + 2] - b.data[i + 2]) > CHANNEL_TOLERANCE) count += 1;
  }
  return count;
}

// An opaque RGB PNG without the time stamps ImageMagick writes, so that the same pixels are the same bytes.
function encode(picture) {
  const png = new PNG({ width: picture.width, height: picture.height, colorType: 2, inputHasAlpha: true });
  picture.data.copy(png.data);
  return PNG.sync.write(png, { colorType: 2, inputHasAlpha: true, deflateLevel: 9 });
}

/**
 * Compares the picture with the baseline of `name` and saves it (and on a difference the difference) to the
 * output folder; returns null when it matches, or what differs.
 */
export async function compareWithBaseline(name, picture) {
  fs.mkdirSync(outputDir, { recursive: true });
  const shot = path.join(outputDir, `${name}.png`);
  const diff = path.join(outputDir, `${name}-diff.png`);
  fs.writeFileSync(shot, encode(picture));
  fs.rmSync(diff, { force: true });
  const baseline = path.join(baselineDir, `${name}.png`);
  const relative = (file) => path.relative(process.cwd(), file);
  const old = fs.existsSync(baseline) ? PNG.sync.read(fs.readFileSync(baseline)) : null;

  if (updating) {
    if (!old || !samePixels(old, picture)) {
      fs.mkdirSync(baselineDir, { recursive: true });
      fs.copyFileSync(shot, baseline);
      console.log(`# look ${name}: ${relative(shot)}, written to ${relative(baseline)}`);
    } else {
      console.log(`# look ${name}: ${relative(shot)}, the baseline's pixels`);
    }
    return null;
  }
  if (!old) {
    console.log(`# look ${name}: ${relative(shot)}, no baseline`);
    return `no baseline ${relative(baseline)} (INKWARDEN_LOOKS_UPDATE=1 writes it)`;
  }
  let problem = null;
  if (old.width !== picture.width || old.height !== picture.height) {
    problem = `${picture.width}×${picture.height}, the baseline ${old.width}×${old.height}`;
    await run('convert', [baseline, shot, '+append', diff]);
  } else {
    const differing = differingPixels(old, picture);
    const share = differing / (picture.width * picture.height);
    if (share > SHARE_TOLERANCE) {
      problem = `${differing} pixels (${(share * 100).toFixed(3)} %) differ by more than ${CHANNEL_TOLERANCE}`;
      await run('compare', ['-fuzz', `${Math.round((CHANNEL_TOLERANCE / 255) * 100)}%`, '-highlight-color', 'red', baseline, shot, diff]);
    } else if (differing > 0) {
      console.log(`# look ${name}: ${differing} pixels differ, within the tolerance`);
    }
  }
  console.log(`# look ${name}: ${relative(shot)}${problem ? `, DIFFERS: ${problem}, ${relative(diff)}` : ''}`);
  return problem && `${problem}; the new picture ${relative(shot)}, the difference ${relative(diff)}`;
}

// The baselines of no case in `names`; when updating, they are removed.
export function staleBaselines(names) {
  const stale = (fs.existsSync(baselineDir) ? fs.readdirSync(baselineDir) : [])
    .filter((file) => !names.includes(file.replace(/\.png$/, '')));
  if (updating) {
    for (const file of stale) {
      fs.rmSync(path.join(baselineDir, file));
      console.log(`# look: removed ${path.relative(process.cwd(), path.join(baselineDir, file))}, which no case takes`);
    }
    return [];
  }
  return stale;
}
