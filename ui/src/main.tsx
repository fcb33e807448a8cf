import { render } from 'preact';
import { App } from './app/App';
import { BridgeContext } from './bridge/BridgeContext';
import { createWebkitBridge } from './bridge/webkitBridge';
import { applyLanguage, readLanguage } from './i18n/language';
import { createLocale } from './i18n/locale';
import { LocaleContext } from './i18n/LocaleContext';
import './index.css';

// The language is fixed once, at load.
const lang = readLanguage();
applyLanguage(document, lang);

const root = document.getElementById('root');
if (!root) throw new Error('index.html has no #root element');

render(
  <LocaleContext.Provider value={createLocale(lang)}>
    <BridgeContext.Provider value={createWebkitBridge(window)}>
      <App />
    </BridgeContext.Provider>
  </LocaleContext.Provider>,
  root,
);
