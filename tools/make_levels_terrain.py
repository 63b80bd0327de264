"""The terrain round a course out to the horizon (see make_levels.py): a flat square with
the course's corridor left out where the ground strips cover it from every side.

The strips are boxes whose tops carry the road, their skirts reaching down; where a strip's
skirt reaches below the terrain, nothing under the strip can be seen from above the terrain,
and under a software rasterizer every hidden pixel still costs its raster: the terrain is
left out there, MARGIN inside the strip's edges and ends. Under raised stretches (ramps),
bridges and jumps' gaps it stays, as one can see under or through them.

The square with its holes is cut into triangles by ear clipping: a few hundred long ones
rather than a fine grid's thousands, as every triangle costs the rasterizer its set-up.
Every edge is shared whole by its two triangles, so no crack opens between them."""
import math

MARGIN = 0.5       # metres the terrain reaches in under a strip's edges and ends
SHORTEST = 3.0     # metres: a shorter stretch of hiding strip keeps its terrain


def _area2(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def holes(course, terrain_y, skirt):
    """The course's holes in the terrain: one ring of (x, z) points, clockwise, per stretch
    of strip whose skirt reaches below the terrain, MARGIN inside its edges."""
    rings, boxes = [], []
    for sections in course.strips:
        if len(sections) < 2 or sections[0][6] == "bridge":
            continue
        # Runs of consecutive sections whose pairs all hide what is under them.
        runs, run = [], []
        for s0, s1 in zip(sections, sections[1:]):
            low = max(s0[1], s1[1]) - skirt <= terrain_y - 1e-6
            if low:
                run = run or [s0]
                run.append(s1)
            elif run:
                runs.append(run)
                run = []
        if run:
            runs.append(run)
        for run in runs:
            # A stretch over one already left out (a loop's end over its start) keeps its
            # terrain there: the run is cut into the parts that cross no earlier ring.
            part = [run[0]]
            for s0, s1 in zip(run, run[1:]):
                quad = _ring(part[-1:] + [s1], False)
                if any(_boxes_meet(_box(quad), b) and _rings_cross(quad, other)
                       for b, other in zip(boxes, rings)):
                    _add(part, rings, boxes)
                    part = [s1]
                else:
                    part.append(s1)
            _add(part, rings, boxes)
    return rings


def _ring(run, inset_ends=True):
    """The run's outline MARGIN inside its edges (and its ends), clockwise."""
    left, right = [], []
    for j, (x, y, z, h, gw, rw, kind) in enumerate(run):
        a = math.radians(h)
        fx, fz, sx, sz = math.sin(a), math.cos(a), math.cos(a), -math.sin(a)
        along = 0.0
        if inset_ends:
            along = MARGIN if j == 0 else -MARGIN if j == len(run) - 1 else 0.0
        w = gw / 2 - MARGIN
        left.append((_r4(x + fx * along - sx * w), _r4(z + fz * along - sz * w)))
        right.append((_r4(x + fx * along + sx * w), _r4(z + fz * along + sz * w)))
    ring = left + right[::-1]
    if sum(_area2((0, 0), p, q) for p, q in zip(ring, ring[1:] + ring[:1])) > 0:
        ring.reverse()
    return ring


def _r4(v):
    return round(float(v), 4)


def _box(ring):
    return (min(p[0] for p in ring), min(p[1] for p in ring), max(p[0] for p in ring), max(p[1] for p in ring))


def _boxes_meet(a, b):
    return a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3]


def _add(run, rings, boxes):
    length = sum(math.dist((a[0], a[2]), (b[0], b[2])) for a, b in zip(run, run[1:]))
    if len(run) < 2 or length < SHORTEST:
        return
    ring = _ring(run)
    rings.append(ring)
    boxes.append(_box(ring))


def _segments_cross(p, q, r, s):
    d1, d2 = _area2(p, q, r), _area2(p, q, s)
    d3, d4 = _area2(r, s, p), _area2(r, s, q)
    return ((d1 > 0) != (d2 > 0) or d1 == 0 or d2 == 0) and ((d3 > 0) != (d4 > 0) or d3 == 0 or d4 == 0)


def _inside(ring, p):
    inside = False
    for a, b in zip(ring, ring[1:] + ring[:1]):
        if (a[1] > p[1]) != (b[1] > p[1]) and p[0] < a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]):
            inside = not inside
    return inside


def _rings_cross(a, b):
    if _inside(a, b[0]) or _inside(b, a[0]):
        return True
    for p, q in zip(a, a[1:] + a[:1]):
        for r, s in zip(b, b[1:] + b[:1]):
            if _segments_cross(p, q, r, s):
                return True
    return False


def _in_triangle(a, b, c, p):
    return _area2(a, b, p) >= 0 and _area2(b, c, p) >= 0 and _area2(c, a, p) >= 0


def _bridge(poly, hole):
    """The polygon (counter-clockwise) with the hole (clockwise) joined to it by a cut from
    the hole's rightmost point to a polygon point it sees along +x."""
    hi = max(range(len(hole)), key=lambda i: (hole[i][0], hole[i][1]))
    h = hole[hi]
    best, best_x = None, math.inf
    for i in range(len(poly)):
        p, q = poly[i], poly[(i + 1) % len(poly)]
        if (p[1] - h[1]) * (q[1] - h[1]) > 0 or p[1] == q[1]:
            continue
        x = p[0] + (h[1] - p[1]) * (q[0] - p[0]) / (q[1] - p[1])
        if h[0] <= x < best_x:
            best_x, best = x, i
    i = best
    p, q = poly[i], poly[(i + 1) % len(poly)]
    m = i if p[0] > q[0] else (i + 1) % len(poly)
    hit = (best_x, h[1])
    if hit != poly[m]:
        # A polygon point inside the triangle (hole point, hit, m) would block the view:
        # take the one closest in angle to the ray instead.
        a, b, c = h, hit, poly[m]
        if _area2(a, b, c) < 0:
            b, c = c, b
        tan_best = math.inf
        for k, v in enumerate(poly):
            if v in (a, b, c) or not _in_triangle(a, b, c, v) or v[0] <= h[0]:
                continue
            t = abs(v[1] - h[1]) / (v[0] - h[0])
            if t < tan_best or (t == tan_best and v[0] < poly[m][0]):
                tan_best, m = t, k
    # A point an earlier cut made twice: the copy whose corner opens toward the hole.
    for k, v in enumerate(poly):
        if v == poly[m] and _sees(poly[k - 1], v, poly[(k + 1) % len(poly)], h):
            m = k
            break
    ring = hole[hi:] + hole[:hi]
    return poly[:m + 1] + ring + [h, poly[m]] + poly[m + 1:]


def _sees(a, v, b, p):
    """Whether p lies within the polygon's corner at v (a before it, b after, counter-clockwise)."""
    if _area2(a, v, b) > 0:
        return _area2(a, v, p) > 0 and _area2(v, b, p) > 0
    return _area2(a, v, p) > 0 or _area2(v, b, p) > 0


def _without_straights(ring):
    """The ring without points on a straight line between their neighbours (a strip's edge
    along a straight): each would only add thin triangles."""
    ring = list(ring)
    changed = True
    while changed and len(ring) > 3:
        changed = False
        for i in range(len(ring)):
            a, b, c = ring[i - 1], ring[i], ring[(i + 1) % len(ring)]
            if a == b or _area2(a, b, c) == 0:
                del ring[i]
                changed = True
                break
    return ring


def _ear_clip(poly):
    """Triangles (counter-clockwise index triples into poly) of a simple polygon given
    counter-clockwise, whose points may repeat (the cuts to its holes)."""
    n = len(poly)
    nxt = [(i + 1) % n for i in range(n)]
    prv = [(i - 1) % n for i in range(n)]
    reflex = {i for i in range(n) if _area2(poly[prv[i]], poly[i], poly[nxt[i]]) <= 0}
    tris, left, i, stall = [], n, 0, 0
    while left > 3 and stall <= left:
        a, c = prv[i], nxt[i]
        pa, pb, pc = poly[a], poly[i], poly[c]
        ear = _area2(pa, pb, pc) > 0
        if ear:
            x0, x1 = min(pa[0], pb[0], pc[0]), max(pa[0], pb[0], pc[0])
            z0, z1 = min(pa[1], pb[1], pc[1]), max(pa[1], pb[1], pc[1])
            for k in reflex:
                v = poly[k]
                if k in (a, i, c) or v in (pa, pb, pc) or not (x0 <= v[0] <= x1 and z0 <= v[1] <= z1):
                    continue
                if _in_triangle(pa, pb, pc, v):
                    ear = False
                    break
        if ear:
            tris.append((a, i, c))
            nxt[a], prv[c] = c, a
            reflex.discard(i)
            for k in (a, c):
                if _area2(poly[prv[k]], poly[k], poly[nxt[k]]) > 0:
                    reflex.discard(k)
                else:
                    reflex.add(k)
            left -= 1
            stall = 0
            i = c
        else:
            i = nxt[i]
            stall += 1
    if left == 3:
        tris.append((prv[i], i, nxt[i]))
    elif left > 3:
        raise RuntimeError(f"terrain: ear clipping stalled with {left} points left")
    return tris


def terrain_mesh(cx, cz, size, y, rings, r4):
    """Vertices and triangles (facing up) of the square of `size` round (cx, cz) at height
    `y`, without the holes (clockwise rings of (x, z))."""
    half = size / 2
    poly = [(r4(cx - half), r4(cz - half)), (r4(cx + half), r4(cz - half)),
            (r4(cx + half), r4(cz + half)), (r4(cx - half), r4(cz + half))]  # counter-clockwise
    for ring in sorted(rings, key=lambda r: -max(p[0] for p in r)):
        poly = _bridge(poly, _without_straights(ring))
    index, verts, tris = {}, [], []
    for a, b, c in _ear_clip(poly):
        ids = []
        for p in (poly[a], poly[b], poly[c]):
            if p not in index:
                index[p] = len(verts)
                verts.append([p[0], r4(y), p[1]])
            ids.append(index[p])
        # Counter-clockwise in (x, z) faces down in the game's winding: swapped to face up.
        tris += [ids[0], ids[2], ids[1]]
    return verts, tris
