#!/usr/bin/env python3
"""The store under SIGKILL, on the real program.

tools/store_crash.py [--runs 200] [--program build/release/kestrel-moto] [--seed 1]

Plays, again and again on one data directory, a headless run that earns (the coin and the
energy videos of the main menu) and spends (a free ride costs one energy), and kills it with
SIGKILL at a random moment. Every save writes "prefs: saving ..." (the changed keys) before
its commit and "prefs: saved" after it to the program's log file, so after each kill the
tool knows the last save that finished and the one that was in flight. It then opens the
store as the next start does and checks: the file passes SQLite's integrity check, was not
set aside, and holds the values of the last finished save or of the one in flight.

Prints one line per fault and a summary; exit status 1 when any run lost or damaged data.
Takes about (runs x 4) seconds; not part of the test suite.
"""
import argparse
import os
import random
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# One round earns coins and energy through the menu's videos and spends one energy on a
# free ride; the run repeats rounds until it is killed.
ROUND = """\
tap Canvas/MainPanel/Form/CoinsBtn
frames 20
tap Canvas/GetCoinsPanel/Form/Card/VideoBtn
seconds 1.2
tap Canvas/MainPanel/Form/BrawnBtn
frames 20
tap Canvas/BrawnPanel/Form/Card/VideoBtn
seconds 1.2
tap Canvas/MainPanel/Form/PlayOneBtn
seconds 5
frames 60
load-scene MenuScene
seconds 1
"""

SAVE_LINE = re.compile(r"^\[debug\] prefs: saving (.*)$")
ENTRY = re.compile(r"(?:^|; )(\S+) = (int|float|string) (.*?)(?=; \S+ = (?:int|float|string) |$)")


def read_store(path):
    """(integrity text, {key: value}) of the store file, read as a fresh start would."""
    db = sqlite3.connect(path)
    try:
        check = db.execute("PRAGMA integrity_check").fetchone()[0]
        rows = dict(db.execute("SELECT key, value FROM prefs").fetchall())
    finally:
        db.close()
    return check, rows


def parse_saves(log_text):
    """The saves of one run in order: (changes, finished) with changes {key: text}."""
    saves = []
    for line in log_text.splitlines():
        m = SAVE_LINE.match(line)
        if m:
            changes = {}
            # Numbers are compared; texts are clipped in the log, so they are left out.
            for k, kind, v in ENTRY.findall(m.group(1)):
                if kind != "string":
                    changes[k] = v
            saves.append([changes, False])
        elif line == "[debug] prefs: saved" and saves:
            saves[-1][1] = True
    return saves


def same(stored, expected):
    for k, v in expected.items():
        if k not in stored:
            return False
        s = stored[k]
        try:
            if float(s) != float(v):
                return False
        except (TypeError, ValueError):
            if str(s) != v:
                return False
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=200)
    ap.add_argument("--program", default=os.path.join(ROOT, "build/release/kestrel-moto"))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--longest", type=float, default=6.0, help="latest kill, seconds")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="km-store-crash-")
    data = os.path.join(work, "data")
    store = os.path.join(data, "prefs.sqlite")
    log = os.path.join(data, "kestrel-moto.log")
    script = os.path.join(work, "rounds.txt")
    with open(script, "w") as f:
        f.write("pref-set FirstTestValue int 1\nframes 30\n" + ROUND * 200)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")

    state = {}          # what the store held after the previous run
    kept_last = kept_in_flight = nothing_saved = faults = 0
    for run in range(args.runs):
        if os.path.exists(log):
            os.remove(log)
        p = subprocess.Popen([args.program, "--headless", "--scene", "MenuScene", "--data-dir",
                              data, "--script", script],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        time.sleep(rng.uniform(0.3, args.longest))
        p.send_signal(signal.SIGKILL)
        p.wait()
        with open(log, encoding="utf-8", errors="replace") as f:
            saves = parse_saves(f.read())
        asides = [n for n in os.listdir(data) if ".corrupt-" in n]
        if asides:
            print(f"run {run}: the store was set aside: {asides}")
            faults += 1
            break
        check, stored = read_store(store)
        # The state after the last finished save, and after the one in flight.
        last = dict(state)
        for changes, finished in saves:
            if finished:
                last.update(changes)
        in_flight = dict(last)
        if saves and not saves[-1][1]:
            in_flight.update(saves[-1][0])
        if check != "ok":
            print(f"run {run}: integrity check: {check}")
            faults += 1
        elif same(stored, in_flight) and in_flight != last:
            kept_in_flight += 1
        elif same(stored, last):
            if not saves:
                nothing_saved += 1
            kept_last += 1
        else:
            diff = {k: (stored.get(k), v) for k, v in last.items() if not same(stored, {k: v})}
            print(f"run {run}: the store holds neither the last nor the in-flight save: {diff}")
            faults += 1
        state = {k: str(v) for k, v in stored.items()}
    total = kept_last + kept_in_flight + faults
    print(f"{total} runs killed with SIGKILL: {kept_last} kept the last finished save"
          f" ({nothing_saved} of them had saved nothing yet), {kept_in_flight} kept the save in"
          f" flight at the kill, {faults} lost or damaged data")
    print(f"final coins {state.get('TestCoins')}, energy {state.get('TestBrawns')}; files in {work}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
