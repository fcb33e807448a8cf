// @vitest-environment node
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { satisfiesRange, unsupportedNodeMessage } from './node-engines';

const range = '^20.19.0 || ^22.13.0 || >=24';

describe('satisfiesRange', () => {
  it.each([
    ['18.20.4', false],
    ['v20.18.3', false],
    ['20.19.0', true],
    ['v20.20.2', true],
    ['21.7.3', false],
    ['22.12.0', false],
    ['22.13.0', true],
    ['22.24.0', true],
    ['23.11.0', false],
    ['24.0.0', true],
    ['26.10.0', true],
    ['not a version', false],
  ])('%s is %s', (version, expected) => {
    expect(satisfiesRange(version, range)).toBe(expected);
  });

  it('reads a bare major version as X.0.0', () => {
    expect(satisfiesRange('24.1.0', '>=24')).toBe(true);
    expect(satisfiesRange('23.99.0', '>=24')).toBe(false);
  });
});

describe('the interface package', () => {
  it('declares the range the tools check, and the pinned Node of the setup script is in it', () => {
    const manifest = JSON.parse(readFileSync(new URL('../package.json', import.meta.url), 'utf8')) as {
      engines: { node: string };
    };
    expect(manifest.engines.node).toBe(range);
    const script = readFileSync(new URL('../../scripts/node.sh', import.meta.url), 'utf8');
    const pinned = /^node_version=(\S+)$/m.exec(script)?.[1];
    expect(pinned && satisfiesRange(pinned, manifest.engines.node)).toBe(true);
    // The scripts read the same range from the package.
    const env = fileURLToPath(new URL('../../scripts/node-env.sh', import.meta.url));
    expect(execFileSync('bash', ['-c', '. "$1"; printf %s "$inkwarden_node_range"', '_', env], { encoding: 'utf8' }))
      .toBe(manifest.engines.node);
  });

  it('names the setup script when the Node is too old', () => {
    expect(unsupportedNodeMessage('18.20.4', range)).toBe(
      'Node.js 18.20.4 cannot build or test the interface, which needs Node.js ^20.19.0 || ^22.13.0 || >=24: run scripts/setup.sh, which brings a supported one.',
    );
    expect(unsupportedNodeMessage('22.24.0', range)).toBeUndefined();
  });
});
