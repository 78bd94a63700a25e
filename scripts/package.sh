#!/bin/sh
# scripts/package.sh ARCH: builds the Debian package of Flanbash for ARCH
# (amd64, arm64 or armhf) from this tree and prints the path of the .deb.
# A machine of another architecture builds with Debian's cross compiler
# (g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf) and ARCH's libsodium-dev;
# what is missing is installed with apt-get (through sudo when not root).
# The build is build-package/ARCH; the package tree is packaging/.
set -e
cd "$(dirname "$0")/.."
. scripts/lib.sh
top=$(pwd)

arch=$1
case "$arch" in
  amd64) triplet=x86_64-linux-gnu; cross="" ;;
  arm64) triplet=aarch64-linux-gnu; cross=g++-aarch64-linux-gnu ;;
  armhf) triplet=arm-linux-gnueabihf; cross=g++-arm-linux-gnueabihf ;;
  *)
    echo "usage: scripts/package.sh amd64|arm64|armhf" >&2
    exit 2
    ;;
esac
host=$(dpkg --print-architecture)
if [ "$arch" != "$host" ] && [ ! -f "cmake/toolchain-$arch.cmake" ]; then
  echo "package.sh: $arch is built on an $arch machine only (no cross tool chain file for it)" >&2
  exit 2
fi

# What the build needs, for the build machine and for ARCH.
if [ "$arch" = "$host" ]; then
  compilers="g++"
  toolchain=""
  strip=strip
  cxx_dev="libstdc++-12-dev:$arch"
  libc_dev="libc6-dev:$arch"
else
  compilers="$cross"
  toolchain="-DCMAKE_TOOLCHAIN_FILE=$top/cmake/toolchain-$arch.cmake"
  strip=$triplet-strip
  cxx_dev="libstdc++-12-dev-$arch-cross"
  libc_dev="libc6-dev-$arch-cross"
  # A new architecture's libsodium-dev is missing, so the install below
  # reads the lists that now include it.
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    as_root dpkg --add-architecture "$arch"
  fi
fi
install_missing cmake make dpkg-dev $compilers "libsodium-dev:$arch" >/dev/null

# The version: the game's own 2.00, then the commit count of this tree, so
# that each later build is an upgrade of the one before.
if commits=$(git rev-list --count HEAD 2>/dev/null); then
  version="2.00+$commits"
  commit=$(git rev-parse --short HEAD)
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
else
  version="2.00"
  commit="unknown"
  SOURCE_DATE_EPOCH=$(date +%s)
fi
export SOURCE_DATE_EPOCH
date=$(date -R -u -d "@$SOURCE_DATE_EPOCH")

# Debian's flags for ARCH, hardening included; the programs are linked whole
# (the build's own choice: a static PIE, or a plain static link on armhf).
export DEB_HOST_ARCH="$arch" DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

build="$top/build-package/$arch"
stage="$build/root"
cmake -S . -B "$build" $toolchain -DCMAKE_BUILD_TYPE=None -DFLAN_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DFLAN_INSTALL_DEMODIR=share/doc/flanbash/examples/demo >/dev/null
nice cmake --build "$build" -j"${FLAN_JOBS:-6}" --target flanbash flaninst >/dev/null
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" >/dev/null

umask 022
doc="$stage/usr/share/doc/flanbash"
for program in flanbash flaninst; do
  $strip --remove-section=.comment --remove-section=.note "$stage/usr/games/$program"
done
gzip -9n "$stage"/usr/share/man/man6/*.6
install -m 0644 packaging/copyright "$doc/copyright"
sed -e "s/@VERSION@/$version/" -e "s/@COMMIT@/$commit/" -e "s/@DATE@/$date/" packaging/changelog.in |
  gzip -9n >"$doc/changelog.gz"
install -D -m 0644 packaging/flanbash.socket "$stage/lib/systemd/system/flanbash.socket"
install -D -m 0644 packaging/flanbash@.service "$stage/lib/systemd/system/flanbash@.service"
install -D -m 0644 packaging/flanbash-daily.timer "$stage/lib/systemd/system/flanbash-daily.timer"
install -D -m 0644 packaging/flanbash-daily.service "$stage/lib/systemd/system/flanbash-daily.service"
# The door server for other boards, off until the sysop turns it on.
install -D -m 0644 packaging/flanbash-rlogin.socket "$stage/lib/systemd/system/flanbash-rlogin.socket"
install -D -m 0644 packaging/flanbash-rlogin@.service "$stage/lib/systemd/system/flanbash-rlogin@.service"
install -D -m 0644 packaging/port/DORINFO1.DEF "$stage/etc/flanbash/port/DORINFO1.DEF"
# The SSH port: its unit, sshd's configuration and PAM service, the login
# shell that starts the door, the maker of its host keys, and sshd under
# the name that picks that PAM service.
install -D -m 0644 packaging/flanbash-ssh.service "$stage/lib/systemd/system/flanbash-ssh.service"
install -D -m 0644 packaging/ssh/sshd_config "$stage/etc/flanbash/ssh/sshd_config"
install -D -m 0644 packaging/ssh/pam "$stage/etc/pam.d/flanbash-sshd"
install -D -m 0755 packaging/ssh/ssh-door "$stage/usr/lib/flanbash/ssh-door"
install -D -m 0755 packaging/ssh/ssh-host-keys "$stage/usr/lib/flanbash/ssh-host-keys"
ln -s ../../sbin/sshd "$stage/usr/lib/flanbash/flanbash-sshd"
# The game in the browser: its unit, its settings and the page.
install -D -m 0644 packaging/flanbash-web.service "$stage/lib/systemd/system/flanbash-web.service"
install -D -m 0644 packaging/web.conf "$stage/etc/flanbash/web.conf"
web="$stage/usr/share/games/flanbash/web"
for file in index.html flanbash.js flanbash.css xterm/xterm.js xterm/xterm.css xterm/LICENSE xterm/VERSION; do
  install -D -m 0644 "web/$file" "$web/$file"
done
install -D -m 0644 packaging/lintian-overrides "$stage/usr/share/lintian/overrides/flanbash"
# The game directory; its group and mode come from dpkg-statoverride.
install -d -m 0755 "$stage/var/games/flanbash"

# The sources of what is linked in, for Debian's record of static links.
source_of() { dpkg-query -W -f='${source:Package} (= ${source:Version})' "$1"; }
built_using="$(source_of "$libc_dev"), $(source_of "$cxx_dev"), $(source_of "libsodium-dev:$arch")"

mkdir -p "$stage/DEBIAN"
for script in postinst prerm postrm; do
  install -m 0755 "packaging/$script" "$stage/DEBIAN/$script"
done
printf '%s\n' /etc/flanbash/port/DORINFO1.DEF /etc/flanbash/ssh/sshd_config /etc/pam.d/flanbash-sshd /etc/flanbash/web.conf >"$stage/DEBIAN/conffiles"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@BUILT_USING@/$built_using/" \
  packaging/control.in >"$stage/DEBIAN/control"
(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -print | sed 's|^\./||' | LC_ALL=C sort |
  xargs md5sum >DEBIAN/md5sums)
chmod -R u+rwX,go+rX,go-w "$stage"
find "$stage" -newermt "@$SOURCE_DATE_EPOCH" -exec touch --no-dereference -d "@$SOURCE_DATE_EPOCH" {} +

deb="$top/build-package/flanbash_${version}_$arch.deb"
# One package of ARCH at a time, so that build-package/flanbash_*_ARCH.deb
# names this one.
rm -f "$top/build-package/flanbash_"*"_$arch.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
