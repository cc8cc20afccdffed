#!/usr/bin/env bash
# After each build of the page: the service worker gets the build's version and file
# list, and each file a gzipped twin that a server sends as it is (Content-Encoding: gzip).
set -euo pipefail
dir=${1:?usage: pack.sh WEB_DIR}
here=$(cd "$(dirname "$0")" && pwd)
cd "$dir"
files=(index.html page.js page.css arcflip.js arcflip.wasm arcflip.data manifest.webmanifest
       icon.svg icon-192.png icon-512.png)
version=$(cat "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf '"%s",' "./" "${files[@]}")
sed -e "s/@VERSION@/$version/" -e "s|@FILES@|[${list%,}]|" "$here/sw.js" >sw.js.new
mv sw.js.new sw.js
for f in "${files[@]}" sw.js; do
  case $f in *.png) continue ;; esac
  [ "$f.gz" -nt "$f" ] && continue
  # Zopfli's gzip is a twentieth smaller than gzip -9's, and any browser reads it.
  zopfli --i5 -c "$f" >"$f.gz.new"
  mv "$f.gz.new" "$f.gz"
done
