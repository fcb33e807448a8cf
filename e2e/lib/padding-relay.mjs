// A relay on the program's server port in front of the demo server that pads
// every page answer: the server's page, then `padding` bytes more, all of it
// announced in Content-Length, as a relay that appends to every answer would.
// The padding is one shared buffer written again and again, so the relay holds
// no more than a page of its own however much it sends. Everything else passes
// as it is.
import http from 'node:http';
import { closeListener } from './listener.mjs';

const hopByHop = new Set(['connection', 'keep-alive', 'transfer-encoding', 'content-length', 'proxy-connection', 'upgrade']);
const isPage = (method, path) => method === 'GET' && /^\/api\/pdf\/[^/]+\/pages\/[^/?]+/.test(path);
const piece = Buffer.alloc(1 << 20, 0x50);

// Writes `length` bytes of padding, waiting while the socket's buffer is full; stops when the reader has gone.
async function pad(response, length) {
  for (let left = length; left > 0 && !response.destroyed; left -= piece.length) {
    if (!response.write(left >= piece.length ? piece : piece.subarray(0, left))) {
      await new Promise((resolve) => {
        const done = () => {
          response.off('drain', done);
          response.off('close', done);
          resolve();
        };
        response.on('drain', done);
        response.on('close', done);
      });
    }
  }
}

/**
 * Starts the relay on `port` in front of the server on `target`, padding page answers with `padding` bytes
 * (changed later through the returned `padding` property). `pages` counts the page answers it padded.
 */
export async function startPaddingRelay({ port, target, padding = 0 }) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 8 });
  const relay = { padding, pages: 0, inFlight: 0, quietSince: Date.now() };
  const sockets = new Set();

  const server = http.createServer((request, response) => {
    relay.inFlight++;
    response.on('close', () => {
      relay.inFlight--;
      relay.quietSince = Date.now();
    });
    const headers = Object.fromEntries(Object.entries(request.headers).filter(([name]) => !hopByHop.has(name)));
    const outgoing = http.request({ host: '127.0.0.1', port: target, method: request.method, path: request.url, agent, headers }, (answer) => {
      const chunks = [];
      answer.on('data', (chunk) => chunks.push(chunk));
      answer.on('end', async () => {
        const body = Buffer.concat(chunks);
        const padded = isPage(request.method, request.url) && answer.statusCode >= 200 && answer.statusCode <= 299;
        const extra = padded ? relay.padding : 0;
        if (padded) relay.pages++;
        const head = [];
        for (let i = 0; i < answer.rawHeaders.length; i += 2) {
          if (!hopByHop.has(answer.rawHeaders[i].toLowerCase())) head.push(answer.rawHeaders[i], answer.rawHeaders[i + 1]);
        }
        response.writeHead(answer.statusCode, answer.statusMessage, [...head, 'Content-Length', String(body.length + extra)]);
        response.write(body);
        await pad(response, extra);
        response.end();
      });
      answer.on('error', () => response.destroy());
    });
    outgoing.on('error', () => response.destroy());
    request.pipe(outgoing);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  server.on('clientError', (error, socket) => socket.destroy());
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });

  return Object.assign(relay, {
    /** How long no request has been waiting for its answer (0 while one is). */
    quietFor: () => (relay.inFlight > 0 ? 0 : Date.now() - relay.quietSince),
    close: () => closeListener({ server, sockets, agent, port }),
  });
}
