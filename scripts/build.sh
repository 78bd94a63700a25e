#!/bin/sh
# Installs what the build needs (Debian), configures and builds into build/
# with warnings as errors and, with --sanitize, also into build-asan/
# (AddressSanitizer and UndefinedBehaviorSanitizer). Names of targets after
# the options build only those. --demo (play-demo.sh, which builds flanbash
# and flaninst) installs only what the programs need; the tests come with
# the build when their packages are there.
set -e
cd "$(dirname "$0")/.."
. scripts/lib.sh
sanitize=no
tests=ON
# What the programs need, and what only the tests need.
packages="cmake make g++ libsodium-dev"
test_packages="pkg-config libgtest-dev libvterm-dev nlohmann-json3-dev python3-html5lib telnet tmux putty-tools
  rsh-redone-client openssh-server openssh-client xauth"
# The game in the browser: its bridge, the browser the tests drive, and
# what they make a test board's certificate with.
test_packages="$test_packages websocketd chromium python3 openssl"
if [ "$1" = "--demo" ]; then
  tests=AUTO
  test_packages=""
  shift
fi
if [ "$1" = "--sanitize" ]; then
  sanitize=yes
  shift
fi
install_missing $packages $test_packages $FLAN_PACKAGES
# build DIR [cmake options]: configures DIR and builds the targets asked for.
build() {
  dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLAN_WERROR=ON -DFLAN_TESTS=$tests "$@" >/dev/null
  if [ -n "$targets" ]; then
    cmake --build "$dir" -j"$(nproc)" --target $targets
  else
    cmake --build "$dir" -j"$(nproc)"
  fi
}
targets="$*"
build build
if [ "$sanitize" = yes ]; then build build-asan -DFLAN_SANITIZE=ON; fi
