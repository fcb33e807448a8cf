import { useEffect } from 'preact/hooks';

/** Whether the last key pressed in the window was Tab: a focus it moved was moved by the user's hand. */
let tabPressed = false;
let users = 0;
// By its place too: with Shift, X gives the key as ISO_Left_Tab, which the engine reports as "Unidentified".
const onKey = (e: KeyboardEvent) => {
  tabPressed = e.key === 'Tab' || e.code === 'Tab';
};
const onPointer = () => {
  tabPressed = false;
};

/**
 * For an element that the keyboard reaches both by Tab and otherwise (a press on its scrollbar): returns a
 * function that tells, in its focus handler, whether Tab brought the focus.
 */
export function useTabFocus(): () => boolean {
  useEffect(() => {
    if (users++ === 0) {
      window.addEventListener('keydown', onKey, true);
      window.addEventListener('pointerdown', onPointer, true);
      window.addEventListener('mousedown', onPointer, true);
    }
    return () => {
      if (--users === 0) {
        window.removeEventListener('keydown', onKey, true);
        window.removeEventListener('pointerdown', onPointer, true);
        window.removeEventListener('mousedown', onPointer, true);
        tabPressed = false;
      }
    };
  }, []);
  return () => tabPressed;
}
