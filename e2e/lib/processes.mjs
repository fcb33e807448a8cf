// The program's helper processes, found through /proc.
import fs from 'node:fs';

function parentOf(pid) {
  try {
    // The command name sits in parentheses and may hold spaces.
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return null;
  }
}

export function descendants(pid) {
  const all = fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).map(Number);
  const found = new Set([Number(pid)]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const candidate of all) {
      if (!found.has(candidate) && found.has(parentOf(candidate))) {
        found.add(candidate);
        grew = true;
      }
    }
  }
  found.delete(Number(pid));
  return [...found];
}

function executable(pid) {
  try {
    return fs.readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return '';
  }
}

// WebKit's web content processes started for the program with this pid.
export function webProcessesOf(pid) {
  return descendants(pid).filter((child) => executable(child).endsWith('/WebKitWebProcess'));
}

export function namespacesOf(pid) {
  return Object.fromEntries(['user', 'pid', 'net', 'ipc', 'mnt', 'uts'].map((kind) => [kind, fs.readlinkSync(`/proc/${pid}/ns/${kind}`)]));
}
