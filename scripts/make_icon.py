#!/usr/bin/env python3
"""Writes data/icon.ico: a download arrow on a film frame, at 16, 24, 32, 48, 64 and 256 pixels,
and the same picture as PNG files of the desktop's icon theme sizes in data/icons/.

Shapes are signed distance functions in a unit square, so every size is drawn with
anti-aliased edges from the same description. Sizes up to 64 are stored as 32-bit BMP
images (read by every ICO reader), 256 as PNG, the usual layout of a Windows icon.
Python standard library only; the output is deterministic.
"""

import math
import struct
import zlib
from pathlib import Path

SIZES = (16, 24, 32, 48, 64, 256)
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)

FILM = (0x26, 0x2B, 0x38)
SPROCKET = (0xE6, 0xEA, 0xF0)
SKY_TOP = (0x4F, 0xB3, 0xF6)
SKY_BOTTOM = (0x1C, 0x62, 0xC8)
ARROW = (0xFF, 0x9A, 0x1F)
OUTLINE = (0xFF, 0xFF, 0xFF)


def rounded_box(x, y, left, top, right, bottom, radius):
    """Signed distance to a rounded rectangle: negative inside."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def polygon(x, y, points):
    """Signed distance to a simple polygon: negative inside."""
    best = float("inf")
    inside = False
    for i, (ax, ay) in enumerate(points):
        bx, by = points[i - 1]
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
        best = min(best, math.hypot(x - ax - t * ex, y - ay - t * ey))
        if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
            inside = not inside
    return -best if inside else best


ARROW_SHAPE = [(0.42, 0.22), (0.58, 0.22), (0.58, 0.50), (0.70, 0.50), (0.50, 0.72),
               (0.30, 0.50), (0.42, 0.50)]
HOLES = [0.20 + 0.15 * k for k in range(5)]


def layers(x, y):
    """(signed distance, colour) from the back to the front at a point."""
    yield rounded_box(x, y, 0.04, 0.10, 0.96, 0.90, 0.08), FILM
    for top in HOLES:
        for left in (0.09, 0.83):
            yield rounded_box(x, y, left, top - 0.04, left + 0.08, top + 0.04, 0.015), SPROCKET
    mix = max(0.0, min(1.0, (y - 0.16) / 0.68))
    sky = tuple(a + (b - a) * mix for a, b in zip(SKY_TOP, SKY_BOTTOM))
    yield rounded_box(x, y, 0.22, 0.16, 0.78, 0.84, 0.03), sky
    arrow = polygon(x, y, ARROW_SHAPE)
    yield arrow - 0.035, OUTLINE
    yield arrow, ARROW
    tray = rounded_box(x, y, 0.31, 0.74, 0.69, 0.80, 0.02)
    yield tray - 0.035, OUTLINE
    yield tray, ARROW


def render(size):
    """Rows of (r, g, b, a) from the top, straight (not premultiplied) alpha."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x, y = (px + 0.5) / size, (py + 0.5) / size
            r = g = b = a = 0.0  # premultiplied while compositing
            for distance, colour in layers(x, y):
                cover = max(0.0, min(1.0, 0.5 - distance * size))
                if cover:
                    r = colour[0] * cover + r * (1 - cover)
                    g = colour[1] * cover + g * (1 - cover)
                    b = colour[2] * cover + b * (1 - cover)
                    a = cover + a * (1 - cover)
            if a:
                row.append((round(r / a), round(g / a), round(b / a), round(a * 255)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bmp(rows):
    size = len(rows)
    mask_stride = (size + 31) // 32 * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         size * size * 4 + size * mask_stride, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for px, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[px // 8] |= 0x80 >> (px % 8)
        mask += bits
    return header + pixels + bytes(mask)


def main():
    images = [(size, png(render(size)) if size == 256 else bmp(render(size))) for size in SIZES]
    directory = b""
    offset = 6 + 16 * len(images)
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data),
                                 offset)
        offset += len(data)
    data_dir = Path(__file__).resolve().parent.parent / "data"
    (data_dir / "icon.ico").write_bytes(struct.pack("<HHH", 0, 1, len(images)) + directory
                                        + b"".join(data for _, data in images))
    for size in THEME_SIZES:
        out = data_dir / "icons" / f"{size}x{size}" / "dunmora.png"
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_bytes(png(render(size)))


if __name__ == "__main__":
    main()
