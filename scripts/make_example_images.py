#!/usr/bin/env python3
"""Draws the example pictures (today marks and appointment icons) as small RGBA PNG files."""
import math
import struct
import sys
import zlib
from pathlib import Path


def write_png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def ring(size_x, size_y, color, thickness):
    cx, cy = (size_x - 1) / 2, (size_y - 1) / 2
    rx, ry = size_x / 2 - 0.5, size_y / 2 - 0.5

    def pixel(x, y):
        d = math.hypot((x - cx) / rx, (y - cy) / ry)
        inner = 1 - thickness / min(rx, ry)
        if inner <= d <= 1.0:
            return (*color, 255)
        return (0, 0, 0, 0)
    return pixel


def dot(size, color):
    c = (size - 1) / 2

    def pixel(x, y):
        return (*color, 255) if math.hypot(x - c, y - c) <= size / 2 - 0.2 else (0, 0, 0, 0)
    return pixel


def disc(width, height, color):
    cx, cy = (width - 1) / 2, (height - 1) / 2
    r = min(width, height) / 2 - 0.5
    return lambda x, y: (*color, 255) if math.hypot(x - cx, y - cy) <= r else (0, 0, 0, 0)


def bar(width, height, color):
    return lambda x, y: (*color, 255)


def star(size, color):
    c = (size - 1) / 2

    def pixel(x, y):
        a = math.atan2(y - c, x - c)
        r = math.hypot(x - c, y - c)
        limit = (size / 2) * (0.55 + 0.45 * abs(math.cos(2.5 * a)))
        return (*color, 255) if r <= limit else (0, 0, 0, 0)
    return pixel


def main(folder):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    write_png(out / "today.png", 22, 18, ring(22, 18, (255, 200, 0), 1.6))
    write_png(out / "today-large.png", 24, 20, ring(24, 20, (210, 0, 0), 2.2))
    write_png(out / "work.png", 6, 6, dot(6, (80, 200, 255)))
    write_png(out / "birthday.png", 7, 7, star(7, (255, 120, 200)))
    write_png(out / "meeting.png", 8, 2, bar(8, 2, (120, 255, 120)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "examples/images")
