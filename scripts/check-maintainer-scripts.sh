#!/bin/sh
# scripts/check-maintainer-scripts.sh DEBIAN FLANINST CASE: plays one case
# of the package's maintainer scripts (the DEBIAN directory of a built
# package) against a game directory of its own, in a scratch directory:
# copies of the scripts with the game and state directories and flaninst
# put there, the system's commands that make users, groups and owners
# stood in for, and Debian's own deb-systemd-helper working under a
# scratch root (DPKG_ROOT). A member of the nodes' group is another user
# id in the directory's group. Cases:
#   planted-links   a member plants links while the first install runs:
#                   root changes nothing they name
#   purge-played    a purge of a game that was played keeps all it needs,
#                   and its list of names sends no control byte
#   purge-unplayed  a purge of a game never played removes what the
#                   install made, and the directory
#   reinstall       an install after a purge that kept the game writes the
#                   missing kolor.txt and hiscores.txt, not flan.cfg
#   units           an enabled flanbash.socket, flanbash-rlogin.socket and
#                   flanbash-web.service lose their links at the purge; an
#                   upgrade keeps the rlogin server and the web unit off, or
#                   on, as the sysop left them
#   ssh             the port's user's login shell starts the door (made so,
#                   an older nologin changed, a sysop's shell left), and is
#                   nologin again at the removal; the SSH port stays off
#                   until enabled, its link and host keys go at the purge
# Prints what is wrong and exits 1 when the case fails; cases that need
# root say so and pass when not run as root.
set -e
debian=$1
flaninst=$2
case=$3
if [ ! -d "$debian" ] || [ ! -x "$flaninst" ] || [ -z "$case" ]; then
  echo "usage: scripts/check-maintainer-scripts.sh DEBIAN FLANINST CASE" >&2
  exit 2
fi
flaninst=$(cd "$(dirname "$flaninst")" && pwd)/$(basename "$flaninst")
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: needs root (the install's owners and another user id)"
  exit 0
fi
command -v deb-systemd-helper >/dev/null || { echo "deb-systemd-helper is missing (init-system-helpers)"; exit 1; }

# The nodes' group and a member of it: ids no account holds here.
group_id=64710
member_id=64711

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
game="$work/game"
state="$work/state"
root="$work/root"
bin="$work/bin"
mkdir -p "$bin" "$root/lib/systemd/system" "$root/etc/systemd/system"
cat >"$root/lib/systemd/system/flanbash.socket" <<'EOF'
[Socket]
ListenStream=2323
Accept=yes

[Install]
WantedBy=sockets.target
EOF
: >"$root/lib/systemd/system/flanbash@.service"
sed 's/^ListenStream=.*/ListenStream=127.0.0.1:513/' "$root/lib/systemd/system/flanbash.socket" \
  >"$root/lib/systemd/system/flanbash-rlogin.socket"
: >"$root/lib/systemd/system/flanbash-rlogin@.service"
printf '[Service]\nExecStart=/bin/true\n\n[Install]\nWantedBy=multi-user.target\n' >"$root/lib/systemd/system/flanbash-web.service"
printf '[Timer]\nOnCalendar=*-*-* 04:00:00\n\n[Install]\nWantedBy=timers.target\n' >"$root/lib/systemd/system/flanbash-daily.timer"
printf '[Service]\nExecStart=/bin/true\n\n[Install]\nWantedBy=multi-user.target\n' >"$root/lib/systemd/system/flanbash-ssh.service"

# Stand-ins: the group and the user exist; the directory's override is
# its owner and mode; chgrp and chown take the group's name for its id.
for command in addgroup systemctl; do
  printf '#!/bin/sh\nexit 0\n' >"$bin/$command"
done
# The port's user is a line of $work/passwd once adduser made it (or the
# case wrote one); usermod changes its login shell there.
cat >"$bin/getent" <<EOF
#!/bin/sh
if [ "\$1" = passwd ]; then
  [ -f "$work/passwd" ] || exit 2
  exec cat "$work/passwd"
fi
echo "flanbash:x:$group_id:"
EOF
cat >"$bin/adduser" <<EOF
#!/bin/sh
shell=/bin/sh
while [ \$# -gt 0 ]; do
  [ "\$1" = --shell ] && shell=\$2
  shift
done
echo "flanbash:x:$member_id:$group_id::$game:\$shell" >"$work/passwd"
EOF
cat >"$bin/usermod" <<EOF
#!/bin/sh
[ "\$1" = --shell ] && [ "\$3" = flanbash ] || exit 2
sed -i "s|:[^:]*\\\$|:\$2|" "$work/passwd"
EOF
cat >"$bin/dpkg-statoverride" <<EOF
#!/bin/sh
case "\$1" in
  --list) [ -f "$work/override" ] ;;
  --update) chown 0:$group_id "\$6" && chmod "\$5" "\$6" && : >"$work/override" ;;
  --remove) rm -f "$work/override" ;;
esac
EOF
for command in chgrp chown; do
  printf '#!/bin/sh\nexec /bin/%s $(echo "$*" | sed "s/flanbash/%s/")\n' "$command" "$group_id" >"$bin/$command"
done
# flaninst, after the member's plants of PLANT (a shell command run as the
# member in the game directory) while the install runs.
cat >"$bin/flaninst" <<EOF
#!/bin/sh
if [ -n "\$PLANT" ]; then
  setpriv --reuid=$member_id --regid=$group_id --clear-groups sh -c "\$PLANT"
fi
exec "$flaninst" "\$@"
EOF
chmod 0755 "$bin"/*

for script in postinst prerm postrm; do
  sed -e "s|^game_dir=.*|game_dir=$game|" -e "s|^state_dir=.*|state_dir=$state|" \
    -e "s|/usr/games/flaninst|$bin/flaninst|g" "$debian/$script" >"$work/$script"
done
export PATH="$bin:$PATH" DPKG_ROOT="$root" DPKG_MAINTSCRIPT_PACKAGE=flanbash
run() {
  script=$1
  shift
  sh "$work/$script" "$@"
}
fail() {
  echo "$*"
  exit 1
}
# "mode group" of a file, its link not followed.
facts() { stat -c '%a %g' "$1"; }

# A game directory as the package leaves it before the install's scripts.
mkdir "$game"
first_install() { run postinst configure ""; }

case "$case" in
  planted-links)
    printf 'secret\n' >"$work/victim"
    chmod 0600 "$work/victim"
    before=$(facts "$work/victim")
    PLANT="ln -s $work/victim zz && ln -s $work/victim .hidden && ln -s $work bulletins" first_install ||
      fail "the install failed (status $?)"
    [ "$(facts "$work/victim")" = "$before" ] ||
      fail "the victim was changed through a member's link: mode and group $(facts "$work/victim"), was $before"
    [ "$(cat "$work/victim")" = secret ] || fail "the victim's content was changed"
    [ "$(facts "$game/flan.cfg")" = "644 $group_id" ] ||
      fail "flan.cfg is $(facts "$game/flan.cfg"), not 644 of the group: only its owner may change it"
    [ "$(facts "$game/kolor.txt")" = "664 $group_id" ] ||
      fail "kolor.txt is $(facts "$game/kolor.txt"), not 664 of the group"
    if grep -q zz "$state/made"; then fail "the member's name was recorded as the install's: $(cat "$state/made")"; fi
    # The member's bulletins link: no standings directory through it.
    if grep -q standings-dir "$game/flanbash.conf" 2>/dev/null; then fail "the bulletins went through a member's link"; fi
    ;;
  purge-played | purge-unplayed)
    first_install || fail "the install failed"
    [ -d "$game/bulletins" ] && grep -qx 'standings-dir = bulletins' "$game/flanbash.conf" ||
      fail "the new game writes no score bulletins into bulletins/"
    # The bulletins a night writes are no play.
    (cd "$game" && "$flaninst" --write-standings bulletins >/dev/null) || fail "--write-standings failed"
    if [ "$case" = purge-played ]; then
      printf '"Ann Able",120,15,3,0,0,0\r\n' >"$game/players.txt"
      # A member's name that would retitle the sysop's terminal.
      touch "$game/$(printf 'x\033]0;owned\007y')"
    fi
    run prerm remove
    run postrm remove
    said=$(run postrm purge) || fail "the purge failed"
    if [ "$case" = purge-unplayed ]; then
      [ ! -e "$game" ] || fail "the game directory was left: $(ls -Ab "$game")"
      exit 0
    fi
    for name in flan.cfg kolor.txt hiscores.txt players.txt; do
      [ -f "$game/$name" ] || fail "the purge removed $name of a game it kept"
    done
    if printf '%s' "$said" | LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]')"; then
      fail "the purge's list sent control bytes to the terminal: $(printf '%s' "$said" | od -c | head -5)"
    fi
    printf '%s' "$said" | grep -q 'x\\033\]0;owned\\ay' || fail "the purge's list does not show the name: $said"
    ;;
  reinstall)
    first_install || fail "the install failed"
    printf '"Ann Able",120,15,3,0,0,0\r\n' >"$game/players.txt"
    printf 'Crumb Castle\n.\nN\n.\nHEROS.ANS\n\n\nSysop\n\n4\n2\nNO\n' >"$game/flan.cfg"
    config=$(cat "$game/flan.cfg")
    # What a purge of an older package left: the game without kolor.txt.
    rm -f "$game/kolor.txt"
    run postrm purge >/dev/null
    run postinst configure "" || fail "the reinstall failed"
    for name in kolor.txt hiscores.txt; do
      [ -f "$game/$name" ] || fail "the reinstall did not write the missing $name"
    done
    [ "$(cat "$game/flan.cfg")" = "$config" ] || fail "the reinstall changed the sysop's flan.cfg"
    [ ! -e "$state/scratch.cfg" ] || fail "the reinstall left its scratch configuration"
    if grep -q flan.cfg "$state/made"; then fail "the sysop's flan.cfg was recorded as the package's"; fi
    ;;
  units)
    first_install || fail "the install failed"
    timer="$root/etc/systemd/system/timers.target.wants/flanbash-daily.timer"
    [ -L "$timer" ] || fail "the install did not turn the nightly care on"
    # The sysop's "systemctl disable" stands at an upgrade.
    rm "$timer"
    run postinst configure 1.0 || fail "the upgrade failed"
    if [ -L "$timer" ]; then fail "an upgrade turned the sysop's disabled nightly care on again"; fi
    # ... and so does the sysop's "systemctl enable" again.
    ln -s /lib/systemd/system/flanbash-daily.timer "$timer"
    web="$root/etc/systemd/system/multi-user.target.wants/flanbash-web.service"
    if [ -L "$web" ]; then fail "the install turned the browser's unit on"; fi
    # The sysop's "systemctl enable flanbash-web.service", which an upgrade keeps.
    mkdir -p "$root/etc/systemd/system/multi-user.target.wants"
    ln -s /lib/systemd/system/flanbash-web.service "$web"
    run postinst configure 1.0 || fail "the upgrade failed"
    [ -L "$web" ] || fail "an upgrade turned the sysop's browser unit off"
    # The sysop's "systemctl enable flanbash.socket".
    mkdir -p "$root/etc/systemd/system/sockets.target.wants"
    ln -s /lib/systemd/system/flanbash.socket "$root/etc/systemd/system/sockets.target.wants/flanbash.socket"
    # ... and "systemctl enable flanbash-rlogin.socket", which an upgrade keeps.
    ln -s /lib/systemd/system/flanbash-rlogin.socket \
      "$root/etc/systemd/system/sockets.target.wants/flanbash-rlogin.socket"
    run postinst configure 1.0 || fail "the upgrade failed"
    [ -L "$root/etc/systemd/system/sockets.target.wants/flanbash-rlogin.socket" ] ||
      fail "an upgrade turned the sysop's rlogin server off"
    run prerm remove
    rm -f "$root/lib/systemd/system/flanbash.socket" "$root/lib/systemd/system/flanbash@.service" \
      "$root/lib/systemd/system/flanbash-rlogin.socket" "$root/lib/systemd/system/flanbash-rlogin@.service" \
      "$root/lib/systemd/system/flanbash-web.service"
    run postrm remove
    run postrm purge >/dev/null
    for socket in flanbash.socket flanbash-rlogin.socket; do
      link="$root/etc/systemd/system/sockets.target.wants/$socket"
      if [ -L "$link" ]; then fail "the purge left the enabled socket's link $(readlink "$link")"; fi
      if [ -L "$root/etc/systemd/system/$socket" ]; then fail "the purge left $socket masked"; fi
    done
    if [ -L "$web" ]; then fail "the purge left the browser unit's link $(readlink "$web")"; fi
    if [ -L "$root/etc/systemd/system/flanbash-web.service" ]; then fail "the purge left the browser unit masked"; fi
    if [ -L "$timer" ]; then fail "the purge left the nightly care's link"; fi
    if [ -L "$root/etc/systemd/system/flanbash-daily.timer" ]; then fail "the purge left the timer masked"; fi
    ;;
  ssh)
    first_install || fail "the install failed"
    shell() { cut -d: -f7 "$work/passwd"; }
    [ "$(shell)" = /usr/lib/flanbash/ssh-door ] || fail "the port's user was made with the shell $(shell)"
    # An older install's user, made with nologin, gets the door's shell at
    # the upgrade; a shell the sysop chose stands.
    sed -i 's|:[^:]*$|:/usr/sbin/nologin|' "$work/passwd"
    run postinst configure 1.0 || fail "the upgrade failed"
    [ "$(shell)" = /usr/lib/flanbash/ssh-door ] || fail "the upgrade left the shell $(shell)"
    wants="$root/etc/systemd/system/multi-user.target.wants/flanbash-ssh.service"
    if [ -L "$wants" ]; then fail "the install turned the SSH port on"; fi
    # The sysop's "systemctl enable flanbash-ssh.service", and the host
    # keys its first start made.
    mkdir -p "$root/etc/systemd/system/multi-user.target.wants" "$state/ssh"
    ln -s /lib/systemd/system/flanbash-ssh.service "$wants"
    : >"$state/ssh/ssh_host_ed25519_key"
    run postinst configure 1.0 || fail "the second upgrade failed"
    [ -L "$wants" ] || fail "an upgrade turned the SSH port off"
    [ -f "$state/ssh/ssh_host_ed25519_key" ] || fail "an upgrade removed the host keys"
    run prerm remove
    rm -f "$root/lib/systemd/system/flanbash-ssh.service"
    run postrm remove
    [ "$(shell)" = /usr/sbin/nologin ] || fail "after the removal the port's user has the shell $(shell)"
    run postrm purge >/dev/null
    if [ -L "$wants" ]; then fail "the purge left the SSH port's link"; fi
    if [ -L "$root/etc/systemd/system/flanbash-ssh.service" ]; then fail "the purge left the SSH port masked"; fi
    if [ -e "$state/ssh" ]; then fail "the purge left the host keys"; fi
    # A shell the sysop chose is never changed.
    sed -i 's|:[^:]*$|:/bin/false|' "$work/passwd"
    mkdir -p "$game"
    run postinst configure "" || fail "the reinstall failed"
    run postrm remove
    [ "$(shell)" = /bin/false ] || fail "the sysop's shell became $(shell)"
    ;;
  *)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac
