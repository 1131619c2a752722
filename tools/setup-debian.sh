#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian 12 machine (run as root), and generates
# the Czech locale the tests run under. Safe to run again: it does nothing that is already done.
#   tools/setup-debian.sh        the GCC builds and their tests
#   tools/setup-debian.sh fuzz   also clang with libFuzzer for the fuzz build
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config util-linux
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth poppler-utils fonts-liberation locales
  python3-crcmod
  python3-dbfread dbview
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$'; then
  sed -i 's/^# *\(cs_CZ.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^cs_CZ.UTF-8 UTF-8' /etc/locale.gen || echo 'cs_CZ.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
