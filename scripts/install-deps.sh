#!/usr/bin/env bash
# Installs the Debian packages Hextune needs to build, run and test, as root. Safe to run again; as
# another user it only checks that they are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  juce-modules-source faust-common
  libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev libjack-jackd2-dev jackd2
  libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  libgl-dev libcurl4-openssl-dev python3
  xvfb xauth x11-apps xdotool imagemagick
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Hextune needs these Debian packages, which are not installed: ${missing[*]}" >&2
    echo "Installing them needs root: run 'sudo bash scripts/install-deps.sh', then this command again." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # jackd2 asks about realtime priority; answer it up front.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | debconf-set-selections 2>/dev/null || true
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
