#!/usr/bin/env bash
# Installs the built game into a fresh prefix (or unpacks its Debian package there),
# moves that prefix elsewhere (the game must find its files from where it is, not where
# it was made), and checks what a desktop and a player see there: the desktop entry, the
# metainfo, the manual page, the icons, and the installed binary playing headless with a
# save in a fresh home of its own.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR [PACKAGE.deb]
set -euo pipefail
build=$1
source=$2
deb=${3:-}
id=org.arcflip.arcflip

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -n "$deb" ]; then
  depends=$(dpkg-deb -f "$deb" Depends)
  for need in libsdl2-2.0-0 libopenal1 libsqlite3-0 libbox2d2 fonts-dejavu-core; do
    grep -q "\b$need\b" <<<"$depends" || fail "the package does not depend on $need: $depends"
  done
  dpkg-deb -x "$deb" "$tmp/unpacked"
  mv "$tmp/unpacked/usr" "$tmp/prefix"
else
  cmake --install "$build" --prefix "$tmp/staged" >/dev/null
  mv "$tmp/staged" "$tmp/prefix"
fi
prefix=$tmp/prefix

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo"

page=$prefix/share/man/man6/arcflip.6.gz
MANWIDTH=80 man --warnings -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err" || fail "man -l"
[ ! -s "$tmp/man.err" ] || fail "the manual page warns: $(cat "$tmp/man.err")"
for section in OPTIONS CONTROLS "PLAY SCRIPTS" FILES "EXIT STATUS"; do
  grep -q "^$section" "$tmp/man.txt" || fail "the manual page has no $section"
done

[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
[ ! -e "$prefix/bin" ] || fail "games live in games/, yet the prefix has a bin/"
grep -q '^Files: \*' "$prefix/share/doc/arcflip/copyright" || fail "no machine-readable copyright file"
zcat "$prefix/share/doc/arcflip/changelog.gz" | head -1 | grep -q "^arcflip (" || fail "no changelog"
# The font is linked relatively, to where Debian's font package puts it under the same root.
link=$(readlink "$prefix/share/games/arcflip/fonts/DejaVuSansMono.ttf")
[ "$link" = ../../../fonts/truetype/dejavu/DejaVuSansMono.ttf ] || fail "the font link leads to $link"
for size in 16 22 24 32 48 64 128 256 512; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "icon $png: $(file -b "$png")"
done

[ -s "$prefix/share/games/arcflip/demo.afr" ] || fail "no demo run for the attract mode"
file -b "$prefix/share/games/arcflip/icon.png" | grep -q "^PNG image data, 128 x 128," || fail "no window icon"

# The newest release the metainfo names is the one installed, and every screenshot it
# names is one the game made.
version=$("$prefix/games/arcflip" --version | awk '{print $2}')
newest=$(grep -o '<release version="[^"]*"' "$prefix/share/metainfo/$id.metainfo.xml" | head -1 | cut -d'"' -f2)
[ "$version" = "$newest" ] || fail "the binary is $version, the metainfo's newest release $newest"
logged=$(zcat "$prefix/share/doc/arcflip/changelog.gz" | head -1 | sed 's/^arcflip (\([^)]*\)).*/\1/')
[ "$version" = "$logged" ] || fail "the binary is $version, the changelog's newest entry $logged"
shots=$(grep -o '<image>[^<]*</image>' "$prefix/share/metainfo/$id.metainfo.xml" | sed 's#</image>##; s#.*/##')
[ -n "$shots" ] || fail "the metainfo names no screenshot"
for shot in $shots; do
  file -b "$source/dist/screenshots/$shot" | grep -q "^PNG image data, 1280 x 720," || fail "screenshot $shot"
done

# A player's first start: no --store, a home of its own, far from the build tree.
home=$tmp/home
mkdir "$home"
cat >"$tmp/play" <<PLAY
set int installcheck 7
key tap space
wait 1
screenshot $tmp/shot.png
dump log $tmp/log.txt
PLAY
(cd / && env -u XDG_DATA_HOME HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
   "$prefix/games/arcflip" --headless --seed 1 --script "$tmp/play") >"$tmp/out.txt" 2>&1 ||
  fail "the installed game: $(cat "$tmp/out.txt")"
save=$home/.local/share/arcflip/arcflip/store.db
grep -q "^arcflip $version headless, save $save, scene " "$tmp/log.txt" || fail "started elsewhere: $(head -3 "$tmp/log.txt")"
# Unpacked away from /usr, the relative link leads nowhere and the system's font is used.
font=$prefix/share/games/arcflip/fonts/DejaVuSansMono.ttf
[ -e "$font" ] || font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
grep -qx "render: font $font" "$tmp/log.txt" ||
  fail "the font is not $font: $(grep 'font' "$tmp/log.txt")"
file -b "$tmp/shot.png" | grep -q "^PNG image data, 1280 x 720," || fail "no screenshot"
[ "$(sqlite3 "$save" "select value from prefs where key = 'installcheck'")" = 7 ] || fail "the save is not in $save"
[ "$(stat -c %a "$(dirname "$save")")" = 700 ] || fail "the save's folder is open to other users"
echo "${deb:-the install} in a prefix of its own: validated, and played from there"
