# A throwaway Debian 12 root for the root-only tests (package-test.sh,
# fresh-clone-test.sh), sourced by them. The debootstrap root is made once and
# kept; each run works on a copy of it, with the mounts a program in it needs.
# Needs: work (folder of the test's files), chroot_dir, step().
# The Debian mirrors are this machine's own (its apt sources), unless
# INKWARDEN_DEBIAN_MIRROR (and INKWARDEN_DEBIAN_SECURITY_MIRROR) name others.

base="$work/root-base"

# The address apt uses for the first source of the given suite, with no
# trailing slash; empty when the machine has none.
apt_source_of() {
  apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 2>/dev/null |
    awk -v suite="$1" '$1 == suite { sub(/\/$/, "", $2); print $2; exit }'
}
mirror="${INKWARDEN_DEBIAN_MIRROR:-$(apt_source_of bookworm)}"
if [ -z "$mirror" ]; then
  echo "This machine's apt sources have no bookworm suite: set INKWARDEN_DEBIAN_MIRROR to a Debian mirror" >&2
  exit 1
fi
security_mirror="${INKWARDEN_DEBIAN_SECURITY_MIRROR:-$(apt_source_of bookworm-security)}"
# Without a security source of its own, the layout of the Debian archive.
security_mirror="${security_mirror:-${mirror%/debian}/debian-security}"

# The cached minimal bookworm root, made on first use.
debian_root_base() {
  dpkg-query -W -f='${Status}' debootstrap 2>/dev/null | grep -q "install ok installed" ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
  if [ ! -d "$base" ]; then
    step "debootstrap bookworm (kept for later runs)"
    rm -rf "$base.tmp"
    debootstrap --variant=minbase bookworm "$base.tmp" "$mirror"
    mv "$base.tmp" "$base"
  fi
}

# Mounts made by bind, undone in reverse order by debian_root_unmount.
mounted=()
bind() { mkdir -p "$2"; mount "${@:3}" "$1" "$2"; mounted+=("$2"); }
debian_root_unmount() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
}

# A fresh copy of the base in $chroot_dir with /proc, /sys, /dev, /run, name
# resolution (and the /etc/hosts that Debian's installer writes, which
# debootstrap leaves out: without it "localhost" does not resolve) and the
# mirror's apt sources.
debian_root_fresh() {
  rm -rf "$chroot_dir"
  cp -a "$base" "$chroot_dir"
  bind proc "$chroot_dir/proc" -t proc
  bind sysfs "$chroot_dir/sys" -t sysfs
  bind /dev "$chroot_dir/dev" --bind
  bind devpts "$chroot_dir/dev/pts" -t devpts -o newinstance,ptmxmode=0666
  bind tmpfs "$chroot_dir/dev/shm" -t tmpfs
  bind tmpfs "$chroot_dir/run" -t tmpfs
  cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
  [ -e "$chroot_dir/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' >"$chroot_dir/etc/hosts"
  cat >"$chroot_dir/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security_mirror bookworm-security main
SOURCES
}
