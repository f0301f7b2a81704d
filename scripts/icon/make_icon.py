#!/usr/bin/env python3
"""Draws the program's icon: the brand mark (a navy rounded square with the letter D in the accent
yellow), 256 x 256 pixels, as PNG. Pure Python, so anyone can redraw it.

Usage: make_icon.py OUTPUT.png
"""
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 4  # per side of each pixel, for smooth edges
NAVY = (0x07, 0x13, 0x22)
ACCENT = (0xFF, 0xC5, 0x3D)
CORNER = 56


def in_rounded_square(x, y):
    cx = min(max(x, CORNER), SIZE - CORNER)
    cy = min(max(y, CORNER), SIZE - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER ** 2


def in_letter(x, y):
    # A D: an upright stem and a half ring, drawn with strokes 34 px wide.
    stem_left, stem_right, top, bottom = 70, 104, 58, 198
    if stem_left <= x <= stem_right and top <= y <= bottom:
        return True
    cx, cy, outer, inner = 118, 128, 70, 36
    if top <= y <= bottom and stem_right <= x <= cx and (y <= top + 34 or y >= bottom - 34):
        return True
    if x >= cx:
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        return inner ** 2 <= d2 <= outer ** 2
    return False


def pixel(px, py):
    square = letter = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if in_rounded_square(x, y):
                square += 1
                if in_letter(x, y):
                    letter += 1
    total = SAMPLES * SAMPLES
    if square == 0:
        return (0, 0, 0, 0)
    mix = letter / square
    colour = tuple(round(n + (a - n) * mix) for n, a in zip(NAVY, ACCENT))
    return colour + (round(255 * square / total),)


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\x00" + bytes(value for p in row for value in p) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main(output):
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(output, "wb") as file:
        file.write(png(rows))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
