#!/usr/bin/env bash
# Sets up the machine, builds Inkwarden against the bundled demo document
# server, starts that server on 127.0.0.1 and then the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# shellcheck source=lib/on-error.sh
. "$root/scripts/lib/on-error.sh"
export INKWARDEN_DEMO_PORT="${INKWARDEN_DEMO_PORT:-8787}"
port="$INKWARDEN_DEMO_PORT"
# Milliseconds of round trip to pretend the server is away, to feel reading
# over a distant network (e.g. INKWARDEN_DEMO_LATENCY=150); 0 for none.
latency="${INKWARDEN_DEMO_LATENCY:-0}"
# And the link's rate in kbit/s, shared by every connection (e.g.
# INKWARDEN_DEMO_RATE=8000 for 8 Mbit/s); empty for loopback's own.
rate="${INKWARDEN_DEMO_RATE:-}"
address="http://127.0.0.1:$port"
build="$root/build/demo"

bash scripts/setup.sh
. scripts/node-env.sh
cmake --preset demo >/dev/null
cmake --build --preset demo

data="${XDG_DATA_HOME:-$HOME/.local/share}/inkwarden-devserver"
log="$build/devserver.log"
"$build/server/inkwarden-devserver" --port "$port" --data "$data" --latency "$latency" ${rate:+--rate "$rate"} >"$build/devserver.out" 2>"$log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 200); do
  grep -q "listening on" "$build/devserver.out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done

# From here on the demo runs until Ctrl+C, which is not a failure.
trap - ERR

cat <<INFO

Demo document server: $address   (requests are logged to $log)
Round trip to the server: $latency ms (set INKWARDEN_DEMO_LATENCY to change it)
Link to the server: ${rate:-unlimited}${rate:+ kbit/s} (set INKWARDEN_DEMO_RATE to change it)
Sign in with:  e-mail demo@inkwarden.test   password inkwarden-demo
The sign-in button opens the server's login page in your browser; the browser
hands the result back to Inkwarden through an inkwarden: link.

INFO

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat <<INFO
There is no display here, so the program cannot open its window.
On a desktop, run this command again. On a machine without one, run it under a
virtual display and look at it with a screenshot tool, for example:

  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" $build/bin/inkwarden

(the demo server above keeps running until you press Ctrl+C).
INFO
  wait "$server_pid"
  exit 0
fi

"$build/bin/inkwarden"
