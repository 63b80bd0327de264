"""The props of each look beside the road: what stands at a roadside spot in the countryside
(broad trees, red fences), on the coast (palms, white fences, beach umbrellas), in the desert
(cacti, rocks, weathered fences) and in the city at night (lit lamps, crash barriers and
buildings with lit windows beyond the ground). Made by the level maker's roadside walk."""
import math

from make_levels_parts import (METAL_TEX, WOOD_TEX, comp, ent, fence, lamp, pine, rgb, shape,
                               tree)


def palm(name, x, y, z, size, lean):
    """A leaning trunk of rings and a crown of drooping fronds."""
    trunk = []
    for i in range(5):
        trunk.append(shape(f"Ring{i}", "cylinder", (lean * 0.12 * i * i, 0.6 + 1.1 * i, 0),
                           (0.32 - 0.03 * i, 0.66, 0.32 - 0.03 * i), rgb(0.72, 0.58, 0.4),
                           rot=(0, 0, -lean * 6 * i), **WOOD_TEX))
    top = (lean * 0.12 * 16, 5.9, 0)
    fronds = [shape(f"Frond{i}", "cube",
                    (top[0] + 1.1 * math.cos(a), top[1] - 0.3, 1.1 * math.sin(a)),
                    (2.4, 0.08, 0.55), rgb(0.2, 0.55, 0.22), rot=(0, -math.degrees(a), -22),
                    smoothness=0.1)
              for i, a in enumerate(2 * math.pi * k / 7 for k in range(7))]
    nuts = shape("Nuts", "sphere", (top[0], top[1] - 0.15, 0), (0.5, 0.4, 0.5), rgb(0.45, 0.32, 0.15))
    return ent(name, (x, y, z), (0, (x * 37) % 360, 0), (size, size, size), children=trunk + fronds + [nuts],
               comps=[comp("BoxCollider", center=[0, 1.5, 0], size=[0.5, 3, 0.5])])


def umbrella(name, x, y, z, colour):
    return ent(name, (x, y, z), children=[
        shape("Pole", "cylinder", (0, 1.1, 0), (0.06, 1.1, 0.06), rgb(0.9, 0.9, 0.9), **METAL_TEX),
        shape("Shade", "cylinder", (0, 2.2, 0), (2.2, 0.12, 2.2), colour, smoothness=0.2),
        shape("Top", "sphere", (0, 2.3, 0), (1.6, 0.35, 1.6), colour, smoothness=0.2)],
        comps=[comp("BoxCollider", center=[0, 1.1, 0], size=[0.15, 2.2, 0.15])])


def cactus(name, x, y, z, size, arms):
    green = rgb(0.3, 0.52, 0.25)
    parts = [shape("Stem", "capsule", (0, 1.6, 0), (0.55, 1.6, 0.55), green, smoothness=0.15)]
    for i, side in enumerate(arms):
        h = 1.3 + 0.5 * i
        parts += [shape(f"Elbow{i}", "capsule", (side * 0.55, h, 0), (0.3, 0.35, 0.3), green,
                        rot=(0, 0, 90)),
                  shape(f"Arm{i}", "capsule", (side * 0.78, h + 0.55, 0), (0.32, 0.6, 0.32), green)]
    return ent(name, (x, y, z), (0, (z * 53) % 360, 0), (size, size, size), children=parts,
               comps=[comp("BoxCollider", center=[0, 1.5, 0], size=[0.5, 3, 0.5])])


def rock(name, x, y, z, size, shade):
    c = rgb(0.62 + 0.08 * shade, 0.48 + 0.06 * shade, 0.34)
    return ent(name, (x, y, z), (0, (x * 71) % 360, 0), children=[
        shape("Stone", "sphere", (0, 0.25 * size, 0), (1.6 * size, 0.9 * size, 1.2 * size), c,
              smoothness=0.05),
        shape("Stone2", "sphere", (0.6 * size, 0.15 * size, 0.4 * size), (0.8 * size, 0.5 * size, 0.7 * size),
              c, smoothness=0.05)])


def barrier(name, x, y, z, heading, length):
    """A crash barrier: a steel rail on posts."""
    n = max(2, int(length / 2.5) + 1)
    posts = [shape(f"Post{i}", "cube", (0, 0.35, -length / 2 + length * i / (n - 1)), (0.1, 0.7, 0.1),
                   rgb(0.7, 0.72, 0.75), **METAL_TEX) for i in range(n)]
    rail = shape("Rail", "cube", (0, 0.6, 0), (0.08, 0.3, length), rgb(0.85, 0.86, 0.88), smoothness=0.7,
                 **METAL_TEX)
    return ent(name, (x, y, z), (0, heading, 0), children=posts + [rail],
               comps=[comp("BoxCollider", center=[0, 0.4, 0], size=[0.15, 0.8, length])])


def building(name, x, y, z, heading, width, depth, height, shade, lit):
    """A block beyond the ground with rows of windows, lit at night (no collider: the ground
    ends before it, and a bike off the ground falls into the kill volume)."""
    body = rgb(0.2 + 0.06 * shade, 0.21 + 0.06 * shade, 0.26 + 0.06 * shade)
    glow = rgb(1, 0.82, 0.45) if lit else rgb(0, 0, 0)
    parts = [shape("Body", "cube", (0, height / 2, 0), (width, height, depth), body, smoothness=0.3)]
    floors = max(1, int(height / 3.2) - 1)
    for f in range(floors):
        for side in (-1, 1):
            # A band of windows on the faces that look along and across the road.
            parts.append(shape(f"Windows{f}{'A' if side < 0 else 'B'}", "cube",
                               (side * (width / 2 + 0.02), 2.2 + 3.2 * f, 0), (0.04, 0.8, depth * 0.8),
                               rgb(0.3, 0.28, 0.22), emission=glow, emissionIntensity=0.45,
                               castShadows=False))
            parts.append(shape(f"WindowsFB{f}{'A' if side < 0 else 'B'}", "cube",
                               (0, 2.2 + 3.2 * f, side * (depth / 2 + 0.02)), (width * 0.8, 0.8, 0.04),
                               rgb(0.3, 0.28, 0.22), emission=glow, emissionIntensity=0.45,
                               castShadows=False))
    return ent(name, (x, y, z), (0, heading, 0), children=parts)


def roadside(course, look_name, step):
    """The props at the course's next roadside spot (course.roadside calls it)."""
    c = course
    c.prop_count += 1
    k = c.prop_count
    margin = c.ground_w / 2
    if margin - c.road_w / 2 < 2.5:
        return
    s = 1 if k % 2 else -1
    lat = s * (c.road_w / 2 + 1.6)
    heading = c.h + (90 if s < 0 else -90)
    add = c.entities.append
    if look_name == "city":
        # Lamps on both sides, every other one lit; barriers; blocks beyond the ground.
        add(lamp(f"Lamp{k}", *c.at(step / 2, lat), heading, light=(k % 2 == 1)))
        if k % 2 == 0:
            add(barrier(f"Barrier{k}", *c.at(step / 2, -s * (margin - 0.4)), c.h, step * 0.95))
        width, depth = 8 + 6 * c.rng.random(), 8 + 4 * c.rng.random()
        height = 9 + 22 * c.rng.random()
        away = margin + 7 + depth / 2 + 4 * c.rng.random()
        add(building(f"Block{k}", *c.at(step / 2, s * away, -0.6), c.h, width, depth, height,
                     c.rng.random(), lit=True))
        return
    if k % 4 in (1, 2):
        add(lamp(f"Lamp{k}", *c.at(step / 2, lat), heading, light=(k % 8 == 1)))
    else:
        p = c.at(step / 2, s * (margin - 1.2))
        size = 0.8 + 0.4 * c.rng.random()
        if look_name == "coast":
            add(palm(f"Palm{k}", *p, size, 1 if k % 3 else -1))
        elif look_name == "desert":
            arms = [(1,), (-1, 1), (-1,), ()][k % 4]
            add(cactus(f"Cactus{k}", *p, size, arms))
            add(rock(f"Rock{k}", *c.at(step, -s * (margin - 1.5)), 0.5 + 0.5 * c.rng.random(),
                     c.rng.random()))
        elif c.theme == 2:
            add(pine(f"Tree{k}", *p, size))
        else:
            add(tree(f"Tree{k}", *p, size, c.rng.random()))
    if k % 3 == 0:
        p = c.at(step / 2, -s * (margin - 0.4))
        if look_name == "coast" and k % 2:
            add(umbrella(f"Umbrella{k}", *c.at(step / 2, -s * (margin - 1.6)),
                         [rgb(0.95, 0.3, 0.25), rgb(0.2, 0.55, 0.95), rgb(1, 0.85, 0.2)][(k // 3) % 3]))
        else:
            colour = {"coast": rgb(0.95, 0.95, 0.95), "desert": rgb(0.62, 0.45, 0.3)}.get(
                look_name, rgb(0.85, 0.1, 0.1))
            add(fence(f"Fence{k}", *p, c.h, step * 0.95, colour))
