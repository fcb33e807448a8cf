#!/usr/bin/env bash
# Goes from a clone to the running demo in a minimal Debian 12 root with only
# git added and nothing configured (no npm, no npmrc), as a new user would with
# the README's commands, and reports what the first run costs: downloads,
# disk, minutes. Fails on any compiler warning or any complaint about the
# Node.js version. Needs root (chroot, mounts).
#
#   scripts/fresh-clone-test.sh                   the first command, scripts/demo.sh
#   scripts/fresh-clone-test.sh --test [STAGE...] then the second, scripts/test.sh
#                                                 (every stage, or those named), in the
#                                                 same root after the demo
#
# Clones the committed HEAD of this checkout. Shares the debootstrap root that
# scripts/package-test.sh keeps in build/package-test/root-base.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
run_tests=""
test_stages=()
case "${1:-}" in
  "") ;;
  --test) run_tests=1; test_stages=("${@:2}") ;;
  *) echo "usage: scripts/fresh-clone-test.sh [--test [STAGE...]]" >&2; exit 2 ;;
esac
work="${INKWARDEN_PACKAGE_TEST_DIR:-$root/build/package-test}"
chroot_dir="$work/clone-root"
step() { printf '\n=== %s ===\n' "$*"; }
. "$root/scripts/lib/debian-root.sh"

[ "$(id -u)" -eq 0 ] || { echo "scripts/fresh-clone-test.sh needs root (chroot and mounts)" >&2; exit 1; }
debian_root_base

cleanup() {
  debian_root_unmount
  [ -n "${INKWARDEN_KEEP_ROOT:-}" ] || rm -rf "$chroot_dir"
}
trap cleanup EXIT

debian_root_fresh
# The committed HEAD, as a plain repository the root can clone from.
rm -rf "$work/clone-src.git"
git clone -q --bare "$root" "$work/clone-src.git"
bind "$work/clone-src.git" "$chroot_dir/src" --bind
# The root trusts what this machine trusts (a network may reach the registry
# through a proxy with its own certificate authority).
mkdir -p "$chroot_dir/etc/ssl"
cp /etc/ssl/certs/ca-certificates.crt "$chroot_dir/etc/ssl/host-trust.crt"
trust=(SSL_CERT_FILE=/etc/ssl/host-trust.crt CURL_CA_BUNDLE=/etc/ssl/host-trust.crt NODE_EXTRA_CA_CERTS=/etc/ssl/host-trust.crt)
in_root() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
kib_of() { in_root du -sk "$1" 2>/dev/null | cut -f1 || echo 0; }
# The root's own size: its filesystem is this machine's, which other work may be filling at the same time.
root_kib() { du -skx "$chroot_dir" | cut -f1; }

step "git, then clone"
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null
in_root du -sk /var/cache/apt/archives | cut -f1 >"$work/clone-git-kib.txt"
in_root git clone -q /src /root/inkwarden
disk_before="$(root_kib)"

step "scripts/demo.sh"
start=$(date +%s)
# The demo runs until Ctrl+C: stop it once its server is up.
setsid chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "${trust[@]}" \
  bash -c 'cd /root/inkwarden && scripts/demo.sh' >"$work/clone-demo.log" 2>&1 &
demo=$!
for _ in $(seq 1 7200); do
  grep -q "Demo document server:" "$work/clone-demo.log" 2>/dev/null && break
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.5
done
end=$(date +%s)
# The demo and its server are one process group of their own.
kill -INT -- "-$demo" 2>/dev/null || true
wait "$demo" 2>/dev/null || true
grep -q "Demo document server:" "$work/clone-demo.log" || { tail -40 "$work/clone-demo.log" >&2; echo "FAIL: the demo did not start" >&2; exit 1; }

apt_kib="$(kib_of /var/cache/apt/archives)"
npm_kib="$(kib_of /root/.npm)"
disk_after="$(root_kib)"
cat <<EOF | tee "$work/clone-costs.txt"
first run of scripts/demo.sh from a clone: $(( (end - start) / 60 )) min $(( (end - start) % 60 )) s
Debian packages downloaded: $(( (apt_kib - $(cat "$work/clone-git-kib.txt")) / 1024 )) MiB
npm packages (cache): $(( npm_kib / 1024 )) MiB
$(grep -h "downloaded" "$work/clone-demo.log" || echo "Node.js: the machine's own")
disk used by the run: $(( (disk_after - disk_before) / 1024 )) MiB
EOF

logs=("$work/clone-demo.log")
if [ -n "$run_tests" ]; then
  step "scripts/test.sh ${test_stages[*]}"
  start=$(date +%s)
  test_status=0
  chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "${trust[@]}" \
    bash -c 'cd /root/inkwarden && scripts/test.sh "$@"' test.sh "${test_stages[@]}" >"$work/clone-test.log" 2>&1 || test_status=$?
  end=$(date +%s)
  logs+=("$work/clone-test.log")
  apt_after_kib="$(kib_of /var/cache/apt/archives)"
  npm_after_kib="$(kib_of /root/.npm)"
  disk_tests="$(root_kib)"
  cat <<EOF | tee -a "$work/clone-costs.txt"
then scripts/test.sh ${test_stages[*]:-(every stage)}: $(( (end - start) / 60 )) min $(( (end - start) % 60 )) s
  more Debian packages downloaded: $(( (apt_after_kib - apt_kib) / 1024 )) MiB
  more npm packages (cache): $(( (npm_after_kib - npm_kib) / 1024 )) MiB
  more disk: $(( (disk_tests - disk_after) / 1024 )) MiB
EOF
  if [ "$test_status" -ne 0 ]; then
    tail -60 "$work/clone-test.log" >&2
    echo "FAIL: scripts/test.sh ended with status $test_status (log: $work/clone-test.log)" >&2
    exit 1
  fi
fi

status=0
# Compiler warnings of the demo build (the test builds turn them into errors).
if grep -nE "warning:|Wrestrict" "$work/clone-demo.log"; then echo "FAIL: compiler warnings" >&2; status=1; fi
if grep -niE "EBADENGINE|unsupported engine|requires Node|You are using Node" "${logs[@]}"; then
  echo "FAIL: complaints about Node.js" >&2; status=1
fi
[ $status -eq 0 ] && echo "fresh clone test passed"
exit $status
