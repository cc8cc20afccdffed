#!/usr/bin/env python3
# `make server-load`: simulated players sign in and submit runs the real game recorded
# (bots), verified by the real game, against two servers over a PostgreSQL primary and
# standby on 127.0.0.1. Then the same under faults: a server and the primary killed with
# SIGKILL mid-load while clients retry; every acknowledged record must arrive, each once.
# Bounded in count and time; prints `NAME: VALUE UNIT` lines.
import argparse
import base64
import http.client
import json
import os
import subprocess
import sys
import threading
import time
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def env_of(d):
    out = {}
    with open(os.path.join(d, "env")) as f:
        for line in f:
            k, _, v = line.strip().partition("=")
            out[k] = v.strip('"')
    return out


class Client:
    """One player's keep-alive connection to one server."""

    def __init__(self, base):
        self.host, self.port = base.split("//")[1].split(":")
        self.c = None

    def call(self, method, path, body=None, token=None):
        h = {"Content-Type": "application/json"}
        if token:
            h["Authorization"] = "Bearer " + token
        for attempt in range(2):
            try:
                if self.c is None:
                    self.c = http.client.HTTPConnection(self.host, int(self.port), timeout=10)
                self.c.request(method, path, body=json.dumps(body) if body is not None else None, headers=h)
                r = self.c.getresponse()
                data = r.read()
                return r.status, json.loads(data) if data else None
            except (OSError, http.client.HTTPException, ValueError):
                self.close()
                if attempt == 1:
                    return 0, None
        return 0, None

    def close(self):
        if self.c:
            self.c.close()
        self.c = None


def bot_runs(build, d, seeds):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null", SDL_VIDEODRIVER="dummy")
    runs = []
    for seed in seeds:
        store = os.path.join(d, "bots", str(seed), "store.db")
        os.makedirs(os.path.dirname(store), exist_ok=True)
        subprocess.run([os.path.join(build, "arcflip"), "--headless", "--store", store, "--bot", "reactive:0.25",
                        "--bot-runs", "2", "--seed", str(seed), "--scene", "arc_TEMP0"], env=env, check=True,
                       capture_output=True, timeout=120)
        folder = os.path.join(os.path.dirname(store), "recordings", "last")
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            out = subprocess.run([os.path.join(build, "arcflip"), "--verify", path], capture_output=True, text=True)
            v = json.loads(out.stdout.strip().splitlines()[-1])
            with open(path, "rb") as f:
                runs.append((base64.b64encode(f.read()).decode(), v["scene"], v["score"], v["seconds"]))
    return runs


def sign_in(client, i):
    while True:
        status, j = client.call("POST", "/v1/signin", {"device": "load-%s-%d" % (uuid.uuid4().hex, i),
                                                        "name": "Load%d" % i})
        if status == 200:
            return j
        time.sleep(0.1)


def percentile(xs, p):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(len(xs) * p))] if xs else 0


def wait_verdicts(servers, sent, deadline):
    """sent: list of (token, report, score). Returns the verdicts by report."""
    verdicts = {}
    clients = [Client(s) for s in servers]
    while time.time() < deadline and len(verdicts) < len(sent):
        for k, (token, report, _) in enumerate(sent):
            if report in verdicts:
                continue
            status, j = clients[k % len(clients)].call("GET", "/v1/scores/" + report, token=token)
            if status in (200, 422):
                verdicts[report] = (status, j)
        time.sleep(0.2)
    return verdicts


def load(servers, runs, players, per_player, seconds):
    lat, sent, lock = [], [], threading.Lock()
    stop_at = time.time() + seconds

    def player(i):
        c = Client(servers[i % len(servers)])
        me = sign_in(c, i)
        for k in range(per_player):
            if time.time() > stop_at:
                break
            data, scene, score, _ = runs[(i + k) % len(runs)]
            report = uuid.uuid4().hex
            t0 = time.perf_counter()
            status, j = c.call("POST", "/v1/scores", {"report": report, "board": scene, "score": score,
                                                     "recording": data}, me["token"])
            dt = (time.perf_counter() - t0) * 1000
            if status == 202:
                with lock:
                    lat.append(dt)
                    sent.append((me["token"], report, score))
        c.close()

    t0 = time.perf_counter()
    threads = [threading.Thread(target=player, args=(i,)) for i in range(players)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return lat, sent, time.perf_counter() - t0


def faults(d, build, servers, runs, players, per_player, env):
    """Clients retry each report until acknowledged while a server and the primary die."""
    acked, lock = [], threading.Lock()
    tries = [0]

    def player(i):
        clients = [Client(s) for s in servers]
        me = None
        while me is None:
            for c in clients:
                status, j = c.call("POST", "/v1/signin", {"device": "fault-%d-%s" % (i, uuid.uuid4().hex[:8])})
                if status == 200:
                    me = j
                    break
            else:
                time.sleep(0.2)
        for k in range(per_player):
            data, scene, score, _ = runs[(i * 7 + k) % len(runs)]
            report = uuid.uuid4().hex
            n = 0
            until = time.time() + 60
            while time.time() < until:
                c = clients[(i + n) % len(clients)]  # a retry may go to the other server
                n += 1
                status, j = c.call("POST", "/v1/scores", {"report": report, "board": scene, "score": score,
                                                         "recording": data}, me["token"])
                if status in (200, 202):
                    with lock:
                        acked.append((me["token"], report, score, me["player"]))
                        tries[0] += n
                    break
                time.sleep(0.05)
            time.sleep(0.15)  # a player's pace: the kills land mid-stream
        for c in clients:
            c.close()

    threads = [threading.Thread(target=player, args=(i,)) for i in range(players)]
    for t in threads:
        t.start()
    time.sleep(1.5)
    pid = int(open(os.path.join(d, "server1.pid")).read())
    os.kill(pid, 9)
    time.sleep(0.5)
    subprocess.run([os.path.join(ROOT, "tools", "server.sh"), "restart", d, "1"], check=True)
    time.sleep(1.5)
    subprocess.run([os.path.join(ROOT, "tools", "server.sh"), "pg-kill", d], check=True)
    time.sleep(0.5)
    subprocess.run([os.path.join(ROOT, "tools", "server.sh"), "pg-start", d], check=True)
    for t in threads:
        t.join()
    return acked, tries[0]


def psql(env, sql):
    return subprocess.run(["/usr/lib/postgresql/15/bin/psql", "-tA", env["PRIMARY"], "-c", sql],
                          env=dict(os.environ, PGPASSFILE=env["PGPASSFILE"]), capture_output=True, text=True,
                          check=True).stdout.strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--players", type=int, default=32)
    ap.add_argument("--per-player", type=int, default=40)
    ap.add_argument("--seconds", type=float, default=30)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    d = os.path.join(build, "server-load")
    server_sh = os.path.join(ROOT, "tools", "server.sh")
    subprocess.run([server_sh, "stop", d, "--remove"], capture_output=True)
    subprocess.run(["rm", "-rf", d], check=True)
    os.environ["ARCFLIP_SERVER_ARGS"] = "--rate 100000 --burst 100000 --max-connections 1024 --verify-workers 3"
    try:
        subprocess.run([server_sh, "start", d, build, "2"], check=True, capture_output=True)
        env = env_of(d)
        servers = [env["SERVER1"], env["SERVER2"]]
        runs = bot_runs(build, d, [3, 4, 5])

        # More players at once until p99 passes 50 ms: the figure is the most submissions a
        # second served within it.
        best = None
        for players in (4, 8, 16, 32):
            lat, sent, took = load(servers, runs, players, args.per_player, args.seconds)
            verdicts = wait_verdicts(servers, sent, time.time() + 180)
            ok = sum(1 for s, _ in verdicts.values() if s == 200)
            rate, p99 = len(sent) / took, percentile(lat, 0.99)
            print("load: %d players, %d submissions acknowledged in %.2f s (%.0f/s), p50 %.1f ms, p99 %.1f ms; "
                  "%d verified, %d refused, %d without verdict"
                  % (players, len(sent), took, rate, percentile(lat, 0.5), p99, ok, len(verdicts) - ok,
                     len(sent) - len(verdicts)))
            if ok != len(sent):
                print("server-load: a verified run was not recorded", file=sys.stderr)
                return 1
            if p99 <= 50 and (best is None or rate > best[0]):
                best = (rate, p99, players)
        stats = [Client(s).call("GET", "/v1/stats")[1] for s in servers]
        ms = sum(s["verifyMs"] for s in stats)
        secs = sum(s["verifiedSeconds"] for s in stats)
        if best:
            print("server_submits_per_s: %.0f submits/s" % best[0])
            print("server_submit_p99_ms: %.1f ms" % best[1])
        else:
            print("server_submits_per_s: 0 submits/s (no load kept p99 within 50 ms)")
        print("verify_ms_per_run_minute: %.1f ms" % (ms / (secs / 60) if secs else 0))

        acked, tries = faults(d, build, servers, runs, 16, 40, env)
        verdicts = wait_verdicts(servers, [(t, r, s) for t, r, s, _ in acked], time.time() + 180)
        reports = "','".join(r for _, r, _, _ in acked)
        stored = int(psql(env, "SELECT count(*) FROM services_reports WHERE report_id IN ('%s')" % reports))
        pending = int(psql(env, "SELECT count(*) FROM services_pending"))
        lost = sum(1 for _, r, _, _ in acked if verdicts.get(r, (0,))[0] != 200)
        best = {}
        for _, _, s, p in acked:
            best[p] = max(best.get(p, 0), s)
        rows = psql(env, "SELECT player_id, score FROM services_best WHERE player_id IN ('%s')"
                    % "','".join(best)).splitlines()
        on_board = {r.split("|")[0]: int(r.split("|")[1]) for r in rows if r}
        wrong = sum(1 for p, s in best.items() if on_board.get(p) != s)
        print("faults: server 1 and the primary killed with SIGKILL mid-load; %d reports acknowledged after %d "
              "tries, %d stored, %d recorded, %d still waiting, %d players' bests wrong"
              % (len(acked), tries, stored, len(acked) - lost, pending, wrong))
        print("server_fault_acknowledged: %d reports" % len(acked))
        print("server_fault_lost: %d reports" % lost)
        print("server_fault_duplicates: %d reports" % (stored - len(acked)))
        status = 0 if lost == 0 and stored == len(acked) and wrong == 0 and pending == 0 and best else 1
        return status
    finally:
        subprocess.run([server_sh, "stop", d, "--remove"], capture_output=True)


sys.exit(main())
