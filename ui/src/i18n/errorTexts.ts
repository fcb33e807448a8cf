// Messages from the core that have a Persian wording; anything else is shown as received.

export const faErrors: Readonly<Record<string, string>> = {
  "Access denied": "دسترسی به این سند مجاز نیست.",
  "Too many requests, please slow down": "درخواست\u200cها بیش از حد است؛ کمی آهسته\u200cتر.",
  "No such page": "چنین صفحه\u200cای وجود ندارد.",
  "Unauthorized": "ابتدا وارد شوید.",
  "Forbidden": "دسترسی مجاز نیست.",
  "Something went wrong": "مشکلی پیش آمد",
  "The server sent a page that is not an image": "پاسخ سرور برای این صفحه تصویر نیست.",
  "Your sign-in could not be removed from the system keyring. Unlock the keyring and sign out again.":
    "ورود شما از دسته\u200cکلید سیستم پاک نشد. قفل دسته\u200cکلید را باز کنید و دوباره خارج شوید.",
};
export const enErrors: Readonly<Record<string, string>> = {};
