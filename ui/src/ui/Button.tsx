import type { ComponentChildren, JSX, Ref } from 'preact';
import { focusRing } from './focusRing';

type Variant = 'primary' | 'secondary' | 'checked';

const base =
  'inline-flex shrink-0 items-center justify-center whitespace-nowrap rounded-md text-sm font-medium transition-colors ' +
  `${focusRing} disabled:cursor-not-allowed disabled:opacity-40`;

/** Every control of a row has one height: 36 px on the screens, 32 px in the reader's toolbar. */
export type Size = 'normal' | 'compact';
export const controlHeight: Record<Size, string> = { normal: 'h-9', compact: 'h-8' };
const padding: Record<Size, string> = { normal: 'px-4', compact: 'px-3' };

const variants: Record<Variant, string> = {
  // White on blue-600 reads at 5.2:1 (blue-500 gave only 3.7:1).
  primary: 'bg-blue-600 text-white hover:bg-blue-700 disabled:hover:bg-blue-600',
  secondary: 'border border-slate-700 bg-slate-900 text-slate-100 hover:bg-slate-800 disabled:hover:bg-slate-900',
  // A toggle that is on: filled and edged in the accent, as GTK draws a checked toggle button.
  checked: 'border border-blue-400 bg-blue-900 text-white hover:bg-blue-800',
};

type Props = Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'class' | 'className'> & {
  variant?: Variant;
  size?: Size;
  /** Leaves the sides to the caller (square icon buttons). */
  bare?: boolean;
  class?: string;
  children: ComponentChildren;
  /** The button element itself (a ref on the component would not reach it). */
  buttonRef?: Ref<HTMLButtonElement>;
};

export function Button({ variant = 'secondary', size = 'normal', bare = false, class: extra = '', children, buttonRef, ...rest }: Props) {
  const sides = bare ? '' : padding[size];
  return (
    <button type="button" ref={buttonRef} class={`${base} ${controlHeight[size]} ${sides} ${variants[variant]} ${extra}`} {...rest}>
      {children}
    </button>
  );
}
