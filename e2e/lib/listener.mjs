// The loopback listeners of the suites' relays: whether a port takes
// connections, and the closing of a Node.js relay with everything it holds.
import net from 'node:net';
import { waitFor } from './webdriver.mjs';

/** Whether something accepts connections on the loopback port. */
export const accepts = (port) => new Promise((resolve) => {
  const socket = net.connect(port, '127.0.0.1');
  socket.on('connect', () => {
    socket.destroy();
    resolve(true);
  });
  socket.on('error', () => resolve(false));
});

/**
 * Closes a relay's HTTP server: its open connections cut, its agent's connections to the server behind it
 * ended, and back only once the port refuses connections.
 */
export async function closeListener({ server, sockets, agent, port }) {
  await new Promise((resolve) => {
    server.close(resolve);
    for (const socket of sockets) socket.destroy();
  });
  agent.destroy();
  await waitFor(async () => !(await accepts(port)), { what: `the relay on port ${port} to close` });
}
