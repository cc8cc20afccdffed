#!/usr/bin/env python3
"""An hour of play, headless, wandering through every scene the build has.

The script is written as the game goes: after every step the game's own scene dump
says what is on screen, and the next step picks among what is there (a button, the
one button held or tapped, pause, a terminal command, another scene), so no line names
something that is gone. `god on` keeps runs going. The game's memory is read at every
game minute; it must stay flat (the last figure within 5% of the one after the first
minute).

    tools/soak.py BINARY [--minutes N] [--real-minutes N] [--seed N] [--summary-only]

--real-minutes plays for that much time on the wall clock instead (as many game minutes
as fit), and reports the log files' sizes too: the log beside the save is on throughout.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import time

FPS = 60
# Buttons that end the game or throw the save away: a soak plays on.
AVOID = ("ErrorDelete", "Quit", "Exit", "DeleteSave")
COMMANDS = ["help", "clear", "music_volume 40", "sounds_volume 70", "fps_lock 60", "fps_show 1", "fps_show 0",
            "graphics_preset 1", "module", "module 1", "find", "branch_delete S1", "nonsense", "ПОМОЩЬ"]


def registered_scenes(binary, env, work):
    """Build index -> name, asked of the game itself one index at a time."""
    scenes = {}
    for index in range(0, 40):
        r = subprocess.run([binary, "--headless", "--store", ":memory:", "--script", "-"],
                           input=f"load {index}\nframes 1\nquit\n".encode(), capture_output=True, env=env,
                           cwd=work, timeout=60)
        if r.returncode == 0:
            scenes[index] = None
    return scenes


class Game:
    def __init__(self, binary, store, seed, env):
        self.proc = subprocess.Popen([binary, "--headless", "--store", store, "--seed", str(seed), "--script", "-"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     env=env)
        self.frames = 0
        self.marker = 0

    def send(self, *lines):
        self.proc.stdin.write(("\n".join(lines) + "\n").encode())
        self.proc.stdin.flush()

    def step(self, *lines, frames=0):
        """Runs lines, then shows the scene; returns the active objects by name."""
        self.frames += frames
        self.marker += 1
        self.send(*lines, "dump scene", f"set int soakMarker {self.marker}", "dump store")
        objects = {}
        while True:
            raw = self.proc.stdout.readline()
            if not raw:
                raise RuntimeError("the game ended during the soak (status %s)" % self.proc.wait())
            try:
                row = json.loads(raw)
            except ValueError:
                continue
            if "soakMarker" in row:
                if row["soakMarker"]["value"] == self.marker:
                    return objects
                continue
            if row.get("activeInHierarchy"):
                objects[row.get("name", "")] = row

    def memory(self):
        fields = {}
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    fields[key] = int(value.split()[0]) / 1024.0
        return fields["VmRSS"], fields["VmHWM"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("binary")
    ap.add_argument("--minutes", type=float, default=60)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--real-minutes", type=float, default=None,
                    help="play for this much wall-clock time instead of --minutes of game time")
    ap.add_argument("--summary-only", action="store_true", help="print only the figures")
    args = ap.parse_args()
    args.binary = os.path.abspath(args.binary)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
    work = tempfile.mkdtemp(prefix="arcflip-soak-")
    scenes = sorted(registered_scenes(args.binary, env, work))
    game = Game(args.binary, os.path.join(work, "store.db"), seed, env)
    started = time.time()
    visited, clicked, typed, steps = set(), {}, 0, 0
    samples = []  # (game minute, rss MB)
    peak = 0.0
    objects = game.step("god on", frames=0)
    # A first tour of every scene, inside the first minute, so that the figure after it
    # includes what each scene needs once.
    for index in scenes:
        objects = game.step(f"load {index}", "frames 150", frames=150)
    end = int(args.minutes * 60 * FPS) if args.real_minutes is None else None
    wall_end = started + args.real_minutes * 60 if args.real_minutes is not None else None
    gauge = 10 if 10 in scenes else scenes[0]
    next_minute = FPS * 60
    try:
        while (game.frames < end) if end is not None else (time.time() < wall_end):
            steps += 1
            roll = rng.random()
            buttons = [n for n, o in objects.items() if o.get("interactable") and n and not any(a in n for a in AVOID)]
            if "CommandInput" in objects and "SendButton" in objects and roll < 0.15:
                line = rng.choice(COMMANDS)
                objects = game.step(f'type CommandInput "{line}"', "click SendButton", "frames 2", frames=2)
                typed += 1
            elif buttons and roll < 0.55:
                name = rng.choice(buttons)
                clicked[name] = clicked.get(name, 0) + 1
                n = rng.choice((1, 30, 120, 400))
                objects = game.step(f"click {name}", f"frames {n}", frames=n)
            elif roll < 0.7 and scenes:
                index = rng.choice(scenes)
                n = rng.choice((30, 300))
                objects = game.step(f"load {index}", f"frames {n}", frames=n)
            elif roll < 0.75:
                objects = game.step("key tap escape", "frames 60", frames=61)
            else:
                # The one button: taps and holds through a stretch of play.
                n = rng.choice((60, 600, 1800))
                hold = rng.randrange(5, 40)
                lines = []
                for _ in range(n // (hold + 10)):
                    lines += ["key down space", f"frames {hold}", "key up space", "frames 10"]
                objects = game.step(*lines, frames=(n // (hold + 10)) * (hold + 10))
            for o in objects.values():
                if o.get("scene"):
                    visited.add(o["scene"])
            if game.frames >= next_minute:
                # Each minute's figure is read in the same scene, so that figures compare
                # like with like and only what stays behind shows as growth.
                objects = game.step(f"load {gauge}", "frames 30", frames=30)
                rss, _ = game.memory()
                while game.frames >= next_minute:
                    samples.append((next_minute // (FPS * 60), rss))
                    next_minute += FPS * 60
            peak = max(peak, game.memory()[1])
        game.send("quit")
        game.proc.stdin.close()
        status = game.proc.wait(timeout=60)
    except Exception:
        game.proc.kill()
        raise
    wall = time.time() - started
    first = samples[0][1] if samples else 0
    final = samples[-1][1] if samples else 0
    growth = (final - first) / first * 100 if first else 0
    if not args.summary_only:
        print(f"soak (seed {seed}): {game.frames / FPS / 60:.0f} min of game time in {wall:.0f} s, {steps} steps")
        print(f"  scenes registered: {len(scenes)}; scenes visited: {', '.join(sorted(visited))}")
        print(f"  buttons clicked: {sum(clicked.values())} ({len(clicked)} kinds); terminal commands typed: {typed}")
        print("  memory by game minute (MB): " + " ".join(f"{m}:{r:.1f}" for m, r in samples[:: max(1, len(samples) // 12)]))
        print(f"  exit status: {status}")
    if not args.summary_only:
        print(f"  memory read in scene index {gauge} at each game minute")
    print(f"soak_rss_after_first_minute_mb: {first:.1f}")
    print(f"soak_final_rss_mb: {final:.1f} ({growth:+.1f}%)")
    print(f"peak_rss_mb: {peak:.1f}")
    if args.real_minutes is not None:
        logs = sorted(n for n in os.listdir(work) if n.startswith("arcflip.log"))
        sizes = ", ".join(f"{n} {os.path.getsize(os.path.join(work, n)) / 1e6:.1f} MB" for n in logs)
        print(f"soak_log_files: {sizes or 'none'}")
    ok = status == 0 and samples and final <= first * 1.05
    if not ok:
        print("soak: FAILED" + ("" if status == 0 else f" (exit status {status})"), file=sys.stderr)
    subprocess.run(["rm", "-rf", work])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
