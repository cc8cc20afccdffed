#!/usr/bin/env bash
# The set-up step against a package lock held by another apt-get: a fake apt-get on PATH
# reports the lock on its first install, then succeeds; set-up must say it waits, try
# again and succeed. With the lock never let go it must give up with apt's status.
# Usage: setup_lock_test.sh SOURCE_DIR
set -euo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$tmp/bin"
# Every package is installed but one, so that set-up has something to install.
cat >"$tmp/bin/dpkg-query" <<'FAKE'
#!/bin/sh
for last; do :; done
[ "$last" = lintian ] && exit 1
printf 'install ok installed'
FAKE
cat >"$tmp/bin/sudo" <<'FAKE'
#!/bin/sh
exec "$@"
FAKE
# $LOCKED installs fail with the lock message before one goes through; -1: never.
cat >"$tmp/bin/apt-get" <<'FAKE'
#!/bin/sh
echo "$*" >>"$CALLS"
case "$*" in *" install "*) ;; *) exit 0 ;; esac
n=$(grep -c ' install ' "$CALLS")
if [ "$LOCKED" -lt 0 ] || [ "$n" -le "$LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
FAKE
chmod +x "$tmp/bin"/*

run() {
  : >"$tmp/calls"
  env PATH="$tmp/bin:$PATH" CALLS="$tmp/calls" LOCKED="$1" SETUP_LOCK_PAUSE=0 SETUP_LOCK_TRIES=3 \
    "$source/tools/setup.sh" >"$tmp/out" 2>&1
}

run 1 || fail "set-up gave up on a lock held once: $(cat "$tmp/out")"
grep -q "holds the package lock" "$tmp/out" || fail "set-up did not say what it waits for: $(cat "$tmp/out")"
[ "$(grep -c ' install ' "$tmp/calls")" = 2 ] || fail "expected two installs: $(cat "$tmp/calls")"
grep -q -- '-o DPkg::Lock::Timeout=' "$tmp/calls" || fail "apt's own lock wait is not asked for: $(cat "$tmp/calls")"
grep ' install ' "$tmp/calls" | grep -q 'lintian' || fail "the missing package was not installed"

status=0
run -1 || status=$?
[ "$status" = 100 ] || fail "a lock never let go should end with apt's status 100, not $status"
[ "$(grep -c ' install ' "$tmp/calls")" = 3 ] || fail "expected three tries: $(cat "$tmp/calls")"

run 0 || fail "a free lock: $(cat "$tmp/out")"
! grep -q "holds the package lock" "$tmp/out" || fail "set-up waited for a lock nobody held"
echo "set-up waits for a held package lock, and gives up on one never let go"
