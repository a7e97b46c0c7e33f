#!/usr/bin/env python3
"""Draws the installer's own artwork into an output folder:

  background.bmp  the main window's background (stretched to the screen)
  side.bmp        the 153 x 300 side picture of the wizard and final windows
  setup.ico       the program's icon (16, 32, 48 pixels)
  exit.ico        the close confirmation's icon (32 pixels)

Plain Python (no imaging library): shapes are signed-distance functions
sampled with 4 x 4 supersampling; files are written as BMP and ICO bytes.
"""
import math
import os
import struct
import sys


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def bmp24(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b) in 0..255, y from the top."""
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((int(b), int(g), int(r)))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def bmp8(path, w, h, palette, index):
    """An 8-bit picture: palette of (r, g, b), index(x, y) -> 0..255."""
    row = (w + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytes(index(x, y) for x in range(w))
        data += line + b"\0" * (row - w)
    pal = b"".join(bytes((int(b), int(g), int(r), 0)) for r, g, b in palette)
    off = 54 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + pal + data)


def ico(path, images):
    """images: list of (size, pixel(x, y) -> (r, g, b, a)) in 0..255."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for size, pixel in images:
        xor = bytearray()
        mask = bytearray()
        mask_row = ((size + 31) // 32) * 4
        for y in range(size - 1, -1, -1):
            bits = 0
            row = bytearray()
            for x in range(size):
                r, g, b, a = (int(round(c)) for c in pixel(x, y))
                xor += bytes((b, g, r, a))
                if a == 0:
                    bits |= 1 << (7 - x % 8)
                if x % 8 == 7 or x == size - 1:
                    row.append(bits)
                    bits = 0
            mask += row + b"\0" * (mask_row - len(row))
        info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        blob = info + xor + mask
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs))


def supersample(shade, n=4):
    """shade(fx, fy) -> (r, g, b, a) at a point; averaged over n x n samples of a pixel."""
    def pixel(x, y):
        acc = [0.0, 0.0, 0.0, 0.0]
        for j in range(n):
            for i in range(n):
                r, g, b, a = shade(x + (i + 0.5) / n, y + (j + 0.5) / n)
                acc[0] += r * a
                acc[1] += g * a
                acc[2] += b * a
                acc[3] += a
        if acc[3] == 0:
            return (0, 0, 0, 0)
        return (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], 255 * acc[3] / (n * n))
    return pixel


def over(top, bottom):
    """Composites (rgb, alpha 0..1) layers."""
    (tc, ta), (bc, ba) = top, bottom
    a = ta + ba * (1 - ta)
    if a == 0:
        return ((0, 0, 0), 0.0)
    c = tuple((tc[i] * ta + bc[i] * ba * (1 - ta)) / a for i in range(3))
    return (c, a)


def rounded_box(px, py, x0, y0, x1, y1, r):
    cx, cy = clamp(px, x0 + r, x1 - r), clamp(py, y0 + r, y1 - r)
    return math.hypot(px - cx, py - cy) - r


# ----------------------------------------------------------------- background

def waves(u, v):
    """Faint flowing lines: close to 1 on a line, 0 between."""
    s = 0.0
    for k in range(7):
        y = 0.55 + 0.22 * math.sin(u * 3.1 + k * 0.45) * (0.6 + 0.1 * k) - k * 0.045
        d = abs(v - y)
        s = max(s, clamp(1 - d / 0.0035) * (0.55 - 0.05 * k))
    return s


def background(out):
    w, h = 800, 533
    dark, light = (18, 22, 28), (112, 138, 160)
    palette = [mix(dark, light, (i / 255) ** 1.35) for i in range(256)]

    def value(x, y):
        u, v = x / w, y / h
        base = 0.16 + 0.10 * (1 - v) + 0.05 * u
        glow = math.exp(-((u - 0.82) ** 2 / 0.08 + (v - 0.18) ** 2 / 0.05)) * 0.42
        vignette = 0.12 * ((u - 0.5) ** 2 + (v - 0.5) ** 2)
        t = clamp(base + glow + 0.28 * waves(u, v) - vignette)
        return min(255, int(t * 255 + 0.5))

    bmp8(os.path.join(out, "background.bmp"), w, h, palette, value)


def side(out):
    w, h = 153, 300
    top, bottom = (38, 74, 110), (14, 30, 48)
    logo = (236, 240, 244)

    def shade(fx, fy):
        u, v = fx / w, fy / h
        c = mix(top, bottom, v)
        c = mix(c, (150, 190, 220), waves(u * 0.7 + 0.2, v * 1.4 - 0.25) * 0.6)
        # A box with a lid: the product being unpacked.
        cx, cy = 76.5, 92
        d = rounded_box(fx, fy, cx - 34, cy - 20, cx + 34, cy + 30, 5)
        lid = rounded_box(fx, fy, cx - 40, cy - 34, cx + 40, cy - 22, 3)
        arrow = max(abs(fx - cx) - 6, abs(fy - (cy - 56)) - 14)
        head = (fy - (cy - 38)) + abs(fx - cx) * 1.0 - 2
        head = max(head, (cy - 52) - fy)
        shape = min(d, lid, arrow, head)
        a = clamp(0.5 - shape)
        c = mix(c, logo, a * 0.92)
        return (c[0], c[1], c[2], 1.0)

    pix = supersample(shade, 3)
    bmp24(os.path.join(out, "side.bmp"), w, h, lambda x, y: pix(x, y)[:3])


# ---------------------------------------------------------------------- icons

def setup_icon(size):
    s = size / 32.0

    def shade(fx, fy):
        x, y = fx / s, fy / s
        layer = ((0, 0, 0), 0.0)
        body = rounded_box(x, y, 5, 13, 27, 29, 2)
        if body < 0.5:
            t = clamp((y - 13) / 16)
            layer = over((mix((214, 164, 92), (170, 118, 58), t), clamp(0.5 - body)), layer)
        lid = rounded_box(x, y, 3, 9, 29, 14, 1.5)
        if lid < 0.5:
            layer = over(((230, 186, 116), clamp(0.5 - lid)), layer)
        band = max(abs(x - 16) - 2.2, abs(y - 20) - 9)
        if band < 0.5:
            layer = over(((128, 84, 40), clamp(0.5 - band) * 0.8), layer)
        shaft = max(abs(x - 16) - 2.6, abs(y - 5) - 5)
        head = max((y - 12) + abs(x - 16) - 0.5, 6 - y)
        arrow = min(shaft, head)
        if arrow < 0.5:
            layer = over(((40, 110, 200), clamp(0.5 - arrow)), layer)
        return (*layer[0], layer[1])

    return supersample(shade)


def exit_icon(size):
    s = size / 32.0

    def shade(fx, fy):
        x, y = fx / s, fy / s
        layer = ((0, 0, 0), 0.0)
        d = math.hypot(x - 16, y - 16) - 14.5
        if d < 0.5:
            t = clamp((y - 2) / 28)
            layer = over((mix((250, 200, 70), (214, 140, 20), t), clamp(0.5 - d)), layer)
        bar = rounded_box(x, y, 14, 6.5, 18, 19, 2)
        dot = math.hypot(x - 16, y - 24) - 2.4
        mark = min(bar, dot)
        if mark < 0.5:
            layer = over(((255, 255, 255), clamp(0.5 - mark)), layer)
        return (*layer[0], layer[1])

    return supersample(shade)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    background(out)
    side(out)
    ico(os.path.join(out, "setup.ico"), [(n, setup_icon(n)) for n in (16, 32, 48)])
    ico(os.path.join(out, "exit.ico"), [(32, exit_icon(32))])


if __name__ == "__main__":
    main()
