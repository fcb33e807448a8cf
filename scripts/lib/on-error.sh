# shellcheck shell=bash
# Sourced by the set-up scripts right after `set -euo pipefail`: a command that
# fails ends the script with a line saying which command, where, and what to
# do, instead of ending it without a word (as `set -e` does, also for a failing
# command substitution or a command inside a function).
set -E
inkwarden_on_error() {
  # A command substitution or pipeline that fails is reported once, by the
  # script's own shell, as the command that held it.
  [ "$BASH_SUBSHELL" -eq 0 ] || return 0
  local script="scripts/${0##*/}"
  printf '%s stopped: `%s` (line %s) failed with exit status %s.\nFix what the lines above say, then run %s again.\n' \
    "$script" "$3" "$2" "$1" "$script" >&2
}
trap 'inkwarden_on_error "$?" "$LINENO" "$BASH_COMMAND"' ERR
