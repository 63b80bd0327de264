#!/usr/bin/env python3
"""Finds button timings that ride a level to its finish, for the win-panel screenshot.

The game has no autopilot command, so win.txt plays back press/release timings like a
finger. This tool finds them: it plays the level headless, reads the bike (position,
heading, speed) with dump-entity after every 0.2 s step, and picks the next step's buttons
by steering for a point ahead on the course's racing line (a 0.1 s tap on Left or Right
turns the bike about 4 degrees) and holding throttle or brake to keep the line's speed,
capped. Every step replays the whole ride from the start, so what it prints is exactly what
the game did. Headless and offscreen frames have the same fixed length, so the ride
repeats in the screenshot run.

    python3 docs/screenshots/scripts/plan_ride.py [SCENE] [CAP_KMH] > body.txt

prints the press/release/seconds lines up to the finish; progress goes to stderr."""
import json
import math
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
GAME = os.path.join(ROOT, "build", "release", "kestrel-moto")
CONTROLS = "Canvas/GamePanel/Controls/"
STEP = 0.2


def play(scene, lines):
    with tempfile.TemporaryDirectory() as data:
        path = os.path.join(data, "plan.txt")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        return subprocess.run([GAME, "--headless", "--data-dir", data, "--lang", "en", "--scene",
                               scene, "--script", path], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True).stdout


def script(steps):
    lines, held = [], set()
    for keys, seconds in steps:
        want = set(keys.split())
        lines += [f"release {CONTROLS}{k}Btn" for k in sorted(held - want)]
        lines += [f"press {CONTROLS}{k}Btn" for k in sorted(want - held)]
        held = want
        lines.append(f"seconds {seconds}")
    lines += [f"release {CONTROLS}{k}Btn" for k in sorted(held)]
    return lines


def bike(scene, steps):
    out = play(scene, ["frames 5"] + script(steps) + ["dump-entity Motorcycle"])
    pos, rot = re.findall(r"^  position=\[([^\]]*)\] rotation=\[([^\]]*)\]", out, re.M)[-1]
    p = [float(x) for x in pos.split(",")]
    yaw = float(rot.split(",")[1])
    speed = float(re.findall(r"^\s+Speed = ([-\d.]+)", out, re.M)[-1])
    ended = not re.search(r"^\s+oyunaktif = true", out, re.M)
    return p, yaw, speed, ended, out


def main():
    scene = sys.argv[1] if len(sys.argv) > 1 else "Level1"
    cap = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    out = play(scene, ["frames 1", "dump-entity Course"])
    points = json.loads(re.search(r"points = (\[\[.*?\]\])", out).group(1))
    speeds = json.loads(re.search(r"speeds = (\[.*?\])", out).group(1))
    steps, index, t = [], 0, 0.0
    while t < 180:
        p, yaw, speed, ended, out = bike(scene, steps)
        if ended:
            break
        dist = lambda i: math.hypot(points[i][0] - p[0], points[i][2] - p[2])
        index = min(range(index, min(len(points), index + 30)), key=dist)
        target = index
        while target + 1 < len(points) and dist(target) < max(6.0, speed / 3.6 * 0.8):
            target += 1
        wanted = math.degrees(math.atan2(points[target][0] - p[0], points[target][2] - p[2]))
        error = (wanted - yaw + 540) % 360 - 180
        limit = min(speeds[min(target, len(speeds) - 1)], cap)
        motor = "Accel" if speed < limit - 2 else "Brake" if speed > limit + 6 else ""
        steer = "Right" if error > 2 else "Left" if error < -2 else ""
        if steer and abs(error) < 8:
            steps += [((motor + " " + steer).strip(), STEP / 2), (motor, STEP / 2)]
        else:
            steps.append(((motor + " " + steer).strip(), STEP))
        t += STEP
        print(f"t={t:.1f} x={p[0]:.1f} z={p[2]:.1f} heading={yaw:.0f} error={error:.0f} "
              f"speed={speed:.0f} -> {motor or '-'} {steer or '-'}", file=sys.stderr, flush=True)
    won = "游戏胜利" in play(scene, ["frames 5"] + script(steps) + ["seconds 2.5"])
    print(f"{scene}: the ride ended after {t:.1f} s, {'won' if won else 'NOT won'}", file=sys.stderr)
    print("\n".join(script(steps)))
    return 0 if won else 1


if __name__ == "__main__":
    sys.exit(main())
