# The scripts' shared helpers, sourced from the top of the tree
# (`. scripts/lib.sh`): installing missing Debian packages, and the
# pass/fail report of a script made of checks.

# as_root COMMAND...: runs COMMAND as root, through sudo when not root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing PKG...: installs with apt-get those of the Debian packages
# PKG that are not installed; nothing when all are. apt-get's report goes to
# standard output, so a caller that prints only its own words sends it to
# /dev/null; its failures go to standard error.
install_missing() {
  missing=""
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing="$missing $pkg"
  done
  [ -n "$missing" ] || return 0
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq $missing
}

# The report: one line per check, "ok: WHAT" or "FAILED: WHAT" (after
# $report_prefix, when the script sets one), and the count at the end.
report_prefix=""
passed=0
failed=0
ok() {
  passed=$((passed + 1))
  echo "${report_prefix}ok: $*"
}
bad() {
  failed=$((failed + 1))
  echo "${report_prefix}FAILED: $*"
}
# check WHAT COMMAND...: runs COMMAND and reports it as WHAT, with what it
# printed, indented, when it failed.
check() {
  what=$1
  shift
  if out=$("$@" 2>&1); then
    ok "$what"
  else
    bad "$what"
    if [ -n "$out" ]; then echo "$out" | sed 's/^/    /'; fi
  fi
}
# report_end [WORDS]: prints "WORDS N passed, N failed" and fails when a
# check did.
report_end() {
  echo "${report_prefix}${*:+$* }$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
