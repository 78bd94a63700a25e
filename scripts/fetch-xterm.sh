#!/bin/sh
# scripts/fetch-xterm.sh: fetches the pinned release of xterm.js (npm's
# @xterm/xterm) into web/xterm/, the terminal the browser page draws the
# door's screens in. Run once when the pin below changes; the files it
# writes are kept in the tree, so that neither a build nor a test needs the
# network. The tarball must hold the pinned sha256, or nothing is written.
# Only what the page loads is kept: lib/xterm.js (a UMD bundle that puts
# Terminal on the page's global object), css/xterm.css, and the licence.
set -e
cd "$(dirname "$0")/.."
version=6.0.0
sha256=908e66e04af6c8dc6b00dd3b54de088e2e81e5ed866284fd6c2fb3c2d1c7a3f6

command -v npm >/dev/null || { echo "fetch-xterm.sh: needs npm (apt-get install npm)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@xterm/xterm@$version" >/dev/null)
tarball="$work/xterm-xterm-$version.tgz"
got=$(sha256sum "$tarball" | cut -d' ' -f1)
if [ "$got" != "$sha256" ]; then
  echo "fetch-xterm.sh: @xterm/xterm@$version has sha256 $got, not the pinned $sha256" >&2
  exit 1
fi
tar -xzf "$tarball" -C "$work" package/lib/xterm.js package/css/xterm.css package/LICENSE package/package.json
[ "$(sed -n 's/^ *"version": *"\([^"]*\)".*/\1/p' "$work/package/package.json" | head -1)" = "$version" ] ||
  { echo "fetch-xterm.sh: the tarball's package.json names another version" >&2; exit 1; }
out=web/xterm
mkdir -p "$out"
install -m 0644 "$work/package/lib/xterm.js" "$out/xterm.js"
install -m 0644 "$work/package/css/xterm.css" "$out/xterm.css"
install -m 0644 "$work/package/LICENSE" "$out/LICENSE"
printf '@xterm/xterm %s\nsha256 of the npm tarball: %s\n' "$version" "$sha256" >"$out/VERSION"
echo "web/xterm: @xterm/xterm $version"
