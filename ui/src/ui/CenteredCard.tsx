import type { ComponentChildren } from 'preact';

/** A single card, no wider than a small phone, in the middle of the window. */
export function CenteredCard({ children }: { children: ComponentChildren }) {
  return (
    <main class="flex min-h-screen items-center justify-center p-4">
      <div class="w-full max-w-sm space-y-4 rounded-lg border border-slate-800 bg-slate-900 p-6 shadow-xl">{children}</div>
    </main>
  );
}
