#!/bin/sh
# Builds the door and flaninst and starts a LOCAL game in build/demo. The
# demo game stays between runs, so the next run can call as another player;
# --fresh starts again from the files in samples/.
set -e
cd "$(dirname "$0")"
fresh=no
for arg in "$@"; do
  case "$arg" in
    --fresh) fresh=yes ;;
    -h|--help)
      echo "usage: ./play-demo.sh [--fresh]"
      echo "  Starts a LOCAL call of the demo game in build/demo; the game is kept"
      echo "  between runs. --fresh throws it away and starts from samples/."
      exit 0 ;;
    *) echo "play-demo.sh: unknown option $arg (try --help)" >&2; exit 2 ;;
  esac
done
./scripts/build.sh --demo flanbash flaninst
if [ "$fresh" = yes ]; then rm -rf build/demo; fi
if [ ! -d build/demo ]; then
  mkdir -p build/demo
  cp samples/* build/demo/
fi
cd build/demo
exec ../flanbash LOCAL
