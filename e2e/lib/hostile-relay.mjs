// A relay on the port the program was built for, in front of the demo
// server: it reads each HTTP request itself and, by a seeded choice, either
// passes it to the server and its answer back, or answers it with a wrong
// answer of hostile-answers.mjs, written as raw bytes (cut, dripped, stalled,
// closed), until it has given the number of wrong answers asked for; then it
// passes everything. Requests that are not the API's (the browser's login
// page) always pass.
import http from 'node:http';
import net from 'node:net';
import { endpointOf, hostileAnswers } from './hostile-answers.mjs';
import { closeListener } from './listener.mjs';
import { seeded } from './seeded.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// A request head past this is not one the program sends (its longest carries a session id).
const maxHead = 8 << 20;
const hopByHop = new Set(['connection', 'keep-alive', 'transfer-encoding', 'content-length', 'proxy-connection', 'upgrade']);

// Writes the pieces, waiting while the socket's buffer is full; stops when the other side has gone.
async function write(socket, pieces) {
  for (const piece of pieces) {
    if (socket.destroyed || socket.writableEnded) return;
    if (!socket.write(piece)) {
      await new Promise((resolve) => {
        const done = () => {
          socket.off('drain', done);
          socket.off('close', done);
          resolve();
        };
        socket.on('drain', done);
        socket.on('close', done);
      });
    }
  }
}

// The first `count` bytes of the pieces.
function first(pieces, count) {
  const out = [];
  for (const piece of pieces) {
    if (count <= 0) break;
    out.push(piece.subarray(0, count));
    count -= piece.length;
  }
  return out;
}

function end(socket, reset) {
  if (reset) socket.resetAndDestroy();
  else socket.end();
}

// Statuses whose answer has no body, whatever its head announces (an interim answer before it included).
const carriesNoBody = (status) => status === 204 || status === 304 || (status >= 100 && status < 200);

async function deliver(socket, answer) {
  const { plan } = answer;
  const all = [...answer.head, ...answer.body];
  if (plan.stallMs) await sleep(plan.stallMs);
  if (plan.nothing || plan.cutAt !== undefined) {
    if (plan.cutAt !== undefined) await write(socket, first(all, plan.cutAt));
    end(socket, plan.reset);
    return false;
  }
  if (plan.dripMs) {
    // The first few KiB a few bytes at a time, then the rest at once.
    const start = Buffer.concat(first(all, 4096));
    const pieces = Math.max(1, Math.ceil(start.length / 64));
    for (let at = 0; at < start.length; at += 64) {
      await write(socket, [start.subarray(at, at + 64)]);
      await sleep(plan.dripMs / pieces);
    }
    let skip = start.length;
    const rest = [];
    for (const piece of all) {
      if (skip >= piece.length) skip -= piece.length;
      else {
        rest.push(piece.subarray(skip));
        skip = 0;
      }
    }
    await write(socket, rest);
  } else if (carriesNoBody(answer.status)) {
    // The answer ends at its head: the bytes after it belong to no answer, and a client rightly leaves them
    // unread. They go out without being waited for, and the connection takes no further request: it is
    // closed after them, as a server that stops reading would, so that a request the client sends on it
    // meets a closed connection instead of one nobody reads (which only the client's time limit would end).
    await write(socket, answer.head);
    void write(socket, answer.body).then(() => end(socket, false));
    return false;
  } else {
    await write(socket, all);
  }
  if (answer.keepAlive) return true;
  end(socket, false);
  return false;
}

/**
 * Starts the relay on `port` in front of the server on `target`. `wrongAnswers` is how many wrong
 * answers it gives; `rate` the chance that an API request gets one while it still has some to give;
 * `trace` prints every answer as it goes.
 */
export async function startHostileRelay({ port, target, seed, wrongAnswers, rate = 0.5, dripMs, stallMs, trace = false }) {
  const rng = seeded(seed);
  const next = hostileAnswers(rng.fork(), { dripMs, stallMs });
  const agent = new http.Agent({ keepAlive: true, maxSockets: 8 });
  const samples = new Map();
  const counts = {};
  const log = [];
  let given = 0;
  let inFlight = 0;
  let quietSince = Date.now();
  const sockets = new Set();

  // The server's answer to the request, whole.
  const forward = ({ method, target: requestTarget, headers, body }) => new Promise((resolve, reject) => {
    const outgoing = http.request({
      host: '127.0.0.1', port: target, method, path: requestTarget, agent,
      headers: Object.fromEntries(headers.filter(([name]) => !hopByHop.has(name.toLowerCase())).map(([name, value]) => [name, value])),
    }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, message: response.statusMessage, headers: response.headers, rawHeaders: response.rawHeaders, body: Buffer.concat(chunks) }));
      response.on('error', reject);
    });
    outgoing.on('error', reject);
    outgoing.end(body);
  });

  async function passOn(socket, request, endpoint, keepAlive) {
    let answer;
    try {
      answer = await forward(request);
    } catch {
      socket.destroy();
      return false;
    }
    if (endpoint && answer.status >= 200 && answer.status <= 299) samples.set(endpoint, answer.body);
    const lines = [`HTTP/1.1 ${answer.status} ${answer.message}`];
    for (let i = 0; i < answer.rawHeaders.length; i += 2) {
      if (!hopByHop.has(answer.rawHeaders[i].toLowerCase())) lines.push(`${answer.rawHeaders[i]}: ${answer.rawHeaders[i + 1]}`);
    }
    lines.push(`Content-Length: ${answer.body.length}`);
    if (!keepAlive) lines.push('Connection: close');
    await write(socket, [Buffer.from(`${lines.join('\r\n')}\r\n\r\n`, 'latin1'), answer.body]);
    if (!keepAlive) socket.end();
    return keepAlive;
  }

  async function answer(socket, request) {
    const endpoint = endpointOf(request.method, request.target);
    const keepAlive = !/close/i.test(request.headers.find(([name]) => name.toLowerCase() === 'connection')?.[1] ?? '');
    if (endpoint) counts[endpoint] ??= { passed: 0, wrong: 0 };
    // Every endpoint meets a wrong answer the first time it is asked, whatever the draw.
    const due = endpoint && counts[endpoint].wrong === 0;
    if (!endpoint || given >= wrongAnswers || !(due || rng.chance(rate))) {
      if (endpoint) counts[endpoint].passed++;
      if (trace) console.log(`#   passed ${request.method} ${request.target.slice(0, 100)}`);
      return passOn(socket, request, endpoint, keepAlive);
    }
    given++;
    counts[endpoint].wrong++;
    const wrong = await next(endpoint, () => forward(request), (name) => samples.get(name));
    log.push({ n: given, at: new Date().toISOString().slice(11, 23), endpoint, status: wrong.status, bytes: wrong.bytes, label: wrong.label });
    if (trace) console.log(`#   wrong answer ${given} to ${endpoint}: ${wrong.status} ${wrong.bytes} B: ${wrong.label}`);
    return deliver(socket, wrong);
  }

  async function serve(socket) {
    sockets.add(socket);
    socket.on('error', () => {});
    socket.on('close', () => sockets.delete(socket));
    const reader = socket[Symbol.asyncIterator]();
    let buffered = Buffer.alloc(0);
    const more = async () => {
      const { value, done } = await reader.next();
      if (done) return false;
      buffered = Buffer.concat([buffered, value]);
      return true;
    };
    try {
      for (;;) {
        let headEnd;
        while ((headEnd = buffered.indexOf('\r\n\r\n')) < 0) {
          if (buffered.length > maxHead || !(await more())) return;
        }
        const [requestLine, ...headerLines] = buffered.subarray(0, headEnd).toString('latin1').split('\r\n');
        const [method, target] = requestLine.split(' ');
        const headers = headerLines.map((line) => {
          const colon = line.indexOf(':');
          return [line.slice(0, colon).trim(), line.slice(colon + 1).trim()];
        });
        const length = Number(headers.find(([name]) => name.toLowerCase() === 'content-length')?.[1] ?? 0);
        while (buffered.length < headEnd + 4 + length) {
          if (!(await more())) return;
        }
        const body = buffered.subarray(headEnd + 4, headEnd + 4 + length);
        buffered = buffered.subarray(headEnd + 4 + length);
        inFlight++;
        let keep;
        try {
          keep = await answer(socket, { method, target, headers, body });
        } finally {
          inFlight--;
          quietSince = Date.now();
        }
        if (!keep) return;
      }
    } catch {
      socket.destroy();
    }
  }

  const server = net.createServer((socket) => void serve(socket));
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });

  return {
    /** Wrong answers given so far, and whether all asked for have been given. */
    given: () => given,
    done: () => given >= wrongAnswers,
    /** Per endpoint: answers passed on and wrong answers given. */
    counts,
    /** One line per wrong answer. */
    log,
    /** How long no request has been waiting for its answer (0 while one is). */
    quietFor: () => (inFlight > 0 ? 0 : Date.now() - quietSince),
    close: () => closeListener({ server, sockets, agent, port }),
  };
}
