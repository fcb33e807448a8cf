import { toChildArray, type ComponentChildren } from 'preact';

/**
 * A message box. Messages come in either script whatever the interface's language (the core's
 * texts are English, and only some have a Persian translation), so each text takes the direction
 * of its own first letters: an English sentence in the Persian interface keeps its full stop and
 * brackets where they belong.
 */
export function ErrorBox({ children, class: extra = '' }: { children: ComponentChildren; class?: string }) {
  return (
    <div role="alert" class={`rounded-md border border-red-900 bg-red-950 px-3 py-2 text-sm text-red-200 ${extra}`}>
      {toChildArray(children).map((child) =>
        typeof child === 'string' || typeof child === 'number' ? <p dir="auto">{child}</p> : child,
      )}
    </div>
  );
}
