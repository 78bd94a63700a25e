#!/bin/sh
# Installs what the build needs (Debian), configures and builds into build/
# and, with --sanitize, also into build-asan/ (AddressSanitizer and
# UndefinedBehaviorSanitizer).
set -e
cd "$(dirname "$0")/.."
need=""
for pkg in cmake make g++ pkg-config libgtest-dev libvterm-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
if [ -n "$need" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $need
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ "$1" = "--sanitize" ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLAN_SANITIZE=ON >/dev/null
  cmake --build build-asan -j"$(nproc)"
fi
