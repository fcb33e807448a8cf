# Sourced by the probes: runs the calling script again inside a private D-Bus
# session on a virtual display, then gives it a home of its own, the
# accessibility bus and a window manager, all ended with the script
# (`pids`), and `start_orca`, which returns once Orca has said it is on.
if [ -z "${INKWARDEN_PROBE_INSIDE:-}" ]; then
  export INKWARDEN_PROBE_INSIDE=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
unset NO_AT_BRIDGE
export HOME="$(mktemp -d)" XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
evilwm -fn fixed -bw 0 & pids+=($!)
/usr/libexec/at-spi-bus-launcher --launch-immediately & pids+=($!)
sleep 1

start_orca() {
  mkdir -p "$HOME/orca"
  # Orca writes its debug log in blocks; line by line, it can be followed.
  printf 'import orca.debug\norca.debug.debugFile.reconfigure(line_buffering=True)\n' > "$HOME/orca/orca-customizations.py"
  orca --user-prefs "$HOME/orca" --debug-file="$HOME/orca.log" 2>/dev/null & pids+=($!)
  until grep -qs "SPEECH OUTPUT: 'Screen reader on" "$HOME/orca.log"; do sleep 0.5; done
}
