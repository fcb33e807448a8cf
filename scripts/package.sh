#!/usr/bin/env bash
# Builds the Debian package of Inkwarden for one document server:
#
#   scripts/package.sh https://docs.example.org [OUTPUT_DIR]
#
# dpkg-buildpackage on a copy of this checkout (what debian/rules does is the
# build), then lintian. Leaves the .deb, its -dbgsym .deb, .buildinfo and
# .changes and the source package (.dsc, .tar.xz) in OUTPUT_DIR (default
# build/package) and prints the path of the .deb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
server="${1:?usage: scripts/package.sh SERVER_ADDRESS [OUTPUT_DIR]}"
out="$(mkdir -p "${2:-$root/build/package}" && cd "${2:-$root/build/package}" && pwd)"
jobs="${INKWARDEN_JOBS:-$(nproc)}"

# Node.js and the interface's npm packages: the package build fetches nothing.
bash scripts/setup.sh
. scripts/node-env.sh
# The build dependencies (debian/control) and lintian, only on machines that make packages.
need=()
dpkg-checkbuilddeps >/dev/null 2>&1 || need+=(build-dep)
command -v lintian >/dev/null || need+=(lintian)
if ((${#need[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  [[ " ${need[*]} " == *" build-dep "* ]] && $sudo_cmd apt-get build-dep -y --no-install-recommends "$root"
  [[ " ${need[*]} " == *" lintian "* ]] && $sudo_cmd apt-get install -y --no-install-recommends lintian
fi

version="$(dpkg-parsechangelog -S Version)"
arch="$(dpkg --print-architecture)"
# The copy: the checkout's files as git sees them (committed or not, ignored
# ones left out), with the interface's npm packages linked in.
work="$root/build/package-src"
src="$work/inkwarden-$version"
rm -rf "$work"
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar -c --null -T - -f - | tar -x -C "$src"
ln -s "$root/ui/node_modules" "$src/ui/node_modules"

(cd "$work" && dpkg-source --build "inkwarden-$version" >/dev/null)
(cd "$src" && INKWARDEN_SERVER="$server" INKWARDEN_BUILD_ID="$(git -C "$root" rev-parse --short=8 HEAD)" \
  dpkg-buildpackage -us -uc -b -j"$jobs")
for f in "inkwarden_${version}_$arch.deb" "inkwarden-dbgsym_${version}_$arch.deb" \
  "inkwarden_${version}_$arch.buildinfo" "inkwarden_${version}_$arch.changes" \
  "inkwarden_$version.dsc" "inkwarden_$version.tar.xz"; do
  mv -f "$work/$f" "$out/$f"
done

echo "lintian:" >&2
lintian --pedantic --display-info --fail-on error,warning \
  "$out/inkwarden_${version}_$arch.changes" "$out/inkwarden_$version.dsc" >&2
echo "$out/inkwarden_${version}_$arch.deb"
