#!/usr/bin/env python3
"""Makes the game's sounds from the text recipes in sounds.txt.

    soundgen.py RECIPES OUTDIR

Each [Name] section becomes OUTDIR/Name.wav (16-bit mono, 44.1 kHz). A section sets
`length` (seconds), optional `loop = yes` (everything that runs past the end wraps round to
the start, so the file loops without a seam), `level` (target loudness, RMS in dBFS) and
any number of layers:

  tone     wave=sine|tri|warm from=HZ to=HZ start=S dur=S attack=S decay=S release=S gain=G vib=HZ
  noise    start=S dur=S cutoff=HZ attack=S decay=S release=S gain=G seed=N
  partials base=HZ to=HZ count=N rolloff=R am=HZ amdepth=D start=S dur=S attack=S release=S gain=G seed=N
  track    wave=... tempo=BPM start=S gain=G attack=S decay=S release=S octave=N notes=C4:1,E4:1,-:2,...

Notes name a pitch (C4 = middle C, sharps as C#4) or a rest ("-"), each with a length in
beats; chords join pitches with '+' ("C3+E3+G3:4"). Every sound is scaled to its target
loudness, then its peak is held below -1 dBFS, so the set plays at even levels.
"""
import math
import random
import sys
import wave
from array import array

RATE = 44100
NOTE_INDEX = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8,
              "A": 9, "A#": 10, "B": 11}


def note_hz(name):
    pitch, octave = name[:-1], int(name[-1])
    semis = NOTE_INDEX[pitch] + 12 * (octave + 1) - 69
    return 440.0 * 2 ** (semis / 12)


def wave_fn(kind):
    if kind == "sine":
        return math.sin
    if kind == "tri":
        return lambda x: (2 / math.pi) * math.asin(math.sin(x))
    if kind == "warm":  # a few soft harmonics
        return lambda x: math.sin(x) + 0.3 * math.sin(2 * x) + 0.12 * math.sin(3 * x)
    raise ValueError("unknown wave '%s'" % kind)


def envelope(t, dur, attack, decay, release):
    e = min(1.0, t / attack) if attack > 0 else 1.0
    if decay > 0:
        e *= math.exp(-t / decay)
    if release > 0 and t > dur - release:
        e *= max(0.0, (dur - t) / release)
    return e


class Sound:
    def __init__(self, length, loop):
        self.n = int(round(length * RATE))
        self.buf = [0.0] * self.n
        self.loop = loop

    def add(self, i, v):
        if self.loop:
            self.buf[i % self.n] += v
        elif 0 <= i < self.n:
            self.buf[i] += v


def f(p, key, default):
    return float(p.get(key, default))


def layer_tone(s, p, hz0=None, hz1=None, start=None, dur=None):
    fn = wave_fn(p.get("wave", "sine"))
    hz0 = f(p, "from", 440) if hz0 is None else hz0
    hz1 = f(p, "to", hz0) if hz1 is None else hz1
    start = f(p, "start", 0) if start is None else start
    dur = f(p, "dur", 0.2) if dur is None else dur
    attack, decay, release = f(p, "attack", 0.005), f(p, "decay", 0), f(p, "release", 0.02)
    gain, vib = f(p, "gain", 1), f(p, "vib", 0)
    phase, i0 = 0.0, int(start * RATE)
    for k in range(int(dur * RATE)):
        t = k / RATE
        hz = hz0 + (hz1 - hz0) * (t / dur)
        if vib:
            hz *= 1 + 0.004 * math.sin(2 * math.pi * vib * t)
        phase += 2 * math.pi * hz / RATE
        s.add(i0 + k, gain * envelope(t, dur, attack, decay, release) * fn(phase))


def layer_noise(s, p):
    rnd = random.Random(int(f(p, "seed", 1)))
    start, dur = f(p, "start", 0), f(p, "dur", 0.2)
    attack, decay, release = f(p, "attack", 0.002), f(p, "decay", 0), f(p, "release", 0.02)
    gain, cutoff = f(p, "gain", 1), f(p, "cutoff", 4000)
    a = 1 - math.exp(-2 * math.pi * cutoff / RATE)  # one-pole low-pass
    y, i0 = 0.0, int(start * RATE)
    for k in range(int(dur * RATE)):
        y += a * (rnd.uniform(-1, 1) - y)
        s.add(i0 + k, gain * envelope(k / RATE, dur, attack, decay, release) * y)


def layer_partials(s, p):
    # Harmonics of one base pitch with an amplitude throb: an engine. With whole-number
    # frequencies over a whole-second loop, every partial meets itself at the seam.
    rnd = random.Random(int(f(p, "seed", 1)))
    base0 = f(p, "base", 40)
    base1 = f(p, "to", base0)
    count, rolloff = int(f(p, "count", 10)), f(p, "rolloff", 1)
    am, depth = f(p, "am", 0), f(p, "amdepth", 0)
    start = f(p, "start", 0)
    dur = f(p, "dur", s.n / RATE)
    attack, release, gain = f(p, "attack", 0), f(p, "release", 0), f(p, "gain", 1)
    amps = [rnd.uniform(0.5, 1.0) / (k ** rolloff) for k in range(1, count + 1)]
    phases = [rnd.uniform(0, 2 * math.pi) for _ in range(count)]
    i0, phase = int(start * RATE), 0.0
    for k in range(int(dur * RATE)):
        t = k / RATE
        base = base0 + (base1 - base0) * (t / dur)
        phase += 2 * math.pi * base / RATE
        v = 0.0
        for j in range(count):
            if base * (j + 1) < RATE / 2:
                v += amps[j] * math.sin((j + 1) * phase + phases[j])
        if am:
            v *= 1 - depth / 2 + (depth / 2) * math.sin(2 * math.pi * am * t)
        s.add(i0 + k, gain * envelope(t, dur, attack, 0, release) * v)


def layer_track(s, p):
    beat = 60.0 / f(p, "tempo", 100)
    t = f(p, "start", 0)
    for item in p["notes"].split(","):
        item = item.strip()
        if not item:
            continue
        name, beats = item.split(":")
        dur = float(beats) * beat
        if name != "-":
            for pitch in name.split("+"):
                hz = note_hz(pitch)
                layer_tone(s, p, hz, hz, t, dur * f(p, "hold", 1.0))
        t += dur


LAYERS = {"tone": layer_tone, "noise": layer_noise, "partials": layer_partials,
          "track": layer_track}


def parse(path):
    sections, cur = [], None
    with open(path, encoding="utf-8") as fh:
        for number, raw in enumerate(fh, 1):
            line = raw.strip()
            if not line or line.startswith("#"):  # whole-line comments: sharps keep their '#'
                continue
            if line.startswith("[") and line.endswith("]"):
                cur = {"name": line[1:-1], "layers": [], "line": number}
                sections.append(cur)
                continue
            if cur is None or "=" not in line:
                raise SystemExit("%s:%d: expected [Name] or key = value" % (path, number))
            key, value = (x.strip() for x in line.split("=", 1))
            if key == "layer":
                kind, *args = value.split()
                params = dict(a.split("=", 1) for a in args)
                if kind not in LAYERS:
                    raise SystemExit("%s:%d: unknown layer '%s'" % (path, number, kind))
                cur["layers"].append((kind, params))
            else:
                cur[key] = value
    return sections


def render(sec):
    s = Sound(float(sec["length"]), sec.get("loop", "no") == "yes")
    for kind, params in sec["layers"]:
        LAYERS[kind](s, params)
    rms = math.sqrt(sum(v * v for v in s.buf) / s.n)
    if rms == 0:
        raise SystemExit("sound '%s' is silent" % sec["name"])
    scale = 10 ** (float(sec.get("level", -18)) / 20) / rms
    peak = max(abs(v) for v in s.buf) * scale
    if peak > 0.89:
        scale *= 0.89 / peak
    if not s.loop:  # a few milliseconds of fade so no clip ends on a click
        fade = min(s.n, int(0.004 * RATE))
        for k in range(fade):
            s.buf[s.n - 1 - k] *= k / fade
    return array("h", (int(round(v * scale * 32767)) for v in s.buf))


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: soundgen.py RECIPES OUTDIR")
    recipes, out = sys.argv[1], sys.argv[2]
    import os
    os.makedirs(out, exist_ok=True)
    for sec in parse(recipes):
        pcm = render(sec)
        path = os.path.join(out, sec["name"] + ".wav")
        with wave.open(path + ".part", "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
