// What a user sees and does in the program's window, read and done from
// inside the page. Clicks are the page's own: the driver's synthesized pointer
// clicks wait on window focus, which a bare X server without a window manager
// never gives.
import { programPath, instancesOf } from './program.mjs';
import { screenshot } from './screenshot.mjs';
import { accessibility } from './roles.mjs';
import { Session, waitFor } from './webdriver.mjs';

const keyCodes = {
  ArrowLeft: '\uE012', ArrowRight: '\uE014', PageDown: '\uE00F', PageUp: '\uE00E', Enter: '\uE007', Tab: '\uE004', Shift: '\uE008',
};

export class Screen {
  // `binary` is the executable the session runs, whose end close() waits for.
  constructor(session, binary = programPath) {
    this.session = session;
    this.binary = binary;
  }

  // Starts the program (or another `binary`) under the driver with the given arguments, in a window of
  // `window`'s size (null leaves the size the program chose).
  static async start(driver, args = [], { binary = programPath, window = { width: 1100, height: 800 } } = {}) {
    const session = await Session.create(driver.url, { binary, args: ['--automation', ...args] });
    if (window) await session.setWindowRect(window.width, window.height);
    return new Screen(session, binary);
  }

  /** Signs in with the card's browser button, which the stand-in browser completes, and waits for the library. */
  async signInWithBrowser() {
    await this.press('ورود در مرورگر');
    await this.waitForText('کتابخانه من', { what: 'the library after signing in' });
  }

  // Closes the window and waits until the process is gone, so the next
  // start is a first instance again.
  async close() {
    await this.session.delete();
    await waitFor(() => instancesOf(this.binary).length === 0, { what: 'the program to end', timeout: 20000 });
  }

  execute(script, args) {
    return this.session.execute(script, args);
  }

  text() {
    return this.execute('return document.body.innerText');
  }

  waitForText(text, { what = text, timeout = 30000 } = {}) {
    return waitFor(async () => (await this.text()).includes(text), { what, timeout });
  }

  // Runs a script with the in-page helpers `byRole`, `nameOf` and `descriptionOf` in scope.
  find(script, args) {
    return this.execute(`${accessibility}\n${script}`, args);
  }

  // The texts of the alert boxes on the screen.
  alerts() {
    return this.find(`return byRole('alert').map((e) => e.innerText.trim())`);
  }

  // The direction each alert's text is laid out in.
  alertDirections() {
    return this.find(`return byRole('alert').map((e) => getComputedStyle(e.querySelector('[dir]') ?? e).direction)`);
  }

  buttons() {
    return this.find(`return byRole('button').map((b) => ({ label: nameOf(b), disabled: b.disabled }))`);
  }

  // Presses the first enabled button with this label, waiting for one.
  async press(label) {
    await waitFor(() => this.find(`const b = byRole('button', arguments[0]).find((e) => !e.disabled);
      if (!b) return false;
      b.click();
      return true;`, [label]), { what: `an enabled "${label}" button` });
  }

  // The library's cards in order: title, status line and open button. A card is a list item named by
  // its title; its button is described by the title and the status line, the last text it names.
  cards() {
    return this.find(`return byRole('listitem').map((item) => {
      const button = byRole('button', undefined, item)[0];
      const status = button && document.getElementById(button.getAttribute('aria-describedby').split(' ').at(-1));
      return { title: nameOf(item), status: status ? status.textContent.trim() : null,
               open: button ? { label: nameOf(button), disabled: button.disabled } : null };
    })`);
  }

  async openCard(title) {
    await waitFor(() => this.find(`const b = byRole('button', undefined, byRole('listitem', arguments[0])[0])[0];
      if (!b || b.disabled) return false;
      b.click();
      return true;`, [title]), { what: `the open button of "${title}"` });
  }

  // The page image once it has loaded: its alternative text, its own size and
  // the size it is drawn at.
  page() {
    return this.find(`const img = byRole('img')[0];
      if (!img || !img.complete || img.naturalWidth === 0) return null;
      const box = img.getBoundingClientRect();
      return { alt: nameOf(img), naturalWidth: img.naturalWidth, naturalHeight: img.naturalHeight,
               width: Math.round(box.width), height: Math.round(box.height) };`);
  }

  waitForPage(alt, { timeout = 30000 } = {}) {
    return waitFor(async () => {
      const page = await this.page();
      return page?.alt === alt && page;
    }, { what: `the image "${alt}"`, timeout });
  }

  // The reader's "current / count" line, the status it announces.
  pageCounter() {
    return this.find(`return byRole('status')[0]?.innerText.trim() ?? null`);
  }

  // Types the number into the page-number box and presses Enter, as a user does.
  async goToPage(number) {
    const box = await this.find(`const box = byRole('textbox')[0]; box.focus(); box.select(); return box;`);
    await this.session.send('POST', `/element/${Object.values(box)[0]}/value`, { text: `${number}${keyCodes.Enter}` });
  }

  async chooseZoom(label) {
    const found = await this.find(`const select = byRole('combobox')[0];
      const option = [...select.options].find((o) => o.text === arguments[0]);
      if (!option) return false;
      select.value = option.value;
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return true;`, [label]);
    if (!found) throw new Error(`no zoom level "${label}"`);
  }

  // Presses and releases a key, with Shift held when asked.
  async pressKey(key, { shift = false } = {}) {
    const press = [{ type: 'keyDown', value: keyCodes[key] }, { type: 'keyUp', value: keyCodes[key] }];
    const actions = shift ? [{ type: 'keyDown', value: keyCodes.Shift }, ...press, { type: 'keyUp', value: keyCodes.Shift }] : press;
    await this.session.send('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.session.send('DELETE', '/actions');
  }

  // Keeps every event the core sends to the page from now on (until a reload).
  recordEvents() {
    return this.execute(`window.__events = [];
      window.addEventListener('inkwarden-event', (e) => window.__events.push(e.detail));`);
  }

  events(name) {
    return this.execute(`return (window.__events || []).filter((e) => e.event === arguments[0])`, [name]);
  }

  command(name, args) {
    return this.session.callCommand(name, args);
  }

  screenshot(name) {
    return screenshot(this.session, name);
  }
}

// node:test's test(), saving a screenshot of the window when a test fails.
// `current` gives the screen in use at that moment.
export function screenshotOnFailure(test, current) {
  return (name, body) => test(name, async (t) => {
    try {
      await body(t);
    } catch (error) {
      const screen = current();
      const file = `failed-${name.replace(/[^\w]+/g, '-').replace(/^-|-$/g, '').slice(0, 80)}`;
      if (screen) await screen.screenshot(file).catch(() => {});
      throw error;
    }
  });
}
