#!/usr/bin/env bash
# Builds the libraries of the browser build from Debian's source packages, once, into a
# cache folder outside the tree (emscripten's ports download and cannot work offline).
# Prints the prefix, and nothing else, on standard output. ARCFLIP_WEB_CACHE moves the
# cache; a change of this script, its patches or emscripten builds a fresh prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${ARCFLIP_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/arcflip-web}
jobs=${JOBS:-$(nproc)}
key=$( (cat "$0" "$here"/web-libs/*; emcc --version | sed -n 1p) | sha256sum | cut -c1-12)
prefix=$cache/prefix-$key
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi
work=$cache/work-$key
rm -rf "$prefix" "$work"
mkdir -p "$prefix/include" "$prefix/lib" "$work/apt/lists/partial"
log=$work/log
echo "web libraries: building into $prefix (log in $work)" >&2

# A private sources list and lists folder: the machine's apt configuration stays untouched.
uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[ -n "$uri" ] || uri=$(awk '$1=="deb"{print $2; exit}' /etc/apt/sources.list)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
  "$uri" "$suite" >"$work/apt/src.sources"
apto=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt"
      -o "Dir::State::Lists=$work/apt/lists" -o Debug::NoLocking=1)
packages=(libsdl2 libsdl2-ttf libsdl2-image freetype sqlite3 box2d utf8proc fmtlib)
apt-get "${apto[@]}" -qq update >>"$log" 2>&1
# The downloads are kept: a fresh prefix needs no second download.
mkdir -p "$cache/sources" "$work/src"
(cd "$cache/sources" && apt-get "${apto[@]}" -qq source --download-only "${packages[@]}" >>"$log" 2>&1)
for p in "${packages[@]}"; do
  dsc=$(ls -t "$cache/sources/${p}_"*.dsc | head -1)
  dpkg-source --no-check -x "$dsc" "$work/src/$p" >>"$log" 2>&1
done
srcdir() { echo "$work/src/$1"; }
# Our own changes, each with its reason at its top.
for patch in "$here"/web-libs/sdl2-*.patch; do
  patch -d "$(srcdir libsdl2)" -p1 --forward <"$patch" >>"$log" 2>&1 || { echo "web libraries: $patch does not apply" >&2; exit 1; }
done

cmake_lib() {  # name source-dir cmake-options...
  local name=$1 src=$2
  shift 2
  echo "web libraries: $name" >&2
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_C_FLAGS_MINSIZEREL="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_MINSIZEREL="-Oz -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >>"$work/log-$name" 2>&1 || return 1
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/log-$name" 2>&1 || return 1
  cmake --install "$work/build-$name" >>"$work/log-$name" 2>&1 || return 1
}
fail() { echo "web libraries: $1 failed; see $work/log-$1" >&2; exit 1; }

# SDL2's configure links a program for each of its few hundred checks: it runs beside
# the others, which take seconds each.
# The game plays its sound through OpenAL and reads no sensors, batteries or haptics.
cmake_lib SDL2 "$(srcdir libsdl2)" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF \
  -DSDL_AUDIO=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_HIDAPI=OFF &
sdl=$!

# Only TrueType fonts are drawn: the other font drivers stay out of the game.
cp "$here/web-libs/freetype-modules.h" "$(srcdir freetype)/include/freetype/config/ftmodule.h"
cmake_lib freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON || fail freetype
cmake_lib box2d "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF || fail box2d
cmake_lib utf8proc "$(srcdir utf8proc)" -DUTF8PROC_ENABLE_TESTING=OFF || fail utf8proc
cmake_lib fmt "$(srcdir fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF || fail fmt

# The package is SQLite's whole tree: the amalgamation is generated with the host's tools.
echo "web libraries: sqlite3" >&2
(
  set -e
  mkdir -p "$work/build-sqlite3"
  cd "$work/build-sqlite3"
  "$(srcdir sqlite3)/configure" --disable-tcl >>"$work/log-sqlite3" 2>&1
  make -j "$jobs" sqlite3.c >>"$work/log-sqlite3" 2>&1
  emcc -Oz -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_JSON \
    -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK \
    -DSQLITE_OMIT_UTF16 -DSQLITE_DEFAULT_MEMSTATUS=0 -c sqlite3.c -o sqlite3.o >>"$work/log-sqlite3" 2>&1
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$prefix/include/"
) || fail sqlite3

# Header-only libraries come from the machine's own Debian packages.
for h in CLI nlohmann; do
  [ -d "/usr/include/$h" ] || { echo "web libraries: /usr/include/$h missing (tools/setup.sh)" >&2; exit 1; }
  cp -r "/usr/include/$h" "$prefix/include/"
done

wait $sdl || fail SDL2
cmake_lib SDL2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF || fail SDL2_ttf
cmake_lib SDL2_image "$(srcdir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF || fail SDL2_image

touch "$prefix/.done"
rm -rf "$work"
# Prefixes of earlier versions of this script are of no more use.
find "$cache" -maxdepth 1 -name 'prefix-*' ! -name "prefix-$key" -exec rm -rf {} +
echo "$prefix"
