// A TCP relay (socat) on the port the program was built for, in front of a
// server on another port: closing it makes the server unreachable for the
// program (connections refused, open ones cut) while the server keeps its
// state. socat binds with SO_REUSEPORT like the demo server, so either can
// take the port while the other's closed connections linger in TIME_WAIT.
import { spawn } from 'node:child_process';
import { accepts } from './listener.mjs';
import { stopChild } from './stop.mjs';
import { waitFor } from './webdriver.mjs';

export async function startRelay(listenPort, targetPort) {
  let child = null;

  async function open() {
    child = spawn('socat', [`TCP-LISTEN:${listenPort},bind=127.0.0.1,reuseaddr,reuseport,fork`, `TCP:127.0.0.1:${targetPort}`],
      { stdio: ['ignore', 'ignore', 'inherit'], detached: true });
    const running = child;
    await waitFor(() => running.exitCode === null && accepts(listenPort), { what: `the relay on port ${listenPort}` });
  }

  // Ends the listener and every connection it forked.
  async function close() {
    if (!child) return;
    const running = child;
    child = null;
    // A paused relay takes no SIGTERM until it goes on.
    signal(running, 'SIGCONT');
    await stopChild(running, { group: true });
    await waitFor(async () => !(await accepts(listenPort)), { what: `the relay on port ${listenPort} to close` });
  }

  // Stops the relay and its connections where they are, and lets them go on: requests meanwhile wait
  // without an answer, as over a network that has stalled.
  function signal(running, name) {
    try {
      if (running) process.kill(-running.pid, name);
    } catch {
      // already gone
    }
  }

  await open();
  return { open, close, pause: () => signal(child, 'SIGSTOP'), resume: () => signal(child, 'SIGCONT') };
}
