import type { ComponentChildren, JSX, Ref } from 'preact';
import { focusRing } from './focusRing';

type Variant = 'primary' | 'secondary';

const base =
  'inline-flex items-center justify-center rounded-md px-4 py-2 text-sm font-medium transition-colors ' +
  `${focusRing} disabled:cursor-not-allowed disabled:opacity-40`;

const variants: Record<Variant, string> = {
  // White on blue-600 reads at 5.2:1 (blue-500 gave only 3.7:1).
  primary: 'bg-blue-600 text-white hover:bg-blue-700 disabled:hover:bg-blue-600',
  secondary: 'border border-slate-700 bg-slate-900 text-slate-100 hover:bg-slate-800 disabled:hover:bg-slate-900',
};

type Props = Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'class' | 'className'> & {
  variant?: Variant;
  class?: string;
  children: ComponentChildren;
  /** The button element itself (a ref on the component would not reach it). */
  buttonRef?: Ref<HTMLButtonElement>;
};

export function Button({ variant = 'secondary', class: extra = '', children, buttonRef, ...rest }: Props) {
  return (
    <button type="button" ref={buttonRef} class={`${base} ${variants[variant]} ${extra}`} {...rest}>
      {children}
    </button>
  );
}
