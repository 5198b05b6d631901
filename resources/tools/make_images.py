#!/usr/bin/env python3
"""Draws the window's eight images and writes them as PNG files into resources/.

Only the standard library is used, so the images can be remade on any machine:
    python3 resources/tools/make_images.py
The PNGs are committed, so the build never runs this script.
"""

import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


# --- PNG writing -------------------------------------------------------------------------------

def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _filter_rows(rows, bpp):
    """Picks, per row, the cheaper of the None and Up filters (Sub for the first row)."""
    out = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        up = bytes((a - b) & 0xFF for a, b in zip(row, prev))
        sub = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(len(row)))
        cost = lambda r: sum(v if v < 128 else 256 - v for v in r)
        best = min(((0, row), (1, sub), (2, up)), key=lambda c: cost(c[1]))
        out.append(best[0])
        out += best[1]
        prev = row
    return bytes(out)


def write_png(name, width, height, rows, colour_type, bit_depth, palette=None, alphas=None):
    bpp = {3: 1, 6: 4}[colour_type]
    data = b"\x89PNG\r\n\x1a\n"
    data += _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0))
    if palette is not None:
        data += _chunk(b"PLTE", b"".join(bytes(c) for c in palette))
        data += _chunk(b"tRNS", bytes(alphas))
    data += _chunk(b"IDAT", zlib.compress(_filter_rows(rows, bpp), 9))
    data += _chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
    print(f"{name}: {width}x{height}, {len(data)} bytes")


def pack_indices(indices, bit_depth):
    """Packs palette indices into bytes, most significant bits first."""
    if bit_depth == 8:
        return bytes(indices)
    per_byte = 8 // bit_depth
    out = bytearray()
    for i in range(0, len(indices), per_byte):
        v = 0
        group = indices[i:i + per_byte]
        group += [0] * (per_byte - len(group))
        for idx in group:
            v = (v << bit_depth) | idx
        out.append(v)
    return bytes(out)


# --- Small drawing helpers ---------------------------------------------------------------------

class Rng:
    """A fixed linear congruential generator, so every run draws the same textures."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0


def clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def coverage(distance):
    """Anti-aliased coverage of a pixel whose centre lies `distance` outside a shape's edge."""
    return clamp01(0.5 - distance)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else clamp01(((px - ax) * dx + (py - ay) * dy) / length2)
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(qx * qx + qy * qy)


def hexagon_distance(px, py, cx, cy, radius):
    """Signed distance to a regular hexagon with a vertex at the top (negative inside)."""
    apothem = radius * math.cos(math.pi / 6)
    x, y = px - cx, py - cy
    d = -1e9
    for k in range(6):
        a = math.pi / 6 + k * math.pi / 3  # edge normals of a pointy-top hexagon
        d = max(d, x * math.cos(a) + y * math.sin(a) - apothem)
    return d


def blend(dst, src, a):
    """Source-over of a straight-alpha colour `src` (rgb) with opacity `a` onto rgba `dst`."""
    if a <= 0.0:
        return dst
    r, g, b, da = dst
    da /= 255.0
    oa = a + da * (1.0 - a)
    if oa <= 0.0:
        return (0, 0, 0, 0)
    mix = lambda s, d: (s * a + d * da * (1.0 - a)) / oa
    return (mix(src[0], r), mix(src[1], g), mix(src[2], b), oa * 255.0)


def rgba_rows(pixels, width, height):
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r, g, b, a = pixels[y * width + x]
            row += bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a + 0.5)))
        rows.append(bytes(row))
    return rows


def value_noise(width, height, cell, rng):
    """Smooth noise in [0, 1]: random values on a grid of `cell` pixels, bilinearly joined."""
    gw, gh = width // cell + 2, height // cell + 2
    grid = [rng.next() for _ in range(gw * gh)]
    out = []
    for y in range(height):
        gy, fy = divmod(y / cell, 1.0)
        gy = int(gy)
        sy = fy * fy * (3 - 2 * fy)
        for x in range(width):
            gx, fx = divmod(x / cell, 1.0)
            gx = int(gx)
            sx = fx * fx * (3 - 2 * fx)
            a = grid[gy * gw + gx]
            b = grid[gy * gw + gx + 1]
            c = grid[(gy + 1) * gw + gx]
            d = grid[(gy + 1) * gw + gx + 1]
            out.append((a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy)
    return out


# --- The images --------------------------------------------------------------------------------

def brick():
    """Header texture: a translucent dark brick wall, four palette colours at 2 bits a pixel."""
    width, height = 800, 70
    palette = [(0, 0, 0), (22, 22, 22), (40, 40, 40), (57, 57, 57)]
    alphas = [11, 28, 44, 61]
    rng = Rng(7)
    brick_w, brick_h = 50, 14
    rows = []
    for y in range(height):
        course = y // brick_h
        offset = (brick_w // 2) * (course % 2)
        indices = []
        for x in range(width):
            in_mortar = (y % brick_h) == 0 or ((x + offset) % brick_w) == 0
            if in_mortar:
                idx = 3
            else:
                # Brick faces: mostly faint, with a few darker grains.
                n = rng.next()
                idx = 0 if n < 0.72 else (1 if n < 0.95 else 2)
            indices.append(idx)
        rows.append(pack_indices(indices, 2))
    write_png("brick.png", width, height, rows, 3, 2, palette, alphas)


def eggshell():
    """Body texture: black speckle at 33 opacities from 0 to 32, an 8-bit palette."""
    width, height = 800, 329
    palette = [(0, 0, 0)] * 33
    alphas = list(range(33))
    rng = Rng(11)
    coarse = value_noise(width, height, 24, rng)
    fine = value_noise(width, height, 5, rng)
    rows = []
    for y in range(height):
        indices = []
        for x in range(width):
            i = y * width + x
            v = 0.55 * coarse[i] + 0.35 * fine[i] + 0.10 * rng.next()
            indices.append(min(32, max(0, int(v * 36 - 4))))
        rows.append(pack_indices(indices, 8))
    write_png("eggshell.png", width, height, rows, 3, 8, palette, alphas)


def gunmetal():
    """An unused alternative header: brushed dark metal, 8-bit palette, slightly translucent."""
    width, height = 800, 71
    levels = 64
    palette = []
    alphas = []
    for i in range(levels):
        t = i / (levels - 1)
        palette.append((int(38 + 50 * t), int(45 + 52 * t), int(54 + 58 * t)))
        alphas.append(int(205 + 50 * t))
    rng = Rng(3)
    streaks = [rng.next() for _ in range(height)]
    rows = []
    for y in range(height):
        base = 1.0 - abs(y - height * 0.35) / height
        indices = []
        for x in range(width):
            v = 0.75 * base + 0.15 * streaks[y] + 0.10 * rng.next()
            indices.append(min(levels - 1, max(0, int(v * levels))))
        rows.append(pack_indices(indices, 8))
    write_png("gunmetal.png", width, height, rows, 3, 8, palette, alphas)


def polaroid():
    """An unused alternative header: an off-white card with a soft shadow along its lower edge."""
    width, height = 800, 71
    rng = Rng(5)
    pixels = []
    for y in range(height):
        shadow = clamp01((y - 62) / 9.0)
        for x in range(width):
            if y < 63:
                g = rng.next() * 6
                pixels.append((238 - g, 234 - g, 224 - g, 255))
            else:
                pixels.append((0, 0, 0, 110 * (1.0 - shadow)))
    write_png("polaroid.png", width, height, rgba_rows(pixels, width, height), 6, 8)


# Strokes of the block letters used by the logo, in a unit box (y downwards).
LETTERS = {
    "H": [[(0, 0), (0, 1)], [(1, 0), (1, 1)], [(0, 0.5), (1, 0.5)]],
    "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.8, 0.5)]],
    "X": [[(0, 0), (1, 1)], [(1, 0), (0, 1)]],
    "T": [[(0, 0), (1, 0)], [(0.5, 0), (0.5, 1)]],
    "U": [[(0, 0), (0, 0.7), (0.12, 0.92), (0.5, 1), (0.88, 0.92), (1, 0.7), (1, 0)]],
    "N": [[(0, 1), (0, 0), (1, 1), (1, 0)]],
}


def text_segments(text, x0, y0, letter_w, letter_h, gap):
    segments = []
    for n, ch in enumerate(text):
        lx = x0 + n * (letter_w + gap)
        for line in LETTERS[ch]:
            pts = [(lx + u * letter_w, y0 + v * letter_h) for u, v in line]
            segments += list(zip(pts, pts[1:]))
    return segments


def emblem(pixels, width, cx, cy, radius, line, area):
    """A hexagon outline with six strings across it; drawn into the rgba `pixels` list."""
    x0, y0, x1, y1 = area
    strings = [cx - radius * 0.5 + k * radius * 0.2 for k in range(6)]
    for y in range(y0, y1):
        for x in range(x0, x1):
            px, py = x + 0.5, y + 0.5
            d = hexagon_distance(px, py, cx, cy, radius)
            p = pixels[y * width + x]
            # Deep blue face inside the outline.
            p = blend(p, (8, 40, 84), coverage(d) * 0.85)
            inner = -d - line
            if inner > 0:
                for k, sx in enumerate(strings):
                    half = 1.0 + 0.35 * (5 - k) * line / 8.0
                    a = coverage(abs(px - sx) - half) * clamp01(inner / 2.0)
                    p = blend(p, (64, 226, 214), a)
            p = blend(p, (245, 245, 245), coverage(abs(d + line / 2.0) - line / 2.0))
            pixels[y * width + x] = p


def logo():
    """The header's logo: the string emblem and the name in light block letters, on clear."""
    width, height = 610, 174
    pixels = [(0, 0, 0, 0)] * (width * height)
    emblem(pixels, width, 88, 87, 72, 8, (8, 8, 168, 166))
    letter_w, letter_h, gap, stroke = 44, 78, 16, 6.5
    segments = text_segments("HEXTUNE", 186, 44, letter_w, letter_h, gap)
    shadow = [((a[0] + 3, a[1] + 4), (b[0] + 3, b[1] + 4)) for a, b in segments]
    for y in range(30, 140):
        for x in range(176, 604):
            px, py = x + 0.5, y + 0.5
            ds = min(segment_distance(px, py, a[0], a[1], b[0], b[1]) for a, b in shadow)
            dt = min(segment_distance(px, py, a[0], a[1], b[0], b[1]) for a, b in segments)
            p = pixels[y * width + x]
            p = blend(p, (0, 20, 50), 0.45 * coverage(ds - stroke))
            p = blend(p, (246, 246, 242), coverage(dt - stroke))
            pixels[y * width + x] = p
    # A thin turquoise rule under the name.
    for y in range(134, 138):
        for x in range(186, 590):
            pixels[y * width + x] = blend(pixels[y * width + x], (64, 226, 214), 0.9)
    write_png("Hextune.png", width, height, rgba_rows(pixels, width, height), 6, 8)


def icon():
    """The application icon: the emblem on a blue rounded square, 1024 pixels a side."""
    size = 1024
    pixels = [(0, 0, 0, 0)] * (size * size)
    margin, corner = 64, 180
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            qx = max(abs(px - size / 2) - (size / 2 - margin - corner), 0.0)
            qy = max(abs(py - size / 2) - (size / 2 - margin - corner), 0.0)
            d = math.sqrt(qx * qx + qy * qy) - corner
            a = coverage(d)
            if a > 0:
                t = py / size
                pixels[y * size + x] = (0, 128 - 28 * t, 214 - 38 * t, 255 * a)
    emblem(pixels, size, 512, 512, 330, 34, (160, 160, 864, 864))
    write_png("icon_512x5122x.png", size, size, rgba_rows(pixels, size, size), 6, 8)


def knob():
    """The gain knob film strip: 128 frames of 120 by 120, the pointer turning clockwise."""
    frame, frames = 120, 128
    c = frame / 2.0
    # From 7 to 5 o'clock, clockwise from 12 o'clock, as JUCE's rotary slider turns by default.
    start, end = -0.8 * math.pi, 0.8 * math.pi
    body = [(0, 0, 0, 0)] * (frame * frame)
    for y in range(frame):
        for x in range(frame):
            px, py = x + 0.5 - c, y + 0.5 - c
            r = math.hypot(px, py)
            p = (0, 0, 0, 0)
            p = blend(p, (0, 0, 0), 0.35 * coverage(math.hypot(px - 2, py - 3) - 47))  # drop shadow
            # Turquoise cap, lit from the upper left.
            light = clamp01(0.55 - (px + py) / 140.0)
            cap = (20 + 70 * light, 150 + 70 * light, 150 + 60 * light)
            p = blend(p, cap, coverage(r - 44))
            p = blend(p, (10, 70, 80), coverage(abs(r - 44) - 1.2))  # rim
            if abs(math.atan2(px, -py)) <= 0.8 * math.pi:
                p = blend(p, (0, 0, 0), 0.45 * coverage(abs(r - 54) - 3))  # value track
            body[y * frame + x] = p
    pixels = []
    for i in range(frames):
        angle = start + (end - start) * i / (frames - 1)
        # Angles run clockwise from 12 o'clock; screen y grows downwards.
        dx, dy = math.sin(angle), -math.cos(angle)
        tip = (c + dx * 38, c + dy * 38)
        root = (c + dx * 14, c + dy * 14)
        for y in range(frame):
            for x in range(frame):
                p = body[y * frame + x]
                px, py = x + 0.5, y + 0.5
                r = math.hypot(px - c, py - c)
                if 50 <= r <= 58:
                    a = math.atan2(px - c, -(py - c))
                    if start <= a <= angle:
                        p = blend(p, (70, 236, 224), coverage(abs(r - 54) - 2.5))
                if r < 42:
                    d = segment_distance(px, py, root[0], root[1], tip[0], tip[1])
                    p = blend(p, (250, 250, 246), coverage(d - 3.2))
                pixels.append(p)
    write_png("knob_turq2.png", frame, frame * frames, rgba_rows(pixels, frame, frame * frames), 6, 8)


def switch():
    """The on/off switch film strip: frame 0 (off) above frame 1 (on), each 60 by 20."""
    width, height = 60, 20
    pixels = []
    for state in (0, 1):
        for y in range(height):
            for x in range(width):
                px, py = x + 0.5, y + 0.5
                # A pill from x 4 to 56, 14 pixels high.
                qx = max(abs(px - 30) - 19, 0.0)
                d = math.hypot(qx, py - 10) - 7
                p = (0, 0, 0, 0)
                track = (70, 226, 214) if state else (58, 64, 72)
                p = blend(p, (0, 0, 0), 0.4 * coverage(math.hypot(qx, py - 11) - 7.5))
                p = blend(p, track, coverage(d))
                tx = 41 if state else 19
                p = blend(p, (0, 0, 0), 0.35 * coverage(math.hypot(px - tx, py - 11) - 8))
                p = blend(p, (246, 246, 242) if state else (200, 200, 196), coverage(math.hypot(px - tx, py - 10) - 8))
                pixels.append(p)
    write_png("switch.png", width, height * 2, rgba_rows(pixels, width, height * 2), 6, 8)


if __name__ == "__main__":
    makers = {f.__name__: f for f in (brick, eggshell, gunmetal, polaroid, logo, icon, knob, switch)}
    for name in sys.argv[1:] or makers:
        makers[name]()
