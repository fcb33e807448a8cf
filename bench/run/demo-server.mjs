// The demo server over TLS behind the counting proxy, and a reference device
// reading the same pages through the server's own API.
import { execFile } from 'node:child_process';
import crypto from 'node:crypto';
import path from 'node:path';
import { startDevServer } from '../../e2e/lib/devserver.mjs';
import { tempDir } from '../../e2e/lib/temp-dir.mjs';
import { writeLongPdf } from './long-pdf.mjs';
import { base, bin, caDir, documentPages, port } from './settings.mjs';

// The server's library: one long document, read from end to end. Its log
// of answered requests gives the seeks and page requests of each reading.
const docs = tempDir('inkwarden-bench-docs-');
writeLongPdf(path.join(docs, 'Long Archive.pdf'), documentPages);
export function startServer(extra = []) {
  return startDevServer(['--docs', docs, '--tls-cert', path.join(caDir, 'localhost.crt'),
    '--tls-key', path.join(caDir, 'localhost.key'), ...extra], { port: port + 1 });
}

// Seeks and page requests the server answered since request number `from`.
export function readingRequests(server, from) {
  const reading = server.requests.slice(from).filter((r) => /^\/api\/pdf\/[^/]+\/(seek|pages\/)/.test(r.path));
  return {
    seeks: reading.filter((r) => r.path.endsWith('/seek')).length,
    pages: reading.filter((r) => r.path.includes('/pages/')).length,
    refused: reading.filter((r) => r.status >= 400).length,
  };
}

// ---- the reference device: the same pages through the server's own API ----

async function api(method, route, { token, body } = {}) {
  const response = await fetch(base + route, {
    method,
    headers: { ...(token ? { Authorization: `Bearer ${token}` } : {}), ...(body ? { 'Content-Type': 'application/json' } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${await response.text()}`);
  const type = response.headers.get('content-type') || '';
  return type.includes('json') ? response.json() : Buffer.from(await response.arrayBuffer());
}

export async function referenceDevice() {
  const { token } = await api('POST', '/api/auth/login', { body: { email: 'demo@inkwarden.test', password: 'inkwarden-demo' } });
  const { publicKey } = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 });
  const device = await api('POST', '/api/devices/register', {
    token, body: { name: 'benchmark', platform: 'linux', publicKey: publicKey.export({ type: 'spki', format: 'pem' }) },
  });
  const library = await api('GET', '/api/library?page=1', { token });
  const long = library.items.find((item) => /Long Archive/.test(item.title));
  const open = () => api('POST', `/api/pdf/${long.id}/open`, { token, body: { deviceId: device.id } });
  let session = await open();
  const seek = (n) => api('POST', `/api/pdf/${long.id}/seek`, { token, body: { deviceId: device.id, sessionId: session.sessionId, page: n } });
  const fetchPage = (n, scale) => api('GET', `/api/pdf/${long.id}/pages/${n}?deviceId=${device.id}&sessionId=${session.sessionId}` +
    `&scale=${scale}&focus=true`, { token });
  // Pages are taken anywhere in the document: move the server's window first.
  const page = async (n, scale) => {
    await seek(n);
    return fetchPage(n, scale);
  };
  return {
    token, deviceId: device.id, documentId: long.id, window: session.window, pageCount: session.pageCount, page,
    get sessionId() { return session.sessionId; },
    async reopen() { session = await open(); },
  };
}

export function curlLoop(reference, scale, first, count) {
  return new Promise((resolve, reject) => {
    execFile(bin('inkwarden-bench-curl'), [base, path.join(caDir, 'ca.crt'), reference.token, reference.documentId,
      reference.deviceId, reference.sessionId, String(scale), String(first), String(count)], (error, stdout, stderr) => {
      if (error) reject(new Error(`curl loop: ${stderr}`));
      else resolve(JSON.parse(stdout).ms);
    });
  });
}
