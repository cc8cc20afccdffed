#!/usr/bin/env bash
# The run the attract mode shows before the player has one of their own: the game's bot
# plays the first arc on a few seeds and the longest run that ends in a loss is kept.
# Made by the build from the binary it has just linked, so the recording always replays
# on the simulation it ships with.
# Usage: make-demo.sh GAME OUT.afr
set -euo pipefail
game=$1
out=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
best=""
best_seconds=0
for seed in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do
  mkdir "$tmp/$seed"
  line=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
         "$game" --headless --store "$tmp/$seed/store.db" --scene arc_TEMP0 --seed "$seed" \
                 --bot reactive:0.15 --bot-runs 1 --bot-limit 60 --ads off 2>/dev/null | grep '^bot: ' || true)
  case "$line" in *" end=lost "*) ;; *) continue ;; esac
  seconds=$(sed 's/.* seconds=\([0-9.]*\) .*/\1/' <<<"$line")
  file=$tmp/$seed/recordings/best/arc_TEMP0.afr
  [ -f "$file" ] || continue
  if awk -v a="$seconds" -v b="$best_seconds" 'BEGIN { exit !(a > b) }'; then
    best=$file
    best_seconds=$seconds
  fi
done
[ -n "$best" ] || { echo "make-demo: the bot lost no run of arc_TEMP0 in 16 seeds" >&2; exit 1; }
"$game" --verify "$best" >/dev/null || { echo "make-demo: the demo does not verify" >&2; exit 1; }
cp "$best" "$out.part"
mv "$out.part" "$out"
echo "make-demo: a run of ${best_seconds} s"
