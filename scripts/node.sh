#!/usr/bin/env bash
# Makes a Node.js that the interface's tools support available to the build:
# the machine's own when it is recent enough, otherwise a pinned Node binary
# and npm from the npm registry, unpacked under .tools/node. The machine's
# own Node is never changed. Safe to run again.
#
#   bash scripts/node.sh          install when needed
#   bash scripts/node.sh --check  exit 0 when a supported Node and npm are on the PATH
#
# Scripts pick the result up with `. scripts/node-env.sh`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=lib/on-error.sh
. "$root/scripts/lib/on-error.sh"
# shellcheck source=node-env.sh
. "$root/scripts/node-env.sh"

# The registry's integrity values of exactly these tarballs (npm view … dist.integrity).
node_version=22.24.0
npm_version=10.9.11
declare -A node_integrity=(
  [x64]=sha512-vZYPlB3Ivt4JXaj4/JyQy3FOgL8BrEwEoNMhjDA5NgzfkuuoYq3alI41jqdAMjOXbTp1Uc4mLtkU4YJFeVkKIw==
  [arm64]=sha512-+QnrFxw9BR1/ucZqYz0vDhgTJ3twG6NC0w3zzOVRdeJvSGgE09t+FWRzTz2IRL2eNUkYx22WFoA28DKqe9mLHg==
)
npm_integrity=sha512-PakPh1DVnNuaxWehZ9dDQcvBAmpJq7knHiDWKGSxT58V11cDVCZzLh2N+pjMUaT2aKbjzfpbgtc8MXMegN7IjA==

if inkwarden_node_supported; then
  exit 0
fi
[ "${1:-}" = "--check" ] && exit 1

# The registry `npm ci` in ui/ will use, asked of the machine's npm (any
# version), which knows its own default when nothing names one; with no npm
# that answers, read from the settings npm would read (the environment, the
# user's and the global npmrc). scripts/setup.sh installs Debian's npm on a
# machine that has none, so that a fresh machine needs no settings.
npmrc_registry() {
  local file value
  for file in "${NPM_CONFIG_USERCONFIG:-${npm_config_userconfig:-$HOME/.npmrc}}" "${NPM_CONFIG_GLOBALCONFIG:-${npm_config_globalconfig:-/etc/npmrc}}"; do
    [ -r "$file" ] || continue
    value="$(sed -n 's/^[[:space:]]*registry[[:space:]]*=[[:space:]]*\([^[:space:]]*\).*/\1/p' "$file" | tail -1)"
    if [ -n "$value" ]; then
      echo "$value"
      return 0
    fi
  done
}
registry=""
npm_path="$(command -v npm || true)"
if [ -n "$npm_path" ]; then
  registry="$(cd "$root/ui" 2>/dev/null || cd "$root"; npm config get registry 2>/dev/null)" || registry=""
  case "$registry" in http://* | https://* | file://*) ;; *) registry="" ;; esac
fi
[ -n "$registry" ] || registry="${npm_config_registry:-${NPM_CONFIG_REGISTRY:-}}"
[ -n "$registry" ] || registry="$(npmrc_registry)"
if [ -z "$registry" ]; then
  if [ -n "$npm_path" ]; then
    echo "scripts/node.sh: the machine's npm ($npm_path) did not answer \`npm config get registry\` and no npm setting names a registry, so there is nowhere to download Node.js $node_version from." >&2
  else
    echo "scripts/node.sh: this machine has no npm and no npm setting, so there is nowhere to download Node.js $node_version from." >&2
  fi
  echo "Run scripts/setup.sh (it installs Debian's npm, which knows the registry), or install Node.js $inkwarden_node_range yourself, or name a registry (NPM_CONFIG_REGISTRY, or registry= in ~/.npmrc or /etc/npmrc); then run this again." >&2
  exit 1
fi
registry="${registry%/}"

case "$(uname -m)" in
  x86_64) arch=x64 ;;
  aarch64) arch=arm64 ;;
  *) echo "No pinned Node.js for $(uname -m): install Node.js $inkwarden_node_range yourself and run this again." >&2; exit 1 ;;
esac

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Downloads one registry tarball and checks it against its pinned integrity.
fetch() {
  local url="$1" integrity="$2" out="$3"
  local status=0
  curl -fsSL --retry 3 -o "$out" "$url" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "scripts/node.sh: could not download $url (curl exit status $status): check the network and that the registry (npm config get registry) is reachable, then run this again." >&2
    exit 1
  fi
  local actual
  actual="sha512-$(openssl dgst -sha512 -binary "$out" | base64 -w0)"
  if [ "$actual" != "$integrity" ]; then
    echo "$url does not match its pinned integrity (got $actual)" >&2
    exit 1
  fi
}

echo "Installing Node.js $node_version and npm $npm_version under .tools/node"
fetch "$registry/node-linux-$arch/-/node-linux-$arch-$node_version.tgz" "${node_integrity[$arch]}" "$work/node.tgz"
fetch "$registry/npm/-/npm-$npm_version.tgz" "$npm_integrity" "$work/npm.tgz"

echo "Node.js and npm: $(( ($(stat -c %s "$work/node.tgz") + $(stat -c %s "$work/npm.tgz")) / 1048576 )) MiB downloaded"
stage="$work/node"
mkdir -p "$stage/bin" "$stage/lib/node_modules/npm"
# Only the program and its licence: the headers are for native add-ons, which the build does not compile.
tar -xzf "$work/node.tgz" -C "$work" package/bin/node package/LICENSE
mv "$work/package/bin/node" "$stage/bin/node"
mv "$work/package/LICENSE" "$stage/LICENSE"
tar -xzf "$work/npm.tgz" -C "$stage/lib/node_modules/npm" --strip-components=1
for tool in npm npx; do
  cat >"$stage/bin/$tool" <<EOF
#!/bin/sh
here="\$(dirname "\$(readlink -f "\$0")")"
exec "\$here/node" "\$here/../lib/node_modules/npm/bin/$tool-cli.js" "\$@"
EOF
  chmod 755 "$stage/bin/$tool"
done
echo "$node_version $npm_version" >"$stage/VERSION"

mkdir -p "$root/.tools"
rm -rf "$root/.tools/node"
mv "$stage" "$root/.tools/node"
. "$root/scripts/node-env.sh"
inkwarden_node_supported || { echo "the installed Node.js does not start" >&2; exit 1; }
echo "Node.js $(node --version), npm $(npm --version)"
