#!/usr/bin/env python3
"""Writes the ride scenes: assets/Scenes/Level1.json ... Level10.json, GameScene.json, and
the templates assets/Templates/adamragdoll.json, bike1Die.json (the crash) and WheelDust.json
(the wheel-slip effect).

A level is a course (make_levels_course.py): a list of pieces (straights, bends, ramps, gaps,
bridges, obstacles, checkpoints) walked by a cursor. The ground under the course is one
triangle strip per unbroken stretch (a mesh collider and a mesh), with the road drawn on it;
everything off the strip is a drop into the kill volume. The racing line with its target speeds is stored
on the course (RideCourse) for the test autopilot and the map.

Run from the repository root: python3 tools/make_levels.py"""
import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_levels_parts import (MAP_LAYER, cameras, comp, crash_effect, ent, fence, lamp, mesh, motorcycle,  # noqa: E402
                               pine, r4, ragdoll_template, wheel_dust_template, render_settings, rgb, ride_hud, shape, THEMES, LEVEL_THEMES, headlight,
                               solid, sun, tree, victory_effect, wreck_template)

import make_levels_props  # noqa: E402
import make_levels_terrain  # noqa: E402
from make_levels_course import GROUND_SKIRT, Course  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
GRASS = [rgb(0.32, 0.6, 0.25), rgb(0.55, 0.5, 0.3), rgb(0.75, 0.7, 0.55)]  # meadow, dirt, sand
ROAD = rgb(0.23, 0.23, 0.25)
WOOD = rgb(0.55, 0.38, 0.2)
KILL_TOP = -3.0
TERRAIN_SIZE = 4000  # metres: past every camera's far plane from anywhere on a course
TERRAIN_Y = -0.6     # the terrain's height: under the ground strips' tops, above their skirts' feet
MEADOW_DROP = 0.05   # metres: the free ride meadow's top under the ground strips' top


def terrain(cx, cz, look, course):
    """The ground round the course out to the horizon, with the course's corridor left out
    where the strips hide it (make_levels_terrain.py). Plain: it fills much of the screen,
    and a texture on it cost ~3 ms of drawing a frame under llvmpipe (its mipmaps average
    out to the plain colour beyond a few tens of metres anyway). A theme may still give it
    one (terrainTexture), tiled every 8 m."""
    rings = make_levels_terrain.holes(course, TERRAIN_Y, GROUND_SKIRT)
    verts, tris = make_levels_terrain.terrain_mesh(cx, cz, TERRAIN_SIZE, TERRAIN_Y, rings, r4)
    extra = {}
    colour = look["terrain"]
    if look.get("terrainTexture"):
        extra = dict(texture=look["terrainTexture"], textureTiling=[1 / 8, 1 / 8],
                     uvs=[r4(c) for v in verts for c in (v[0] - cx, v[2] - cz)])
        colour = look["terrainTint"]
    return ent("Terrain", comps=[mesh("mesh", colour, vertices=verts, indices=tris, smoothness=0.0,
                                      castShadows=False, **extra)])


def scene(name, course, theme="countryside"):
    x0, x1, z0, z1 = course.bounds()
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    size = max(x1 - x0, z1 - z0) + 60
    line = course.line
    look = THEMES[theme]
    course.look = look
    bike = motorcycle(name, (0, 0, 8), 0, course.gates)
    if look["headlight"]:
        chassis = next(c for c in bike["children"] if c["name"] == "Chassis")
        chassis["children"].append(headlight())
    roots = [
        ent("Scene", comps=[comp("GameScene"), render_settings(theme)]),
        sun(theme),
        ent("Course", comps=[comp("RideCourse", points=[[r4(p[0]), r4(p[1]), r4(p[2])] for p in line],
                                  speeds=[r4(p[3]) for p in line], length=r4(course.length))],
            children=course.build()),
        ent("Props", children=course.entities),
        # Off the course's ground the bike falls into this volume, which ends the ride as a
        # crash; the terrain above it (no collider) runs out past the fog to the horizon.
        solid("KillVolume", (cx, KILL_TOP - 2, cz), (size + 400, 4, size + 400), None, tag="Engel2",
              trigger=True, visible=False),
        terrain(cx, cz, look, course),
        bike,
        victory_effect(),
        crash_effect(),
        ride_hud(),
    ] + cameras("Motorcycle", (cx, cz), size)
    return roots


# ---------------------------------------------------------------- the ten levels

def level(n):
    # road width, ground width, theme per level: wide meadows first, narrow sand and hills later
    widths = {1: (10, 26), 2: (10, 24), 3: (9, 22), 4: (8, 20), 5: (8, 18), 6: (7, 16), 7: (7, 15),
              8: (6, 14), 9: (6, 12), 10: (6, 11)}
    rw, gw = widths[n]
    c = Course(rw, gw, theme=[0, 0, 0, 1, 1, 2, 2, 1, 2, 1][n - 1], seed=100 + n,
               look_name=LEVEL_THEMES[n])
    c.straight(20, speed=60, props=True)
    if n == 1:
        c.straight(50, speed=70)
        c.obstacles(40, [(20, 0)], speed=60)
        c.straight(40, speed=80)
        c.gate()
        c.turn(60, 70, speed=70)
        c.straight(80, speed=90)
        c.turn(-60, 70, speed=70)
        c.straight(60, speed=80)
        c.gate(final=True)
        c.straight(40, speed=40)
    elif n == 2:
        c.straight(60, speed=80)
        c.ramp(30, 3, speed=70)
        c.straight(20)
        c.ramp(30, -3)
        c.gate()
        c.turn(45, 60, speed=65)
        c.turn(-45, 60)
        c.straight(50, speed=80)
        c.gate()
        c.obstacles(45, [(15, -2), (32, 2)], speed=55)
        c.turn(70, 50, speed=60)
        c.straight(50, speed=80)
        c.gate(final=True)
        c.straight(40, speed=40)
    elif n == 3:
        c.straight(60, speed=85)
        c.ramp(12, 1.4, speed=75)
        c.gap(7, drop=0.4)
        c.straight(25, speed=70, props=False)
        c.gate()
        c.turn(80, 45, speed=55)
        c.straight(40, speed=75)
        c.turn(-80, 45, speed=55)
        c.gate()
        c.straight(60, speed=85)
        c.ramp(12, 1.4, speed=75)
        c.gap(7, drop=0.4)
        c.straight(30, speed=70)
        c.gate(final=True)
        c.straight(40, speed=40)
    elif n == 4:
        c.straight(50, speed=75)
        c.obstacles(70, [(15, -2), (35, 2), (55, -2)], speed=50)
        c.gate()
        c.turn(90, 40, speed=50)
        c.straight(40, speed=75)
        c.ramp(25, 3, speed=65)
        c.turn(-60, 45, speed=55)
        c.ramp(25, -3)
        c.gate()
        c.obstacles(60, [(15, 2), (40, -2)], speed=50)
        c.turn(60, 45, speed=55)
        c.straight(40, speed=75)
        c.gate(final=True)
        c.straight(40, speed=40)
    elif n == 5:
        c.straight(50, speed=75)
        c.bridge(40, 5, speed=55)
        c.straight(30, speed=70)
        c.gate()
        c.turn(-90, 40, speed=50)
        c.straight(50, speed=85)
        c.ramp(12, 1.5, speed=75)
        c.gap(8, drop=0.5)
        c.straight(30, speed=70, props=False)
        c.gate()
        c.turn(70, 45, speed=55)
        c.obstacles(50, [(20, 0)], speed=50)
        c.gate(final=True)
        c.straight(40, speed=40)
    elif n == 6:
        c.straight(40, speed=70)
        c.turn(120, 30, speed=42)
        c.straight(40, speed=70)
        c.bridge(45, 4.5, speed=50)
        c.straight(25, speed=65)
        c.gate()
        c.turn(-120, 30, speed=42)
        c.straight(40, speed=70)
        c.obstacles(60, [(15, 0), (38, 2)], speed=48)
        c.gate()
        c.ramp(30, 4, speed=60)
        c.turn(60, 40, speed=50)
        c.ramp(30, -4)
        c.gate()
        c.straight(40, speed=70)
        c.gate(final=True)
        c.straight(40, speed=40)
    elif n == 7:
        c.straight(50, speed=85)
        c.ramp(12, 1.5, speed=78)
        c.gap(8, drop=0.3)
        c.straight(30, speed=70, props=False)
        c.gate()
        c.obstacles(70, [(12, -2), (30, 2), (48, -2), (62, 2)], speed=45)
        c.turn(90, 35, speed=48)
        c.bridge(50, 4, speed=48)
        c.straight(20, speed=65)
        c.gate()
        c.turn(-90, 35, speed=48)
        c.straight(50, speed=85)
        c.ramp(12, 1.6, speed=78)
        c.gap(8, drop=0.3)
        c.straight(30, speed=70, props=False)
        c.gate(final=True)
        c.straight(40, speed=40)
    elif n == 8:
        c.straight(40, speed=70)
        c.ramp(30, 5, speed=60)
        c.turn(100, 28, speed=40)
        c.ramp(30, 5, speed=55)
        c.turn(-100, 28, speed=40)
        c.gate()
        c.straight(30, speed=60)
        c.obstacles(60, [(12, 1.5), (30, -1.5), (48, 1.5)], speed=42)
        c.gate()
        c.bridge(40, 4, speed=48)
        c.ramp(30, -5, speed=55)
        c.turn(90, 32, speed=44)
        c.straight(40, speed=75)
        c.ramp(30, -5, speed=60)
        c.gate(final=True)
        c.straight(40, speed=40)
    elif n == 9:
        c.straight(60, speed=90)
        c.ramp(14, 1.8, speed=85)
        c.gap(10, drop=0.4)
        c.straight(30, speed=70, props=False)
        c.gate()
        c.turn(-90, 32, speed=45)
        c.bridge(55, 3.5, speed=45)
        c.straight(20, speed=60)
        c.gate()
        c.obstacles(70, [(12, 1.5), (28, -1.5), (44, 1.5), (60, -1.5)], speed=40)
        c.turn(110, 30, speed=42)
        c.straight(50, speed=80)
        c.gate()
        c.bridge(40, 3.5, speed=45)
        c.straight(30, speed=65)
        c.gate(final=True)
        c.straight(40, speed=40)
    else:
        c.straight(60, speed=90)
        c.ramp(14, 1.8, speed=85)
        c.gap(10, drop=0.4)
        c.straight(30, speed=70, props=False)
        c.gate()
        c.turn(120, 28, speed=40)
        c.bridge(50, 3.2, speed=42)
        c.straight(20, speed=60)
        c.turn(-120, 28, speed=40)
        c.gate()
        c.obstacles(70, [(12, -1.5), (28, 1.5), (44, -1.5), (60, 1.5)], speed=40)
        c.ramp(30, 4, speed=60)
        c.turn(90, 30, speed=44)
        c.ramp(30, -4, speed=60)
        c.gate()
        c.straight(60, speed=90)
        c.ramp(14, 1.8, speed=85)
        c.gap(10, drop=0.4)
        c.straight(25, speed=65, props=False)
        c.bridge(40, 3.2, speed=42)
        c.straight(25, speed=60)
        c.gate(final=True)
        c.straight(40, speed=40)
    return scene(f"Level{n}", c, LEVEL_THEMES[n])


def free_ride():
    """An open world: a wide loop of road round a meadow with ramps, trees and lamps."""
    c = Course(12, 60, theme=0, seed=7)
    c.straight(20, speed=80)
    for i in range(4):
        c.straight(120, speed=100)
        c.ramp(15, 1.5 if i % 2 else 0.0, speed=80)
        if i % 2:
            c.ramp(15, -1.5)
        c.gate(final=(i == 3))
        c.turn(90, 60, speed=70)
    roots = scene("GameScene", c)
    # The middle of the loop: one big meadow with jumps to play on.
    x0, x1, z0, z1 = c.bounds()
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    # Its top lies a little under the ground strips': where it reaches under them the two
    # would lie in one plane and flicker against each other.
    meadow = solid("Meadow", (cx, -0.5 - MEADOW_DROP, cz), (x1 - x0 - 40, 1.0, z1 - z0 - 40), rgb(1, 1, 1),
                   smoothness=0.05, texture="Textures/grass",
                   textureTiling=[r4((x1 - x0 - 40) / 4), r4((z1 - z0 - 40) / 4)])
    extras = [meadow]
    rng = random.Random(11)
    for i in range(5):
        px, pz = cx + rng.uniform(-50, 50), cz + rng.uniform(-50, 50)
        extras.append(solid(f"Kicker{i}", (px, 0.4, pz), (5, 0.6, 8), rgb(0.8, 0.55, 0.25),
                            rot=(-12, rng.uniform(0, 360), 0)))
    for i in range(24):
        px, pz = cx + rng.uniform(-80, 80), cz + rng.uniform(-80, 80)
        extras.append(tree(f"MeadowTree{i}", px, 0, pz, 0.8 + 0.5 * rng.random(), rng.random()))
    roots.insert(4, ent("Meadow", children=extras))
    return roots


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, separators=(",", ":"))
        f.write("\n")


def main():
    for n in range(1, 11):
        write(f"assets/Scenes/Level{n}.json", {"entities": level(n)})
    write("assets/Scenes/GameScene.json", {"entities": free_ride()})
    write("assets/Templates/adamragdoll.json", ragdoll_template())
    write("assets/Templates/bike1Die.json", wreck_template())
    write("assets/Templates/WheelDust.json", wheel_dust_template())


if __name__ == "__main__":
    main()
