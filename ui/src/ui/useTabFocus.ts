import { useEffect, useState } from 'preact/hooks';

/** Whether the last key pressed in the window was Tab: the focus it moves then was moved by the user's hand. */
let tabPressed = false;
let listeners = 0;
const onKey = (e: KeyboardEvent) => {
  tabPressed = e.key === 'Tab';
};
const onPointer = () => {
  tabPressed = false;
};

/**
 * For an element that takes the keyboard both by Tab and by the program (a new page's layer at every turn):
 * `tabbed` is true while its focus was brought by Tab, so that it draws its focus indicator only then. A
 * keyboard user who Tabs to it sees where the keyboard went; a reader whose turn moved the focus sees no frame.
 */
export function useTabFocus() {
  const [tabbed, setTabbed] = useState(false);
  useEffect(() => {
    if (listeners++ === 0) {
      window.addEventListener('keydown', onKey, true);
      window.addEventListener('pointerdown', onPointer, true);
    }
    return () => {
      if (--listeners === 0) {
        window.removeEventListener('keydown', onKey, true);
        window.removeEventListener('pointerdown', onPointer, true);
        tabPressed = false;
      }
    };
  }, []);
  return {
    tabbed,
    handlers: {
      onFocus: () => setTabbed(tabPressed),
      onBlur: () => setTabbed(false),
    },
  };
}
