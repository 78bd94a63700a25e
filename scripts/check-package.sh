#!/bin/sh
# scripts/check-package.sh DEB [PROGRAMS]: checks a package that
# scripts/package.sh made, then plays the end-to-end tests' scripted calls
# with its programs:
#   - its fields, and every file in Debian's places for a game;
#   - its two programs: of the package's architecture, linked whole (no
#     loader, no shared library), stripped;
#   - its units (systemd-analyze verify, which must say nothing), the
#     boards' rlogin server's beside the port's, with its examples, conffile
#     and maintainer scripts, the manual pages naming the package's places;
#   - its maintainer scripts played against a scratch game directory
#     (scripts/check-maintainer-scripts.sh): a member's planted links at
#     the first install, a purge of a played and of an unplayed game, a
#     reinstall after a purge, the units' links at the purge;
#   - lintian: no error or warning that the package does not override;
#   - a LOCAL call, a telnet call, the port's callers and a board's caller
#     through an SSH tunnel (build/'s e2e_tests
#     with FLAN_TEST_PROGRAMS), with the extracted programs, or with those
#     of the directory PROGRAMS (scripts/boards.sh hands over scripts that
#     start them under qemu-user).
# Prints one line per check and "N passed, N failed" at the end; exits 1
# when a check failed. Installs lintian, binutils, systemd,
# init-system-helpers and websocketd when missing.
set -e
cd "$(dirname "$0")/.."
. scripts/lib.sh
top=$(pwd)
deb=$1
programs=$2
if [ ! -f "$deb" ]; then
  echo "usage: scripts/check-package.sh DEB [PROGRAMS]" >&2
  exit 2
fi
install_missing lintian binutils systemd init-system-helpers websocketd >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
dpkg-deb -e "$deb" "$work/DEBIAN"
arch=$(dpkg-deb -f "$deb" Architecture)

fields() {
  [ "$(dpkg-deb -f "$deb" Package)" = flanbash ] || { echo "Package is not flanbash"; return 1; }
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || { echo "Section is not games"; return 1; }
  case "$deb" in *"_$arch.deb") ;; *) echo "Architecture $arch is not the file's"; return 1 ;; esac
  dpkg-deb -f "$deb" Built-Using | grep -q libsodium || { echo "Built-Using names no libsodium"; return 1; }
}
check "fields of $(basename "$deb")" fields

# Every path the package may hold: Debian's places for a game, its units,
# its configuration and its documents.
places() {
  dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./||; s|/$||' | grep -v '^$' | while read -r path; do
    case "$path" in
      etc | etc/flanbash | etc/flanbash/port | etc/flanbash/port/DORINFO1.DEF | etc/flanbash/web.conf) ;;
      lib | lib/systemd | lib/systemd/system | lib/systemd/system/flanbash.socket) ;;
      lib/systemd/system/flanbash@.service | lib/systemd/system/flanbash-daily.timer) ;;
      lib/systemd/system/flanbash-daily.service | lib/systemd/system/flanbash-ssh.service) ;;
      etc/flanbash/ssh | etc/flanbash/ssh/sshd_config | etc/pam.d | etc/pam.d/flanbash-sshd) ;;
      usr/lib | usr/lib/flanbash | usr/lib/flanbash/ssh-door | usr/lib/flanbash/ssh-host-keys) ;;
      usr/lib/flanbash/flanbash-sshd) ;;
      lib/systemd/system/flanbash-web.service) ;;
      lib/systemd/system/flanbash-rlogin.socket | lib/systemd/system/flanbash-rlogin@.service) ;;
      usr/share/games | usr/share/games/flanbash | usr/share/games/flanbash/web | usr/share/games/flanbash/web/*) ;;
      usr | usr/games | usr/games/flanbash | usr/games/flaninst) ;;
      usr/share | usr/share/doc | usr/share/doc/flanbash | usr/share/doc/flanbash/*) ;;
      usr/share/man | usr/share/man/man6 | usr/share/man/man6/flanbash.6.gz | usr/share/man/man6/flaninst.6.gz) ;;
      usr/share/lintian | usr/share/lintian/overrides | usr/share/lintian/overrides/flanbash) ;;
      var | var/games | var/games/flanbash) ;;
      *) echo "outside the game's places: $path"; return 1 ;;
    esac
  done
  for path in usr/games/flanbash usr/games/flaninst var/games/flanbash lib/systemd/system/flanbash.socket \
    lib/systemd/system/flanbash@.service lib/systemd/system/flanbash-daily.timer \
    lib/systemd/system/flanbash-daily.service etc/flanbash/port/DORINFO1.DEF usr/share/doc/flanbash/copyright \
    lib/systemd/system/flanbash-ssh.service etc/flanbash/ssh/sshd_config etc/pam.d/flanbash-sshd \
    usr/lib/flanbash/ssh-door usr/lib/flanbash/ssh-host-keys \
    usr/share/doc/flanbash/changelog.gz usr/share/doc/flanbash/sysop-setup.md usr/share/doc/flanbash/README.md \
    usr/share/doc/flanbash/examples/demo/flan.cfg lib/systemd/system/flanbash-rlogin.socket \
    lib/systemd/system/flanbash-rlogin@.service usr/share/doc/flanbash/examples/flanbash-rlogin-lan.conf \
    usr/share/doc/flanbash/examples/sshd-flanbash-boards.conf usr/share/doc/flanbash/examples/flanbash-tunnel.service \
    lib/systemd/system/flanbash-web.service etc/flanbash/web.conf usr/share/games/flanbash/web/index.html \
    usr/share/games/flanbash/web/xterm/xterm.js; do
    [ -e "$tree/$path" ] || { echo "missing: $path"; return 1; }
  done
  [ -z "$(ls -A "$tree/var/games/flanbash")" ] || { echo "the game directory is not empty in the package"; return 1; }
}
check "every file in Debian's places for a game" places

case "$arch" in
  amd64) machine="X86-64" ;;
  arm64) machine="AArch64" ;;
  armhf) machine="ARM" ;;
  *) machine="?" ;;
esac
programs_whole() {
  for program in flanbash flaninst; do
    file="$tree/usr/games/$program"
    readelf -h "$file" | grep -q "Machine: .*$machine\$" || { echo "$program: not for $arch"; readelf -h "$file" | grep Machine; return 1; }
    if readelf -lW "$file" | grep -q 'Requesting program interpreter'; then echo "$program: needs a loader"; return 1; fi
    if readelf -dW "$file" | grep -q '(NEEDED)'; then echo "$program: needs shared libraries"; return 1; fi
    if readelf -SW "$file" | grep -Eq '\.symtab|\.debug_'; then echo "$program: not stripped"; return 1; fi
  done
}
check "programs for $arch ($machine), linked whole, stripped" programs_whole

units() {
  grep -qx 'Accept=yes' "$tree/lib/systemd/system/flanbash.socket" || { echo "no Accept=yes"; return 1; }
  grep -qx 'ListenStream=2323' "$tree/lib/systemd/system/flanbash.socket" || { echo "not on port 2323"; return 1; }
  for line in User=flanbash Group=flanbash UMask=0002 WorkingDirectory=/var/games/flanbash StandardError=journal \
    StandardInput=socket "ExecStart=/usr/games/flanbash -D /etc/flanbash/port/DORINFO1.DEF"; do
    grep -qx "$line" "$tree/lib/systemd/system/flanbash@.service" || { echo "flanbash@.service lacks $line"; return 1; }
  done
  # The units as an installed system reads them: a root of the host's own
  # units and the package's.
  root="$work/root"
  mkdir -p "$root/lib/systemd/system"
  cp -r "$tree/." "$root/"
  cp -rn /lib/systemd/system/. "$root/lib/systemd/system/"
  # The SSH port's sshd comes from openssh-server: a stand-in where the
  # package's flanbash-sshd points.
  mkdir -p "$root/usr/sbin"
  printf '#!/bin/sh\n' >"$root/usr/sbin/sshd"
  chmod 0755 "$root/usr/sbin/sshd"
  # The browser's unit starts the websocketd the package recommends.
  install -D -m 0755 /usr/bin/websocketd "$root/usr/bin/websocketd"
  for line in Persistent=yes RandomizedDelaySec=1h; do
    grep -qx "$line" "$tree/lib/systemd/system/flanbash-daily.timer" || { echo "the timer lacks $line"; return 1; }
  done
  for line in User=flanbash Group=flanbash UMask=0002 WorkingDirectory=/var/games/flanbash SuccessExitStatus=3; do
    grep -qx "$line" "$tree/lib/systemd/system/flanbash-daily.service" || { echo "flanbash-daily.service lacks $line"; return 1; }
  done
  said=$(systemd-analyze verify --man=no --root="$root" /lib/systemd/system/flanbash.socket \
    /lib/systemd/system/flanbash@.service /lib/systemd/system/flanbash-daily.timer \
    /lib/systemd/system/flanbash-daily.service /lib/systemd/system/flanbash-ssh.service \
    /lib/systemd/system/flanbash-web.service 2>&1) || { echo "$said"; return 1; }
  [ -z "$said" ] || { echo "$said"; return 1; }
}
check "units: port 2323, Accept=yes, the port's user, umask, directory; the nightly care; systemd-analyze verify" units

# The SSH port: sshd under the name of its own PAM service, the shipped
# configuration as sshd reads it (sshd -T with the host keys of a scratch
# directory), and no way in but the door's: one account, no forwarding,
# no subsystem, no second session, the door as the command.
ssh_port() {
  unit="$tree/lib/systemd/system/flanbash-ssh.service"
  [ "$(readlink "$tree/usr/lib/flanbash/flanbash-sshd")" = ../../sbin/sshd ] || { echo "flanbash-sshd is no link to sshd"; return 1; }
  for line in "ExecStart=/usr/lib/flanbash/flanbash-sshd -D -e -f /etc/flanbash/ssh/sshd_config" \
    "ExecStartPre=/usr/lib/flanbash/ssh-host-keys" StateDirectory=flanbash/ssh KillMode=process; do
    grep -qxF "$line" "$unit" || { echo "flanbash-ssh.service lacks $line"; return 1; }
  done
  # /run/sshd is the system sshd's: this instance has a /run of its own.
  if grep -q '^RuntimeDirectory=sshd' "$unit"; then echo "the unit would remove the system sshd's /run/sshd"; return 1; fi
  for line in "TemporaryFileSystem=/run:mode=0755,nosuid,nodev" "BindReadOnlyPaths=-/var/lib/flanbash/ssh/empty:/run/sshd"; do
    grep -qxF "$line" "$unit" || { echo "flanbash-ssh.service lacks $line"; return 1; }
  done
  grep -q '^auth *required *pam_permit.so' "$tree/etc/pam.d/flanbash-sshd" &&
    grep -q '^password *required *pam_deny.so' "$tree/etc/pam.d/flanbash-sshd" || { echo "the PAM service is not the port's"; return 1; }
  command -v /usr/sbin/sshd >/dev/null || { echo "skipped the configuration's check: no /usr/sbin/sshd here"; return 0; }
  keys="$work/hostkeys"
  sh "$tree/usr/lib/flanbash/ssh-host-keys" "$keys" >/dev/null
  [ "$(stat -c %a "$keys/ssh_host_ed25519_key")" = 600 ] || { echo "a host key others may read"; return 1; }
  sed "s|/var/lib/flanbash/ssh|$keys|" "$tree/etc/flanbash/ssh/sshd_config" >"$work/sshd_config"
  said=$(/usr/sbin/sshd -T -f "$work/sshd_config" -C user=flanbash,host=caller,addr=192.0.2.1 2>&1) || { echo "$said"; return 1; }
  for line in "port 2222" "allowusers flanbash" "permitrootlogin no" "usepam yes" "passwordauthentication no" \
    "permitemptypasswords no" "authorizedkeysfile none" "exposeauthinfo yes" "forcecommand /usr/lib/flanbash/ssh-door" \
    "disableforwarding yes" "permittunnel no" "permituserrc no" "permituserenvironment no" "maxsessions 1" \
    "x11forwarding no" "allowagentforwarding no" "allowtcpforwarding no"; do
    echo "$said" | grep -qxF "$line" || { echo "sshd -T does not say: $line"; return 1; }
  done
  if echo "$said" | grep -q '^subsystem'; then echo "a subsystem: $(echo "$said" | grep '^subsystem')"; return 1; fi
  if echo "$said" | grep -q '^acceptenv'; then echo "sshd takes the caller's variables"; return 1; fi
}
check "the SSH port: sshd as flanbash-sshd, its PAM service, sshd -T of the configuration" ssh_port
# The boards' rlogin server: loopback's port 513 only (a board from afar
# comes through a tunnel), one door per connection with no limit per
# address (every tunnel comes from 127.0.0.1), the service as hardened as
# the port's; the example drop-in widens the socket and no more, and the
# board's tunnel unit is one systemd takes.
rlogin_units() {
  socket="$tree/lib/systemd/system/flanbash-rlogin.socket"
  service="$tree/lib/systemd/system/flanbash-rlogin@.service"
  [ "$(sed -n 's/^ListenStream=//p' "$socket" | LC_ALL=C sort | tr '\n' ' ')" = "127.0.0.1:513 [::1]:513 " ] ||
    { echo "flanbash-rlogin.socket listens on $(sed -n 's/^ListenStream=//p' "$socket" | tr '\n' ' ')"; return 1; }
  grep -qx 'Accept=yes' "$socket" || { echo "flanbash-rlogin.socket: no Accept=yes"; return 1; }
  if grep -q '^MaxConnectionsPerSource=' "$socket"; then echo "flanbash-rlogin.socket limits each address"; return 1; fi
  grep -qx 'ExecStart=/usr/games/flanbash --rlogin' "$service" || { echo "flanbash-rlogin@.service runs no flanbash --rlogin"; return 1; }
  # Every line of the port's service but its command and comments.
  grep -v '^#\|^ExecStart=\|^Description=' "$tree/lib/systemd/system/flanbash@.service" | grep -v '^$' | while read -r line; do
    grep -qxF -- "$line" "$service" || { echo "flanbash-rlogin@.service lacks $line"; exit 1; }
  done || return 1
  lan="$tree/usr/share/doc/flanbash/examples/flanbash-rlogin-lan.conf"
  [ "$(grep -v '^#' "$lan" | grep -v '^$' | tr '\n' ' ')" = "[Socket] ListenStream=192.168.1.10:513 " ] ||
    { echo "the LAN drop-in holds more than one address"; return 1; }
  root="$work/rlogin-root"
  mkdir -p "$root/lib/systemd/system" "$root/etc/systemd/system/flanbash-rlogin.socket.d"
  cp -r "$tree/." "$root/"
  cp -rn /lib/systemd/system/. "$root/lib/systemd/system/"
  cp "$lan" "$root/etc/systemd/system/flanbash-rlogin.socket.d/lan.conf"
  cp "$tree/usr/share/doc/flanbash/examples/flanbash-tunnel.service" "$root/etc/systemd/system/"
  # The board's host has OpenSSH's client; this one need not.
  mkdir -p "$root/usr/bin"
  [ -e "$root/usr/bin/ssh" ] || { printf '#!/bin/sh\n' >"$root/usr/bin/ssh" && chmod 0755 "$root/usr/bin/ssh"; }
  # A second game as the sysop's guide makes it: the two units copied with
  # another port and another game directory.
  sed 's/:513$/:1514/' "$socket" >"$root/etc/systemd/system/flanbash-second.socket"
  sed 's|=/var/games/flanbash$|=/var/games/flanbash-second|' "$service" >"$root/etc/systemd/system/flanbash-second@.service"
  [ "$(sed -n 's/^ListenStream=//p' "$root/etc/systemd/system/flanbash-second.socket" | tr '\n' ' ')" = "127.0.0.1:1514 [::1]:1514 " ] ||
    { echo "the second game's socket is not on port 1514"; return 1; }
  [ "$(grep -c '=/var/games/flanbash-second$' "$root/etc/systemd/system/flanbash-second@.service")" = 2 ] ||
    { echo "the second game's service does not run in and write its own directory"; return 1; }
  mkdir -p "$root/var/games/flanbash-second"
  said=$(systemd-analyze verify --man=no --root="$root" /lib/systemd/system/flanbash-rlogin.socket \
    /lib/systemd/system/flanbash-rlogin@.service /etc/systemd/system/flanbash-tunnel.service \
    /etc/systemd/system/flanbash-second.socket /etc/systemd/system/flanbash-second@.service 2>&1) ||
    { echo "$said"; return 1; }
  [ -z "$said" ] || { echo "$said"; return 1; }
}
check "rlogin units: loopback port 513, Accept=yes, the port's hardening; the LAN drop-in, the tunnel unit, a second game's pair; systemd-analyze verify" rlogin_units

# The game in the browser: its unit runs the port's door as the telnet
# port's calls run, on the package's page, off until the sysop turns it on
# (no [Install] link in the package); the page is the tree's.
web_unit() {
  unit="$tree/lib/systemd/system/flanbash-web.service"
  for line in User=flanbash Group=flanbash UMask=0002 WorkingDirectory=/var/games/flanbash LimitCORE=0 \
    NoNewPrivileges=yes ProtectSystem=strict ReadWritePaths=/var/games/flanbash EnvironmentFile=-/etc/flanbash/web.conf; do
    grep -qx "$line" "$unit" || { echo "flanbash-web.service lacks $line"; return 1; }
  done
  start=$(sed -n 's/^ExecStart=//p' "$unit")
  for word in /usr/bin/websocketd --port=8023 --binary --staticdir=/usr/share/games/flanbash/web \
    '$FLANBASH_WEB_TLS' "/usr/games/flanbash -D /etc/flanbash/port/DORINFO1.DEF --charset=utf-8"; do
    case "$start" in *"$word"*) ;; *) echo "its ExecStart lacks $word"; return 1 ;; esac
  done
  for file in index.html flanbash.js flanbash.css xterm/xterm.js xterm/xterm.css xterm/LICENSE xterm/VERSION; do
    cmp "$tree/usr/share/games/flanbash/web/$file" "web/$file" || return 1
  done
  if find "$tree/etc/systemd" -name 'flanbash-web*' 2>/dev/null | grep -q .; then echo "the package turns it on"; return 1; fi
  grep -q 'xterm.js authors' "$tree/usr/share/doc/flanbash/copyright" || { echo "copyright lacks xterm.js"; return 1; }
  dpkg-deb -f "$deb" Recommends | grep -q websocketd || { echo "the package does not recommend websocketd"; return 1; }
}
check "the browser's unit, page and licence" web_unit

# The nightly care's service run as the unit runs it: its ExecStart lines in
# turn, by a shell as systemd splits them, in a game directory of its own
# shaped as the package's (root's, the group's, 2775), with the unit's umask,
# as a user of the group who is not root (when this runs as root), each exit
# status taken as the unit takes it (0 and SuccessExitStatus). A won game
# becomes a new one with the winner in the hall of fame and the bulletins
# written; the next night, with nothing won, is a success too.
daily() {
  unit="$tree/lib/systemd/system/flanbash-daily.service"
  bin=${programs:-$tree/usr/games}
  game="$work/daily"
  chmod 0755 "$work"
  mkdir "$game"
  as_member=""
  if [ "$(id -u)" -eq 0 ]; then
    chown 0:64710 "$game"
    as_member="setpriv --reuid=64711 --regid=64710 --clear-groups"
  fi
  chmod 2775 "$game"
  (
    cd "$game" && umask 002 && mkdir bulletins
    "$bin/flaninst" --yes >/dev/null && "$bin/flaninst" --standings-dir bulletins >/dev/null
    printf '"Ann Able",520,15,3,0,0,0\r\n"Bo Peep",90,15,3,0,0,0\r\n' >players.txt
    for n in $(seq 3 20); do printf '"",0,0,0,0,0,0\r\n' >>players.txt; done
  )
  umask_of_unit=$(sed -n 's/^UMask=//p' "$unit")
  success=" 0 $(sed -n 's/^SuccessExitStatus=//p' "$unit") "
  for night in won not-won; do
    sed -n 's/^ExecStart=//p' "$unit" | sed "s|/usr/games/|$bin/|g" >"$work/daily.commands"
    while read -r command; do
      status=0
      (cd "$game" && umask "$umask_of_unit" && $as_member sh -c "$command") </dev/null >"$work/daily.out" 2>&1 ||
        status=$?
      case "$success" in
        *" $status "*) ;;
        *) cat "$work/daily.out"; echo "the $night night: $command: exit status $status"; return 1 ;;
      esac
    done <"$work/daily.commands"
  done
  [ ! -e "$game/players.txt" ] || { echo "the won game was not ended"; return 1; }
  head -1 "$game/hiscores.txt" | grep -q "Ann Able" || { echo "the winner is not in hiscores.txt"; return 1; }
  python3 -m json.tool "$game/bulletins/standings.json" >/dev/null || { echo "standings.json is no JSON"; return 1; }
  for name in standings.ans standings.txt standings.html; do
    [ -s "$game/bulletins/$name" ] || { echo "no $name"; return 1; }
  done
}
check "the nightly care's service, run as the unit runs it" daily

scripts_and_conffile() {
  grep -qx /etc/flanbash/port/DORINFO1.DEF "$work/DEBIAN/conffiles" || { echo "the port's drop file is no conffile"; return 1; }
  for file in /etc/flanbash/ssh/sshd_config /etc/pam.d/flanbash-sshd; do
    grep -qx "$file" "$work/DEBIAN/conffiles" || { echo "$file is no conffile"; return 1; }
  done
  grep -qx /etc/flanbash/web.conf "$work/DEBIAN/conffiles" || { echo "the browser's settings are no conffile"; return 1; }
  cmp "$tree/etc/flanbash/port/DORINFO1.DEF" packaging/port/DORINFO1.DEF
  for script in postinst prerm postrm; do
    [ -x "$work/DEBIAN/$script" ] || { echo "$script is missing"; return 1; }
    sh -n "$work/DEBIAN/$script"
  done
}
check "conffile and maintainer scripts" scripts_and_conffile

for case in planted-links purge-played purge-unplayed reinstall units ssh; do
  check "maintainer scripts: $case" scripts/check-maintainer-scripts.sh "$work/DEBIAN" "$tree/usr/games/flaninst" "$case"
done

manuals() {
  page=$(zcat "$tree/usr/share/man/man6/flanbash.6.gz")
  for place in /usr/share/doc/flanbash/examples/demo /usr/share/doc/flanbash/steps.md /var/games/flanbash \
    /etc/flanbash/port/DORINFO1.DEF flanbash.socket passwords.txt rlogin.socket; do
    echo "$page" | grep -qF "$place" || { echo "flanbash(6) does not name $place"; return 1; }
  done
  if echo "$page" | grep -q /usr/local; then echo "flanbash(6) names /usr/local"; return 1; fi
}
check "manual pages name the package's places" manuals

check "lintian: nothing that is not overridden" lintian --fail-on error,warning "$deb"

# The scripted calls, with this package's programs.
e2e="$top/build/tests/e2e/e2e_tests"
if [ -z "$programs" ]; then programs="$tree/usr/games"; fi
# One test of e2e_tests with these programs; a filter that names no test
# fails.
play() {
  out=$(FLAN_TEST_PROGRAMS="$programs" "$e2e" --gtest_filter="$1" 2>&1) || { echo "$out"; return 1; }
  echo "$out" | grep -Eq '^\[  PASSED  \] [1-9][0-9]* test' || { echo "$out"; echo "no such test"; return 1; }
}
calls="PlayEndToEnd.LocalCallWithNameEntryJoinAndThreeDucks
SocketCall.RealTelnetClientOnTheStandardStreamsAnswersWithOneKey
SocketCall.Door32SocketCallerPlaysThroughNegotiationAndTheBbsKeepsTheConnection
DirectoryListing.CallFindsTheDropFileInAnyCaseAndItsSaveRemovesAKilledSavesLeftover
PortCall.TwoCallersAtOnceAreTwoPlayersAndTheirPasswordsHoldAtTheNextCall
PortCall.ThreeWrongPasswordsEndTheCallAndABbsCallersNameIsRefused
RloginTunnel.TheBoardsCallerPlaysThroughTheTunnel"
if [ -x "$e2e" ]; then
  # Side by side: each mostly waits on the program's own pauses.
  n=0
  for test in $calls; do
    n=$((n + 1))
    (play "$test" >"$work/call.$n" 2>&1 && echo ok >"$work/call.$n.status" || echo failed >"$work/call.$n.status") &
  done
  wait
  n=0
  for test in $calls; do
    n=$((n + 1))
    check "call: $test" sh -c 'cat "$1"; [ "$(cat "$2")" = ok ]' sh "$work/call.$n" "$work/call.$n.status"
  done
else
  bad "calls: $e2e is not built (scripts/build.sh builds it)"
fi

report_end "package $(basename "$deb"):"
