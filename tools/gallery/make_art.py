#!/usr/bin/env python3
"""Draws the gallery's background bitmap (our own artwork) and writes it
beside this script as side.bmp, a 24-bit 72 x 96 picture: a blue-to-teal
gradient with soft diagonal stripes. The .bmp is committed."""
import os
import struct

W, H = 72, 96


def pixel(x, y):
    t = y / (H - 1)
    r = round(40 * (1 - t) + 30 * t)
    g = round(90 * (1 - t) + 150 * t)
    b = round(170 * (1 - t) + 150 * t)
    if ((x + y) // 6) % 2 == 0:
        r, g, b = (min(255, c + 18) for c in (r, g, b))
    return r, g, b


def main():
    row_size = (W * 3 + 3) // 4 * 4
    data = bytearray()
    for y in reversed(range(H)):
        row = bytearray()
        for x in range(W):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'side.bmp'), 'wb') as f:
        f.write(header + info + data)


if __name__ == '__main__':
    main()
