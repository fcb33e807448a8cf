#!/usr/bin/env bash
# Inside a private D-Bus session: fresh home and runtime directories and an
# unlocked keyring, then the command given, and the keyring ended after it.
set -euo pipefail
export HOME="$(mktemp -d)" XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_CONFIG_HOME"
# The suites check that they run on this bus (lib/private-session.mjs).
export INKWARDEN_TEST_SESSION_BUS="$DBUS_SESSION_BUS_ADDRESS"
# No desktop here: keep GTK from looking for accessibility and portal services.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0
printf %s test-password | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
for _ in $(seq 1 100); do
  if gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
       --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; then
    break
  fi
  sleep 0.1
done
# The daemon leaves this shell's process group: end it after the command, before the session's bus goes.
keyring="$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets 2>/dev/null | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')"
code=0
"$@" || code=$?
. "$(dirname "$0")/stop.sh"
[ -z "$keyring" ] || stop_pids 5 "$keyring"
exit "$code"
