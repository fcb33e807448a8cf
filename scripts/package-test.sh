#!/usr/bin/env bash
# Tests the Debian package the way a user meets it: builds it (or takes the
# .deb given), installs it with apt into a clean Debian 12 root made by
# debootstrap, starts the installed program under Xvfb as an ordinary user
# until its start screen shows, upgrades it to a newer build and purges it,
# checking that the user's own files stay as they were through both and that
# nothing of it is left outside them; last, runs the package's autopkgtest
# (debian/tests) there. Needs root (chroot, mounts).
#
#   scripts/package-test.sh [PACKAGE.deb]
#
# The debootstrap root is made once and kept in build/package-test/root-base
# (about 200 MB); each run works on a copy of it. Downloaded packages are kept
# in build/package-test/apt-archives.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
work="${INKWARDEN_PACKAGE_TEST_DIR:-$root/build/package-test}"
chroot_dir="$work/root"
archives="$work/apt-archives"
step() { printf '\n=== %s ===\n' "$*"; }
. "$root/scripts/lib/debian-root.sh"

[ "$(id -u)" -eq 0 ] || { echo "scripts/package-test.sh needs root (chroot and mounts)" >&2; exit 1; }
dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q "install ok installed" ||
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends imagemagick

deb="${1:-}"
if [ -z "$deb" ]; then
  step "package"
  deb="$(bash scripts/package.sh "http://127.0.0.1:${INKWARDEN_PACKAGE_TEST_PORT:-18799}" "$work/deb" | tail -1)"
fi
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"

debian_root_base

cleanup() {
  debian_root_unmount
  rm -rf "$chroot_dir"
}
trap cleanup EXIT

step "fresh copy of the Debian 12 root"
mkdir -p "$archives"
debian_root_fresh
bind "$archives" "$chroot_dir/var/cache/apt/archives" --bind
in_root() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

step "the test's own tools (virtual display, session bus, window list)"
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends xvfb xauth dbus x11-utils >/dev/null
in_root useradd --create-home --shell /bin/bash reader

# Every path of the system except the user's files, scratch and the package
# manager's own records and caches.
snapshot() {
  in_root find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /home -o -path /root -o -path /var/cache/apt -o -path /var/lib/apt -o -path /var/log \
    -o -path /var/lib/dpkg -o -path /var/cache/debconf \) -prune -o -print | sort
}
cp "$deb" "$chroot_dir/tmp/"
package="/tmp/$(basename "$deb")"

# What the package needs comes first, so that the system before the program
# and after its removal can be compared: what apt's dependencies leave
# behind on removal is theirs, not the program's.
step "the package's dependencies and recommendations, with apt"
in_root apt-get satisfy -y -q "$(dpkg-deb -f "$deb" Depends), $(dpkg-deb -f "$deb" Recommends)" | tail -1
snapshot >"$work/before.txt"

step "install $(basename "$deb") with apt"
in_root apt-get install -y -q "$package" | tail -3
in_root dpkg -L inkwarden | grep -E '^/usr/(bin|share/(applications|metainfo|icons/hicolor/scalable|man))/' 
in_root dpkg -L inkwarden >"$work/package-files.txt"
in_root dpkg-query -W -f='${Installed-Size} KiB installed\n' inkwarden

step "start the installed program under Xvfb"
rm -f "$work/start-screen.png"
in_root setpriv --reuid=reader --regid=reader --init-groups env HOME=/home/reader USER=reader \
  bash -s >"$work/program.log" 2>&1 <<'EOF' || true
cd "$HOME"
export XDG_RUNTIME_DIR="$(mktemp -d)" NO_AT_BRIDGE=1 GTK_USE_PORTAL=0
mkdir -p /tmp/fb
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24 -fbdir /tmp/fb" bash -c '
  inkwarden >/tmp/inkwarden.out 2>&1 &
  program=$!
  for _ in $(seq 1 300); do
    xwininfo -root -tree 2>/dev/null | grep -q "\"Inkwarden\"" && break
    kill -0 "$program" 2>/dev/null || { echo "the program ended:"; cat /tmp/inkwarden.out; exit 1; }
    sleep 0.1
  done
  echo "window shown"
  # Frames of the virtual display, one every half second for 20 seconds.
  for i in $(seq -w 1 40); do sleep 0.5; cp /tmp/fb/Xvfb_screen0 /tmp/fb/frame-$i.xwd; done
  kill "$program"; wait "$program" 2>/dev/null
  cat /tmp/inkwarden.out'
EOF
cat "$work/program.log"
# The start screen is the interface's dark background with light text on it.
# The first frame that shows it passes. Its few lines of text, in the root's
# fonts, light about a thousandth of the frame; a frame without text, none.
shown=""
for frame in "$chroot_dir"/tmp/fb/frame-*.xwd; do
  [ -f "$frame" ] || continue
  dark="$(convert "$frame" -fuzz 3% -fill white -opaque '#020617' -fill black +opaque white -format '%[fx:mean]' info:)"
  light="$(convert "$frame" -colorspace gray -threshold 70% -format '%[fx:mean]' info:)"
  if awk -v d="$dark" -v l="$light" 'BEGIN { exit !(d > 0.35 && l > 0.0005 && l < 0.2) }'; then
    convert "$frame" "$work/start-screen.png"
    shown="$(basename "$frame") (background $dark, text $light)"
    break
  fi
done
# The installed entry handles inkwarden: links; the user has no entry of the
# same id that would stand in for it in menus.
status=0
if [ -n "$shown" ]; then
  echo "start screen shown: $shown -> $work/start-screen.png"
else
  frames=("$chroot_dir"/tmp/fb/frame-*.xwd)
  [ -f "${frames[-1]}" ] && convert "${frames[-1]}" "$work/start-screen-failed.png"
  echo "FAIL: no frame shows the start screen (the last: $work/start-screen-failed.png)" >&2
  status=1
fi
if [ -e "$chroot_dir/home/reader/.local/share/applications/com.inkwarden.desktop.desktop" ]; then
  echo "FAIL: a per-user desktop entry shadows the installed one" >&2; status=1
fi
grep -q '^x-scheme-handler/inkwarden=com.inkwarden.desktop.desktop' "$chroot_dir/home/reader/.config/mimeapps.list" ||
  { echo "FAIL: the installed entry is not the handler of inkwarden: links" >&2; status=1; }

# The user's own files: what the program wrote, its settings file and a
# keyring, as a desktop keeps them (stand-ins where this start wrote none).
# The package manager must leave every one of them alone.
in_root setpriv --reuid=reader --regid=reader --init-groups env HOME=/home/reader bash -c '
  mkdir -p ~/.config/com.inkwarden.desktop ~/.local/share/keyrings
  [ -e ~/.config/com.inkwarden.desktop/settings.json ] ||
    printf "{\"device_id\": \"reader-device\", \"device_server\": null}\n" >~/.config/com.inkwarden.desktop/settings.json
  head -c 4096 /dev/urandom >~/.local/share/keyrings/login.keyring'
home_files() { in_root find /home/reader -type f -exec sha256sum {} + | sort -k2; }
home_files >"$work/home-before.txt"

step "upgrade to a newer build of the package"
# The same build under a later version: what an upgrade runs (the old
# package's removal scripts, the new one's installation) is the same.
version="$(dpkg-deb -f "$deb" Version)"
rm -rf "$work/newer"
dpkg-deb -R "$deb" "$work/newer"
sed -i "s/^Version: .*/Version: ${version}+1/" "$work/newer/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/newer" "$chroot_dir/tmp/inkwarden-newer.deb" >/dev/null
in_root apt-get install -y -q /tmp/inkwarden-newer.deb | tail -1
installed="$(in_root dpkg-query -W -f='${Version}' inkwarden)"
[ "$installed" = "${version}+1" ] || { echo "FAIL: after the upgrade dpkg has version $installed" >&2; status=1; }
home_files >"$work/home-upgraded.txt"
if ! diff -u "$work/home-before.txt" "$work/home-upgraded.txt"; then
  echo "FAIL: the upgrade changed the user's files" >&2; status=1
fi

step "purge and look for leftovers"
in_root apt-get purge -y -q inkwarden | tail -1
home_files >"$work/home-purged.txt"
if ! diff -u "$work/home-before.txt" "$work/home-purged.txt"; then
  echo "FAIL: the purge changed the user's files" >&2; status=1
fi
snapshot >"$work/after.txt"
if in_root dpkg-query -W inkwarden >/dev/null 2>&1; then echo "FAIL: inkwarden is still known to dpkg" >&2; status=1; fi
while read -r path; do
  [ -e "$chroot_dir$path" ] && [ ! -d "$chroot_dir$path" ] && { echo "FAIL: left behind: $path" >&2; status=1; }
done <"$work/package-files.txt"
# New paths after install and purge. Caches that triggers rebuild for the
# whole system are not the program's.
comm -13 "$work/before.txt" "$work/after.txt" |
  grep -Ev '^/(etc/ld\.so\.cache|var/cache/(fontconfig|ldconfig)(/.*)?|usr/share/icons/hicolor/icon-theme\.cache|usr/share/applications/mimeinfo\.cache|usr/share/glib-2\.0/schemas/gschemas\.compiled|usr/lib/[^/]+/(gdk-pixbuf-2\.0/2\.10\.0/loaders\.cache|gio/modules/giomodule\.cache))$' \
  >"$work/leftovers.txt" || true
if [ -s "$work/leftovers.txt" ]; then
  echo "FAIL: new paths after purge:" >&2
  cat "$work/leftovers.txt" >&2
  status=1
fi
echo "the user's own files (kept):"
in_root find /home/reader -path '*inkwarden*' | sed 's/^/  /'

# The package's own test (debian/tests), run by autopkgtest with its null
# runner inside this root, as the ordinary user: it installs the package and
# the test's dependencies with apt, then starts the program against a small
# test server, signs in and closes it.
step "autopkgtest (null runner, in the root)"
in_root apt-get install -y -q --no-install-recommends autopkgtest | tail -1
rm -rf "$chroot_dir/tmp/inkwarden-source"
mkdir -p "$chroot_dir/tmp/inkwarden-source"
cp -a "$root/debian" "$chroot_dir/tmp/inkwarden-source/"
in_root autopkgtest --user=reader --output-dir=/tmp/autopkgtest-output \
  /tmp/inkwarden-source/ "$package" -- null || { echo "FAIL: autopkgtest" >&2; status=1; }
rm -rf "$work/autopkgtest-output"
cp -a "$chroot_dir/tmp/autopkgtest-output" "$work/autopkgtest-output" 2>/dev/null || true
[ $status -eq 0 ] && echo "package test passed"
exit $status
