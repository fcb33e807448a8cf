#!/usr/bin/env bash
# Builds the Debian package of the committed HEAD twice, one build after the
# other, each in its own clone at a different path, the second in another
# time zone, locale and umask, without ccache (whose cached objects could hide
# a difference), and checks that both builds made the same bytes. On a
# difference it prints diffoscope's report of it and fails.
#
#   scripts/reproducible-test.sh [SERVER_ADDRESS]
#
# Two full builds: about half an hour on two cores. The clones and their
# packages stay in build/reproducible.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
server="${1:-http://127.0.0.1:${INKWARDEN_E2E_PORT:-18787}}"
work="$root/build/reproducible"
step() { printf '\n=== %s ===\n' "$*"; }

if ! command -v diffoscope >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends diffoscope-minimal
fi

commit="$(git rev-parse HEAD)"
rm -rf "$work"
mkdir -p "$work"
# build DIR ENV...: a clone of the commit in DIR, packaged there; prints the
# folder that holds its packages.
build() {
  local dir="$1"
  shift
  git clone -q "$root" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
  (cd "$dir" && env CCACHE_DISABLE=1 "$@" bash scripts/package.sh "$server" "$dir/out" >"$dir.log" 2>&1) ||
    { tail -40 "$dir.log" >&2; echo "FAIL: the build in $dir failed (log: $dir.log)" >&2; exit 1; }
  echo "$dir/out"
}

step "first build ($(date -u +%H:%M) UTC, in $work/first)"
first="$(build "$work/first" TZ=UTC LC_ALL=C.UTF-8)"
step "second build ($(date -u +%H:%M) UTC, in $work/the-second-build/b)"
second="$(umask 0002 && build "$work/the-second-build/b" TZ=Asia/Tehran LC_ALL=C)"

step "compare"
status=0
for deb in "$first"/*.deb; do
  name="$(basename "$deb")"
  if cmp -s "$deb" "$second/$name"; then
    echo "same: $name $(sha256sum <"$deb" | cut -c1-16) ($(stat -c %s "$deb") bytes)"
  else
    echo "FAIL: $name differs between the builds:" >&2
    diffoscope --text - --max-report-size 200000 "$deb" "$second/$name" || true
    status=1
  fi
done
[ $status -eq 0 ] && echo "the two builds made the same packages"
exit $status
