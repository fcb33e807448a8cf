#!/usr/bin/env bash
# scripts/setup.sh and scripts/node.sh on a machine with no npm and no npm
# setting at all (an empty home, no npmrc, no node or npm on the PATH), as a
# fresh Debian 12 is: setup installs Debian's npm and the registry comes from
# that npm's own default; every way of failing ends with a sentence saying what
# failed and what to do, never silently. apt-get, dpkg-query and sudo are fakes
# on the PATH, so nothing is installed on this machine; the "registry" is a
# local folder (curl reads file:// addresses).
set -euo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A project root of its own with the set-up scripts and ui/package.json, which holds the Node range (every
# case stops before npm ci).
mkdir -p "$work/project/scripts/lib" "$work/project/ui" "$work/home" "$work/system" "$work/fake" "$work/debian" "$work/default-registry"
cp "$source_root/scripts/setup.sh" "$source_root/scripts/node.sh" "$source_root/scripts/node-env.sh" "$work/project/scripts/"
cp "$source_root/ui/package.json" "$work/project/ui/"
cp "$source_root/scripts/lib/on-error.sh" "$work/project/scripts/lib/"

# This machine's programs without its Node.js and npm.
cp -s /usr/bin/* "$work/system/" 2>/dev/null || true
rm -f "$work/system/"{node,nodejs,npm,npx,corepack}

case "$(uname -m)" in x86_64) arch=x64 ;; aarch64) arch=arm64 ;; *) echo "skipped: no pinned Node for $(uname -m)"; exit 0 ;; esac
version="$(sed -n 's/^node_version=//p' "$work/project/scripts/node.sh")"
tarball="node-linux-$arch/-/node-linux-$arch-$version.tgz"

# Debian's packages as the fakes see them: every package is installed but
# those listed in $work/absent. Installing npm puts Debian's Node.js 18 and an
# npm whose own default registry is the folder default-registry on the PATH.
cat >"$work/fake/dpkg-query" <<EOF
#!/bin/sh
package="\$(eval echo "\\\${\$#}")"
grep -qx "\$package" "$work/absent" 2>/dev/null && exit 1
printf 'install ok installed'
EOF
printf '#!/bin/sh\necho v18.20.4\n' >"$work/debian/node"
cat >"$work/debian/npm" <<EOF
#!/bin/sh
[ "\$1" = config ] && { echo "\${npm_config_registry:-file://$work/default-registry}/"; exit 0; }
echo 9.2.0
EOF
cat >"$work/fake/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$work/apt.log"
[ -e "$work/apt-fails" ] && { echo "E: Failed to fetch the package lists" >&2; exit 100; }
case " \$* " in *" npm "*) cp "$work/debian/node" "$work/debian/npm" "$work/fake/" ;; esac
EOF
chmod +x "$work/debian/node" "$work/debian/npm"
printf '#!/bin/sh\nexec "$@"\n' >"$work/fake/sudo"
chmod +x "$work/fake/dpkg-query" "$work/fake/apt-get" "$work/fake/sudo"

# Runs a script of the project with nothing configured: no npm setting in the
# environment, an empty home, and npmrc files that do not exist.
run() {
  env -i PATH="$work/fake:$work/system" HOME="$work/home" \
    NPM_CONFIG_USERCONFIG="$work/home/.npmrc" NPM_CONFIG_GLOBALCONFIG="$work/no-global-npmrc" \
    bash "$work/project/scripts/$1" >"$work/out" 2>"$work/err"
}
fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }
reset() {
  rm -f "$work/fake/node" "$work/fake/npm" "$work/apt.log" "$work/apt-fails"
  rm -rf "$work/default-registry" "$work/project/.tools"
  mkdir -p "$work/default-registry"
  echo npm >"$work/absent"
}

# Each case: what the machine is like, the script run, and the sentence its
# stderr must hold. Every case fails (the registry's tarball is not the pinned
# one, or something is missing): what matters is that it says why.
#   name | setup | script | expected stderr (grep -E)
cases=(
  "no npm and no setting: node.sh alone names the ways out|none|node.sh|has no npm and no npm setting.*|Run scripts/setup.sh \\(it installs Debian's npm"
  "an npm that cannot answer and no setting|broken-npm|node.sh|did not answer .npm config get registry. and no npm setting names a registry"
  "no npm and no setting: setup installs Debian's npm and downloads from its default registry|tampered|setup.sh|^file://$work/default-registry/$tarball does not match its pinned integrity"
  "the default registry has no such file: the failing download is named|empty-registry|setup.sh|^scripts/node.sh: could not download file://$work/default-registry/$tarball \\(curl exit status 37\\)"
  "apt-get cannot fetch: the failing apt command is named|apt-fails|setup.sh|scripts/setup.sh stopped: .*apt-get update. \\(line [0-9]+\\) failed with exit status 100"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name setup script expected <<<"$case"
  reset
  case "$setup" in
    broken-npm) printf '#!/bin/sh\nexit 1\n' >"$work/fake/npm"; chmod +x "$work/fake/npm" ;;
    tampered)
      mkdir -p "$work/default-registry/${tarball%/*}"
      echo "not node" | gzip >"$work/default-registry/$tarball" ;;
    apt-fails) touch "$work/apt-fails" ;;
  esac
  if run "$script"; then fail "$name: the script succeeded"; fi
  grep -qE "$expected" "$work/err" || fail "$name: stderr should match: $expected"
  [ ! -e "$work/project/.tools/node" ] || fail "$name: nothing should be installed"
  if [ "$script" = setup.sh ] && [ "$setup" != apt-fails ]; then
    grep -qE "^apt-get install .* npm( |$)" "$work/apt.log" || fail "$name: setup should install Debian's npm"
  fi
done

# A machine that has an npm already gets no second one from Debian.
reset
printf '#!/bin/sh\n[ "$1" = config ] && { echo "file://%s/"; exit 0; }\necho 10.0.0\n' "$work/default-registry" >"$work/fake/npm"
chmod +x "$work/fake/npm"
: >"$work/absent"
if run setup.sh; then fail "an empty registry should stop the download"; fi
if grep -q "apt-get install" "$work/apt.log" 2>/dev/null; then fail "setup should not install npm next to the machine's own"; fi
grep -q "^scripts/node.sh: could not download file://$work/default-registry/$tarball" "$work/err" ||
  fail "the download should come from the machine's npm and its failure be named"
echo "setup without npm test passed"
