#!/usr/bin/env bash
# Installs, on Debian 12, whatever the build, the demo and the test suite need
# and the machine does not have yet. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6network6 libqt6widgets6 libqt6dbus6 libgl-dev libglx-dev
  dbus-daemon dbus-bin
  qt6-qpa-plugins qt6-translations-l10n
  libxcb1-dev libudev-dev libpng-dev
  xvfb xauth x11-utils xdotool trayer icewm dbus-daemon dbus-bin
  ddcui
  libglib2.0-bin
  fonts-noto-cjk fonts-dejavu-core
  poppler-utils
  weasyprint python3-markdown
  scdoc man-db
  lintian appstream
  python3
  at-spi2-core python3-pyatspi
  dpkg-dev fakeroot file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
