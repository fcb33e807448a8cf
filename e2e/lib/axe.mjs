// axe-core run inside the program's own page. The page's content security
// policy admits no script but its own; the driver's script execution is not
// subject to it, so axe is handed over as the body of an executed script.
import fs from 'node:fs';
import { createRequire } from 'node:module';

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// WCAG 2.0, 2.1 and 2.2 at levels A and AA.
export const wcagTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];

// The violations on the page as it is now: rule, impact, and each element's
// selector with what failed. Every rule of those levels applies: where one
// cannot apply to an element, say why and leave that element out for that
// rule alone, never the rule as a whole.
export async function axeViolations(session) {
  if (!(await session.execute('return typeof window.axe === "object"'))) {
    await session.execute(`${axeSource}\nreturn typeof window.axe;`);
  }
  const answer = await session.executeAsync(`const done = arguments[arguments.length - 1];
    axe.run(document, { runOnly: { type: 'tag', values: arguments[0] }, resultTypes: ['violations'] })
      .then((results) => done({ violations: results.violations.map((v) => ({ rule: v.id, impact: v.impact,
              nodes: v.nodes.map((n) => ({ target: n.target.join(' '), failure: n.failureSummary })) })) }),
            (error) => done({ error: String(error && error.stack || error) }));`, [wcagTags]);
  if (answer.error) throw new Error(`axe did not run: ${answer.error}`);
  return answer.violations;
}
