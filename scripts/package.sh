#!/usr/bin/env bash
# Builds the Debian package of Inkwarden for one document server:
#
#   scripts/package.sh https://docs.example.org [OUTPUT_DIR]
#
# A Release build without --automation, installed into a staging tree, with
# the dependencies computed from the linked libraries (dpkg-shlibdeps), then
# checked by lintian. Prints the path of the .deb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
server="${1:?usage: scripts/package.sh SERVER_ADDRESS [OUTPUT_DIR]}"
out="$(mkdir -p "${2:-$root/build/package}" && cd "${2:-$root/build/package}" && pwd)"
build="$root/build/package-release"
stage="$root/build/package-stage"

bash scripts/setup.sh
. scripts/node-env.sh
# The packaging tools, only on machines that make packages.
tools=(dpkg-dev librsvg2-bin appstream desktop-file-utils lintian)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Debian's hardening flags (stack protector, fortified functions, PIE, full RELRO).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
rm -rf "$build"
cmake --preset package -DINKWARDEN_SERVER="$server" >/dev/null
cmake --build --preset package
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --strip >/dev/null

# The version as the program reports it: 0.1.0+ and the build's eight hex digits.
version="$(sed -n 's/.*version() { return "\([^"]*\)".*/\1/p' "$build/app/src/shell/build_info.cpp")"
arch="$(dpkg --print-architecture)"
share="$stage/usr/share"

for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "$share/icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" packaging/com.inkwarden.desktop.svg \
    -o "$share/icons/hicolor/${size}x${size}/apps/com.inkwarden.desktop.png"
done
gzip -9n "$share/man/man1/inkwarden.1"
mkdir -p "$share/doc/inkwarden"
cp packaging/copyright "$share/doc/inkwarden/copyright"
sed "s/@VERSION@/$version/; s/@DATE@/$(date -uR)/" packaging/changelog.in | gzip -9n >"$share/doc/inkwarden/changelog.gz"
desktop-file-validate "$share/applications/com.inkwarden.desktop.desktop"
appstreamcli validate --no-net "$share/metainfo/com.inkwarden.desktop.metainfo.xml" >/dev/null
chmod -R u=rwX,go=rX "$stage"

# Dependencies: the shared libraries the program links, plus what the web
# view's sandbox runs. A Secret Service provider is recommended, not required:
# desktops bring their own, and without one the program still starts and says
# that the keyring is unavailable.
mkdir -p "$stage/DEBIAN" "$build/debian"
printf 'Source: inkwarden\n\nPackage: inkwarden\nArchitecture: any\n' >"$build/debian/control"
shlibs="$(cd "$build" && dpkg-shlibdeps -O -e"$stage/usr/bin/inkwarden" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
cat >"$stage/DEBIAN/control" <<EOF
Package: inkwarden
Version: $version
Architecture: $arch
Maintainer: ${INKWARDEN_MAINTAINER:-Inkwarden developers <developers@inkwarden.invalid>}
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $shlibs, bubblewrap, xdg-dbus-proxy
Recommends: gnome-keyring | keepassxc | kwalletmanager
Section: text
Priority: optional
Description: reader for the documents a document server shares
 Inkwarden viewer. Inkwarden reads the documents that one document server
 shares with its users: sign in on the server's login page in the browser,
 see the library and read documents page by page.
 .
 This build reads from $server.
EOF
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb="$out/inkwarden_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "lintian:" >&2
lintian --fail-on error "$deb" >&2
echo "$deb"
