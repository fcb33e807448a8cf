import type { LibraryItem } from '../bridge/types';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { canOpen, statusKey } from './itemStatus';

export function ItemCard({ item, onOpen }: { item: LibraryItem; onOpen: (pdfId: string) => void }) {
  const { t } = useLocale();
  return (
    <li class="flex flex-col gap-2 rounded-lg border border-slate-800 bg-slate-900 p-4">
      {/* Titles and descriptions may be in either script; each keeps its own direction. */}
      <h2 class="font-medium">
        <bdi>{item.title}</bdi>
      </h2>
      {item.description ? (
        <p class="text-sm text-slate-400">
          <bdi>{item.description}</bdi>
        </p>
      ) : null}
      <p class="text-xs text-slate-400">{t(statusKey(item))}</p>
      <div class="mt-auto pt-2">
        <Button variant="primary" disabled={!canOpen(item)} onClick={() => onOpen(item.id)}>
          {t('open')}
        </Button>
      </div>
    </li>
  );
}
