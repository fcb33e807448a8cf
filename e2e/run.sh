#!/usr/bin/env bash
# Runs each end-to-end suite in its own private D-Bus session with a virtual
# display and an unlocked keyring, so the program under test is the first
# instance there and a second launch hands over to it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
: "${INKWARDEN_BUILD_DIR:?set INKWARDEN_BUILD_DIR to the build directory}"
export INKWARDEN_BUILD_DIR INKWARDEN_E2E_PORT="${INKWARDEN_E2E_PORT:-18787}"
# The project's own Node.js, when the setup script installed one.
. "$here/../scripts/node-env.sh"

suites=("$@")
if ((${#suites[@]} == 0)); then
  # The hostile-server run is a stage of its own in scripts/test.sh: run it by name.
  mapfile -t suites < <(ls "$here"/*.test.mjs | grep -v '/hostile-server\.test\.mjs$')
fi

status=0
for suite in "${suites[@]}"; do
  echo "--- $(basename "$suite")"
  if ! dbus-run-session -- xvfb-run -a -s "-screen 0 1400x1000x24" bash "$here/lib/in-session.sh" "$suite"; then
    status=1
  fi
done
exit $status
