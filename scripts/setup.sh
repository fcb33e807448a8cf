#!/usr/bin/env bash
# Installs everything the project needs on Debian 12. Safe to run again.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=lib/on-error.sh
. "$here/scripts/lib/on-error.sh"

packages=(
  build-essential cmake ninja-build pkg-config git ccache clang libclang-rt-14-dev clang-16 libclang-rt-16-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev bubblewrap xdg-dbus-proxy
  libsecret-1-dev libsecret-tools gnome-keyring dbus dbus-x11 libglib2.0-bin
  libcurl4-openssl-dev libssl-dev ca-certificates openssl
  libicu-dev nlohmann-json3-dev brotli libbrotli-dev libwebp-dev
  libgtest-dev libgmock-dev libbenchmark-dev curl
  libpoppler-glib-dev libcairo2-dev libpango1.0-dev libcpp-httplib-dev
  fonts-noto-core fonts-dejavu-core locales
  xvfb xauth webkit2gtk-driver socat xdg-utils desktop-file-utils imagemagick evilwm xdotool
  at-spi2-core python3-gi gir1.2-atspi-2.0 gir1.2-webkit2-4.1 orca speech-dispatcher
  valgrind
)

# Without a supported Node.js, scripts/node.sh downloads one from the npm
# registry, and only an npm knows that registry when nothing names it: a
# machine with no npm at all gets Debian's (with Debian's Node.js, which is
# left alone and stays behind the downloaded one).
if ! bash "$here/scripts/node.sh" --check && ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "scripts/setup.sh: these Debian packages are missing: ${missing[*]}" >&2
      echo "Run this as root, or install sudo, or install them yourself (apt-get install ${missing[*]}); then run it again." >&2
      exit 1
    fi
    sudo_cmd="sudo"
  fi
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A Node.js that the interface's tools support: the machine's own or a pinned one under .tools/node.
bash "$here/scripts/node.sh"
. "$here/scripts/node-env.sh"

# Interface and end-to-end test dependencies from the npm registry.
for dir in ui e2e; do
  if [ -f "$here/$dir/package.json" ]; then
    if [ ! -d "$here/$dir/node_modules" ] || [ "$here/$dir/package-lock.json" -nt "$here/$dir/node_modules/.package-lock.json" ]; then
      (cd "$here/$dir" && npm ci --ignore-scripts --no-audit --no-fund)
    fi
  fi
done
