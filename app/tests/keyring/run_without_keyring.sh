#!/bin/sh
# Runs a command where no keyring can be used, under a throw-away HOME and
# XDG_RUNTIME_DIR, bounded by timeout:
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
mkdir -m 700 "$work/home" "$work/runtime"
status=0
if $no_bus; then
  env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    timeout --kill-after=5 60 "$@" || status=$?
else
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    dbus-run-session --config-file "$here/session-no-services.conf" -- \
    timeout --kill-after=5 60 "$@" || status=$?
fi
exit "$status"
