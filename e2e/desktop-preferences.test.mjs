// The desktop's own settings as the page sees them: GTK's settings file
// (animations off, a high-contrast theme) read by the program at start, and
// the media features the web engine derives from it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after } from 'node:test';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

let screen;

const suite = e2eSuite({ server: false, browser: false, program: 'driver' });
const { test } = suite;
const gtkSettings = path.join(process.env.XDG_CONFIG_HOME, 'gtk-3.0', 'settings.ini');

const features = ['(prefers-reduced-motion: reduce)', '(prefers-contrast: more)', '(prefers-contrast: less)',
  '(forced-colors: active)', '(inverted-colors: inverted)', '(prefers-color-scheme: dark)'];

// Starts the program with these GTK settings, and reads what its page sees:
// the media features that hold and the styles of the sign-in card.
async function startWith(settings) {
  await screen?.close();
  fs.mkdirSync(path.dirname(gtkSettings), { recursive: true });
  fs.writeFileSync(gtkSettings, `[Settings]\n${Object.entries(settings).map(([k, v]) => `${k}=${v}`).join('\n')}\n`);
  screen = await suite.startScreen();
  await screen.waitForText('ورود در مرورگر', { what: 'the sign-in card' });
  return waitFor(() => screen.find(`const button = byRole('button')[0];
    const help = byRole('paragraph')[0];
    const card = button.parentElement;
    return { matches: arguments[0].filter((f) => matchMedia(f).matches),
             transition: getComputedStyle(button).transitionDuration,
             helpColor: getComputedStyle(help).color, cardBorder: getComputedStyle(card).borderTopColor };`, [features]),
  { what: 'the page' });
}

after(() => fs.rmSync(gtkSettings, { force: true }));

test('with animations turned off on the desktop, nothing moves', async () => {
  const moving = await startWith({});
  console.log(`# default settings: ${JSON.stringify(moving)}`);
  assert.equal(moving.matches.includes('(prefers-reduced-motion: reduce)'), false);
  assert.notEqual(moving.transition, '0s', 'buttons ease their colours by default');

  const still = await startWith({ 'gtk-enable-animations': 'false' });
  console.log(`# gtk-enable-animations=false: ${JSON.stringify(still)}`);
  assert.equal(still.matches.includes('(prefers-reduced-motion: reduce)'), true);
  assert.equal(still.transition, '0s');
});

test('with a high-contrast theme, muted text and borders are drawn at full contrast', async () => {
  const normal = await startWith({});
  const high = await startWith({ 'gtk-theme-name': 'HighContrast' });
  console.log(`# gtk-theme-name=HighContrast: ${JSON.stringify(high)}`);
  assert.equal(high.matches.includes('(prefers-contrast: more)'), true);
  assert.notEqual(high.helpColor, normal.helpColor);
  assert.notEqual(high.cardBorder, normal.cardBorder);
});
