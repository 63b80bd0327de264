"""The course: a list of pieces (straights, bends, ramps, gaps, bridges, obstacles,
checkpoints) walked by a cursor, and what it builds for a level (make_levels.py): the ground
strips with their colliders, the road and kerbs on them, the props along it and the racing
line with its target speeds."""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_levels_parts import MAP_LAYER, THEMES, comp, ent, mesh, r4, rgb, shape, solid  # noqa: E402

import make_levels_props  # noqa: E402

ROAD_UNDERLAP = 0.3  # metres of ground left under each edge of the road
KERB_W = 0.5         # metres: the kerb stones' width, inside the road's edges
KERB_UNDERLAP = 0.1  # metres of road left under each kerb's inner edge
GROUND_SKIRT = 1.2   # metres: how far a ground strip's sides reach down


class Course:
    """Walks the course pieces and collects strips, props, gates and the racing line."""

    def __init__(self, road_w, ground_w, theme=0, seed=1, look_name="countryside"):
        self.x = self.y = self.z = 0.0
        self.h = 0.0  # heading in degrees, 0 along +z, positive turns right (toward +x)
        self.road_w, self.ground_w = road_w, ground_w
        self.theme = theme
        self.look = None  # the theme's look, set by scene()
        self.look_name = look_name  # which look's props stand beside the road
        self.rng = random.Random(seed)
        self.strips = []     # lists of sections (x, y, z, h, ground_w, road_w, kind)
        self.current = None
        self.entities = []
        self.gates = 0
        self.line = []       # (x, y, z, speed)
        self.line_offset = 0.0
        self.speed = 70.0
        self.length = 0.0
        self.prop_count = 0

    # ---- cursor helpers
    def fwd(self):
        a = math.radians(self.h)
        return math.sin(a), math.cos(a)

    def side(self):
        a = math.radians(self.h)
        return math.cos(a), -math.sin(a)

    def at(self, along=0.0, lateral=0.0, up=0.0):
        fx, fz = self.fwd()
        sx, sz = self.side()
        return (self.x + fx * along + sx * lateral, self.y + up, self.z + fz * along + sz * lateral)

    def section(self, kind="road", ground_w=None, road_w=None):
        if self.current is None:
            self.current = []
            self.strips.append(self.current)
        if self.current and abs(self.current[-1][0] - self.x) < 1e-6 and \
                abs(self.current[-1][2] - self.z) < 1e-6 and abs(self.current[-1][1] - self.y) < 1e-6:
            return
        self.current.append((self.x, self.y, self.z, self.h, ground_w or self.ground_w,
                             road_w if road_w is not None else self.road_w, kind))

    def mark(self, speed=None):
        if speed is not None:
            self.speed = speed
        self.line.append(self.at(0, self.line_offset) + (self.speed,))

    def advance(self, d):
        fx, fz = self.fwd()
        self.x += fx * d
        self.z += fz * d
        self.length += abs(d)

    # ---- pieces
    def straight(self, length, speed=None, props=True, kind="road", ground_w=None, road_w=None):
        n = max(1, int(length / 4))
        step = length / n
        if speed is not None:
            self.speed = speed
        self.section(kind, ground_w, road_w)
        for i in range(n):
            if props and i % 3 == 1:
                self.roadside(step)
            self.mark()
            self.advance(step)
            self.section(kind, ground_w, road_w)
        self.mark()

    def turn(self, angle, radius, speed=None):
        if speed is not None:
            self.speed = speed
        steps = max(2, int(abs(angle) / 4))
        da = angle / steps
        arc = math.radians(abs(da)) * radius
        self.section()
        for _ in range(steps):
            self.h += da / 2
            self.mark()
            self.advance(arc)
            self.h += da / 2
            self.section()
        self.mark()

    def ramp(self, length, rise, speed=None, kind="road"):
        n = max(2, int(length / 2))
        if speed is not None:
            self.speed = speed
        self.section(kind)
        for _ in range(n):
            self.mark()
            self.advance(length / n)
            self.y += rise / n
            self.section(kind)
        self.mark()

    def gap(self, length, drop=0.0):
        """A jump: the strip ends, the next one starts `length` further on, `drop` lower."""
        self.current = None
        self.advance(length)
        self.y -= drop
        self.mark()

    def bridge(self, length, width, speed=None):
        self.current = None
        self.straight(length, speed, props=False, kind="bridge", ground_w=width, road_w=0)
        self.entities.append(self.bridge_rails(length, width))
        self.current = None

    def bridge_rails(self, length, width):
        start = self.at(-length, 0)
        posts = []
        n = max(2, int(length / 3))
        for i in range(n + 1):
            for s in (-1, 1):
                a = -length + length * i / n
                p = self.at(a, s * (width / 2 + 0.15), 0.55)
                posts.append(shape(f"Post{i}{'L' if s < 0 else 'R'}", "cube", p, (0.12, 1.1, 0.12),
                                   rgb(0.9, 0.85, 0.8), rot=(0, self.h, 0), texture="Textures/wood"))
        for s in (-1, 1):
            p = self.at(-length / 2, s * (width / 2 + 0.15), 1.0)
            posts.append(shape(f"Rope{'L' if s < 0 else 'R'}", "cube", p, (0.05, 0.05, length),
                               rgb(0.8, 0.7, 0.45), rot=(0, self.h, 0)))
        del start
        return ent(f"BridgeRails{len(self.entities)}", children=posts)

    def obstacles(self, length, spots, speed=None):
        """A straight with "Engel" crates at (along, lateral) and the line weaving past."""
        if speed is not None:
            self.speed = speed
        n = max(1, int(length / 3))
        step = length / n
        self.section()
        base = (self.x, self.z, self.h)
        for i, (along, lateral) in enumerate(spots):
            p = self.at(along, lateral, 0.6)
            kind = self.rng.random()
            if kind < 0.5:
                self.entities.append(solid(f"Crate{len(self.entities)}", p, (1.3, 1.2, 1.3),
                                           rgb(0.95, 0.85, 0.7), rot=(0, self.h + 15 * i, 0),
                                           tag="Engel", texture="Textures/wood"))
            else:
                self.entities.append(ent(f"Barrel{len(self.entities)}", p, (0, self.h, 0),
                                         (1.0, 1.2, 1.0), [mesh("cylinder", rgb(0.95, 0.32, 0.15),
                                                                smoothness=0.6, texture="Textures/metal"),
                                                           comp("BoxCollider", size=[0.9, 2, 0.9])],
                                         [shape("Band", "cylinder", (0, 0.3, 0), (1.02, 0.08, 1.02),
                                                rgb(0.95, 0.95, 0.95))], tag="Engel"))
        del base
        for i in range(n + 1):
            a = i * step
            off = 0.0
            for along, lateral in spots:
                # Pass on the far side of each obstacle, blended in and out over 18 m.
                d = abs(a - along)
                if d < 18:
                    w = 0.5 * (1 + math.cos(math.pi * d / 18))
                    target = lateral - math.copysign(3.2, lateral) if lateral else 3.0
                    off += target * w
            self.line.append(self.at(0, off) + (self.speed,))
            if i < n:
                self.advance(step)
                self.section()

    def gate(self, final=False):
        self.gates += 1
        name = "Finish" if final else f"Checkpoint{self.gates}"
        w = self.ground_w + 2
        colour = rgb(1, 1, 1) if final else rgb(1, 0.75, 0.1)
        posts = [shape("PostL", "cube", self.at(0, -w / 2, 2.5), (0.4, 5, 0.4), colour, rot=(0, self.h, 0)),
                 shape("PostR", "cube", self.at(0, w / 2, 2.5), (0.4, 5, 0.4), colour, rot=(0, self.h, 0)),
                 shape("Banner", "cube", self.at(0, 0, 5.2), (w + 0.4, 0.8, 0.2),
                       rgb(0.1, 0.1, 0.1) if final else rgb(0.1, 0.4, 0.9), rot=(0, self.h, 0),
                       emission=rgb(0.05, 0.1, 0.2))]
        if final:
            for i in range(8):
                posts.append(shape(f"Check{i}", "cube", self.at(0, -w / 2 + w * (i + 0.5) / 8, 5.2 + 0.01),
                                   (w / 16, 0.4, 0.22), rgb(1, 1, 1), rot=(0, self.h, 0)))
        trigger = solid("Gate", self.at(0, 0, 3), (w, 6, 1.5), None, rot=(0, self.h, 0),
                        tag="Finish", trigger=True, visible=False)
        self.entities.append(ent(name, comps=[comp("MinimapMarker", color=colour, size=16, height=60)],
                                 children=[trigger] + posts))

    # ---- scenery beside the road
    def roadside(self, step):
        make_levels_props.roadside(self, self.look_name, step)

    # ---- output
    def strip_mesh(self, sections, width_of, top, depth, map_layer=False, uvs=None, offset=0.0,
                   hidden_of=None, normals=None, uv_width_of=None):
        """The strip's vertices and triangles; with `uvs` (a list) also texture coordinates
        in metres (u across, v along the strip), for a texture tiled per metre. `offset`
        moves the strip sideways (the kerbs along the road's edges). `hidden_of` gives, per
        section, the half width of a middle band the top leaves out (0 for none): the ground
        under the road, which the road hides wherever it is seen from. Then `normals` (a
        list) takes the vertex normals of the whole strip, so the cut one is lit as it was:
        the game averages a vertex's faces, and the skirt would weigh more at the edges of a
        narrower top (a darker rim along the far side of a course). `uv_width_of` keeps the
        texture where a wider strip's would be (a road narrowed under its kerbs)."""
        if normals is not None:
            whole_v, whole_i = self.strip_mesh(sections, width_of, top, depth, offset=offset)
            whole_n = vertex_normals(whole_v, whole_i)
        verts, idx = [], []
        along, last = 0.0, None
        cut = hidden_of is not None and any(hidden_of(s[4], s[5]) > 0 for s in sections)
        per = 6 if cut else 4  # vertices a section: the top's edges, the skirt's, the cut's
        for (x, y, z, h, gw, rw, kind) in sections:
            w = width_of(gw, rw) / 2
            a = math.radians(h)
            sx, sz = math.cos(a), -math.sin(a)
            if last is not None:
                along += math.dist(last, (x, y, z))
            last = (x, y, z)
            corners = [(-w, top), (w, top), (-w, top - depth), (w, top - depth)]
            if cut:
                g = min(hidden_of(gw, rw), w)
                corners += [(-g, top), (g, top)]
                if normals is not None:
                    # The whole strip's normals: its own four corners, and across its top
                    # (from one edge's normal to the other's) at the band's edges.
                    first = 4 * (len(verts) // per)
                    left, right = whole_n[first:first + 2]
                    normals += whole_n[first:first + 4]
                    for lat in (-g, g):
                        t = (lat + w) / (2 * w) if w > 0 else 0.5
                        normals.append(unit([left[k] + (right[k] - left[k]) * t for k in range(3)]))
            for lat, dy in corners:
                verts.append([r4(x + sx * (lat + offset)), r4(y + dy), r4(z + sz * (lat + offset))])
                if uvs is not None:
                    uvs += [r4(lat + (uv_width_of(gw, rw) / 2 if uv_width_of else w)), r4(along)]
        for i in range(len(sections) - 1):
            a, b = per * i, per * (i + 1)
            # top (facing up), then the two sides, then the bottom
            if cut:
                # The top beside the band, left and right: edge to band's edge.
                idx += [a, b, a + 4, a + 4, b, b + 4]
                idx += [a + 5, b + 5, a + 1, a + 1, b + 5, b + 1]
            else:
                idx += [a, b, a + 1, a + 1, b, b + 1]
            if depth > 0:
                idx += [a + 2, b + 2, a, a, b + 2, b]
                idx += [a + 1, b + 1, a + 3, a + 3, b + 1, b + 3]
        if depth > 0 and sections:
            last = per * (len(sections) - 1)
            idx += [0, 1, 2, 2, 1, 3, last, last + 2, last + 1, last + 1, last + 2, last + 3]
        return verts, idx

    def build(self):
        out = []
        for n, sections in enumerate(self.strips):
            if len(sections) < 2:
                continue
            kind = sections[0][6]
            look = self.look or THEMES["countryside"]
            gu = []
            # The ground's top stops ROAD_UNDERLAP under each edge of the road: the road
            # covers the rest, and under llvmpipe every hidden pixel still costs its raster.
            gn = []
            gv, gi = self.strip_mesh(sections, lambda gw, rw: gw, 0.0, GROUND_SKIRT if kind != "bridge" else 0.3,
                                     uvs=gu, hidden_of=lambda gw, rw: max(0.0, rw / 2 - ROAD_UNDERLAP),
                                     normals=gn)
            cv, ci = self.strip_mesh(sections, lambda gw, rw: gw, 0.0, 0.0)
            if kind == "bridge":
                # Deck boards across the way: the wood's planks run along u.
                ground = mesh("mesh", rgb(0.95, 0.9, 0.85), vertices=gv, indices=gi, uvs=gu,
                              texture="Textures/wood",
                              textureTiling=[0.5, 0.5], smoothness=0.05)
            else:
                ground = mesh("mesh", look["groundTint"], vertices=gv, indices=gi, uvs=gu,
                              texture=look["groundTexture"],
                              textureTiling=[0.25, 0.25], smoothness=0.05)
                if gn:
                    ground["fields"]["normals"] = [[r4(c) for c in n] for n in gn]
            pieces = [ent("Ground", comps=[ground]),
                      ent("Collider", comps=[comp("MeshCollider", vertices=cv, indices=ci)])]
            if kind != "bridge":
                ru = []
                # The road stops KERB_UNDERLAP under the kerbs' inner edges: they hide the rest.
                rv, ri = self.strip_mesh(sections, lambda gw, rw: max(0.0, rw - 2 * (KERB_W - KERB_UNDERLAP)),
                                         0.012, 0.0, uvs=ru, uv_width_of=lambda gw, rw: rw)
                pieces.append(ent("Road", comps=[mesh("mesh", rgb(1, 1, 1), vertices=rv,
                                                      indices=ri, uvs=ru,
                                                      texture="Textures/asphalt",
                                                      textureTiling=[1 / 3, 1 / 3], smoothness=0.25,
                                                      castShadows=False)]))
                # Red and white kerb stones along both edges of the road, 2 m a block.
                for side in (-1, 1):
                    ku = []
                    kv, ki = self.strip_mesh(sections, lambda gw, rw: KERB_W if rw > 0 else 0, 0.016, 0.0,
                                             uvs=ku, offset=side * (self.road_w / 2 - KERB_W / 2))
                    pieces.append(ent("KerbL" if side < 0 else "KerbR", comps=[mesh(
                        "mesh", rgb(1, 1, 1), vertices=kv, indices=ki, uvs=ku,
                        texture="Textures/kerbs", textureTiling=[1, 0.25],
                        smoothness=0.2, castShadows=False)]))
                lv, li = self.strip_mesh(sections, lambda gw, rw: 0.15, 0.02, 0.0)
                pieces.append(ent("CentreLine", comps=[comp("MeshRenderer", primitive="mesh",
                                                            vertices=lv, indices=li,
                                                            color=rgb(0.95, 0.9, 0.6),
                                                            castShadows=False)]))
            mv, mi = self.strip_mesh(sections, lambda gw, rw: gw, 50.0, 0.0)
            pieces.append(ent("MapStrip", layer=MAP_LAYER, comps=[comp(
                "MeshRenderer", primitive="mesh", vertices=mv, indices=mi,
                color=rgb(0.7, 0.7, 0.72), unlit=True, castShadows=False)]))
            out.append(ent(f"Strip{n}", children=pieces))
        return out

    def bounds(self):
        xs = [p[0] for p in self.line] + [0]
        zs = [p[2] for p in self.line] + [0]
        return min(xs), max(xs), min(zs), max(zs)


def unit(v):
    length = math.sqrt(sum(c * c for c in v))
    return [c / length for c in v] if length > 1e-10 else [0.0, 1.0, 0.0]


def vertex_normals(verts, idx):
    """Each vertex's normal as the game works it out for a mesh given none: the sum of its
    triangles' face normals, each as long as twice the triangle's area, made unit length."""
    sums = [[0.0, 0.0, 0.0] for _ in verts]
    for t in range(0, len(idx) - 2, 3):
        a, b, c = (verts[i] for i in idx[t:t + 3])
        u = [b[k] - a[k] for k in range(3)]
        v = [c[k] - a[k] for k in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        for i in idx[t:t + 3]:
            for k in range(3):
                sums[i][k] += n[k]
    return [unit(n) for n in sums]
