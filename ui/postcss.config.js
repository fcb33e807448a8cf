import tailwindcss from 'tailwindcss';

/**
 * The page draws no generated content, yet the base styles give `::before` and `::after` of every
 * element rules of their own, which makes the engine resolve two more styles for each element: a
 * library page of thousands of cards paid most of its style time for them. Such bare selectors are
 * dropped from the rules (a class's own `before:` and `after:` variants are kept).
 */
const withoutBareGeneratedContent = {
  postcssPlugin: 'without-bare-generated-content',
  OnceExit(root) {
    root.walkRules((rule) => {
      const kept = rule.selectors.filter((selector) => !/^::?(before|after)$/.test(selector.trim()));
      if (kept.length === 0) rule.remove();
      else if (kept.length < rule.selectors.length) rule.selectors = kept;
    });
  },
};

export default { plugins: [tailwindcss, withoutBareGeneratedContent] };
