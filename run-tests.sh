#!/bin/sh
# Builds Flanbash and runs every test.
set -e
cd "$(dirname "$0")"
./scripts/build.sh
ctest --test-dir build --output-on-failure -j2 --timeout 600
