#!/usr/bin/env bash
# What reaches a screen reader from a WebKitGTK page, outside the program: a
# bare WebKitGTK 4.1 window shows live-region.html in a private session with
# the accessibility bus and a window manager; an AT-SPI listener prints every
# event, and Orca (with --orca) prints what it said.
#
#   e2e/probe/live-region.sh [--orca]
#
# What it shows with WebKitGTK 2.50 and Debian 12's Orca 43:
# - Text changed in place ("Alpha", "Alert", a role="alert" or aria-live
#   element whose text node changes) sends no AT-SPI event at all: the
#   engine's AT-SPI code sends text-changed only for editable text and text
#   fields, and nothing for a live region's text.
# - An element added to a live region ("Bravo") sends children-changed, with
#   container-live attributes, but Orca 43 presents no live region of a
#   WebKitGTK page: its WebKitGtk script predates the engine's own AT-SPI
#   and does nothing on children-changed.
# - A changed aria-label ("Charlie") or describing text ("Delta") sends no
#   name or description change.
# - A focus move to a new element ("Echo") sends state-changed:focused, and
#   Orca says the element's name, role and description ("landmark Echo 3",
#   "Delta 3"), once per move.
# The accessibility bus's flags, the desktop's toolkit-accessibility setting
# and the engine's sandbox play no part: the same holds without any sandbox,
# and the engine sends its events as soon as a listener is registered.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=probe-session.sh
. "$here/probe-session.sh"
[ "${1:-}" = --orca ] && start_orca
/usr/bin/python3 "$here/atspi-events.py" 30 > "$HOME/events.txt" &
listener=$!
sleep 1
/usr/bin/python3 "$here/bare-window.py" "$here/live-region.html" 2>/dev/null & pids+=($!)
xdotool search --sync --name '^Probe$' windowactivate --sync
wait "$listener"
echo "--- AT-SPI events"
grep -v "children-changed:add (.*, 'document web'\|bounds-changed" "$HOME/events.txt" || true
if [ "${1:-}" = --orca ]; then
  echo "--- Orca said"
  grep -a -o "SPEECH OUTPUT: '.*'" "$HOME/orca.log" | sed "s/^SPEECH OUTPUT: //; s/'{.*$/'/" || true
fi
