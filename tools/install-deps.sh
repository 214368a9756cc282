#!/usr/bin/env bash
# Installs the Debian 12 packages Lumtor needs to build, test and run. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev qt6-qpa-plugins zlib1g-dev
  nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth imagemagick x11-utils fonts-dejavu-core
  xdg-utils python3
  dpkg-dev file lintian desktop-file-utils appstream poppler-utils xdotool
  python3-pyatspi at-spi2-core dbus-x11 dbus-daemon
  ser2net
  qemu-system-x86 busybox-static udev kmod
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    {
      echo "install-deps.sh: these Debian packages are missing: ${missing[*]}"
      echo "Install them as root (su -, then this command), and run this again:"
      echo "  apt-get update && apt-get install -y ${missing[*]}"
    } >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
