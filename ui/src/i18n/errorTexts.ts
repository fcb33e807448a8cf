// Messages from the core that have a Persian wording; anything else is shown as received.

export const faErrors: Readonly<Record<string, string>> = {
  "Access denied": "دسترسی به این سند مجاز نیست.",
  "Too many requests, please slow down": "درخواست\u200cها بیش از حد است؛ کمی آهسته\u200cتر.",
  "No such page": "چنین صفحه\u200cای وجود ندارد.",
  "Unauthorized": "ابتدا وارد شوید.",
  "Forbidden": "دسترسی مجاز نیست.",
  "Something went wrong": "مشکلی پیش آمد",
};
export const enErrors: Readonly<Record<string, string>> = {};
