import type { ComponentChildren } from 'preact';
import { useEffect, useId, useRef, useState } from 'preact/hooks';
import type { Size } from './Button';
import { IconButton } from './IconButton';

export interface MenuItem {
  label: string;
  icon: ComponentChildren;
  onSelect: () => void;
  /** A toggle's state, said as checked and drawn as a tick. */
  checked?: boolean;
}

interface Props {
  label: string;
  icon: ComponentChildren;
  items: readonly MenuItem[];
  size?: Size;
  class?: string;
}

/**
 * A button that opens a list of actions below it, as GTK's menu button does: the arrows move through the items,
 * Enter or a click runs one and closes the list, Escape, Tab or a press elsewhere close it, and the keyboard
 * goes back to the button. The keys it handles are not passed on to the window's own shortcuts.
 */
export function MenuButton({ label, icon, items, size = 'normal', class: extra = '' }: Props) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const id = useId();
  const entries = () => [...(list.current?.querySelectorAll<HTMLElement>('[role^="menuitem"]') ?? [])];

  useEffect(() => {
    if (!open) return;
    entries()[0]?.focus({ preventScroll: true });
    const onPress = (e: PointerEvent) => {
      const target = e.target as Node;
      if (!list.current?.contains(target) && !button.current?.contains(target)) setOpen(false);
    };
    window.addEventListener('pointerdown', onPress, true);
    return () => window.removeEventListener('pointerdown', onPress, true);
  }, [open]);

  const close = (refocus: boolean) => {
    setOpen(false);
    if (refocus) button.current?.focus({ preventScroll: true });
  };

  const onKey = (e: KeyboardEvent) => {
    const all = entries();
    const at = all.indexOf(document.activeElement as HTMLElement);
    const move = (to: number) => all[(to + all.length) % all.length]?.focus({ preventScroll: true });
    // Tab by its place too: with Shift, the engine reports the key as "Unidentified".
    if (e.key === 'Tab' || e.code === 'Tab') {
      close(false);
      return;
    }
    switch (e.key) {
      case 'ArrowDown':
        move(at + 1);
        break;
      case 'ArrowUp':
        move(at - 1);
        break;
      case 'Home':
        move(0);
        break;
      case 'End':
        move(all.length - 1);
        break;
      case 'Escape':
        close(true);
        break;
      default:
        // Enter and Space press the item itself; every other key stays with the list.
        if (e.key !== 'Enter' && e.key !== ' ') e.preventDefault();
        return;
    }
    e.preventDefault();
  };

  return (
    <div class={`relative ${extra}`}>
      <IconButton
        buttonRef={button}
        size={size}
        label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? id : undefined}
        onClick={() => setOpen((was) => !was)}
      >
        {icon}
      </IconButton>
      {open && (
        <div
          ref={list}
          id={id}
          role="menu"
          aria-label={label}
          onKeyDown={onKey}
          class="absolute end-0 top-full z-20 mt-1 flex min-w-max flex-col rounded-md border border-slate-700 bg-slate-900 py-1 shadow-xl"
        >
          {items.map((item) => (
            <button
              key={item.label}
              type="button"
              role={item.checked === undefined ? 'menuitem' : 'menuitemcheckbox'}
              aria-checked={item.checked}
              tabIndex={-1}
              class="flex h-9 items-center gap-3 px-3 text-start text-sm text-slate-100 hover:bg-slate-800 focus:bg-slate-800 focus:outline-none focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-blue-400"
              onClick={() => {
                close(true);
                item.onSelect();
              }}
            >
              <span class="flex w-4 justify-center">{item.icon}</span>
              <span class="flex-1">{item.label}</span>
              <span aria-hidden="true" class="w-4 text-blue-300">
                {item.checked ? '✓' : ''}
              </span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
