// The small window manager some suites need on their display: it gives windows the keyboard and lets the
// program go full screen, which a bare X server does not.
import { spawn } from 'node:child_process';
import { stopChild } from './stop.mjs';

export async function startWindowManager({ display = process.env.DISPLAY } = {}) {
  // Xvfb has only its built-in font; no borders, so that the window's size is its own. Detached, so that it
  // ends with everything it started.
  const child = spawn('evilwm', ['-fn', 'fixed', '-bw', '0'],
    { stdio: 'ignore', env: { ...process.env, DISPLAY: display }, detached: true });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  return { stop: () => stopChild(child, { group: true }) };
}
