#!/bin/sh
# Builds Flanbash and its Debian package for this machine, and runs every
# test of both trees in one ctest pass: the build a sysop gets (build/) and
# the one with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), whose first finding fails its test, beside the package's
# check (scripts/check-package.sh: its contents, lintian, and the scripted
# calls played with its programs). A test holds one of the machine's
# processors ("cores" in the resource file ctest is given); the end-to-end
# tests and the package's check, which mostly wait on the programs' own
# pauses, hold none and all run side by side.
set -e
cd "$(dirname "$0")"
./scripts/build.sh --sanitize
deb=$(./scripts/package.sh "$(dpkg --print-architecture)")
cores=$(nproc)
both=$PWD/build/both-trees
mkdir -p "$both"
{
  printf 'subdirs("%s" "%s")\n' "$PWD/build" "$PWD/build-asan"
  printf 'add_test(Package.CheckedAndPlayed "%s/scripts/check-package.sh" "%s")\n' "$PWD" "$deb"
  printf 'set_tests_properties(Package.CheckedAndPlayed PROPERTIES TIMEOUT 900)\n'
} >"$both/CTestTestfile.cmake"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}]}]}\n' "$cores" \
  >"$both/cores.json"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$both" --output-on-failure --timeout 900 -j$((cores + 100)) --resource-spec-file "$both/cores.json"
