#!/usr/bin/python3
"""The arcs' balance as bots play them: survival over seeds, units earned, runs to the first
purchase, heavy enemies shot down, the boss's lifetime. Writes a table (balance.md), the
raw runs (runs.csv) and survival curves as PNG, and says which of the targets hold.

    tools/balance.py build/arcflip [--seeds 30] [--jobs 4] [--out build/balance]
"""
import argparse
import concurrent.futures
import csv
import os
import re
import statistics
import subprocess
import sys

ARCS = ["arc_TEMP0", "S", "S1", "S2", "A", "A1", "A11"]
BRANCHES = {"S": ["arc_TEMP0", "S", "S1", "S2"], "A": ["arc_TEMP0", "A", "A1", "A11"]}
BOTS = ["random", "reactive:0.15", "reactive:0.25", "reactive:0.35"]
FIRST_PRICE = 100      # the cheapest thing on the map
BOSS_LAST_PHASE = 100  # seconds into the boss fight when its spawner returns
LINE = re.compile(r"bot: run=(\d+) arc=(\S+) seconds=([0-9.]+) score=([0-9.]+) end=(\w+) heavy=(\d+)/(\d+)")


def play(binary, arc, bot, seed, limit, runs=1):
    args = [binary, "--headless", "--store", ":memory:", "--seed", str(seed), "--scene", arc,
            "--bot", bot, "--bot-limit", str(limit), "--bot-runs", str(runs), "--ads", "off"]
    p = subprocess.run(args, capture_output=True, text=True, timeout=600)
    if p.returncode != 0:
        sys.exit(f"balance: {' '.join(args)} ended with {p.returncode}:\n{p.stderr[-2000:]}")
    out = []
    for line in p.stdout.splitlines():
        m = LINE.fullmatch(line.strip())
        if m:
            out.append(dict(arc=arc, bot=bot, seed=seed, run=int(m[1]), seconds=float(m[3]), score=float(m[4]),
                            end=m[5], heavy_killed=int(m[6]), heavy_seen=int(m[7])))
    if len(out) != runs:
        sys.exit(f"balance: {' '.join(args)} wrote {len(out)} of {runs} runs")
    return out


def share(xs, pred):
    return sum(1 for x in xs if pred(x)) / len(xs) if xs else 0.0


def survival_png(path, arc, by_bot, limit):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots(figsize=(7, 4), dpi=100)
    styles = {"random": ("0.5", ":"), "reactive:0.15": ("tab:green", "-"), "reactive:0.25": ("tab:blue", "-"),
              "reactive:0.35": ("tab:red", "--")}
    for bot, rows in by_bot.items():
        secs = sorted(r["seconds"] for r in rows)
        n = len(secs)
        xs, ys = [0.0], [1.0]
        for i, s in enumerate(secs):
            xs += [s, s]
            ys += [ys[-1], 1 - (i + 1) / n]
        xs.append(limit)
        ys.append(ys[-1])
        color, style = styles.get(bot, ("k", "-"))
        ax.plot(xs, ys, style, color=color, label=bot, drawstyle="default")
    ax.set_xlim(0, limit)
    ax.set_ylim(0, 1.02)
    ax.set_xlabel("seconds of play")
    ax.set_ylabel("share of runs still alive")
    ax.set_title(f"{arc}: survival over {n} seeds")
    ax.grid(alpha=0.3)
    ax.legend(loc="upper right")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def medians_png(path, table):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots(figsize=(7, 4), dpi=100)
    for name, arcs in BRANCHES.items():
        ax.plot(range(len(arcs)), [table[(a, "reactive:0.25")]["median"] for a in arcs], "o-", label=f"branch {name}")
        for i, a in enumerate(arcs):
            ax.annotate(a, (i, table[(a, "reactive:0.25")]["median"]), textcoords="offset points", xytext=(4, 4),
                        fontsize=8)
    ax.set_xticks(range(4))
    ax.set_xticklabels(["first", "second", "third", "fourth"])
    ax.set_ylabel("median seconds survived")
    ax.set_title("reactive 0.25 s: median survival along each branch")
    ax.grid(alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--seeds", type=int, default=30)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--out", default="build/balance")
    ap.add_argument("--limit", type=float, default=240, help="seconds after which a run counts as survived")
    ap.add_argument("--purchase-seeds", type=int, default=10)
    ap.add_argument("--purchase-runs", type=int, default=15)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)

    jobs = [(arc, bot, seed) for arc in ARCS for bot in BOTS for seed in range(1, a.seeds + 1)]
    rows = []
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        done = pool.map(lambda j: play(a.binary, j[0], j[1], j[2], a.limit), jobs)
        purchases = list(pool.map(lambda s: play(a.binary, "arc_TEMP0", "reactive:0.35", 1000 + s, a.limit,
                                                 a.purchase_runs), range(a.purchase_seeds)))
        for r in done:
            rows += r

    with open(os.path.join(a.out, "runs.csv"), "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0].keys()))
        w.writeheader()
        w.writerows(rows)

    table = {}
    for arc in ARCS:
        for bot in BOTS:
            rs = [r for r in rows if r["arc"] == arc and r["bot"] == bot]
            secs = [r["seconds"] for r in rs]
            played = sum(secs)
            table[(arc, bot)] = dict(
                median=statistics.median(secs),
                q1=statistics.quantiles(secs, n=4)[0], q3=statistics.quantiles(secs, n=4)[2],
                alive10=share(secs, lambda s: s >= 10),
                upm=60 * sum(r["score"] for r in rs) / played if played else 0,
                won=[r["seconds"] for r in rs if r["end"] == "won"],
                limit=share(rs, lambda r: r["end"] == "limit"),
                heavy=(sum(r["heavy_killed"] for r in rs), sum(r["heavy_seen"] for r in rs)))

    # Runs, one after another on one save, until the units reach the first price.
    to_price = []
    for runs in purchases:
        total, n = 0.0, None
        for r in runs:
            total += r["score"]
            if total >= FIRST_PRICE:
                n = r["run"]
                break
        to_price.append(n)

    out = []
    out.append(f"# Balance: {a.seeds} seeds an arc, runs end at {a.limit:g} s\n")
    out.append("| arc | bot | median s | quartiles s | alive at 10 s | units/min | heavy shot down | boss down at s | "
               "reached limit |")
    out.append("|---|---|---|---|---|---|---|---|---|")
    for arc in ARCS:
        for bot in BOTS:
            t = table[(arc, bot)]
            boss = ("-" if arc != "A11" else
                    (", ".join(f"{s:.0f}" for s in sorted(t["won"])[:5]) + (" ..." if len(t["won"]) > 5 else "")
                     if t["won"] else "never"))
            out.append(f"| {arc} | {bot} | {t['median']:.1f} | {t['q1']:.1f}-{t['q3']:.1f} | {100 * t['alive10']:.0f}% "
                       f"| {t['upm']:.1f} | {t['heavy'][0]}/{t['heavy'][1]} | {boss} | {100 * t['limit']:.0f}% |")
    reached = [n for n in to_price if n is not None]
    out.append("")
    out.append(f"Runs of arc_TEMP0 (reactive 0.35 s, one save, {a.purchase_seeds} seeds) to the first "
               f"{FIRST_PRICE} units: " + ", ".join(str(n) if n else f">{a.purchase_runs}" for n in to_price))

    checks = []
    for name, arcs in BRANCHES.items():
        meds = [table[(x, "reactive:0.25")]["median"] for x in arcs]
        checks.append((all(x > y for x, y in zip(meds, meds[1:])),
                       f"branch {name}: median survival at 0.25 s falls arc after arc: "
                       + " > ".join(f"{m:.1f}" for m in meds)))
    a10 = table[("arc_TEMP0", "reactive:0.35")]["alive10"]
    checks.append((a10 >= 0.8, f"arc_TEMP0: a 0.35 s player alive at 10 s in {100 * a10:.0f}% of tries (>= 80%)"))
    worst = max((n if n else a.purchase_runs + 1) for n in to_price)
    med = statistics.median((n if n else a.purchase_runs + 1) for n in to_price)
    checks.append((med <= 10, f"first purchase after a median {med:g} runs, at worst "
                   f"{worst if worst <= a.purchase_runs else '>' + str(a.purchase_runs)} (median <= 10)"))
    for arc in ARCS:
        k, n = (sum(table[(arc, b)]["heavy"][0] for b in BOTS), sum(table[(arc, b)]["heavy"][1] for b in BOTS))
        checks.append((k > 0 or n == 0, f"{arc}: heavy enemies shot down {k} of {n}"))
    good = [r for r in rows if r["arc"] == "A11" and r["bot"] == "reactive:0.15"]
    downs = sorted(r["seconds"] for r in good if r["end"] == "won")
    lasted = sum(1 for r in good if r["seconds"] >= BOSS_LAST_PHASE)
    checks.append((lasted > 0 and all(s >= BOSS_LAST_PHASE for s in downs),
                   "A11: against reactive 0.15 s the boss "
                   + (f"went down at {', '.join(f'{s:.0f}' for s in downs)} s" if downs else "never went down")
                   + f"; {lasted} of {len(good)} runs reached "
                   f"its last phase at {BOSS_LAST_PHASE} s (none may end it sooner)"))
    out.append("")
    out += [("PASS " if ok else "FAIL ") + text for ok, text in checks]

    text = "\n".join(out) + "\n"
    with open(os.path.join(a.out, "balance.md"), "w") as f:
        f.write(text)
    print(text, end="")

    try:
        for arc in ARCS:
            survival_png(os.path.join(a.out, f"survival-{arc}.png"), arc,
                         {b: [r for r in rows if r["arc"] == arc and r["bot"] == b] for b in BOTS}, a.limit)
        medians_png(os.path.join(a.out, "medians.png"), table)
        print(f"plots: {a.out}/survival-*.png, {a.out}/medians.png")
    except ImportError:
        print("balance: no matplotlib for /usr/bin/python3 (tools/setup.sh balance installs it); no plots")
    return 0 if all(ok for ok, _ in checks) else 1


if __name__ == "__main__":
    sys.exit(main())
