# Sourced by the scripts: puts the project's own Node.js (.tools/node, made by
# scripts/node.sh) first on the PATH when it exists, and says which Node
# versions the interface's tools support (the "engines" of ui/package.json).
inkwarden_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -x "$inkwarden_root/.tools/node/bin/node" ]; then
  case ":$PATH:" in
    *":$inkwarden_root/.tools/node/bin:"*) ;;
    *) PATH="$inkwarden_root/.tools/node/bin:$PATH" ;;
  esac
  export PATH
fi

inkwarden_node_range="^20.19.0 || ^22.13.0 || >=24"

# True when `node` on the PATH is in that range and `npm` is there too.
inkwarden_node_supported() {
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || return 1
  local version major minor
  version="$(node --version 2>/dev/null)" || return 1
  version="${version#v}"
  major="${version%%.*}"
  minor="${version#*.}"
  minor="${minor%%.*}"
  case "$major$minor" in *[!0-9]*|"") return 1 ;; esac
  { [ "$major" -eq 20 ] && [ "$minor" -ge 19 ]; } ||
    { [ "$major" -eq 22 ] && [ "$minor" -ge 13 ]; } ||
    [ "$major" -ge 24 ]
}
