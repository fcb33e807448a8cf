import type { ComponentChildren, JSX, Ref } from 'preact';
import { Button, type Size } from './Button';

type Props = Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'class' | 'className' | 'aria-label' | 'title'> & {
  /** The button's name for assistive technology, and its tooltip. */
  label: string;
  size?: Size;
  variant?: 'secondary' | 'checked';
  class?: string;
  buttonRef?: Ref<HTMLButtonElement>;
  children: ComponentChildren;
};

const width = { normal: 'w-9', compact: 'w-8' } as const;

/** A square button that shows an icon, named by `label` for a screen reader and, as a tooltip, for the eye. */
export function IconButton({ label, size = 'normal', class: extra = '', children, ...rest }: Props) {
  return (
    <Button aria-label={label} title={label} size={size} bare class={`${width[size]} ${extra}`} {...rest}>
      {children}
    </Button>
  );
}

/** A 16 px line icon in the text's colour; `flip` mirrors it in right-to-left (arrows that point along the text). */
export function Icon({ d, flip = false, fill = 'none' }: { d: string; flip?: boolean; fill?: string }) {
  return (
    <svg
      aria-hidden="true"
      viewBox="0 0 16 16"
      class={`h-4 w-4 ${flip ? 'rtl:-scale-x-100' : ''}`}
      fill={fill}
      stroke="currentColor"
      stroke-width="1.5"
      stroke-linecap="round"
      stroke-linejoin="round"
    >
      <path d={d} />
    </svg>
  );
}
