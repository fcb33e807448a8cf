#!/usr/bin/env bash
# Whether Orca started after a bare WebKitGTK window hears its page: the
# window shows focus-ticker.html (a new focused region each 2 s), with or
# without the engine's sandbox, and Orca starts before or after it.
#
#   e2e/probe/late-screen-reader.sh sandbox|nosandbox before|after
#
# With WebKitGTK 2.50 and Orca 43, "sandbox after" says no "Echo N"; the
# other three do. The engine's proxy of the accessibility bus (its log is
# window.out, WEBKIT_ENABLE_A11Y_DBUS_PROXY_LOGGING) takes the name in
# `--broadcast=org.a11y.atspi.Registry.EventListenerRegistered=@…` for a bus
# name, asks for that name's owner, and marks every EventListenerRegistered of
# the registry "*FILTERED IN*": the web process never learns that a listener
# came, and sends nothing to it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=probe-session.sh
. "$here/probe-session.sh"
[ "$2" = before ] && start_orca
sandbox=()
[ "$1" = sandbox ] && sandbox=(--sandbox)
WEBKIT_ENABLE_A11Y_DBUS_PROXY_LOGGING=1 /usr/bin/python3 "$here/bare-window.py" "${sandbox[@]}" "$here/focus-ticker.html" \
  > "$HOME/window.out" 2>/dev/null & pids+=($!)
xdotool search --sync --name '^Probe$' windowactivate --sync
sleep 6
[ "$2" = after ] && start_orca
sleep 12
echo "--- Orca said"
grep -a -o "SPEECH OUTPUT: '[^']*'" "$HOME/orca.log" | sed "s/^SPEECH OUTPUT: //" || true
if [ "$1" = sandbox ]; then
  echo "--- the registry's EventListenerRegistered at the web process's proxy"
  grep -A1 "EventListenerRegistered" "$HOME/window.out" | sed "s/^[BC][0-9]*: //" | sort | uniq -c || true
fi
