#!/bin/sh
# Builds Flanbash and runs every test, then the whole suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), halting on
# the first finding.
set -e
cd "$(dirname "$0")"
./scripts/build.sh --sanitize
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 900
