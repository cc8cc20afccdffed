#!/usr/bin/env python3
# Stands in for `arcflip --verify FILE` where the tests need recordings of chosen scores:
# the same verdict line and exit codes, over a recording that is JSON
# {"version", "scene", "score", "seconds", "forged"}. A real recording (the game's own
# format) goes to the real game, $ARCFLIP_REAL_GAME.
import json
import os
import sys

VERSION = "0.1.0"


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "--verify":
        print("usage: stand_in_game.py --verify FILE", file=sys.stderr)
        return 2
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    if data.startswith(b"AFRP"):
        game = os.environ["ARCFLIP_REAL_GAME"]
        os.execv(game, [game, "--verify", sys.argv[2]])
    try:
        rec = json.loads(data.decode())
        scene, score, seconds = str(rec["scene"]), int(rec["score"]), float(rec.get("seconds", 60))
    except (OSError, ValueError, KeyError, TypeError):
        print(json.dumps({"verified": False, "version": VERSION, "scene": None, "seed": None, "frames": 0,
                          "seconds": 0, "score": None, "firstBadFrame": None, "what": "malformed recording"}))
        return 2
    if rec.get("version", VERSION) != VERSION:
        print(json.dumps({"verified": False, "version": rec["version"], "scene": scene, "seed": 1, "frames": 0,
                          "seconds": 0, "score": None, "firstBadFrame": None, "what": "other version"}))
        return 3
    forged = bool(rec.get("forged"))
    print(json.dumps({"verified": not forged, "version": VERSION, "scene": scene, "seed": 1,
                      "frames": int(seconds * 50), "seconds": seconds, "score": score,
                      "firstBadFrame": 17 if forged else None, "what": "state differs" if forged else None}))
    return 1 if forged else 0


sys.exit(main())
