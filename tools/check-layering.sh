#!/usr/bin/env bash
# The folders depend one way: platform <- state <- behaviours (run loadout terminal shell)
# <- scenes <- app. Game code sees only platform/'s interfaces, never a library header.
set -u
root=${1:-.}
status=0

# check WHAT PATTERN FOLDER...: no file under FOLDER includes a header matching PATTERN.
check() {
  local what=$1 pattern=$2
  shift 2
  local dirs=()
  for d in "$@"; do [ -d "$root/$d" ] && dirs+=("$root/$d"); done
  [ ${#dirs[@]} -eq 0 ] && return
  local hits
  hits=$(grep -rnE "#include *[<\"]($pattern)" --include='*.h' --include='*.cpp' "${dirs[@]}")
  if [ -n "$hits" ]; then
    echo "$what:"; echo "$hits"; status=1
  fi
}

game='state/|run/|loadout/|terminal/|shell/|scenes/|app/'
check "game code includes a library header" 'SDL|SDL2/|box2d/|AL/|sqlite3|utf8proc' \
  state run loadout terminal shell scenes
check "the engine includes game code" "$game" platform
check "state includes the game above it" 'run/|loadout/|terminal/|shell/|scenes/|app/' state
check "a behaviour includes scenes or the app" 'scenes/|app/' run loadout terminal shell
check "a scene includes the app" 'app/' scenes

[ $status -eq 0 ] && echo "layering ok"
exit $status
