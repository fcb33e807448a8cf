# Sourced by the harness's shell scripts: ends processes it started, as
# lib/stop.mjs does for node's children: SIGTERM, SIGKILL after a grace, and
# back only once they are gone.

# stop_pids GRACE_SECONDS PID...
stop_pids() {
  local grace="$1" pid left
  shift
  (($# > 0)) || return 0
  kill -TERM "$@" 2>/dev/null || true
  for _ in $(seq 1 $((grace * 10))); do
    left=()
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && left+=("$pid"); done
    ((${#left[@]} > 0)) || return 0
    sleep 0.1
  done
  kill -KILL "$@" 2>/dev/null || true
  for pid in "$@"; do
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  done
}

# The processes whose environment holds the line NAME=VALUE: everything a
# suite's run started, daemons that left its process groups included.
pids_with_env() {
  grep -lzxF -- "$1" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/\([0-9]*\)/environ$|\1|' || true
}
