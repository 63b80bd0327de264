#!/usr/bin/env python3
"""Writes the seeds of the "replayFile" fuzz target (fuzz/corpus/replayFile): small replay
files of format versions 2 and 1 laid out as docs/replays.md describes, and a truncated one."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "replayFile")


def fnv(b):
    h = 1469598103934665603
    for c in b:
        h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def text(s):
    b = s.encode()
    return struct.pack("<I", len(b)) + b


def replay(version, steps=120, poses=True):
    out = b"KMRP" + struct.pack("<I", version) + text("1.0") + text("Level1")
    out += struct.pack("<IQdIBQI", 0, 1, 0.02, steps, 1, 0x1234, 50)
    checks = steps // 50
    out += struct.pack("<I", checks) + b"".join(struct.pack("<Q", i + 1) for i in range(checks))
    runs = [(1.0, 0.0, steps - 5), (1.0, -1.0, 5)]
    out += struct.pack("<I", len(runs)) + b"".join(struct.pack("<ffI", *r) for r in runs)
    if version >= 2:
        out += struct.pack("<I", steps if poses else 0)
        for i in range(steps if poses else 0):
            out += struct.pack("<14f", 0.0, 0.1, 8.0 + i * 0.3, 0.0, 0.0, 0.0, 1.0, 0.5, -2.0, 1.5,
                               (i * 20) % 360, (i * 20) % 360, 0.05, 0.06)
    return out + struct.pack("<Q", fnv(out))


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {"v2_with_poses": replay(2), "v2_short_no_poses": replay(2, 10, False), "v1": replay(1),
             "truncated": replay(2)[:200]}
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
