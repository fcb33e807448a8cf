#!/usr/bin/env bash
# scripts/node.sh against a registry in a local folder (curl reads file://
# addresses): a supported Node on the PATH needs no download, and a tarball
# that does not match its pinned integrity is refused and nothing is installed.
# First, node-env.sh's reading of the range in ui/package.json and its check
# of versions against it.
set -euo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A project root of its own, so that .tools lands in the scratch folder; its ui/package.json holds the range.
mkdir -p "$work/project/scripts" "$work/project/ui" "$work/bin" "$work/registry"
mkdir -p "$work/project/scripts/lib"
cp "$source_root/scripts/node.sh" "$source_root/scripts/node-env.sh" "$work/project/scripts/"
cp "$source_root/scripts/lib/on-error.sh" "$work/project/scripts/lib/"
cp "$source_root/ui/package.json" "$work/project/ui/"

# The range node-env.sh reads, and versions in and out of it (or of another range): version | range | in it
in_range() { bash -c '. "$1/scripts/node-env.sh"; if inkwarden_node_in_range "$2" "${3:-$inkwarden_node_range}"; then echo yes; else echo no; fi' \
  _ "$work/project" "$@"; }
read_range="$(bash -c '. "$1/scripts/node-env.sh"; echo "$inkwarden_node_range"' _ "$work/project")"
[ "$read_range" = "^20.19.0 || ^22.13.0 || >=24" ] || { echo "FAIL: node-env.sh read the range as \"$read_range\""; exit 1; }
range_cases=(
  "18.20.4||no" "v20.18.3||no" "20.19.0||yes" "v20.20.2||yes" "21.7.3||no" "22.12.0||no" "22.13.0||yes"
  "22.24.0||yes" "23.11.0||no" "24.0.0||yes" "26.10.0||yes" "not a version||no"
  "24.1.0|>=24|yes" "23.99.0|>=24|no" "v24|>=24|yes" "20.19.0|~20.19.0|no"
)
for case in "${range_cases[@]}"; do
  IFS='|' read -r version range expected <<<"$case"
  got="$(in_range "$version" "$range")"
  [ "$got" = "$expected" ] || { echo "FAIL: $version in ${range:-$read_range}: expected $expected, got $got"; exit 1; }
done

# The fake npm answers `npm config get registry` from the environment, as npm does.
fake_node() {
  printf '#!/bin/sh\necho v%s\n' "$1" >"$work/bin/node"
  printf '#!/bin/sh\n[ "$1" = config ] && { echo "$npm_config_registry/"; exit 0; }\necho 10.0.0\n' >"$work/bin/npm"
  chmod +x "$work/bin/node" "$work/bin/npm"
}
run() { env PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" npm_config_registry="file://$work/registry" bash "$work/project/scripts/node.sh" >"$work/out" 2>&1; }
fail() { echo "FAIL: $*"; cat "$work/out"; exit 1; }

# A supported Node: nothing is fetched (the registry folder is empty).
fake_node 22.13.0
run || fail "a supported Node should be kept"
[ ! -e "$work/project/.tools" ] || fail "nothing should be installed next to a supported Node"

# Debian 12's Node and a tampered tarball: refused, nothing installed.
fake_node 18.20.4
case "$(uname -m)" in x86_64) arch=x64 ;; aarch64) arch=arm64 ;; *) echo "skipped: no pinned Node for $(uname -m)"; exit 0 ;; esac
version="$(sed -n 's/^node_version=//p' "$work/project/scripts/node.sh")"
mkdir -p "$work/registry/node-linux-$arch/-"
echo "not node" | gzip >"$work/registry/node-linux-$arch/-/node-linux-$arch-$version.tgz"
if run; then fail "a tarball that does not match its integrity was accepted"; fi
grep -q "does not match its pinned integrity" "$work/out" || fail "the refusal should name the integrity"
[ ! -e "$work/project/.tools/node" ] || fail "a refused download must not leave .tools/node"

# An npm that cannot answer (as the PATH's npm of this machine may be): the
# registry comes from the user's npmrc, and the same tarball is fetched there.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/npm"
mkdir -p "$work/home"
echo "registry=file://$work/registry/" >"$work/home/.npmrc"
if env PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" bash "$work/project/scripts/node.sh" >"$work/out" 2>&1; then
  fail "a tarball that does not match its integrity was accepted"
fi
grep -q "^file://$work/registry/node-linux-$arch/.* does not match its pinned integrity" "$work/out" ||
  fail "without npm the registry of the user's npmrc should be used"
# An npm that cannot answer and no setting (the global npmrc too is one that
# does not exist): nothing is fetched from a registry of the script's own choosing.
rm "$work/home/.npmrc"
if env -u npm_config_registry -u NPM_CONFIG_REGISTRY -u npm_config_userconfig -u npm_config_globalconfig PATH="$work/bin:/usr/bin:/bin" \
  HOME="$work/home" NPM_CONFIG_USERCONFIG="$work/home/.npmrc" NPM_CONFIG_GLOBALCONFIG="$work/no-global-npmrc" \
  bash "$work/project/scripts/node.sh" >"$work/out" 2>&1; then
  fail "without any registry the install went ahead"
fi
grep -q "did not answer .npm config get registry. and no npm setting names a registry" "$work/out" ||
  fail "without any registry the script should say how to name one"
echo "node install test passed"
