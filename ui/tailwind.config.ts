import type { Config } from 'tailwindcss';

export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  theme: {
    // The library grid's two breakpoints.
    screens: { sm: '40rem', lg: '64rem' },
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
