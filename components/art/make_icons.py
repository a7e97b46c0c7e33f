#!/usr/bin/env python3
"""Draws the component library's icons (our own artwork) and writes them as
32-bit .ico files beside this script: tip.ico (a blue "i" in a circle),
tip_disabled.ico (the same in grey) and wait.ico (an hourglass).
Run it again after changing a drawing; the .ico files are committed."""
import math
import os
import struct

SIZE = 32
SS = 4  # supersampling per axis


def render(shape):
    """shape(x, y) -> (r, g, b, a) or None at sub-pixel centres; averaged."""
    px = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shape(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
                    if c:
                        a = c[3] / 255.0
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a * 255)))
            else:
                row.append((0, 0, 0, 0))
        px.append(row)
    return px


def write_ico(path, px):
    xor = bytearray()
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            r, g, b, a = px[y][x]
            xor += bytes((b, g, r, a))
    mask_row = (SIZE + 31) // 32 * 4
    andm = bytearray()
    for y in reversed(range(SIZE)):
        bits = bytearray(mask_row)
        for x in range(SIZE):
            if px[y][x][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        andm += bits
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
    image = header + xor + andm
    ico = struct.pack('<HHH', 0, 1, 1)
    ico += struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(ico + image)


def tip(body, ring, glyph):
    def shape(x, y):
        cx, cy = 16, 16
        d = math.hypot(x - cx, y - cy)
        if d > 14.5:
            return None
        # the letter i: a dot and a bar with a foot
        if math.hypot(x - 16, y - 9) < 2.3:
            return glyph
        if 14 <= x <= 18 and 13 <= y <= 24:
            return glyph
        if 12.5 <= x <= 19.5 and 22.5 <= y <= 24.5:
            return glyph
        if 12.5 <= x <= 16 and 13 <= y <= 14.5:
            return glyph
        if d > 13:
            return ring
        t = (y - 2) / 28.0
        return tuple(round(body[0][i] * (1 - t) + body[1][i] * t) for i in range(3)) + (255,)
    return shape


def hourglass(x, y):
    frame = (90, 60, 30, 255)
    glass = (200, 225, 245, 255)
    sand = (225, 175, 60, 255)
    if 6 <= x <= 26 and (3 <= y <= 6 or 26 <= y <= 29):
        return frame
    if 6 < y < 26:
        half = abs(y - 16)  # 0 at the neck, 10 at the ends
        w = 1.5 + half * 0.85
        if abs(x - 16) <= w:
            if abs(x - 16) > w - 1.2:
                return (60, 90, 130, 255)
            if (y < 16 and y > 11) or (y > 20):
                return sand
            if y >= 16 and abs(x - 16) < 0.8:
                return sand
            return glass
    return None


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    write_ico(os.path.join(here, 'tip.ico'),
              render(tip(((90, 150, 230), (20, 70, 170)), (15, 50, 130, 255), (255, 255, 255, 255))))
    write_ico(os.path.join(here, 'tip_disabled.ico'),
              render(tip(((200, 200, 200), (150, 150, 150)), (120, 120, 120, 255), (245, 245, 245, 255))))
    write_ico(os.path.join(here, 'wait.ico'), render(hourglass))
