#!/usr/bin/env python3
"""The save against the worst a machine does to it.

Kills: the real game plays headless with a script that keeps writing (units, progress, a
setting) and changing scenes, and is killed with SIGKILL at a random moment, again and
again on one save. After each kill the save must pass PRAGMA integrity_check, hold every
write the game had reported durable ("store: flush N durable"), hold the three keys of
one write together (a flush is one transaction), and the next start must read it as it is.

Power cuts: while the game writes, the database and its write-ahead log are copied at
random moments, as a disk holds them when the power goes; every copy is then opened by
the game, which must start on it (as it is, or after moving it aside), never crash.

    tools/crash-test.py BINARY [--kills N] [--copies N] [--seed N]
"""
import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

# A scene every build has (its build index is fixed), loaded to make the game flush.
SCENE = "2"
PROGRESS, UNITS, SETTING = "crashProgress", "crashUnits", "crashSetting"


class Game:
    """The game on a save, its standard output and error merged in the order written."""

    def __init__(self, binary, store, script, seed):
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
        self.proc = subprocess.Popen(
            [binary, "--headless", "--store", store, "--script", script, "--seed", str(seed)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env)
        self.chunks = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for chunk in iter(lambda: self.proc.stdout.read1(65536), b""):
            self.chunks.append(chunk)

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        return self.finish()

    def finish(self, timeout=60):
        rc = self.proc.wait(timeout=timeout)
        self.reader.join()
        return rc

    def lines(self):
        """Complete lines only: a line cut by the kill is no report."""
        text = b"".join(self.chunks).decode("utf-8", "replace")
        return text.split("\n")[:-1]


def writing_script(path, first, blocks):
    """Blocks that each write one value n to three keys, show the store, change scene."""
    with open(path, "w") as f:
        f.write("dump store\n")
        for n in range(first, first + blocks):
            f.write(f"set int {PROGRESS} {n}\n")
            f.write(f"set float {UNITS} {n}\n")
            f.write(f"set string {SETTING} \"volume {n}\"\n")
            f.write("dump store\n")
            # Most blocks flush at the scene change; some leave it to the 2-second timer.
            f.write(f"load {SCENE}\n" if n % 4 else "frames 30\n")
            f.write("frames 2\n")


def read_reports(lines):
    """(value the game read at start, last durable flush number, last value it covered)."""
    start, seen, acked, acked_flush = None, None, None, None
    for line in lines:
        if line.startswith("{"):
            try:
                dump = json.loads(line)
            except ValueError:
                continue
            value = dump.get(PROGRESS, {}).get("value", 0)
            if start is None:
                start = value
            seen = value
        elif line.startswith("store: flush ") and line.endswith(" durable"):
            acked_flush = int(line.split()[2])
            acked = seen
    return start, acked_flush, acked


def inspect(store, work):
    """Checks a copy of the save, leaving the save itself as the game will find it."""
    check = os.path.join(work, "check")
    shutil.rmtree(check, ignore_errors=True)
    os.mkdir(check)
    copy = os.path.join(check, "store.db")
    for suffix in ("", "-wal"):
        if os.path.exists(store + suffix):
            shutil.copyfile(store + suffix, copy + suffix)
    db = sqlite3.connect(copy)
    try:
        verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
        flushes = db.execute("PRAGMA user_version").fetchone()[0]
        rows = dict((k, (t, v)) for k, t, v in db.execute("SELECT key, type, value FROM prefs"))
    finally:
        db.close()
    return verdict, flushes, rows


def kills(binary, work, count, rng):
    store = os.path.join(work, "kills", "store.db")
    os.makedirs(os.path.dirname(store))
    script = os.path.join(work, "kills.play")
    totals = dict(kills=0, integrity_failures=0, acknowledged_lost=0, torn_writes=0, starts_checked=0,
                  start_misreads=0, moved_aside=0, acknowledged_flushes=0)
    next_value = 1
    file_value = 0
    for i in range(count):
        writing_script(script, next_value, 5000)
        next_value += 5000
        game = Game(binary, store, script, rng.randrange(1 << 32))
        time.sleep(rng.uniform(0.02, 1.2))
        rc = game.kill()
        lines = game.lines()
        if rc != -signal.SIGKILL:
            print(f"kill {i}: the game ended by itself (status {rc}) before the kill", file=sys.stderr)
            print("\n".join(lines[-20:]), file=sys.stderr)
            sys.exit(1)
        totals["kills"] += 1
        if any("is not a readable save" in l for l in lines):
            totals["moved_aside"] += 1
            print(f"kill {i}: the game found the save damaged: " +
                  next(l for l in lines if "is not a readable save" in l), file=sys.stderr)
        start, acked_flush, acked = read_reports(lines)
        if start is not None:
            totals["starts_checked"] += 1
            if start != file_value:
                totals["start_misreads"] += 1
                print(f"kill {i}: the game started on {PROGRESS}={start}, the file held {file_value}",
                      file=sys.stderr)
        verdict, flushes, rows = inspect(store, work)
        if verdict != "ok":
            totals["integrity_failures"] += 1
            print(f"kill {i}: integrity_check says {verdict!r}", file=sys.stderr)
            continue
        progress = rows.get(PROGRESS, ("int", 0))[1]
        if acked_flush is not None:
            totals["acknowledged_flushes"] += 1
            if flushes < acked_flush or (acked is not None and progress < acked):
                totals["acknowledged_lost"] += 1
                print(f"kill {i}: flush {acked_flush} (value {acked}) was reported durable; the file holds "
                      f"flush {flushes}, value {progress}", file=sys.stderr)
        if PROGRESS in rows:
            together = rows.get(UNITS) == ("float", float(progress)) and \
                rows.get(SETTING) == ("string", f"volume {progress}")
            if not together:
                totals["torn_writes"] += 1
                print(f"kill {i}: the keys of one write differ in the file: {rows}", file=sys.stderr)
        file_value = progress
    return totals, store


def power_cuts(binary, work, count, rng):
    live = os.path.join(work, "live", "store.db")
    os.makedirs(os.path.dirname(live))
    script = os.path.join(work, "cuts.play")
    writing_script(script, 1, 200000)
    game = Game(binary, live, script, 1)
    copies = []
    for i in range(count):
        time.sleep(rng.uniform(0.005, 0.08))
        folder = os.path.join(work, "cuts", str(i))
        os.makedirs(folder)
        # Each file as it stands on the disk at its own moment: the two may disagree.
        parts = [("", live), ("-wal", live + "-wal")]
        rng.shuffle(parts)
        for suffix, source in parts:
            try:
                shutil.copyfile(source, os.path.join(folder, "store.db" + suffix))
            except FileNotFoundError:
                pass
            time.sleep(rng.uniform(0, 0.004))
        copies.append(os.path.join(folder, "store.db"))
    game.kill()

    totals = dict(copies=0, copies_opened=0, copies_moved_aside=0, copies_crashed=0)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
    for copy in copies:
        totals["copies"] += 1
        r = subprocess.run([binary, "--headless", "--store", copy, "--script", "-"], input=b"dump store\nquit\n",
                           capture_output=True, env=env, timeout=60)
        err = r.stderr.decode("utf-8", "replace")
        if r.returncode != 0:
            totals["copies_crashed"] += 1
            print(f"copy {copy}: status {r.returncode}\n{err}", file=sys.stderr)
            continue
        try:
            json.loads(r.stdout.decode("utf-8"))
        except ValueError:
            totals["copies_crashed"] += 1
            print(f"copy {copy}: no store dump\n{err}", file=sys.stderr)
            continue
        totals["copies_opened"] += 1
        if "is not a readable save" in err:
            totals["copies_moved_aside"] += 1
    return totals


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("binary")
    ap.add_argument("--kills", type=int, default=200)
    ap.add_argument("--copies", type=int, default=100)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="arcflip-crash-")
    started = time.time()
    try:
        k, store = kills(args.binary, work, args.kills, rng)
        # The last start, run to its end: the save comes through a clean exit whole.
        r = subprocess.run([args.binary, "--headless", "--store", store, "--script", "-"],
                           input=b"dump store\nquit\n", capture_output=True, timeout=60,
                           env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                                    ALSOFT_DRIVERS="null"))
        clean_exit = r.returncode == 0 and os.path.getsize(store + "-wal") == 0 \
            if os.path.exists(store + "-wal") else r.returncode == 0
        c = power_cuts(args.binary, work, args.copies, rng)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"work folder: {work}")
    print(f"crash test (seed {seed}, {time.time() - started:.0f} s)")
    print(f"  kills: {k['kills']}, durable reports checked: {k['acknowledged_flushes']}, "
          f"starts checked: {k['starts_checked']}")
    print(f"  integrity failures: {k['integrity_failures']}")
    print(f"  acknowledged writes lost: {k['acknowledged_lost']}")
    print(f"  torn writes: {k['torn_writes']}, starts that misread the save: {k['start_misreads']}, "
          f"saves moved aside: {k['moved_aside']}")
    print(f"  clean exit after the kills: {'ok, no log left' if clean_exit else 'FAILED'}")
    print(f"  power-cut copies: {c['copies']}, opened: {c['copies_opened']} "
          f"(moved aside as damaged: {c['copies_moved_aside']}), crashed or refused: {c['copies_crashed']}")
    bad = k["integrity_failures"] + k["acknowledged_lost"] + k["torn_writes"] + k["start_misreads"] + \
        k["moved_aside"] + c["copies_crashed"] + (0 if clean_exit else 1)
    if k["acknowledged_flushes"] == 0:
        print("  no durable flush was reported before any kill: nothing was checked", file=sys.stderr)
        bad += 1
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
