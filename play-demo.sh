#!/bin/sh
# Builds Flanbash and starts a LOCAL game in a fresh demo game directory.
set -e
cd "$(dirname "$0")"
./scripts/build.sh
rm -rf build/demo
mkdir -p build/demo
cp samples/* build/demo/
cd build/demo
exec ../flanbash LOCAL
