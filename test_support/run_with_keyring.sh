#!/bin/sh
# Runs a command in a private D-Bus session with its own gnome-keyring-daemon,
# unlocked with a test password, under a throw-away HOME, XDG_RUNTIME_DIR and
# XDG_CONFIG_HOME. INKWARDEN_TEST_SESSION_BUS names the bus it started, which
# the test programs check before they touch anything (private_session.hpp).
# There is no display and nothing on the bus can be activated, so a keyring
# prompt fails at once instead of waiting; the command is bounded by timeout.
#   run_with_keyring.sh COMMAND [ARG...]
set -eu
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${1-}" != "--inside-session" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work" 2>/dev/null || true' EXIT
  mkdir -m 700 "$work/home" "$work/runtime" "$work/config"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u INKWARDEN_TEST_SESSION_BUS \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
    dbus-run-session --config-file "$here/session-no-services.conf" -- \
    sh "$0" --inside-session "$@" || status=$?
  exit "$status"
fi
shift
export INKWARDEN_TEST_SESSION_BUS="$DBUS_SESSION_BUS_ADDRESS"

printf %s test-password | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null

tries=0
until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; do
  tries=$((tries + 1))
  if [ "$tries" -ge 100 ]; then
    echo "run_with_keyring.sh: gnome-keyring-daemon did not appear on the bus" >&2
    exit 1
  fi
  sleep 0.1
done

exec timeout --kill-after=5 60 "$@"
