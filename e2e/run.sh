#!/usr/bin/env bash
# Runs each end-to-end suite in its own private D-Bus session with a virtual
# display and an unlocked keyring, so the program under test is the first
# instance there and a second launch hands over to it.
#
# Every suite runs under a time limit of its own, far above its run time on a
# 2-core machine, so that one that hangs fails with its name and what it was
# waiting for instead of holding the whole run; the limit ends the session and
# everything the suite started. (node:test's --test-timeout, given to the
# runner, bounds a file as a whole in Node 20, and says less.)
# INKWARDEN_E2E_LIMIT (seconds) sets the limit of every suite.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
: "${INKWARDEN_BUILD_DIR:?set INKWARDEN_BUILD_DIR to the build directory}"
export INKWARDEN_BUILD_DIR INKWARDEN_E2E_PORT="${INKWARDEN_E2E_PORT:-18787}"
# The project's own Node.js, when the setup script installed one.
. "$here/../scripts/node-env.sh"
. "$here/lib/stop.sh"

# The limit in seconds, ten times and more a suite's run time on 15 cores (see "Tests" in README.md), and
# small enough that a run with one suite hung still ends well inside CI's own limit.
limit_of() {
  if [ -n "${INKWARDEN_E2E_LIMIT:-}" ]; then echo "$INKWARDEN_E2E_LIMIT"; return; fi
  case "$(basename "$1")" in
    hostile-server.test.mjs | orca.test.mjs) echo 1800 ;;
    *) echo 900 ;;
  esac
}

suites=("$@")
if ((${#suites[@]} == 0)); then
  # The hostile-server run is a stage of its own in scripts/test.sh: run it by name.
  mapfile -t suites < <(ls "$here"/*.test.mjs | grep -v '/hostile-server\.test\.mjs$')
fi

# Daemons a suite started outside its process groups (a stopped suite's detached helpers, a speech
# server) would outlive it and hold the run's output open.
end_leftovers() {
  local left
  mapfile -t left < <(pids_with_env "$mark")
  if ((${#left[@]} > 0)); then
    echo "--- $name left running: $(ps -o pid=,comm= -p "$(IFS=,; echo "${left[*]}")" | tr -s ' \n' ' '); ending them" >&2
    stop_pids 5 "${left[@]}"
  fi
}

# timeout runs the suite in a process group of its own, which a terminal's Ctrl-C does not reach: pass it on.
interrupted=0
trap 'interrupted=1; kill -TERM "$suite_pid" 2>/dev/null || true' INT TERM

status=0
for suite in "${suites[@]}"; do
  name="$(basename "$suite")"
  limit="$(limit_of "$suite")"
  echo "--- $name (limit ${limit} s)"
  # What the suite waits for (lib/webdriver.mjs's waitFor writes it), and a mark in the environment of
  # everything it starts; run.sh's own environment has neither, so the search below never finds itself.
  status_file="$(mktemp)"
  mark="INKWARDEN_E2E_RUN=$$-$RANDOM-$name"
  started=$SECONDS
  env "$mark" INKWARDEN_E2E_STATUS="$status_file" timeout --kill-after=30 "$limit" \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1400x1000x24" bash "$here/lib/in-session.sh" "$suite" &
  suite_pid=$!
  code=0
  wait "$suite_pid" || code=$?
  if ((interrupted)); then
    wait "$suite_pid" || true
    rm -f "$status_file"
    end_leftovers
    exit 130
  fi
  waited="$(cat "$status_file" 2>/dev/null || true)"
  rm -f "$status_file"
  if ((code == 124 || code == 137)); then
    echo "!!! $name did not end within its limit of ${limit} s and was stopped; ${waited:-it had waited for nothing yet}" >&2
  fi
  end_leftovers
  ((code == 0)) || status=1
  echo "--- $name: $((SECONDS - started)) s"
done
exit $status
