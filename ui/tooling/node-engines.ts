// Checks the running Node.js against the "engines" range of package.json, so
// that an unsupported Node stops the interface's tools with one clear message
// instead of warnings and odd failures later. Understands the forms that
// range uses: alternatives joined by "||", each "^X.Y.Z" or ">=X[.Y.Z]".

type Version = [number, number, number];

function parseVersion(text: string): Version | undefined {
  const match = /^v?(\d+)(?:\.(\d+))?(?:\.(\d+))?$/.exec(text.trim());
  if (!match) return undefined;
  return [Number(match[1]), Number(match[2] ?? 0), Number(match[3] ?? 0)];
}

function compare(a: Version, b: Version): number {
  return a[0] - b[0] || a[1] - b[1] || a[2] - b[2];
}

export function satisfiesRange(version: string, range: string): boolean {
  const have = parseVersion(version);
  if (!have) return false;
  return range.split('||').some((alternative) => {
    const term = alternative.trim();
    if (term.startsWith('^')) {
      const want = parseVersion(term.slice(1));
      return want !== undefined && have[0] === want[0] && compare(have, want) >= 0;
    }
    if (term.startsWith('>=')) {
      const want = parseVersion(term.slice(2));
      return want !== undefined && compare(have, want) >= 0;
    }
    return false;
  });
}

export function unsupportedNodeMessage(version: string, range: string): string | undefined {
  if (satisfiesRange(version, range)) return undefined;
  return `Node.js ${version} cannot build or test the interface, which needs Node.js ${range}: run scripts/setup.sh, which brings a supported one.`;
}
