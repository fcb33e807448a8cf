// A TCP proxy on loopback in front of the document server: counts the
// connections opened through it (each one a TLS handshake), can hold every
// chunk for `delay` ms each way (a simulated round trip of twice that), and
// with `rate` (kbit/s) sends each way over one link of that rate that every
// connection shares, as a reader's line to a server is: a chunk goes out
// once the chunks before it have, taking its size over the rate.
import net from 'node:net';
import { performance } from 'node:perf_hooks';

export function startProxy(listenPort, targetPort) {
  const state = { connections: 0, delay: 0, rate: 0, close: () => server.close() };
  // When each direction's link is next free, in performance.now() time.
  const linkFree = { up: 0, down: 0 };

  // Delivers what arrives at `from` to `to` in order, each chunk at its time.
  const forward = (from, to, direction) => {
    const queue = [];
    let timer = null;
    const pump = () => {
      timer = null;
      while (queue.length > 0 && queue[0].at <= performance.now()) {
        const { chunk } = queue.shift();
        if (chunk === null) to.end();
        else to.write(chunk);
      }
      if (queue.length > 0) timer = setTimeout(pump, Math.max(0, queue[0].at - performance.now()));
    };
    const send = (chunk) => {
      let at = performance.now();
      if (state.rate > 0 && chunk !== null) {
        linkFree[direction] = Math.max(linkFree[direction], at) + (chunk.length * 8) / state.rate;
        at = linkFree[direction];
      }
      queue.push({ chunk, at: at + state.delay });
      if (timer === null) pump();
    };
    from.on('data', send);
    from.on('end', () => send(null));
    from.on('error', () => to.destroy());
  };
  const server = net.createServer((client) => {
    state.connections += 1;
    const upstream = net.connect(targetPort, '127.0.0.1');
    client.setNoDelay(true);
    upstream.setNoDelay(true);
    forward(client, upstream, 'up');
    forward(upstream, client, 'down');
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(listenPort, '127.0.0.1', () => resolve(state));
  });
}
