// Ends a process the harness started and waits until it is gone. A program
// may let a SIGTERM pass (Orca does, while it is busy), and one left behind
// keeps the suite's pipes open and its buses in use: so SIGTERM, SIGKILL
// after a grace, and only then is the caller free to stop what it ran on.
//
//   await stopChild(child);                  // a child of node's own
//   await stopChild(child, { group: true }); // a detached child and every process of its group
//   await stopChild(child, { first: 'SIGKILL' }); // no ending of its own wanted

const gone = (child) => child.exitCode !== null || child.signalCode !== null;

function signal(child, group, name) {
  try {
    if (group) process.kill(-child.pid, name);
    else child.kill(name);
  } catch {
    // already gone
  }
}

export async function stopChild(child, { group = false, grace = 5000, first = 'SIGTERM' } = {}) {
  if (!child?.pid) return;
  if (!gone(child)) {
    const exited = new Promise((resolve) => child.once('exit', resolve));
    signal(child, group, first);
    const timer = setTimeout(() => signal(child, group, 'SIGKILL'), grace);
    await exited;
    clearTimeout(timer);
  }
  // The group's other members had the SIGTERM and the grace too.
  if (group) signal(child, true, 'SIGKILL');
  // A process outside the group that inherited a pipe (a daemon the child
  // spawned) would keep node waiting on it.
  for (const stream of [child.stdin, child.stdout, child.stderr]) stream?.destroy();
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// The same for a process that is not node's child (one the program started in its own place), whose end
// can only be watched for.
export async function stopPid(pid, { grace = 5000 } = {}) {
  const signal = (name) => {
    try {
      process.kill(pid, name);
    } catch {
      // already gone
    }
  };
  signal('SIGTERM');
  const killAt = Date.now() + grace;
  let killed = false;
  while (alive(pid)) {
    if (!killed && Date.now() >= killAt) {
      signal('SIGKILL');
      killed = true;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
