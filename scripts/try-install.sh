#!/bin/sh
# scripts/try-install.sh [DEB]: tries the amd64 package on this Debian
# machine as a sysop would, as root, and says what each step found:
#   1. dpkg -i (the package scripts/package.sh builds, or DEB): the group and
#      the user, the game directory and its new game;
#   2. flaninst --check and a LOCAL call in the game directory as a member of
#      the group (a test user, flantest, made here) with umask 002;
#   3. the telnet port through the shipped units' command line: the socket
#      unit's port and the service's ExecStart, User, Group, UMask and
#      WorkingDirectory, run by systemd-socket-activate (one door per
#      connection, as Accept=yes): two real telnet clients at once choose
#      their passwords and play as two players, a wrong password three times
#      ends a call, the LOCAL player's name is refused on the port;
#   3b. the boards' rlogin server: a board added with flaninst, the socket
#      enabled, a scripted handshake from 127.0.0.1 and from ::1 reaching the
#      title, the socket disabled (under a running systemd the package's
#      units themselves; else their lines through systemd-socket-activate,
#      the door in a network namespace of its own); between, the SSH tunnel
#      of the guide (its accounts, key file and the example sshd settings
#      in a private sshd on port 2514, the board's side as its example unit
#      runs ssh) carrying a board's caller to the title, and the account
#      refusing a command;
#   3c. the browser's unit: systemctl enable makes its link (under a running
#      systemd, --now starts it; else its ExecStart, websocketd, runs as the
#      unit's user in the game directory), the page comes over HTTP on port
#      8023 and a WebSocket reaches the door's login; systemctl disable
#      removes the link;
#   then the same package again over itself, as an upgrade: the game and
#   the sysop's port drop file stay as they were;
#   4. systemd-analyze verify of the installed units;
#   5. dpkg -r, then dpkg --purge, and what each left.
# At the end it removes the test user, the package's user and group and what
# the purge left, so that the machine is as it was. It stops at once if
# flanbash is installed already. Installs systemd, telnet, tmux, websocketd,
# curl and python3.
set -e
cd "$(dirname "$0")/.."
. scripts/lib.sh
top=$(pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "try-install.sh: run it as root (it installs and removes a package)" >&2
  exit 2
fi
if dpkg -s flanbash >/dev/null 2>&1 && [ "$(dpkg-query -W -f='${db:Status-Status}' flanbash)" != not-installed ]; then
  echo "try-install.sh: flanbash is installed here already; it is for a machine without it" >&2
  exit 2
fi
install_missing systemd telnet tmux adduser openssh-server openssh-client websocketd curl python3 >/dev/null
deb=${1:-$(scripts/package.sh amd64)}

game=/var/games/flanbash
work=$(mktemp -d)
chmod 755 "$work"
report_prefix="try-install: "
say() { echo "$report_prefix$*"; }
listener=""
cleanup() {
  [ -n "$listener" ] && kill "$listener" 2>/dev/null || true
  tmux -S "$work/tmux" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- tmux: terminals a person would type into ---------------------------
tmux_() { tmux -S "$work/tmux" "$@"; }
tmux_ -f /dev/null new-session -d -x 80 -y 25 -s try 'sleep 100000'
tmux_ set-option -g remain-on-exit on
# open NAME COMMAND: a window of its own running COMMAND.
open() { tmux_ new-window -d -t try -n "$1" "env LANG=C.UTF-8 TERM=xterm $2"; }
screen() { tmux_ capture-pane -p -t "try:$1"; }
# sees NAME TEXT [SECONDS]: waits until window NAME shows TEXT.
sees() {
  n=0
  limit=$((${3:-30} * 10))
  until screen "$1" | grep -qF -- "$2"; do
    n=$((n + 1))
    if [ "$n" -gt "$limit" ]; then
      say "window $1 never showed \"$2\"; it shows:"
      screen "$1" | sed 's/^/    | /'
      return 1
    fi
    sleep 0.1
  done
}
# at NAME TEXT TYPED [KEY]: waits for TEXT, then types TYPED as it is and
# KEY by tmux's name (Enter).
at() {
  sees "$1" "$2" || return 1
  tmux_ send-keys -t "try:$1" -l "$3"
  [ -z "$4" ] || tmux_ send-keys -t "try:$1" "$4"
}
names() { at "$1" "Please type your First name" "$2" Enter && at "$1" "Now type your last name" "$3" Enter &&
  at "$1" "Do I have it right" y Enter; }
password_twice() { at "$1" "Password (6 characters or more)" "$2" Enter && at "$1" "The same password again" "$2" Enter; }
to_the_end() {
  at "$1" "Do you want color" y Enter && at "$1" "Do You Need Instructions" N && at "$1" "register to Play" Y &&
    at "$1" "Hit any key" x && at "$1" "Steal any Pies" N0 && at "$1" "to any of the players" N &&
    at "$1" "Get the last laugh" A &&
    sees "$1" "Leaving Flanbash"
}
mode() { stat -c '%a %U:%G' "$1"; }
# show NAME: what window NAME shows now, without its blank rows.
show() { screen "$1" | sed '/^ *$/d; s/^/    | /'; }

# --- 1. install ------------------------------------------------------------
say "1. dpkg -i $deb"
dpkg -i "$deb" 2>&1 | sed 's/^/    | /'
getent group flanbash >/dev/null && getent passwd flanbash >/dev/null && ok "the group flanbash and the user flanbash exist" ||
  bad "the group or the user flanbash is missing"
[ "$(id -gn flanbash)" = flanbash ] && ok "the user flanbash is in the group flanbash" || bad "the user's group is $(id -gn flanbash)"
[ "$(mode "$game")" = "2775 root:flanbash" ] && ok "$game is $(mode "$game")" || bad "$game is $(mode "$game")"
# flan.cfg says where every node's call writes: root's alone to change.
[ "$(mode "$game/flan.cfg")" = "644 root:flanbash" ] && ok "flan.cfg is $(mode "$game/flan.cfg")" ||
  bad "flan.cfg is $(mode "$game/flan.cfg")"
for f in kolor.txt hiscores.txt; do
  [ "$(mode "$game/$f")" = "664 root:flanbash" ] && ok "$f is $(mode "$game/$f")" || bad "$f is $(mode "$game/$f")"
done
[ ! -e "$game/players.txt" ] && ok "no players yet" || bad "the new game has players"
say "    the game directory holds: $(ls -A "$game" | tr '\n' ' ')"

# --- 2. a node's user: flaninst --check and a LOCAL call -------------------
say "2. a member of the group flanbash (flantest) in $game, umask 002"
useradd --system --no-create-home --shell /bin/sh --gid flanbash flantest
as_node() { runuser -u flantest -- sh -c "umask 002 && cd $game && $*"; }
as_node /usr/games/flaninst --check >"$work/check.out" 2>&1 && status=0 || status=$?
sed 's/^/    | /' "$work/check.out"
say "    flaninst --check: exit status $status"
grep -q 'cannot write\|permission' "$work/check.out" && bad "--check finds a permission the node lacks" ||
  ok "--check names no permission the node lacks"
open local "runuser -u flantest -- sh -c 'umask 002 && cd $game && exec /usr/games/flanbash LOCAL'"
if names local sally sysop && at local "Do you want color" n Enter && at local "Do You Need Instructions" N &&
  at local "register to Play" Y && at local "Hit any key to continue" x && sees local "Leaving Flanbash"; then
  ok "a LOCAL call as flantest: Sally Sysop joined and the call ended (two players needed to play)"
else
  bad "the LOCAL call"
fi
sleep 1
grep -q '"Sally Sysop"' "$game/players.txt" && ok "players.txt holds Sally Sysop" || bad "players.txt lacks Sally Sysop"
[ "$(mode "$game/players.txt")" = "664 flantest:flanbash" ] && ok "players.txt is $(mode "$game/players.txt")" ||
  bad "players.txt is $(mode "$game/players.txt")"

# --- 3. the port, through the units' own command line ----------------------
unit=/lib/systemd/system/flanbash@.service
key() { sed -n "s/^$2=//p" "$1" | tail -1; }
exec_start=$(key "$unit" ExecStart)
user=$(key "$unit" User)
group=$(key "$unit" Group)
umask_=$(key "$unit" UMask)
dir=$(key "$unit" WorkingDirectory)
port=$(key /lib/systemd/system/flanbash.socket ListenStream)
say "3. the port: systemd-socket-activate -l 127.0.0.1:$port --accept --inetd $exec_start"
say "    as $user:$group, umask $umask_, in $dir"
(cd "$dir" && exec setpriv --reuid="$user" --regid="$group" --init-groups sh -c \
  "umask $umask_ && exec systemd-socket-activate -l 127.0.0.1:$port --accept --inetd $exec_start") \
  >"$work/port.log" 2>&1 &
listener=$!
sleep 1
open ann "telnet 127.0.0.1 $port"
open bob "telnet 127.0.0.1 $port"
if names ann ann able && names bob bob baker && password_twice ann "custard-1" &&
  at bob "Password (6 characters or more)" "meringue-2" Enter && sees bob "The same password again" &&
  { say "    what Bob sees as he chooses his:"; show bob; } && at bob "The same password again" "meringue-2" Enter; then
  ok "two callers at once were asked their names and chose their passwords"
else
  bad "the two callers' names and passwords"
fi
if to_the_end ann && to_the_end bob; then ok "both played to the end"; else bad "the two calls"; fi
sleep 1
for name in "Ann Able" "Bob Baker" "Sally Sysop"; do
  grep -q "\"$name\",1" "$game/players.txt" && ok "players.txt holds $name" || bad "players.txt lacks $name"
done
[ "$(mode "$game/passwords.txt")" = "600 flanbash:flanbash" ] && ok "passwords.txt is $(mode "$game/passwords.txt")" ||
  bad "passwords.txt is $(mode "$game/passwords.txt")"
grep -q 'custard\|meringue' "$game/passwords.txt" && bad "a password in passwords.txt" || ok "no password in passwords.txt"
open guess "telnet 127.0.0.1 $port"
# wrong NAME PASSWORD: a wrong password, and the pause before the next try.
wrong() { at "$1" "Password for Ann Able" "$2" Enter && sees "$1" "That is not the password of Ann Able" && sleep 2.5; }
if names guess ann able && at guess "Password for Ann Able" "custard-2" Enter &&
  sees guess "That is not the password of Ann Able" && { say "    what a wrong password shows:"; show guess; } &&
  sleep 2.5 && wrong guess "CUSTARD-1" &&
  at guess "Password for Ann Able" "custard" Enter && sees guess "Three wrong passwords. Goodbye." &&
  { show guess; } && sees guess "Connection closed by foreign host"; then
  ok "three wrong passwords ended the call"
else
  bad "three wrong passwords"
fi
open sally "telnet 127.0.0.1 $port"
if names sally sally sysop && sees sally "Sally Sysop plays through the board: choose another name." &&
  sees sally "Please type your First name"; then
  ok "the LOCAL player's name, which has no password, was refused on the port"
else
  bad "the refusal of a name without a password"
fi
tmux_ kill-window -t try:sally
sleep 1
grep -q 'custard\|meringue' "$work/port.log" && bad "a password in the doors' standard error" ||
  ok "no password in the doors' standard error ($(wc -c <"$work/port.log") bytes)"
kill "$listener"
listener=""

# --- the SSH port, as its unit runs it ---------------------------------------
ssh_unit=/lib/systemd/system/flanbash-ssh.service
say "   the SSH port: systemctl enable flanbash-ssh.service, then the unit's own commands"
systemctl enable flanbash-ssh.service 2>&1 | sed 's/^/    | /'
[ -L /etc/systemd/system/multi-user.target.wants/flanbash-ssh.service ] && ok "flanbash-ssh.service is enabled" ||
  bad "systemctl enable made no link"
account=$(getent passwd flanbash)
[ "${account##*:}" = /usr/lib/flanbash/ssh-door ] && ok "the port's user's login shell is the door's: ${account##*:}" ||
  bad "the port's user's shell is ${account##*:}"
case "$(getent shadow flanbash | cut -d: -f2)" in
  '!'* | '*'*) ok "the port's user's password stays locked" ;;
  *) bad "the port's user has a password" ;;
esac
# The unit's commands, sshd in a /run of its own as the unit gives it
# (TemporaryFileSystem=, BindReadOnlyPaths=).
sed -n 's/^ExecStartPre=//p' "$ssh_unit" >"$work/ssh.pre"
while read -r command; do
  $command 2>&1 | sed 's/^/    | /'
done <"$work/ssh.pre"
exec_start=$(key "$ssh_unit" ExecStart)
say "    $exec_start"
unshare -m sh -c "mount --make-rprivate / && mount -t tmpfs -o mode=0755 tmpfs /run && mkdir /run/sshd &&
  mount --bind -o ro /var/lib/flanbash/ssh/empty /run/sshd && exec $exec_start" >"$work/sshd.log" 2>&1 &
listener=$!
sleep 1
for type in ed25519 rsa; do
  say "    host key: $(ssh-keygen -lf /var/lib/flanbash/ssh/ssh_host_${type}_key.pub)"
done
[ "$(mode /var/lib/flanbash/ssh/ssh_host_ed25519_key)" = "600 root:root" ] && ok "the host keys are root's alone" ||
  bad "the host key is $(mode /var/lib/flanbash/ssh/ssh_host_ed25519_key)"
ssh-keygen -q -t ed25519 -N '' -C '' -f "$work/caller"
ssh_call="ssh -tt -F /dev/null -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o IdentitiesOnly=yes -i $work/caller -p 2222 flanbash@127.0.0.1"
open sshann "$ssh_call"
if names sshann ann able && at sshann "Password for Ann Able" "custard-1" Enter &&
  at sshann "use this key instead of the password next time?" y Enter && sees sshann "Do you want color"; then
  ok "ssh -tt reached the login: Ann Able gave her password and tied her key"
else
  bad "the ssh call to the login"
fi
tmux_ kill-window -t try:sshann
sleep 1
[ "$(mode "$game/ssh_keys.txt")" = "600 flanbash:flanbash" ] && ok "ssh_keys.txt is $(mode "$game/ssh_keys.txt")" ||
  bad "ssh_keys.txt is $(mode "$game/ssh_keys.txt")"
open sshkey "$ssh_call"
if names sshkey ann able && sees sshkey "Do you want color" && ! screen sshkey | grep -q "Password for"; then
  ok "the next ssh call by that key came in as Ann Able without the password"
else
  bad "the call by the tied key"; show sshkey
fi
tmux_ kill-window -t try:sshkey
out=$(ssh -F /dev/null -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o IdentitiesOnly=yes -i "$work/caller" \
  -o LogLevel=ERROR -p 2222 flanbash@127.0.0.1 id 2>&1) && bad "a command on the ssh line ran: $out" ||
  ok "a command on the ssh line was refused: $(echo "$out" | tr -d '\r' | head -1)"
kill "$listener"
listener=""
systemctl disable flanbash-ssh.service 2>&1 | sed 's/^/    | /'
# --- 3b. the boards' rlogin server -------------------------------------------
# A board added as the sysop adds one, its secret read from flaninst's
# words; the socket turned on, one board's caller from each loopback
# address through the handshake to the title, and the socket off again.
# Under a running systemd that is the package's units themselves; without
# one the units' lines through systemd-socket-activate, which binds port
# 513 as root, as systemd does, with the door in a network namespace of its
# own (PrivateNetwork=) as the user of the service: the door still reads the
# board's address off the connection it is handed.
rlogin_socket=/lib/systemd/system/flanbash-rlogin.socket
rlogin_unit=/lib/systemd/system/flanbash-rlogin@.service
(cd "$game" && /usr/games/flaninst --add-board TRY --name "Try Castle" --from 127.0.0.1,::1) >"$work/board.out" 2>&1
secret=$(sed -n '/^The secret of TRY/{n;p;}' "$work/board.out" | tr -d '\r')
[ "${#secret}" -ge 20 ] && ok "flaninst --add-board TRY printed a secret of ${#secret} characters" ||
  { bad "flaninst --add-board TRY"; sed 's/^/    | /' "$work/board.out"; }
listens=$(sed -n 's/^ListenStream=//p' "$rlogin_socket" | tr '\n' ' ')
if [ -d /run/systemd/system ]; then
  say "3b. the boards' rlogin server: systemctl enable --now flanbash-rlogin.socket (on $listens)"
  systemctl enable --now flanbash-rlogin.socket 2>&1 | sed 's/^/    | /'
else
  say "3b. the boards' rlogin server: systemctl enable flanbash-rlogin.socket (no systemd running: links only)"
  systemctl enable flanbash-rlogin.socket 2>&1 | sed 's/^/    | /'
  rlogin_exec=$(key "$rlogin_unit" ExecStart)
  say "    systemd-socket-activate on $listens--accept --inetd, as $(key "$rlogin_unit" User) in $(key "$rlogin_unit" WorkingDirectory), unshare --net: $rlogin_exec"
  set --
  for address in $listens; do set -- "$@" -l "$address"; done
  systemd-socket-activate "$@" --accept --inetd unshare --net setpriv --reuid="$(key "$rlogin_unit" User)" \
    --regid="$(key "$rlogin_unit" Group)" --init-groups sh -c \
    "umask $(key "$rlogin_unit" UMask) && cd $(key "$rlogin_unit" WorkingDirectory) && exec $rlogin_exec" \
    >"$work/rlogin.log" 2>&1 &
  listener=$!
  sleep 1
fi
[ -L /etc/systemd/system/sockets.target.wants/flanbash-rlogin.socket ] && ok "flanbash-rlogin.socket is enabled" ||
  bad "flanbash-rlogin.socket has no link in sockets.target.wants"
# rlogin_call ADDRESS [PORT]: a board's handshake to ADDRESS's PORT (513),
# and what the door sent back until the title's question (or 20 seconds).
rlogin_call() {
  out="$work/rlogin.$1.${2:-513}"
  : >"$out"
  bash -c 'exec 3<>"/dev/tcp/$1/$2" && printf "\0%s\0%s\0ansi-bbs/38400\0" "$3" "[TRY]Robin Remote" >&3 &&
    exec cat <&3' sh "$1" "${2:-513}" "$secret" >"$out" 2>&1 &
  reader=$!
  n=0
  until grep -aq "Do You Need Instructions" "$out" || [ "$n" -gt 200 ]; do
    n=$((n + 1))
    sleep 0.1
  done
  kill "$reader" 2>/dev/null || true
  grep -aq "Do You Need Instructions" "$out" && [ "$(head -c 1 "$out" | od -An -tx1 | tr -d ' ')" = 00 ]
}
for address in 127.0.0.1 ::1; do
  if rlogin_call "$address"; then
    ok "a board's caller from $address: one NUL, then the title (the board's name with no password)"
  else
    bad "the board's caller from $address; the door sent:"
    tr -c '[:print:]\n' '.' <"$work/rlogin.$address.513" | tail -5 | sed 's/^/    | /'
    [ -f "$work/rlogin.log" ] && sed 's/^/    | /' "$work/rlogin.log"
  fi
done

# The SSH tunnel as the sysop's guide sets it up, with this host as both the
# game's and the board's: the guide's accounts, key file and the installed
# sshd settings, read by a private sshd on a port of its own (this host's
# own sshd is left alone), and the board's side as the example unit runs
# ssh, as its user, to the real port 513 above.
examples=/usr/share/doc/flanbash/examples
sshd_port=2514
if [ ! -x /usr/sbin/sshd ] || [ ! -x /usr/bin/ssh ]; then
  say "    the SSH tunnel: skipped (no openssh-server and openssh-client here)"
elif ss -ltn | grep -q ':2513 \|:2514 '; then
  bad "the SSH tunnel: port 2513 or 2514 is taken here"
else
  say "    the SSH tunnel: the accounts board-try and flanbash-tunnel, sshd on 127.0.0.1:$sshd_port with $examples/sshd-flanbash-boards.conf"
  addgroup --system --quiet flanbash-boards
  install -d -m 0755 /etc/ssh/flanbash-boards
  adduser --system --quiet --ingroup flanbash-boards --no-create-home --home /nonexistent --shell /usr/sbin/nologin board-try
  adduser --system --quiet --group --home /var/lib/flanbash-tunnel flanbash-tunnel
  runuser -u flanbash-tunnel -- ssh-keygen -q -t ed25519 -N '' -C board-try -f /var/lib/flanbash-tunnel/key
  echo "restrict,port-forwarding,permitopen=\"127.0.0.1:513\",command=\"/usr/sbin/nologin\" $(cat /var/lib/flanbash-tunnel/key.pub)" \
    >/etc/ssh/flanbash-boards/board-try
  ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
  printf 'Port %s\nListenAddress 127.0.0.1\nHostKey %s\nPidFile none\nUsePAM yes\nPasswordAuthentication no\nKbdInteractiveAuthentication no\nInclude %s\n' \
    "$sshd_port" "$work/host_key" "$examples/sshd-flanbash-boards.conf" >"$work/sshd_config"
  # Debian's ssh service makes this directory as it starts.
  mkdir -p /run/sshd
  /usr/sbin/sshd -D -e -f "$work/sshd_config" >"$work/sshd.log" 2>&1 &
  sshd=$!
  sleep 1
  ssh-keyscan -p "$sshd_port" -t ed25519 127.0.0.1 2>/dev/null >/var/lib/flanbash-tunnel/known_hosts
  tunnel=$(sed -n 's/^ExecStart=//p' "$examples/flanbash-tunnel.service" |
    sed "s/-p 22 board-crumb@game.example.org/-p $sshd_port board-try@127.0.0.1/")
  say "    | $tunnel"
  runuser -u flanbash-tunnel -- $tunnel >"$work/tunnel.log" 2>&1 &
  tunnel_pid=$!
  n=0
  until ss -ltn | grep -q '127.0.0.1:2513 ' || [ "$n" -gt 100 ]; do
    n=$((n + 1))
    sleep 0.1
  done
  if rlogin_call 127.0.0.1 2513; then
    ok "a board's caller through the tunnel (127.0.0.1:2513 of the board's side): one NUL, then the title"
  else
    bad "the board's caller through the tunnel"
    sed 's/^/    | /' "$work/tunnel.log" "$work/sshd.log"
  fi
  said=$(runuser -u flanbash-tunnel -- ssh -F none -i /var/lib/flanbash-tunnel/key -o BatchMode=yes \
    -o UserKnownHostsFile=/var/lib/flanbash-tunnel/known_hosts -p "$sshd_port" board-try@127.0.0.1 id 2>&1 </dev/null) &&
    status=0 || status=$?
  [ "$status" -ne 0 ] && echo "$said" | grep -q 'currently not available' && ! echo "$said" | grep -q 'uid=' &&
    ok "the board's account refused a command: $(echo "$said" | tail -1)" || bad "the board's account ran a command: $said"
  kill "$tunnel_pid" "$sshd" 2>/dev/null || true
  wait "$tunnel_pid" "$sshd" 2>/dev/null || true
  deluser --quiet --system board-try >/dev/null 2>&1 || true
  deluser --quiet --system --remove-home flanbash-tunnel >/dev/null 2>&1 || true
  delgroup --quiet --system flanbash-tunnel >/dev/null 2>&1 || true
  delgroup --quiet --system flanbash-boards >/dev/null 2>&1 || true
  rm -rf /etc/ssh/flanbash-boards /var/lib/flanbash-tunnel
fi
if [ -d /run/systemd/system ]; then
  systemctl disable --now flanbash-rlogin.socket 2>&1 | sed 's/^/    | /'
else
  kill "$listener"
  listener=""
  systemctl disable flanbash-rlogin.socket 2>&1 | sed 's/^/    | /'
fi
[ ! -e /etc/systemd/system/sockets.target.wants/flanbash-rlogin.socket ] && ok "flanbash-rlogin.socket disabled again" ||
  bad "flanbash-rlogin.socket is still enabled"
(cd "$game" && /usr/games/flaninst --remove-board TRY --yes) >/dev/null 2>&1 && ok "flaninst --remove-board TRY" ||
  bad "flaninst --remove-board TRY"

# --- 3c. the browser's unit ---------------------------------------------------
web_unit=/lib/systemd/system/flanbash-web.service
web_link=/etc/systemd/system/multi-user.target.wants/flanbash-web.service
[ ! -e "$web_link" ] && ok "the browser's unit is off after the install" || bad "the install turned the browser's unit on"
web_start=$(key "$web_unit" ExecStart)
web_port=$(echo "$web_start" | sed -n 's/.*--port=\([0-9]*\).*/\1/p')
if [ -d /run/systemd/system ]; then
  say "    systemctl enable --now flanbash-web.service"
  systemctl enable --now flanbash-web.service 2>&1 | sed 's/^/    | /'
else
  systemctl enable flanbash-web.service >/dev/null 2>&1 || true
  say "    no systemd running: the unit's line as its user: $(echo "$web_start" | cut -c1-80)..."
  (cd "$(key "$web_unit" WorkingDirectory)" && exec setpriv --reuid="$(key "$web_unit" User)" \
    --regid="$(key "$web_unit" Group)" --init-groups sh -c "umask $(key "$web_unit" UMask) && exec $web_start") \
    >"$work/web.log" 2>&1 &
  listener=$!
fi
[ -L "$web_link" ] && ok "systemctl enable flanbash-web.service made its link" || bad "systemctl enable made no link"
n=0
until curl -s -o "$work/page.html" "http://127.0.0.1:$web_port/" || [ "$n" -gt 50 ]; do n=$((n + 1)); sleep 0.1; done
cmp -s "$work/page.html" /usr/share/games/flanbash/web/index.html && ok "the page came over HTTP on port $web_port" ||
  bad "the page on port $web_port"
curl -s "http://127.0.0.1:$web_port/xterm/xterm.js" | cmp -s - /usr/share/games/flanbash/web/xterm/xterm.js &&
  ok "and xterm.js ($(head -1 /usr/share/games/flanbash/web/xterm/VERSION))" || bad "xterm.js over HTTP"
# A WebSocket as the page opens it: the door asks the caller's name.
if /usr/bin/python3 - "$web_port" <<'PY'
import base64, os, socket, sys
port = int(sys.argv[1])
s = socket.create_connection(("127.0.0.1", port), timeout=10)
s.sendall(("GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1:%d\r\n\r\n"
           % (port, base64.b64encode(os.urandom(16)).decode(), port)).encode())
seen = b""
while b"First name" not in seen:
    chunk = s.recv(65536)
    if not chunk:
        sys.exit(1)
    seen += chunk
PY
then
  ok "a WebSocket on port $web_port reached the door's login"
else
  bad "no door's login over the WebSocket"
  sed 's/^/    | /' "$work/web.log" 2>/dev/null || journalctl -u flanbash-web.service -n 20 --no-pager
fi
# TLS as the guide sets it up: a self-signed pair, the key the user
# flanbash's alone, the example line of web.conf taken in.
[ -n "$listener" ] && { kill "$listener"; wait "$listener" 2>/dev/null || true; listener=""; }
cp /etc/flanbash/web.conf "$work/web.conf"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout /etc/flanbash/web-key.pem \
  -out /etc/flanbash/web-cert.pem >/dev/null 2>&1
chown flanbash:root /etc/flanbash/web-key.pem && chmod 0400 /etc/flanbash/web-key.pem
sed -i 's/^#FLANBASH_WEB_TLS=/FLANBASH_WEB_TLS=/' /etc/flanbash/web.conf
tls=$(sed -n 's/^FLANBASH_WEB_TLS=//p' /etc/flanbash/web.conf)
if [ -d /run/systemd/system ]; then
  systemctl restart flanbash-web.service 2>&1 | sed 's/^/    | /'
else
  (cd "$(key "$web_unit" WorkingDirectory)" && FLANBASH_WEB_TLS="$tls" exec setpriv --reuid="$(key "$web_unit" User)" \
    --regid="$(key "$web_unit" Group)" --init-groups sh -c "umask $(key "$web_unit" UMask) && exec $web_start") \
    >"$work/web-tls.log" 2>&1 &
  listener=$!
fi
n=0
until curl -sk -o "$work/page-tls.html" "https://127.0.0.1:$web_port/" || [ "$n" -gt 50 ]; do n=$((n + 1)); sleep 0.1; done
cmp -s "$work/page-tls.html" /usr/share/games/flanbash/web/index.html &&
  ok "over TLS with the key the user flanbash's alone (0400), the page on https://127.0.0.1:$web_port/" ||
  { bad "no page over TLS"; sed 's/^/    | /' "$work/web-tls.log" 2>/dev/null; }
runuser -u flantest -- cat /etc/flanbash/web-key.pem >/dev/null 2>&1 &&
  bad "a member of the group flanbash reads the TLS key" || ok "a member of the group flanbash cannot read the TLS key"
cp "$work/web.conf" /etc/flanbash/web.conf
rm -f /etc/flanbash/web-key.pem /etc/flanbash/web-cert.pem
[ -d /run/systemd/system ] && systemctl restart flanbash-web.service >/dev/null 2>&1
if [ -n "$listener" ]; then
  kill "$listener"
  listener=""
  systemctl disable flanbash-web.service >/dev/null 2>&1 || true
else
  systemctl disable --now flanbash-web.service 2>&1 | sed 's/^/    | /'
fi
[ ! -e "$web_link" ] && ok "systemctl disable flanbash-web.service removed its link" || bad "the link stayed"

# --- an upgrade (the same package again: dpkg runs it as one) ----------------
say "   the package installed again over itself, as an upgrade, with a port drop file the sysop changed"
sed -i '12s/^60/45/' /etc/flanbash/port/DORINFO1.DEF
before=$(cd "$game" && find . -type f | sort | xargs sha256sum)
dpkg -i "$deb" 2>&1 | sed 's/^/    | /'
[ "$(cd "$game" && find . -type f | sort | xargs sha256sum)" = "$before" ] && ok "the upgrade left every file of the game as it was" ||
  bad "the upgrade changed the game directory"
sed -n 12p /etc/flanbash/port/DORINFO1.DEF | grep -q '^45' && ok "the sysop's port drop file was kept" ||
  bad "the port drop file was replaced"

# --- 4. the units ------------------------------------------------------------
said=$(systemd-analyze verify /lib/systemd/system/flanbash.socket /lib/systemd/system/flanbash@.service \
  /lib/systemd/system/flanbash-rlogin.socket /lib/systemd/system/flanbash-rlogin@.service \
  /lib/systemd/system/flanbash-ssh.service /lib/systemd/system/flanbash-web.service 2>&1) &&
  [ -z "$said" ] && ok "systemd-analyze verify: nothing to say" || { bad "systemd-analyze verify"; echo "$said"; }
for unit in flanbash@.service flanbash-rlogin@.service flanbash-ssh.service flanbash-web.service; do
  exposure=$(systemd-analyze security --offline=yes $unit 2>/dev/null | tail -1)
  say "    systemd-analyze security of $unit: ${exposure#→ }"
done

# --- 5. remove, then purge -------------------------------------------------
say "5. dpkg -r flanbash"
dpkg -r flanbash 2>&1 | sed 's/^/    | /'
[ ! -e /usr/games/flanbash ] && [ ! -e /lib/systemd/system/flanbash.socket ] &&
  [ ! -e /lib/systemd/system/flanbash-rlogin.socket ] && [ ! -e "$web_unit" ] &&
  [ ! -e /usr/share/games/flanbash ] && ok "programs, units and the page gone" ||
  bad "programs or units left"
account=$(getent passwd flanbash)
[ "${account##*:}" = /usr/sbin/nologin ] && ok "the port's user's shell is nologin again" || bad "the port's user's shell is ${account##*:}"
[ -f "$game/players.txt" ] && [ -f "$game/flan.cfg" ] && ok "the game directory kept whole: $(ls -A "$game" | wc -l) files" ||
  bad "the game directory was not kept"
say "   dpkg --purge flanbash"
dpkg --purge flanbash 2>&1 | sed 's/^/    | /'
# A game that was played is kept whole, with what it needs to run.
for f in flan.cfg kolor.txt hiscores.txt players.txt passwords.txt; do
  [ -f "$game/$f" ] && ok "the played game's $f kept" || bad "the played game's $f went"
done
say "    the game's files left: $(ls -A "$game" | tr '\n' ' ')"
[ ! -e /var/lib/flanbash/ssh ] && ok "the SSH port's host keys went with the purge" || bad "the host keys were left"

# --- the machine as it was ---------------------------------------------------
userdel flantest
deluser --quiet --system flanbash >/dev/null 2>&1 || true
delgroup --quiet --system flanbash >/dev/null 2>&1 || true
rm -rf "$game"
say "removed the test user flantest, the user and group flanbash and $game"
report_end
