// Script text that, put before a script run in the page, finds elements as
// assistive technology does: by role (explicit, or implied by the element)
// and by accessible name, skipping what is hidden from it. It covers the
// elements this interface uses, not the whole of the ARIA mapping.
export const accessibility = String.raw`
const implicitRoles = { BUTTON: 'button', H1: 'heading', H2: 'heading', H3: 'heading', LI: 'listitem', UL: 'list',
  OL: 'list', MAIN: 'main', NAV: 'navigation', SELECT: 'combobox', TEXTAREA: 'textbox', P: 'paragraph' };
const roleOf = (e) => {
  const explicit = e.getAttribute('role');
  if (explicit) return explicit.split(/\s+/)[0];
  if (e.tagName === 'IMG') return e.getAttribute('alt') === '' ? 'presentation' : 'img';
  if (e.tagName === 'INPUT') return ['text', 'search', ''].includes(e.getAttribute('type') ?? '') ? 'textbox' : e.type;
  if (e.tagName === 'A') return e.hasAttribute('href') ? 'link' : null;
  return implicitRoles[e.tagName] ?? null;
};
const hiddenFromAll = (e) => e.closest('[aria-hidden="true"], [hidden]') !== null ||
  getComputedStyle(e).visibility === 'hidden' || e.getClientRects().length === 0;
const textOfIds = (e, attribute) => (e.getAttribute(attribute) ?? '').split(/\s+/).filter(Boolean)
  .map((id) => document.getElementById(id)?.textContent.trim() ?? '').join(' ');
const nameOf = (e) => {
  if (e.hasAttribute('aria-labelledby')) return textOfIds(e, 'aria-labelledby');
  if (e.hasAttribute('aria-label')) return e.getAttribute('aria-label').trim();
  if (e.tagName === 'IMG') return e.alt;
  if (e.labels?.length) return [...e.labels].map((l) => l.innerText.trim()).join(' ');
  return ['button', 'heading', 'link'].includes(roleOf(e)) ? e.innerText.trim() : '';
};
const descriptionOf = (e) => textOfIds(e, 'aria-describedby');
// Within the given element when one is passed: a missing one (null, undefined) finds nothing.
const byRole = (role, name, ...within) => {
  const root = within.length > 0 ? within[0] : document;
  return root ? [...root.querySelectorAll('*')]
    .filter((e) => roleOf(e) === role && !hiddenFromAll(e) && (name === undefined || nameOf(e) === name)) : [];
};
`;
