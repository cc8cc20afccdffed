#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need; only those missing.
set -eu
pkgs=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libbox2d-dev libopenal-dev
      libsqlite3-dev libutf8proc-dev libfmt-dev libcli11-dev nlohmann-json3-dev
      fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev sqlite3 xvfb xauth
      desktop-file-utils appstream man-db dpkg-dev file librsvg2-bin
      python3 clang libclang-rt-14-dev lintian
      postgresql-15 libpq-dev libboost-dev libboost-system-dev libssl-dev openssl libcurl4-openssl-dev)
# `setup.sh web`: also the browser build's (the libraries' sources come from the archive's
# source packages, SQLite's amalgamation is made with tcl, the font is cut to the letters
# the game uses, the files are gzipped by zopfli) and its test's browser.
if [ "${1:-}" = web ]; then
  pkgs+=(emscripten ninja-build dpkg-dev tcl chromium python3-fonttools zopfli)
  command -v npm >/dev/null || pkgs+=(npm)
fi
# `setup.sh balance`: the plots of make balance.
[ "${1:-}" = balance ] && pkgs+=(python3-matplotlib)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# A machine that updates itself often holds the package lock. apt waits for it on its own
# (Lock::Timeout); a lock still held after that wait is waited for again, a few times.
lock_wait=${SETUP_LOCK_WAIT:-300}
lock_pause=${SETUP_LOCK_PAUSE:-10}
lock_tries=${SETUP_LOCK_TRIES:-6}
apt() {
  local err status attempt
  err=$(mktemp)
  for ((attempt = 1; ; attempt++)); do
    status=0
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$err" || status=$?
    cat "$err" >&2
    if [ "$status" -eq 0 ]; then rm -f "$err"; return 0; fi
    if ! grep -qiE 'could not get lock|unable to acquire the dpkg frontend lock|unable to lock' "$err" ||
       [ "$attempt" -ge "$lock_tries" ]; then
      rm -f "$err"
      return "$status"
    fi
    echo "setup: another program (an update running on this machine?) holds the package lock;" \
         "waiting ${lock_pause} s for it, then trying again ($attempt of $lock_tries)" >&2
    sleep "$lock_pause"
  done
}
echo "setup: waiting up to ${lock_wait} s whenever another package manager holds the lock"
apt update -qq
apt install -y -qq --no-install-recommends "${missing[@]}"
