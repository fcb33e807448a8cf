import type { ComponentChildren } from 'preact';

export function ErrorBox({ children, class: extra = '' }: { children: ComponentChildren; class?: string }) {
  return (
    <div role="alert" class={`rounded-md border border-red-900 bg-red-950 px-3 py-2 text-sm text-red-200 ${extra}`}>
      {children}
    </div>
  );
}
