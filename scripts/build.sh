#!/bin/sh
# Installs what the build needs (Debian), configures and builds into build/
# with warnings as errors and, with --sanitize, also into build-asan/
# (AddressSanitizer and UndefinedBehaviorSanitizer). Names of targets after
# the options build only those (play-demo.sh builds flanbash and flaninst).
set -e
cd "$(dirname "$0")/.."
sanitize=no
if [ "$1" = "--sanitize" ]; then
  sanitize=yes
  shift
fi
need=""
for pkg in cmake make g++ pkg-config libgtest-dev libvterm-dev telnet tmux putty-tools $FLAN_PACKAGES; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
if [ -n "$need" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $need
fi
# build DIR [cmake options]: configures DIR and builds the targets asked for.
build() {
  dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLAN_WERROR=ON -DFLAN_TESTS=ON "$@" >/dev/null
  if [ -n "$targets" ]; then
    cmake --build "$dir" -j"$(nproc)" --target $targets
  else
    cmake --build "$dir" -j"$(nproc)"
  fi
}
targets="$*"
build build
if [ "$sanitize" = yes ]; then build build-asan -DFLAN_SANITIZE=ON; fi
