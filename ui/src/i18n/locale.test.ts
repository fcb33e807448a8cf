import { createLocale } from './locale';
import { fa } from './texts';

const ZWNJ = '\u200c';

describe('translateError', () => {
  const persian = createLocale('fa');
  const english = createLocale('en');

  it.each([
    ['Access denied', 'دسترسی به این سند مجاز نیست.'],
    ['Too many requests, please slow down', `درخواست${ZWNJ}ها بیش از حد است؛ کمی آهسته${ZWNJ}تر.`],
    ['No such page', `چنین صفحه${ZWNJ}ای وجود ندارد.`],
    ['Unauthorized', 'ابتدا وارد شوید.'],
    ['Forbidden', 'دسترسی مجاز نیست.'],
    ['Something went wrong', 'مشکلی پیش آمد'],
    ['The server sent a page that is not an image', 'پاسخ سرور برای این صفحه تصویر نیست.'],
  ])('Persian shows %j translated', (message, shown) => {
    expect(persian.translateError(message)).toBe(shown);
    expect(english.translateError(message)).toBe(message);
  });

  it.each(['could not reach the server', 'no such page', 'access denied', 'Access denied.', 'constructor', 'toString'])(
    'shows %j exactly as received in both languages',
    (message) => {
      expect(persian.translateError(message)).toBe(message);
      expect(english.translateError(message)).toBe(message);
    },
  );
});

describe('pageOf', () => {
  it.each([
    ['fa', 12, 15, 150, `صفحه${ZWNJ}ی ۱۲ از ۱۵ · ۱۵۰ مورد`],
    ['fa', 2, 3, 25, `صفحه${ZWNJ}ی ۲ از ۳ · ۲۵ مورد`],
    ['fa', 1, 2, 1500, `صفحه${ZWNJ}ی ۱ از ۲ · ۱٬۵۰۰ مورد`],
    ['en', 12, 15, 150, 'Page 12 of 15 · 150 total'],
    ['en', 1, 2, 1500, 'Page 1 of 2 · 1500 total'],
  ] as const)('%s: page %i of %i with %i items', (lang, page, totalPages, total, text) => {
    expect(createLocale(lang).pageOf(page, totalPages, total)).toBe(text);
  });

  it('writes every other number in plain digits, in Persian too', () => {
    expect(createLocale('fa').t('loadingPage', { page: 12 })).toBe(`در حال بارگذاری صفحه${ZWNJ}ی 12…`);
    expect(createLocale('fa').t('pageAlt', { page: 3 })).toBe('صفحه 3');
    expect(createLocale('en').t('loadingPage', { page: 12 })).toBe('Loading page 12…');
  });
});

describe('text tables', () => {
  // The non-joiners are invisible and easily lost when texts are edited.
  it.each([
    ['signInHelp', [`صفحه${ZWNJ}ی`, `می${ZWNJ}شود`]],
    ['pageOf', [`صفحه${ZWNJ}ی`]],
    ['loadingPage', [`صفحه${ZWNJ}ی`]],
    ['noPages', [`صفحه${ZWNJ}ای`]],
    ['openAgain', [`دوباره${ZWNJ}ی`]],
    ['streamed', [`صفحه${ZWNJ}به${ZWNJ}صفحه`]],
    ['zoom', [`بزرگ${ZWNJ}نمایی`]],
    ['fullScreen', [`تمام${ZWNJ}صفحه`]],
    ['leaveFullScreen', [`تمام${ZWNJ}صفحه`]],
    ['keyHelp', [`میان${ZWNJ}برهای`, `صفحه${ZWNJ}کلید`]],
    ['closeKeyHelp', [`میان${ZWNJ}برها`]],
    ['keysTurn', [`صفحه${ZWNJ}ی`]],
    ['keysScroll', [`صفحه${ZWNJ}ی`]],
    ['keysGoTo', [`شماره${ZWNJ}ی`]],
    ['keysZoom', [`بزرگ${ZWNJ}نمایی`]],
    ['keysWheelZoom', [`بزرگ${ZWNJ}نمایی`]],
    ['keysFullScreen', [`تمام${ZWNJ}صفحه`]],
    ['keysEscape', [`تمام${ZWNJ}صفحه`]],
    ['darkPage', [`صفحه${ZWNJ}ی`]],
    ['keysDarkPage', [`صفحه${ZWNJ}ی`, `نوشته${ZWNJ}ی`, `زمینه${ZWNJ}ی`, `رنگ${ZWNJ}ها`]],
  ] as const)('Persian %s keeps its non-joiners', (key, words) => {
    const text = fa[key];
    for (const word of words) expect(text).toContain(word);
    expect(text.split(ZWNJ).length - 1).toBe(words.join('').split(ZWNJ).length - 1);
  });

  it('puts non-joiners nowhere else', () => {
    const marked = Object.entries(fa).filter(([, text]) => text.includes(ZWNJ)).map(([key]) => key);
    expect(marked.sort()).toEqual([
      'closeKeyHelp',
      'darkPage',
      'fullScreen',
      'keyHelp',
      'keysDarkPage',
      'keysEscape',
      'keysFullScreen',
      'keysGoTo',
      'keysScroll',
      'keysTurn',
      'keysWheelZoom',
      'keysZoom',
      'leaveFullScreen',
      'loadingPage',
      'noPages',
      'openAgain',
      'pageOf',
      'signInHelp',
      'streamed',
      'zoom',
    ]);
  });
});
