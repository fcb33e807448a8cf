import type { ComponentChildren, JSX } from 'preact';

type Variant = 'primary' | 'secondary';

const base =
  'inline-flex items-center justify-center rounded-md px-4 py-2 text-sm font-medium transition-colors ' +
  'focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-400 disabled:cursor-not-allowed disabled:opacity-40';

const variants: Record<Variant, string> = {
  primary: 'bg-blue-500 text-white hover:bg-blue-600 disabled:hover:bg-blue-500',
  secondary: 'border border-slate-700 bg-slate-900 text-slate-100 hover:bg-slate-800 disabled:hover:bg-slate-900',
};

type Props = Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'class' | 'className'> & {
  variant?: Variant;
  class?: string;
  children: ComponentChildren;
};

export function Button({ variant = 'secondary', class: extra = '', children, ...rest }: Props) {
  return (
    <button type="button" class={`${base} ${variants[variant]} ${extra}`} {...rest}>
      {children}
    </button>
  );
}
