#!/bin/sh
# scripts/boards.sh [ARCH...]: the packages for the machines boards run on
# (arm64 and armhf, a Raspberry Pi's, by default), each built with Debian's
# cross compiler by scripts/package.sh and checked by
# scripts/check-package.sh with its programs run under qemu-user: the same
# scripted LOCAL call, telnet calls and port callers as on this machine, and
# the call that reads the game directory's listing (the drop file in another
# case, a killed save's leftover) on this machine's file system. Needs
# build/'s e2e_tests (scripts/build.sh); installs qemu-user-static.
set -e
cd "$(dirname "$0")/.."
. scripts/lib.sh
if [ "$#" -eq 0 ]; then set -- arm64 armhf; fi
install_missing qemu-user-static >/dev/null
status=0
for arch in "$@"; do
  case "$arch" in
    arm64) qemu=qemu-aarch64-static ;;
    armhf) qemu=qemu-arm-static ;;
    amd64) qemu=qemu-x86_64-static ;;
    *)
      echo "boards.sh: no emulator for $arch" >&2
      exit 2
      ;;
  esac
  deb=$(scripts/package.sh "$arch")
  # Scripts in the programs' place that start them under the emulator; exec
  # keeps the process the test started, so signals and the exit status are
  # the program's own.
  runners=$(mktemp -d)
  tree="$runners/tree"
  dpkg-deb -x "$deb" "$tree"
  for program in flanbash flaninst; do
    printf '#!/bin/sh\nexec /usr/bin/%s %s "$@"\n' "$qemu" "$tree/usr/games/$program" >"$runners/$program"
    chmod 755 "$runners/$program"
  done
  echo "== $arch, under $qemu ($(df -T "${TMPDIR:-/tmp}" | awk 'NR == 2 {print $2}') for the test games)"
  scripts/check-package.sh "$deb" "$runners" || status=1
  rm -rf "$runners"
done
exit $status
