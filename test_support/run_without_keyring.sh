#!/bin/sh
# Runs a command where no keyring can be used, under a throw-away HOME,
# XDG_RUNTIME_DIR and XDG_CONFIG_HOME, bounded by timeout (and with
# INKWARDEN_TEST_SESSION_BUS set as run_with_keyring.sh does):
#   run_without_keyring.sh COMMAND [ARG...]           a private session bus on
#       which no Secret Service provider runs or can be started;
#   run_without_keyring.sh --no-bus COMMAND [ARG...]  no session bus at all (no
#       address in the environment, none in XDG_RUNTIME_DIR, no display to
#       autolaunch one for).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"

no_bus=false
if [ "${1-}" = "--no-bus" ]; then
  no_bus=true
  shift
fi

work="$(mktemp -d)"
trap 'rm -rf "$work" 2>/dev/null || true' EXIT
mkdir -m 700 "$work/home" "$work/runtime" "$work/config"
status=0
if $no_bus; then
  env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY INKWARDEN_TEST_SESSION_BUS=none \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
    timeout --kill-after=5 60 "$@" || status=$?
else
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/config" \
    dbus-run-session --config-file "$here/session-no-services.conf" -- \
    sh -c 'export INKWARDEN_TEST_SESSION_BUS="$DBUS_SESSION_BUS_ADDRESS"; exec timeout --kill-after=5 60 "$@"' sh "$@" \
    || status=$?
fi
exit "$status"
