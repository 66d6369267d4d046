#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
packages=(locales python3 cmake ninja-build g++ clang libclang-rt-14-dev llvm lld pkg-config libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev libzip-dev zlib1g-dev libsodium-dev fonts-liberation2 fonts-dejavu-core poppler-utils qpdf libfinance-qif-perl libsdl2-dev libx11-dev libxfixes-dev xvfb xdotool x11-apps xclip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The German locale that the tests of number formats abroad switch to.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
