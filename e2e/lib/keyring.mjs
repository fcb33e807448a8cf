// Reads the program's keyring entries in this test session's own keyring.
import { execFile } from 'node:child_process';

// The secret's bytes, or null when there is no such entry.
export function keyringSecret(name) {
  return new Promise((resolve, reject) => {
    execFile('secret-tool', ['lookup', 'service', 'com.inkwarden.desktop', 'username', name],
      { encoding: 'buffer', timeout: 10000 }, (error, stdout, stderr) => {
        if (!error) return resolve(stdout);
        // secret-tool says nothing and exits with 1 when nothing matches.
        if (error.code === 1 && stderr.length === 0) return resolve(null);
        reject(new Error(`secret-tool: ${stderr.toString() || error.message}`));
      });
  });
}
