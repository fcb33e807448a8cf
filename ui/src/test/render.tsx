import { render } from '@testing-library/preact';
import type { ComponentChildren } from 'preact';
import { BridgeContext } from '../bridge/BridgeContext';
import type { Bridge } from '../bridge/types';
import type { Lang } from '../i18n/language';
import { createLocale } from '../i18n/locale';
import { LocaleContext } from '../i18n/LocaleContext';

export function renderWith(ui: ComponentChildren, { bridge, lang = 'en' }: { bridge: Bridge; lang?: Lang }) {
  const locale = createLocale(lang);
  return render(
    <LocaleContext.Provider value={locale}>
      <BridgeContext.Provider value={bridge}>{ui}</BridgeContext.Provider>
    </LocaleContext.Provider>,
  );
}
