import { toChildArray, type ComponentChildren } from 'preact';
import { clipText, TEXT_LIMITS } from './clipText';

/**
 * A message box. Messages come in either script whatever the interface's language (the core's
 * texts are English, and only some have a Persian translation), so each text takes the direction
 * of its own first letters: an English sentence in the Persian interface keeps its full stop and
 * brackets where they belong. A server's own message may be of any length: it is cut. A box holds one text
 * (besides controls), which `messageId` names.
 */
export function ErrorBox({
  children,
  class: extra = '',
  messageId,
}: {
  children: ComponentChildren;
  class?: string;
  /** The id of the message's text, for a control that it describes. */
  messageId?: string;
}) {
  return (
    <div role="alert" class={`rounded-md border border-red-900 bg-red-950 px-3 py-2 text-sm text-red-200 ${extra}`}>
      {toChildArray(children).map((child) =>
        typeof child === 'string' || typeof child === 'number' ? (
          <p id={messageId} dir="auto" class="[overflow-wrap:anywhere]">
            {clipText(String(child), TEXT_LIMITS.message)}
          </p>
        ) : (
          child
        ),
      )}
    </div>
  );
}
