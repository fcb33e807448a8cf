// A TCP relay on the port the program was built for, in front of a server
// on another port: stopping it makes the server unreachable for the program
// (connections refused, open ones cut) while the server keeps its state.
import net from 'node:net';

export async function startRelay(listenPort, targetPort) {
  const sockets = new Set();
  let listener = null;

  const track = (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => socket.destroy());
  };

  async function open() {
    listener = net.createServer((client) => {
      const upstream = net.connect(targetPort, '127.0.0.1');
      track(client);
      track(upstream);
      client.on('close', () => upstream.destroy());
      upstream.on('close', () => client.destroy());
      client.pipe(upstream);
      upstream.pipe(client);
    });
    await new Promise((resolve, reject) => {
      listener.once('error', reject);
      listener.listen(listenPort, '127.0.0.1', resolve);
    });
  }

  async function close() {
    if (!listener) return;
    const closed = new Promise((resolve) => listener.close(resolve));
    for (const socket of sockets) socket.destroy();
    listener = null;
    await closed;
  }

  await open();
  return { open, close };
}
