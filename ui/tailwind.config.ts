import type { Config } from 'tailwindcss';

export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  theme: {
    // The library grid's two breakpoints, in CSS pixels: the engine sizes a media query's rem by the desktop's
    // text size too, so in rem a window of large text lost its columns twice over.
    screens: { sm: '640px', lg: '1024px' },
    extend: {
      fontFamily: {
        // Local fonts only: the window must render offline.
        sans: ['Vazirmatn', '"Noto Sans Arabic"', '"Noto Naskh Arabic"', '"DejaVu Sans"', 'sans-serif'],
      },
    },
  },
  plugins: [],
  experimental: { optimizeUniversalDefaults: true },
} satisfies Config;
