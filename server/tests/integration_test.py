#!/usr/bin/env python3
# The server through real HTTP against the real PostgreSQL primary and its hot standby, two
# servers at once: tools/server-test.sh starts them and passes their folder.
import base64
import hashlib
import hmac
import http.client
import json
import os
import subprocess
import sys
import time
import unittest
import urllib.parse
import uuid

DIR = os.environ["ARCFLIP_SERVER_DIR"]
BUILD = os.environ["ARCFLIP_BUILD"]
ENV = {}
with open(os.path.join(DIR, "env")) as f:
    for line in f:
        k, _, v = line.strip().partition("=")
        ENV[k] = v.strip('"')
SERVERS = [ENV["SERVER1"], ENV["SERVER2"]]


def call(base, method, path, body=None, token=None, raw=None, headers=None):
    u = urllib.parse.urlparse(base)
    c = http.client.HTTPConnection(u.hostname, u.port, timeout=30)
    h = dict(headers or {})
    if token:
        h["Authorization"] = "Bearer " + token
    data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
    if data is not None:
        h["Content-Type"] = "application/json"
    c.request(method, path, body=data, headers=h)
    r = c.getresponse()
    text = r.read()
    c.close()
    try:
        return r.status, json.loads(text)
    except ValueError:
        return r.status, text


def device():
    return "dev-" + uuid.uuid4().hex


def sign_in(name=None, dev=None, server=0):
    body = {"device": dev or device()}
    if name:
        body["name"] = name
    status, j = call(SERVERS[server], "POST", "/v1/signin", body)
    assert status == 200, j
    return j


def recording(scene, score, forged=False, seconds=60):
    rec = {"scene": scene, "score": score, "seconds": seconds, "forged": forged}
    return base64.b64encode(json.dumps(rec).encode()).decode()


def verdict(token, report, server=0):
    # A score is acknowledged when stored; its answer becomes the replay's verdict.
    for _ in range(400):
        status, j = call(SERVERS[server], "GET", "/v1/scores/" + report, token=token)
        if status != 202:
            return status, j
        time.sleep(0.025)
    raise AssertionError("no verdict for " + report)


def submit(token, board, score, rec=None, report=None, server=0):
    report = report or uuid.uuid4().hex
    status, j = call(SERVERS[server], "POST", "/v1/scores",
                     {"report": report, "board": board, "score": score,
                      "recording": rec if rec is not None else recording(board, score)}, token)
    if status != 202:
        return status, j
    assert j == {"accepted": True, "report": report, "state": "verifying"}, j
    status, j = verdict(token, report, server)
    if status == 200:
        j = {k: v for k, v in j.items() if k not in ("verifyMs",)}
    return status, j


def real_runs():
    # Runs the real game plays by itself (a bot), headless, and records.
    store = os.path.join(DIR, "bot", "store.db")
    if not os.path.isdir(os.path.join(DIR, "bot", "recordings")):
        os.makedirs(os.path.dirname(store), exist_ok=True)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null", SDL_VIDEODRIVER="dummy")
        subprocess.run([os.path.join(BUILD, "arcflip"), "--headless", "--store", store, "--bot", "reactive:0.25",
                        "--bot-runs", "3", "--seed", "11", "--scene", "arc_TEMP0"], env=env, check=True,
                       capture_output=True, timeout=120)
    folder = os.path.join(DIR, "bot", "recordings", "last")
    runs = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        out = subprocess.run([os.path.join(BUILD, "arcflip"), "--verify", os.path.join(folder, name)],
                             capture_output=True, text=True)
        runs.append((data, json.loads(out.stdout.strip().splitlines()[-1])))
    return runs


def psql(conninfo, sql):
    env = dict(os.environ, PGPASSFILE=ENV["PGPASSFILE"])
    return subprocess.run(["/usr/lib/postgresql/15/bin/psql", "-tA", conninfo, "-c", sql], env=env,
                          capture_output=True, text=True, check=True).stdout.strip()


def fresh_board():
    return "b" + uuid.uuid4().hex[:12]


class SignIn(unittest.TestCase):
    def test_a_device_keeps_its_player_and_may_rename_it(self):
        dev = device()
        first = sign_in("Ziku", dev)
        again = sign_in(None, dev, server=1)
        self.assertEqual(first["player"], again["player"])
        self.assertEqual(again["name"], "Ziku")
        renamed = sign_in("Игрок-7", dev)
        self.assertEqual(renamed["name"], "Игрок-7")
        self.assertNotEqual(sign_in("Ziku")["player"], first["player"])
        # The store keeps the device id's hash, not the id.
        stored = psql(ENV["PRIMARY"], "SELECT count(*) FROM services_devices WHERE device_hash = '%s'"
                      % hashlib.sha256(dev.encode()).hexdigest())
        self.assertEqual(stored, "1")

    def test_bad_names_and_devices_are_refused_with_reasons(self):
        for body, code in [({"device": device(), "name": "ab"}, "bad_name"),
                           ({"device": device(), "name": "x" * 21}, "bad_name"),
                           ({"device": device(), "name": "a'); DROP TABLE services_best;--"}, "bad_name"),
                           ({"device": device(), "name": 7}, "malformed_body"),
                           ({"device": "short"}, "bad_device"),
                           ({"device": "dev-" + "x" * 200}, "bad_device"),
                           ({"device": "dev 0123456789abcdef"}, "bad_device"),
                           ({"name": "Ziku"}, "malformed_body")]:
            status, j = call(SERVERS[0], "POST", "/v1/signin", body)
            self.assertEqual((status, j["error"]), (400, code), body)
            self.assertTrue(j["message"])

    def test_forged_and_expired_tokens_are_refused(self):
        who = sign_in("Forger")
        token = who["token"]
        mac = token.rsplit(".", 1)[1]
        other = sign_in("Victim")["player"]
        with open(os.path.join(DIR, "secret"), "rb") as f:
            secret = f.read().strip()
        body = "v1.%s.%d" % (who["player"], int(time.time()) - 5)
        expired = body + "." + hmac.new(secret, body.encode(), hashlib.sha256).hexdigest()
        cases = [("v1.%s.%s.%s" % (other, token.split(".")[2], mac), "bad_token"),
                 (token[:-1] + ("0" if token[-1] != "0" else "1"), "bad_token"),
                 ("v1.%s.99999999999.%s" % (who["player"], mac), "bad_token"),
                 ("nonsense", "bad_token"),
                 (expired, "token_expired")]
        for t, code in cases:
            for path, method in [("/v1/scores", "POST"), ("/v1/refresh", "POST"), ("/v1/boards/arc_TEMP0/around", "GET")]:
                status, j = call(SERVERS[1], method, path, {"report": "r", "board": "arc_TEMP0", "score": 1,
                                                             "recording": recording("arc_TEMP0", 1)}, t)
                self.assertEqual((status, j["error"]), (401, code), (t, path))
        status, j = call(SERVERS[0], "GET", "/v1/boards/arc_TEMP0/around")
        self.assertEqual((status, j["error"]), (401, "no_token"))
        # A valid token refreshes into a later one that works on the other server.
        status, j = call(SERVERS[0], "POST", "/v1/refresh", token=token)
        self.assertEqual(status, 200)
        self.assertGreaterEqual(j["expiresAt"], who["expiresAt"])
        self.assertEqual(call(SERVERS[1], "GET", "/v1/boards/arc_TEMP0/around", token=j["token"])[0], 200)


class Boards(unittest.TestCase):
    def test_top_best_per_player_ties_by_first_reach_around_me(self):
        board = fresh_board()
        players = [sign_in("Pl%d" % i) for i in range(7)]
        scores = [50, 80, 80, 10, 95, 30, 80]
        for i, (p, s) in enumerate(zip(players, scores)):
            status, j = submit(p["token"], board, s, server=i % 2)
            self.assertEqual(status, 200, j)
            self.assertTrue(j["recorded"])
        # A lower score later does not replace a best; a higher one does, and moves its time.
        status, j = submit(players[0]["token"], board, 20)
        self.assertEqual((status, j["best"], j["improved"]), (200, 50, False))
        status, j = submit(players[3]["token"], board, 60)
        self.assertEqual((status, j["best"], j["improved"], j["rank"]), (200, 60, True, 5))

        want = [(4, 95), (1, 80), (2, 80), (6, 80), (3, 60), (0, 50), (5, 30)]
        top = self.wait_top(board, 7, [s for _, s in want])
        self.assertEqual(top["players"], 7)
        got = [(e["rank"], e["player"], e["score"]) for e in top["entries"]]
        self.assertEqual(got, [(r + 1, players[i]["player"], s) for r, (i, s) in enumerate(want)])
        times = [e["reachedAt"] for e in top["entries"][1:4]]
        self.assertEqual(times, sorted(times))  # the three 80s in the order they were reached
        self.assertTrue(all(e["name"] == "Pl%d" % i for e, (i, _) in zip(top["entries"], want)))
        status, j = call(SERVERS[1], "GET", "/v1/boards/%s?top=3" % board)
        self.assertEqual([e["score"] for e in j["entries"]], [95, 80, 80])

        status, j = call(SERVERS[0], "GET", "/v1/boards/%s/around?n=2" % board, token=players[6]["token"])
        self.assertEqual(status, 200)
        self.assertEqual(j["rank"], 4)
        self.assertEqual([(e["rank"], e["score"]) for e in j["entries"]], [(2, 80), (3, 80), (4, 80), (5, 60), (6, 50)])
        status, j = call(SERVERS[0], "GET", "/v1/boards/%s/around?n=3" % board, token=players[4]["token"])
        self.assertEqual([e["rank"] for e in j["entries"]], [1, 2, 3, 4])
        status, j = call(SERVERS[0], "GET", "/v1/boards/%s/around" % board, token=sign_in("Nobody")["token"])
        self.assertEqual((j["rank"], j["entries"]), (None, []))

    def wait_top(self, board, n, scores=None):
        # Board reads go to the standby, which follows the primary within moments.
        for _ in range(200):
            status, j = call(SERVERS[0], "GET", "/v1/boards/%s?top=10" % board)
            self.assertEqual(status, 200)
            if len(j["entries"]) == n and (scores is None or [e["score"] for e in j["entries"]] == scores):
                return j
            time.sleep(0.05)
        self.fail("the board never showed %d records %s" % (n, scores or ""))

    def test_reads_come_from_the_hot_standby(self):
        self.assertEqual(psql(ENV["STANDBY"], "SELECT pg_is_in_recovery()"), "t")
        board = fresh_board()
        p = sign_in("Reader")
        self.assertEqual(submit(p["token"], board, 42)[0], 200)
        self.wait_top(board, 1, [42])
        self.assertEqual(psql(ENV["STANDBY"], "SELECT score FROM services_best WHERE board = '%s'" % board), "42")

    def test_recordings_are_kept_for_the_best_only_and_can_be_watched(self):
        board = fresh_board()  # the servers keep 3 a board in the tests
        ps = [sign_in("Wa%d" % i) for i in range(5)]
        for p, s in zip(ps, [10, 20, 30, 40, 50]):
            self.assertEqual(submit(p["token"], board, s)[0], 200)
        top = self.wait_top(board, 5, [50, 40, 30, 20, 10])
        self.assertEqual([e["watch"] for e in top["entries"]], [True, True, True, False, False])
        best = top["entries"][0]
        status, j = call(SERVERS[1], "GET", "/v1/boards/%s/recordings/%s" % (board, best["player"]))
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(base64.b64decode(j["recording"]))["score"], 50)
        status, j = call(SERVERS[1], "GET", "/v1/boards/%s/recordings/%s" % (board, top["entries"][4]["player"]))
        self.assertEqual((status, j["error"]), (404, "no_recording"))


class VerifiedScores(unittest.TestCase):
    def test_only_recordings_that_replay_to_the_score_count(self):
        board = fresh_board()
        p = sign_in("Cheater")
        cases = [(recording(board, 500, forged=True), 500, "not_verified"),   # the replay departs
                 (recording(board, 90), 500, "not_reproduced"),               # replays, to another score
                 (recording("A11", 500), 500, "not_reproduced"),              # another arc's run
                 (base64.b64encode(b"not a recording").decode(), 5, "not_verified"),
                 (base64.b64encode(json.dumps({"scene": board, "score": 5, "version": "9.9"}).encode()).decode(), 5,
                  "not_verified")]
        for rec, score, code in cases:
            status, j = submit(p["token"], board, score, rec)
            self.assertEqual((status, j["error"]), (422, code), j)
        status, j = call(SERVERS[0], "GET", "/v1/boards/" + board)
        self.assertEqual(j["entries"], [])
        self.assertEqual(psql(ENV["PRIMARY"], "SELECT count(*) FROM services_best WHERE board = '%s'" % board), "0")

    def test_real_recordings_of_the_game_verify_and_forgeries_do_not(self):
        runs = real_runs()
        self.assertGreaterEqual(len(runs), 2)
        p = sign_in("RealBot")
        best = 0
        for data, v in runs:
            self.assertTrue(v["verified"], v)
            best = max(best, v["score"])
            status, j = submit(p["token"], v["scene"], v["score"], base64.b64encode(data).decode())
            self.assertEqual(status, 200, j)
            self.assertEqual(j["score"], v["score"])
            self.assertEqual(j["best"], best)
        data, v = runs[0]
        status, j = submit(p["token"], v["scene"], v["score"] + 1, base64.b64encode(data).decode())
        self.assertEqual((status, j["error"]), (422, "not_reproduced"))
        status, j = submit(p["token"], "A11", v["score"], base64.b64encode(data).decode())
        self.assertEqual((status, j["error"]), (422, "not_reproduced"))
        # A forged recording: an input moved, or the file cut short.
        forged = bytearray(data)
        forged[len(forged) // 2] ^= 0x5A
        for bad in (bytes(forged), data[: len(data) // 2]):
            status, j = submit(p["token"], v["scene"], v["score"], base64.b64encode(bad).decode())
            self.assertEqual((status, j["error"]), (422, "not_verified"), j)

    def test_a_report_sent_twice_counts_once_and_is_answered_alike(self):
        board = fresh_board()
        p = sign_in("Retrier")
        report = uuid.uuid4().hex
        first = submit(p["token"], board, 70, report=report, server=0)
        self.assertEqual(first[0], 200)
        status, again = call(SERVERS[1], "POST", "/v1/scores", {"report": report, "board": board, "score": 70,
                                                                "recording": recording(board, 70)}, p["token"])
        self.assertEqual(status, 200, "a report already answered gets its answer again")
        self.assertEqual({k: v for k, v in again.items() if k != "verifyMs"}, first[1])
        refused = submit(p["token"], board, 99, recording(board, 99, forged=True), report="x" + report)
        self.assertEqual(submit(p["token"], board, 99, recording(board, 99), report="x" + report), refused)
        self.assertEqual(psql(ENV["PRIMARY"], "SELECT count(*) FROM services_reports WHERE report_id = '%s'" % report),
                         "1")

    def test_malformed_and_oversized_bodies(self):
        t = sign_in("Sloppy")["token"]
        good = {"report": "r1", "board": "arc_TEMP0", "score": 1, "recording": recording("arc_TEMP0", 1)}
        for raw, code in [(b"{", "malformed_body"), (b"[1,2]", "malformed_body"), (b"", "malformed_body"),
                          (json.dumps(dict(good, score="1")).encode(), "bad_score"),
                          (json.dumps(dict(good, score=-1)).encode(), "bad_score"),
                          (json.dumps(dict(good, score=2 ** 31)).encode(), "bad_score"),
                          (json.dumps(dict(good, score=1.5)).encode(), "bad_score"),
                          (json.dumps(dict(good, board="../etc")).encode(), "bad_id"),
                          (json.dumps(dict(good, report="")).encode(), "bad_id"),
                          (json.dumps(dict(good, recording="***")).encode(), "bad_recording"),
                          (json.dumps({k: v for k, v in good.items() if k != "recording"}).encode(), "malformed_body")]:
            status, j = call(SERVERS[0], "POST", "/v1/scores", raw=raw, token=t)
            self.assertEqual((status, j["error"]), (400, code), raw)
        status, j = call(SERVERS[0], "POST", "/v1/scores", raw=b"{" + b" " * (70 * 1024) + b"}", token=t)
        self.assertEqual((status, j["error"]), (413, "body_too_large"))
        status, j = call(SERVERS[0], "GET", "/v1/nowhere")
        self.assertEqual((status, j["error"]), (404, "not_found"))
        status, j = call(SERVERS[0], "DELETE", "/v1/scores")
        self.assertEqual((status, j["error"]), (405, "method_not_allowed"))


class TheGame(unittest.TestCase):
    def test_reports_of_a_launch_that_never_signed_in_arrive_with_the_next(self):
        # A bot's run ends the launch at once: its score and achievement, reported before the
        # sign-in answered, wait in the save. The next launch signs in at its first end
        # panel and delivers them, verified by the server's replay.
        work = os.path.join(DIR, "game")
        os.makedirs(work, exist_ok=True)
        store = os.path.join(work, "store.db")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null", SDL_VIDEODRIVER="dummy")
        game = [os.path.join(BUILD, "arcflip"), "--headless", "--ads", "off", "--store", store,
                "--services", SERVERS[0], "--bot", "reactive:0.2"]
        subprocess.run(game + ["--seed", "21", "--bot-runs", "1", "--scene", "arc_TEMP0"], env=env, check=True,
                       capture_output=True, timeout=120)
        import sqlite3
        db = sqlite3.connect(store)
        queued = db.execute("SELECT kind, target, score FROM services_outbox ORDER BY rowid").fetchall()
        device = db.execute("SELECT id FROM services_device").fetchone()[0]
        db.close()
        self.assertIn(("score", "arc_TEMP0", 134), queued)
        self.assertIn(("progress", "arc_completed", 0), queued)
        script = os.path.join(work, "second.script")
        with open(script, "w") as f:
            f.write("set int Loaded 1\nset int firstStart 1\nload arc_TEMP0\nwait 400\n")
        me = sign_in(dev=device)  # the save's own account
        seen = None
        for _ in range(5):
            subprocess.run(game + ["--seed", "5", "--script", script], env=env, check=True, capture_output=True,
                           timeout=120)
            db = sqlite3.connect(store)
            left = db.execute("SELECT COUNT(*) FROM services_outbox").fetchone()[0]
            db.close()
            status, seen = call(SERVERS[1], "GET", "/v1/boards/arc_TEMP0/around?n=0", token=me["token"])
            if left == 0 and seen["rank"] is not None:
                break
        self.assertEqual(left, 0, "every queued report delivered")
        best = psql(ENV["PRIMARY"], "SELECT score FROM services_best WHERE board = 'arc_TEMP0' AND player_id = '%s'"
                    % me["player"])
        self.assertGreaterEqual(int(best), 134)
        status, j = call(SERVERS[0], "GET", "/v1/achievements", token=me["token"])
        mine = next(a for a in j["achievements"] if a["achievement"] == "arc_completed")
        self.assertEqual(mine["mine"]["percent"], 100)
        first = psql(ENV["PRIMARY"], "SELECT count(*) FROM services_reports r WHERE player_id = '%s' AND "
                     "answer LIKE '%%\"score\":134%%'" % me["player"])
        self.assertEqual(first, "1", "the first launch's score, once")


class Achievements(unittest.TestCase):
    def test_unlocks_keep_their_first_time_and_percents_count_players(self):
        ach = "a" + uuid.uuid4().hex[:10]
        ps = [sign_in("Ac%d" % i) for i in range(4)]
        status, first = call(SERVERS[0], "POST", "/v1/achievements",
                             {"report": uuid.uuid4().hex, "achievement": ach, "percent": 100}, ps[0]["token"])
        self.assertEqual((status, first["unlocked"]), (200, True))
        status, j = call(SERVERS[1], "POST", "/v1/achievements",
                         {"report": uuid.uuid4().hex, "achievement": ach, "percent": 40}, ps[0]["token"])
        self.assertEqual((j["percent"], j["unlockedAt"]), (100, first["unlockedAt"]))  # never goes back
        call(SERVERS[1], "POST", "/v1/achievements", {"report": uuid.uuid4().hex, "achievement": ach, "percent": 50},
             ps[1]["token"])
        status, j = call(SERVERS[0], "GET", "/v1/achievements", token=ps[1]["token"])
        self.assertEqual(status, 200)
        mine = next(a for a in j["achievements"] if a["achievement"] == ach)
        self.assertEqual(mine["unlockedBy"], 1)
        self.assertAlmostEqual(mine["unlockPercent"], 100.0 / j["players"])
        self.assertEqual((mine["mine"]["percent"], mine["mine"]["unlockedAt"]), (50, None))


class Limits(unittest.TestCase):
    def test_rate_and_connection_limits(self):
        port_file = os.path.join(DIR, "limited.port")
        if os.path.exists(port_file):
            os.remove(port_file)
        env = dict(os.environ, PGPASSFILE=ENV["PGPASSFILE"])
        proc = subprocess.Popen([os.path.join(BUILD, "server", "arcflip-server"), "--db", ENV["PRIMARY"],
                                 "--secret-file", os.path.join(DIR, "secret"), "--game", "/bin/false",
                                 "--work-dir", os.path.join(DIR, "work"), "--port-file", port_file,
                                 "--rate", "2", "--burst", "5", "--max-connections", "3"],
                                env=env, stdout=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if os.path.exists(port_file):
                    break
                time.sleep(0.05)
            with open(port_file) as f:
                base = "http://127.0.0.1:%s" % f.read().strip()
            statuses = [call(base, "GET", "/v1/health")[0] for _ in range(8)]
            self.assertEqual(statuses[:5], [200] * 5)
            self.assertIn(429, statuses[5:])
            status, j = call(base, "GET", "/v1/health")
            if status == 429:
                self.assertEqual(j["error"], "rate_limited")
            # Three idle connections held open: the fourth is answered and closed.
            import socket
            # (The connections of the calls above close as the server notices their end.)
            time.sleep(1.0)
            port = int(base.rsplit(":", 1)[1])
            held = [socket.create_connection(("127.0.0.1", port)) for _ in range(3)]
            time.sleep(0.2)
            answer = ""
            for _ in range(5):
                extra = socket.create_connection(("127.0.0.1", port))
                extra.settimeout(2)
                try:
                    answer = extra.recv(4096).decode()
                except socket.timeout:
                    answer = ""
                held.append(extra)
                if answer:
                    break
            self.assertIn("503", answer.split("\r\n")[0])
            self.assertIn("too_many_connections", answer)
            for s in held:
                s.close()
        finally:
            proc.terminate()
            proc.wait(10)


if __name__ == "__main__":
    unittest.main(verbosity=2)
