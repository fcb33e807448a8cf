// Screenshots of the program's window, saved to e2e/output/ for a person to
// look at. The screen is taken from the virtual display and cut to the window:
// the driver's own screenshot waits for a compositor frame that a bare X
// server never delivers.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const output = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'output');

export async function screenshot(session, name) {
  fs.mkdirSync(output, { recursive: true });
  const rect = await session.send('GET', '/window/rect');
  await new Promise((resolve) => setTimeout(resolve, 300));
  await new Promise((resolve, reject) => execFile('import',
    ['-window', 'root', '-crop', `${rect.width}x${rect.height}+${rect.x}+${rect.y}`, path.join(output, `${name}.png`)],
    (error) => (error ? reject(error) : resolve())));
}
