#!/usr/bin/env python3
"""Plays the same scripts headless on two builds of the game and compares what each saw:
`dump scene`, `dump store` and screenshots at fixed moments of every scene, byte for byte.

    tools/compare-builds.py OLD_BINARY NEW_BINARY [--keep DIR]

A refactor that changes nothing a player or a test sees passes with every file identical.
Exit status 0 when every file matches, 1 otherwise (the differing files are listed)."""
import argparse
import filecmp
import os
import subprocess
import sys
import tempfile

# Seen at a checkpoint: the scene's objects, the store and the picture.
def checkpoint(name):
    return f"dump scene {name}.scene\ndump store {name}.store\nscreenshot {name}.png\n"

SKIP_FIRST_START = "set int Loaded 1\nset int firstStart 1\n"
TAPS = "key tap space\nwait 0.7\n" * 6

def arc_play(arc):
    return (SKIP_FIRST_START + f"load {arc}\nwait 1\n" + checkpoint(f"{arc}_start") + TAPS
            + "wait 2\n" + checkpoint(f"{arc}_later") + "key tap escape\nwait 0.5\n" + checkpoint(f"{arc}_pause"))

PLAYS = {
    # The first start as a newcomer plays it: language, installer, story, tutorial.
    "first_start": "wait 1\n" + checkpoint("launch") + "click LangEnglish\nclick StartButton\nwait 6\n"
        + checkpoint("installer") + "click EnglishButton\nwait 0.3\nclick EnglishButton\nwait 0.3\n"
        "click EnglishButton\nwait 7\n" + checkpoint("installer_error") + "click ErrorIgnore\nwait 3\n"
        + checkpoint("story") + "wait 20\n" + checkpoint("after_story") + TAPS + "wait 3\n"
        + checkpoint("tutorial") + "wait 30\n" + checkpoint("tutorial_later"),
    "loading": SKIP_FIRST_START + "set string SavedLVL MainMenu\nload Loading\nwait 0.5\n"
        + checkpoint("loading") + "wait 3\n" + checkpoint("loading_after"),
    "tutorial": SKIP_FIRST_START + "load Tutorial\nwait 1\n" + checkpoint("tutorial") + TAPS
        + "wait 5\n" + checkpoint("tutorial_later"),
    "map": SKIP_FIRST_START + "set float UnitCount 5000\nload MainMenu\nwait 1\n" + checkpoint("map")
        + "click Arc_S\nwait 0.5\n" + checkpoint("map_arc_s") + "click BuyButton\nwait 0.5\n"
        + checkpoint("map_bought") + "click PlayButton\nwait 3\n" + checkpoint("map_played"),
    "terminal": SKIP_FIRST_START + "set int AdminLVL 1\nset int Act2 1\nset int ModulesOpened 1\n"
        "set int Module3 1\nset float UnitCount 900\nset int Files 2\nset int SGray 1\n"
        "load MainMenu\nwait 1\nclick TerminalButton\nwait 0.5\n"
        + "".join(f"type CommandInput \"{c}\"\nclick SendButton\nwait 0.2\n" for c in [
            "help", "find", "module", "module 3", "module 03", "fps_lock 30", "fps_show 1",
            "music_volume 40", "graphics_preset 1", "branch_delete S1", "branch_delete A",
            "nonsense word", "clear", "help"])
        + checkpoint("terminal") + "type CommandInput explorer\nclick SendButton\nwait 2\n"
        + checkpoint("explorer"),
    # Without the second act's glitch, so that every reply reads as it is; a checkpoint after each.
    "console": SKIP_FIRST_START + "set int AdminLVL 1\nset int ModulesOpened 1\nset int Module3 1\n"
        "set float UnitCount 900\nset int Files 2\nload MainMenu\nwait 1\nclick TerminalButton\nwait 0.5\n"
        + "".join(f"type CommandInput \"{c}\"\nclick SendButton\nwait 0.2\n" + checkpoint(f"console{i}")
                  for i, c in enumerate([
            "help", "find", "module", "module 3", "module 03", "module x", "fps_lock 30", "fps_lock 3",
            "fps_show 1", "music_volume 40", "music_volume", "graphics_preset 1", "graphics_preset",
            "branch_delete S1", "branch_delete A", "branch_delete", "nonsense word", " help", "HELP",
            "clear", "help", "exit"])),
    "explorer": SKIP_FIRST_START + "set int Files 3\nset int SGray 1\nset int AGray 1\nset int A11Gray 1\n"
        "load Explorer\nwait 1\n" + checkpoint("explorer") + "click File_S\nwait 0.3\n"
        + checkpoint("explorer_s") + "click BackButton\nwait 1\n" + checkpoint("back_on_map"),
    "act2": SKIP_FIRST_START + "set int Files 6\nset int Playerlvl 5\nload MainMenu\nwait 1\n"
        + checkpoint("six_files") + "click Act2Button\nwait 3\n" + checkpoint("glitch"),
    "closing": SKIP_FIRST_START + "load A11_end\nwait 2\n" + checkpoint("closing") + "wait 10\n"
        + checkpoint("closing_later"),
    "lounge": SKIP_FIRST_START + "load Lounge\nwait 1\n" + checkpoint("lounge"),
    "russian": SKIP_FIRST_START + "set string lang Standard\nload MainMenu\nwait 1\n" + checkpoint("map_ru")
        + "load Explorer\nwait 1\n" + checkpoint("explorer_ru"),
}
for arc in ["arc_TEMP0", "S", "S1", "S2", "A", "A1", "A11"]:
    PLAYS["arc_" + arc] = arc_play(arc)


def play(binary, out, name, text):
    folder = os.path.join(out, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "play.script"), "w") as f:
        f.write(text)
    r = subprocess.run([binary, "--headless", "--seed", "7", "--store", ":memory:", "--script", "play.script"],
                       cwd=folder, capture_output=True, text=True, timeout=600,
                       env=dict(os.environ, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null"))
    with open(os.path.join(folder, "status"), "w") as f:
        f.write(f"{r.returncode}\n{r.stdout}")
    return r.returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--keep", help="keep both sides' files in this folder")
    a = ap.parse_args()
    root = a.keep or tempfile.mkdtemp(prefix="compare-builds-")
    sides = {side: os.path.join(root, side) for side in ("old", "new")}
    for name, text in PLAYS.items():
        for side, binary in (("old", a.old), ("new", a.new)):
            status = play(os.path.abspath(binary), sides[side], name, text)
            if status != 0:
                print(f"{side} {name}: exit {status}", file=sys.stderr)
    differ, same = [], 0
    for name in PLAYS:
        old_dir, new_dir = os.path.join(sides["old"], name), os.path.join(sides["new"], name)
        files = sorted(set(os.listdir(old_dir)) | set(os.listdir(new_dir)))
        for f in files:
            o, n = os.path.join(old_dir, f), os.path.join(new_dir, f)
            if os.path.exists(o) and os.path.exists(n) and filecmp.cmp(o, n, shallow=False):
                same += 1
            else:
                differ.append(f"{name}/{f}")
    print(f"{same} files identical, {len(differ)} differ ({root})")
    for d in differ:
        print("  differs:", d)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
