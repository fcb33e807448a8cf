# shellcheck shell=bash
# Sourced by the scripts: puts the project's own Node.js (.tools/node, made by
# scripts/node.sh) first on the PATH when it exists, and says which Node
# versions the interface's tools support (the "engines" of ui/package.json,
# read from there).
inkwarden_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -x "$inkwarden_root/.tools/node/bin/node" ]; then
  case ":$PATH:" in
    *":$inkwarden_root/.tools/node/bin:"*) ;;
    *) PATH="$inkwarden_root/.tools/node/bin:$PATH" ;;
  esac
  export PATH
fi

# The range as ui/package.json's "engines" writes it: alternatives "^X.Y.Z" or ">=X[.Y.Z]" joined by "||".
inkwarden_node_range="$(sed -n '/"engines"/,/}/ s/^ *"node": *"\([^"]*\)".*/\1/p' "$inkwarden_root/ui/package.json")"

# The version X[.Y[.Z]] (a leading v allowed) as its three numbers, "X Y Z".
inkwarden_version_parts() {
  [[ "${1#v}" =~ ^[0-9]+(\.[0-9]+){0,2}$ ]] || return 1
  local -a parts
  IFS=. read -ra parts <<<"${1#v}.0.0"
  echo "${parts[@]:0:3}"
}

# True when the version is in the range.
inkwarden_node_in_range() {
  local term i
  local -a have wanted
  read -ra have <<<"$(inkwarden_version_parts "$1")"
  ((${#have[@]} == 3)) || return 1
  while read -r term; do
    case "$term" in
      '^'*) read -ra wanted <<<"$(inkwarden_version_parts "${term#^}")" ;;
      '>='*) read -ra wanted <<<"$(inkwarden_version_parts "${term#>=}")" ;;
      *) continue ;;
    esac
    ((${#wanted[@]} == 3)) || continue
    # ^X.Y.Z keeps the major version.
    [ "${term:0:1}" != '^' ] || ((have[0] == wanted[0])) || continue
    for i in 0 1 2; do
      ((have[i] > wanted[i])) && return 0
      ((have[i] < wanted[i])) && continue 2
    done
    return 0
  done < <(sed 's/ *|| */\n/g; s/^ *//; s/ *$//' <<<"$2")
  return 1
}

# True when `node` on the PATH is in that range and `npm` is there too.
inkwarden_node_supported() {
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || return 1
  local version
  version="$(node --version 2>/dev/null)" || return 1
  inkwarden_node_in_range "$version" "$inkwarden_node_range"
}
