#!/usr/bin/env python3
"""Makes the game's surface textures from the text recipes in textures.txt.

    texgen.py RECIPES OUTDIR

Each [Name] section becomes OUTDIR/Name.png (RGB, 8 bits), a detail map: the picture over
its mean colour at half brightness. A mesh wears it with `detailTexture` and the mean colour
(mean_colours() gives them to the level maker), which keeps its light per vertex and costs
a pixel one look-up. The drawing builds the mipmaps
when it uploads a texture, so a file holds the top level only. Every texture tiles without
a seam: its noise is drawn on a lattice that wraps round. Keep them small (64 or 128 px):
under a software rasterizer texture look-ups are the costly part of a pixel.

A section sets `size` (pixels, a power of two), `base` (#rrggbb) and any number of layers,
applied in order:

  noise    amp=A cell=PX seed=N [stretch=SX,SY]   brightness times 1 +- A, smooth value noise
                                                  with lattice cells PX wide (stretched)
  tint     amp=A cell=PX seed=N color=#rrggbb     blends toward the colour by noise (0..A)
  speckle  density=D color=#rrggbb seed=N [size=PX]  dots of the colour on D of the pixels
  stripes  axis=x|y period=PX width=PX color=#rrggbb [offset=PX]  bands across the axis
  checks   period=PX color=#rrggbb                squares of the colour on every other cell
  planks   period=PX seed=N [amp=A]               boards along x: a dark seam every PX rows,
                                                  each board a shade of its own, with grain
  rivets   period=PX color=#rrggbb                a dot at every PX on both axes
  cracks   count=N seed=N color=#rrggbb           thin wandering lines

Everything here is our own; nothing is read from elsewhere.
"""
import math
import os
import random
import struct
import sys
import zlib


def parse(path):
    sections, current = [], None
    with open(path) as f:
        for n, raw in enumerate(f, 1):
            # Comments are whole lines starting with '#' (colours are written #rrggbb).
            if raw.lstrip().startswith("#"):
                continue
            line = raw.strip()
            if not line:
                continue
            if line.startswith("[") and line.endswith("]"):
                current = {"name": line[1:-1], "size": 64, "base": "#808080", "layers": [],
                           "line": n}
                sections.append(current)
                continue
            if current is None:
                sys.exit(f"{path}:{n}: a setting outside a [Name] section")
            key, _, value = line.partition("=")
            key, value = key.strip(), value.strip()
            if key == "size":
                current["size"] = int(value)
            elif key == "base":
                current["base"] = value
            elif key == "layer":
                kind, *args = value.split()
                opts = {}
                for a in args:
                    k, _, v = a.partition("=")
                    opts[k] = v
                current["layers"].append((kind, opts, n))
            else:
                sys.exit(f"{path}:{n}: unknown setting '{key}'")
    return sections


def hex_rgb(text):
    text = text.lstrip("#")
    if len(text) != 6:
        raise ValueError(f"colour '#{text}' is not #rrggbb")
    return [int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]


def value_noise(size, cell_x, cell_y, seed):
    """Smooth noise in [0, 1] that wraps round at `size` (cells divide the size)."""
    nx = max(1, round(size / cell_x))
    ny = max(1, round(size / cell_y))
    rng = random.Random(seed)
    grid = [[rng.random() for _ in range(nx)] for _ in range(ny)]
    out = []
    for y in range(size):
        fy = y / size * ny
        y0 = int(fy) % ny
        ty = fy - int(fy)
        ty = ty * ty * (3 - 2 * ty)
        row = []
        for x in range(size):
            fx = x / size * nx
            x0 = int(fx) % nx
            tx = fx - int(fx)
            tx = tx * tx * (3 - 2 * tx)
            a = grid[y0][x0]
            b = grid[y0][(x0 + 1) % nx]
            c = grid[(y0 + 1) % ny][x0]
            d = grid[(y0 + 1) % ny][(x0 + 1) % nx]
            row.append((a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty)
        out.append(row)
    return out


def make(section):
    size = section["size"]
    if size & (size - 1) or not 8 <= size <= 512:
        sys.exit(f"[{section['name']}]: size {size} is not a power of two from 8 to 512")
    base = hex_rgb(section["base"])
    img = [[list(base) for _ in range(size)] for _ in range(size)]
    for kind, o, line in section["layers"]:
        seed = int(o.get("seed", 1))
        if kind == "noise":
            amp = float(o.get("amp", 0.1))
            cell = float(o.get("cell", 8))
            sx, sy = (float(v) for v in o.get("stretch", "1,1").split(","))
            n = value_noise(size, cell * sx, cell * sy, seed)
            for y in range(size):
                for x in range(size):
                    k = 1 + amp * (2 * n[y][x] - 1)
                    img[y][x] = [c * k for c in img[y][x]]
        elif kind == "tint":
            amp = float(o.get("amp", 0.3))
            cell = float(o.get("cell", 16))
            col = hex_rgb(o["color"])
            n = value_noise(size, cell, cell, seed)
            for y in range(size):
                for x in range(size):
                    t = amp * n[y][x]
                    img[y][x] = [c + (d - c) * t for c, d in zip(img[y][x], col)]
        elif kind == "speckle":
            rng = random.Random(seed)
            col = hex_rgb(o["color"])
            dot = int(o.get("size", 1))
            for _ in range(int(float(o.get("density", 0.05)) * size * size / (dot * dot))):
                x0, y0 = rng.randrange(size), rng.randrange(size)
                for dy in range(dot):
                    for dx in range(dot):
                        img[(y0 + dy) % size][(x0 + dx) % size] = list(col)
        elif kind == "stripes":
            col = hex_rgb(o["color"])
            period, width = float(o["period"]), float(o["width"])
            offset = float(o.get("offset", 0))
            for y in range(size):
                for x in range(size):
                    p = (x if o.get("axis", "x") == "x" else y) - offset
                    if p % period < width:
                        img[y][x] = list(col)
        elif kind == "checks":
            col = hex_rgb(o["color"])
            period = int(o["period"])
            for y in range(size):
                for x in range(size):
                    if (x // period + y // period) % 2:
                        img[y][x] = list(col)
        elif kind == "planks":
            period = int(o["period"])
            amp = float(o.get("amp", 0.12))
            rng = random.Random(seed)
            shades = [1 + amp * (2 * rng.random() - 1) for _ in range(size // period + 1)]
            grain = value_noise(size, 32, 2, seed + 1)
            for y in range(size):
                board = y // period
                for x in range(size):
                    k = shades[board] * (0.9 + 0.2 * grain[y][x])
                    if y % period == 0:
                        k *= 0.55
                    img[y][x] = [c * k for c in img[y][x]]
        elif kind == "rivets":
            col = hex_rgb(o["color"])
            period = int(o["period"])
            for y in range(size):
                for x in range(size):
                    dx = (x + period // 2) % period - period // 2
                    dy = (y + period // 2) % period - period // 2
                    if dx * dx + dy * dy <= 2:
                        img[y][x] = list(col)
        elif kind == "cracks":
            rng = random.Random(seed)
            col = hex_rgb(o["color"])
            for _ in range(int(o.get("count", 4))):
                x, y = rng.uniform(0, size), rng.uniform(0, size)
                a = rng.uniform(0, 2 * math.pi)
                for _ in range(rng.randint(size // 4, size // 2)):
                    img[int(y) % size][int(x) % size] = list(col)
                    a += rng.uniform(-0.5, 0.5)
                    x += math.cos(a)
                    y += math.sin(a)
        else:
            sys.exit(f"line {line}: unknown layer '{kind}'")
    return size, img


def mean_colour(img):
    n = len(img) * len(img[0])
    return [max(1e-3, sum(min(1.0, max(0.0, px[k])) for row in img for px in row) / n) for k in range(3)]


def detail_map(img):
    """The picture over its mean colour, at half brightness: the drawing doubles it and the
    mesh's colour (the mean) brings the colour back, so mid grey means "as the mean"."""
    mean = mean_colour(img)
    return [[[min(1.0, max(0.0, px[k])) / mean[k] * 0.5 for k in range(3)] for px in row] for row in img]


def mean_colours(recipes):
    """Each texture's mean colour by name (the level maker tints its meshes with it)."""
    return {s["name"]: mean_colour(make(s)[1]) for s in parse(recipes)}


def write_png(path, size, img):
    raw = bytearray()
    for row in img:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((max(0, min(255, round(r * 255))), max(0, min(255, round(g * 255))),
                          max(0, min(255, round(b * 255)))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    recipes, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for s in parse(recipes):
        size, img = make(s)
        write_png(os.path.join(out, s["name"] + ".png"), size, detail_map(img))


if __name__ == "__main__":
    main()
