import { Fragment } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import type { TextKey } from '../i18n/texts';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';

interface Props {
  onClose: () => void;
}

/** The keys of each row, as printed on the keyboard; the arrows' meaning follows the reading direction. */
function rows(rtl: boolean): [TextKey, string[]][] {
  return [
    ['keysTurn', ['PageDown', 'PageUp', rtl ? '←' : '→', rtl ? '→' : '←']],
    ['keysScroll', ['↓', '↑', 'Space', 'Shift+Space']],
    ['keysTopBottom', ['Home', 'End']],
    ['keysGoTo', ['0–9', 'Enter']],
    ['keysZoom', ['Ctrl +', 'Ctrl −', 'Ctrl 0']],
    ['keysWheelZoom', ['Ctrl']],
    ['keysFullScreen', ['F11']],
    ['keysDarkPage', ['D']],
    ['keysEscape', ['Esc']],
    ['keysHelp', ['?', 'F1']],
  ];
}

/**
 * The list of the reader's keys, as a modal dialog: the rest of the window is out of reach while it is open,
 * the focus starts on its close button, Escape closes it, and the focus goes back where it was.
 */
export function KeyHelp({ onClose }: Props) {
  const { t, dir } = useLocale();
  const dialog = useRef<HTMLDialogElement>(null);

  useEffect(() => {
    const box = dialog.current;
    if (box === null) return;
    const returnTo = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (!box.open) box.showModal();
    // The rows scroll between the heading and the button, so both are in view from the start.
    box.querySelector('button')?.focus({ preventScroll: true });
    return () => {
      if (box.open) box.close();
      returnTo?.focus({ preventScroll: true });
    };
  }, []);

  return (
    <dialog
      ref={dialog}
      aria-labelledby="key-help-title"
      // Escape asks the dialog to cancel; closing goes through the reader's state, which removes it.
      onCancel={(e) => {
        e.preventDefault();
        onClose();
      }}
      onKeyDown={(e) => {
        if (e.key === 'Escape') {
          e.preventDefault();
          onClose();
        }
      }}
      class="max-h-[calc(100vh-2rem)] max-w-lg flex-col rounded-lg border border-slate-700 bg-slate-900 p-5 text-slate-100 backdrop:bg-black/60 open:flex"
    >
      <h2 id="key-help-title" class="mb-3 shrink-0 text-lg font-medium">
        {t('keyHelp')}
      </h2>
      <div class="mb-4 min-h-0 overflow-y-auto">
        <table id="key-help-rows" class="w-full text-sm">
          <tbody>
            {rows(dir === 'rtl').map(([text, keys]) => (
              <tr key={text} class="border-t border-slate-800">
                <td class="py-1.5 pe-4">
                  <span dir="ltr" class="inline-flex flex-wrap gap-1">
                    {/* Spaces between the keys, so that they are read as words when the rows describe the button. */}
                    {keys.map((k, i) => (
                      <Fragment key={k}>
                        {i > 0 && ' '}
                        <kbd class="rounded border border-slate-600 bg-slate-800 px-1.5 font-sans text-xs">{k}</kbd>
                      </Fragment>
                    ))}
                  </span>
                </td>
                <td class="py-1.5 text-slate-300">
                  {t(text)}
                  {/* Read between the rows, which the engine would run together. */}
                  <span class="sr-only">. </span>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {/* The button that has the keyboard is described by the rows: a screen reader says the dialog's name and
          the button, and reads no other content of a dialog by itself. */}
      <Button aria-describedby="key-help-rows" class="self-start" onClick={onClose}>
        {t('closeKeyHelp')}
      </Button>
    </dialog>
  );
}
