// A TCP proxy on loopback in front of the document server: counts the
// connections opened through it (each one a TLS handshake) and can hold every
// chunk for `delay` ms each way, a simulated round trip of twice that.
import net from 'node:net';

export function startProxy(listenPort, targetPort) {
  const state = { connections: 0, delay: 0, close: () => server.close() };
  const forward = (from, to) => {
    from.on('data', (chunk) => {
      if (state.delay > 0) setTimeout(() => to.write(chunk), state.delay);
      else to.write(chunk);
    });
    from.on('end', () => setTimeout(() => to.end(), state.delay));
    from.on('error', () => to.destroy());
  };
  const server = net.createServer((client) => {
    state.connections += 1;
    const upstream = net.connect(targetPort, '127.0.0.1');
    client.setNoDelay(true);
    upstream.setNoDelay(true);
    forward(client, upstream);
    forward(upstream, client);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(listenPort, '127.0.0.1', () => resolve(state));
  });
}
