#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need; only those missing.
set -eu
pkgs=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libbox2d-dev libopenal-dev
      libsqlite3-dev libutf8proc-dev libfmt-dev libcli11-dev nlohmann-json3-dev
      fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev sqlite3 xvfb xauth
      desktop-file-utils appstream man-db dpkg-dev file librsvg2-bin
      python3 clang libclang-rt-14-dev)
# `setup.sh web`: also the browser build's (the libraries' sources come from the archive's
# source packages, SQLite's amalgamation is made with tcl, the font is cut to the letters
# the game uses) and its test's browser.
if [ "${1:-}" = web ]; then
  pkgs+=(emscripten ninja-build dpkg-dev tcl chromium python3-fonttools)
  command -v npm >/dev/null || pkgs+=(npm)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
