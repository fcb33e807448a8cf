#!/usr/bin/env bash
# Goes from a clone to the running demo in a minimal Debian 12 root with only
# git added, as a new user would with the README's commands, and reports what
# the first run costs: downloads, disk, minutes. Fails on any compiler warning
# or any complaint about the Node.js version. Needs root (chroot, mounts).
#
#   scripts/fresh-clone-test.sh
#
# Clones the committed HEAD of this checkout. Shares the debootstrap root that
# scripts/package-test.sh keeps in build/package-test/root-base.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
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

step "git, then clone"
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null
in_root du -sk /var/cache/apt/archives | cut -f1 >"$work/clone-git-kib.txt"
in_root git clone -q /src /root/inkwarden
disk_before="$(in_root df -k --output=used / | tail -1)"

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

apt_kib="$(in_root du -sk /var/cache/apt/archives | cut -f1)"
npm_kib="$(in_root du -sk /root/.npm 2>/dev/null | cut -f1 || echo 0)"
disk_after="$(in_root df -k --output=used / | tail -1)"
cat <<EOF | tee "$work/clone-costs.txt"
first run of scripts/demo.sh from a clone: $(( (end - start) / 60 )) min $(( (end - start) % 60 )) s
Debian packages downloaded: $(( (apt_kib - $(cat "$work/clone-git-kib.txt")) / 1024 )) MiB
npm packages (cache): $(( npm_kib / 1024 )) MiB
$(grep -h "downloaded" "$work/clone-demo.log" || echo "Node.js: the machine's own")
disk used by the run: $(( (disk_after - disk_before) / 1024 )) MiB
EOF

status=0
if grep -nE "warning:|Wrestrict" "$work/clone-demo.log"; then echo "FAIL: compiler warnings" >&2; status=1; fi
if grep -niE "EBADENGINE|unsupported engine|requires Node|You are using Node" "$work/clone-demo.log"; then
  echo "FAIL: complaints about Node.js" >&2; status=1
fi
[ $status -eq 0 ] && echo "fresh clone test passed"
exit $status
