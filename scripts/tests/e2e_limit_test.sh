#!/usr/bin/env bash
# e2e/run.sh's time limit and its ending of what a suite left running, on
# fixture suites (in a folder of their own, so the default run never picks
# them up): one stuck in a test must be stopped at the limit, failing with its
# name and what it was waiting for; one whose test passes while a child it
# started holds a pipe to it open (as Orca did) must end by itself and pass.
# Neither may leave its child running, though the child lets SIGTERM pass.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
limit=10

# A detached child that ignores SIGTERM, with a pipe to the suite; its pid goes to a file.
child="import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { test } from 'node:test';
import { waitFor } from '$root/e2e/lib/webdriver.mjs';
const child = spawn('sh', ['-c', 'trap \"\" TERM; exec sleep 600'], { detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
child.stderr.on('data', () => {});
fs.writeFileSync(process.env.FIXTURE_PID_FILE, String(child.pid));"

cat >"$work/stuck.test.mjs" <<SUITE
$child
test('opens the door', async () => {
  await waitFor(() => false, { what: 'the door to open', timeout: 3600000 });
});
SUITE
cat >"$work/held-open.test.mjs" <<SUITE
$child
test('opens the door', async () => {
  await waitFor(() => true, { what: 'the door to open' });
});
SUITE

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# suite | run.sh's exit status | a line it must print
cases=(
  "stuck|1|stuck.test.mjs did not end within its limit of $limit s and was stopped; waiting for the door to open"
  "held-open|0|held-open.test.mjs left running: "
)
for entry in "${cases[@]}"; do
  IFS='|' read -r suite want expected <<<"$entry"
  pid_file="$work/$suite.pid"
  code=0
  FIXTURE_PID_FILE="$pid_file" INKWARDEN_BUILD_DIR="$work" INKWARDEN_E2E_LIMIT=$limit \
    bash "$root/e2e/run.sh" "$work/$suite.test.mjs" >"$work/$suite.log" 2>&1 || code=$?
  ((code == want)) || fail "$suite: run.sh exited with $code, not $want"
  grep -qF -- "$expected" "$work/$suite.log" || fail "$suite: no line '$expected'"
  if [ ! -s "$pid_file" ]; then
    fail "$suite: the fixture never started its child"
  elif kill -0 "$(cat "$pid_file")" 2>/dev/null; then
    fail "$suite: its detached child is still running"
    kill -KILL "$(cat "$pid_file")"
  fi
  if ((failures > 0)); then
    cat "$work/$suite.log" >&2
    exit 1
  fi
done
echo "e2e limits: ok"
