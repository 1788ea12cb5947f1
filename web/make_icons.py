#!/usr/bin/env python3
"""Draws the app icons (icon-192.png, icon-512.png) into the folder given.

The same picture as icon.svg, painted with plain pixel maths so the build needs
nothing beyond Python itself.
"""
import math
import struct
import sys
import zlib


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def hexc(h):
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def over(dst, src, alpha):
    return tuple(d + (s - d) * alpha for d, s in zip(dst, src))


def cover(d, aa):
    """Coverage of a shape at signed distance d (negative inside)."""
    return max(0.0, min(1.0, 0.5 - d / aa))


def inside_rounded(x, y, r):
    dx = max(r - x, 0, x - (512 - r))
    dy = max(r - y, 0, y - (512 - r))
    return math.hypot(dx, dy) - r


def tri_dist(px, py, a, b, c):
    # Signed distance to a triangle (approximate outside, exact sign).
    def edge(p, q):
        ex, ey = q[0] - p[0], q[1] - p[1]
        wx, wy = px - p[0], py - p[1]
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        return math.hypot(wx - ex * t, wy - ey * t), ex * wy - ey * wx
    d = [edge(a, b), edge(b, c), edge(c, a)]
    s = [v[1] for v in d]
    inside = all(v >= 0 for v in s) or all(v <= 0 for v in s)
    m = min(v[0] for v in d)
    return -m if inside else m


def shade(x, y, aa):
    sky_top, sky_low = hexc('86bfeb'), hexc('b9e2f7')
    grass_top, grass_low = hexc('7cc653'), hexc('4e9a33')
    t = y / 512.0
    col = lerp(sky_top, sky_low, t / 0.62) if t < 0.62 else lerp(grass_top, grass_low, (t - 0.62) / 0.38)
    # shadow
    d = math.hypot((x - 256) / 150.0, (y - 402) / 26.0) - 1.0
    col = over(col, (0, 0, 0), 0.22 * cover(d * 26, aa))
    # ears
    for tri in (((170, 190), (196, 110), (226, 176)), ((342, 190), (316, 110), (286, 176))):
        col = over(col, hexc('e65c2e'), cover(tri_dist(x, y, *tri), aa))
    # body
    d = (math.hypot((x - 256) / 150.0, (y - 290) / 130.0) - 1.0) * 130
    body = lerp(hexc('ff8a50'), hexc('ffe0b2'), max(0.0, min(1.0, (y - 160) / 260.0)))
    col = over(col, body, cover(d, aa))
    for cx in (206, 306):
        col = over(col, (1, 1, 1), cover(math.hypot(x - cx, y - 262) - 30, aa))
    for cx in (214, 298):
        col = over(col, hexc('222222'), cover(math.hypot(x - cx, y - 266) - 14, aa))
    # mouth: a thick arc
    if 220 <= x <= 292:
        u = (x - 256) / 30.0
        my = 330 + 22 * (1 - u * u) * 0.5 * 2 if abs(u) <= 1 else 330
        col = over(col, hexc('7a3a1c'), cover(abs(y - my) - 5, aa))
    alpha = cover(inside_rounded(x, y, 96), aa)
    return col, alpha


def png(path, size):
    scale = 512.0 / size
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            x, y = (i + 0.5) * scale, (j + 0.5) * scale
            (r, g, b), a = shade(x, y, scale)
            row += bytes((int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5), int(a * 255 + 0.5)))
        rows.append(bytes(row))
    raw = zlib.compress(b''.join(rows), 9)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', raw))
        f.write(chunk(b'IEND', b''))


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    for s in (192, 512):
        target = f'{out}/icon-{s}.png'
        try:
            with open(target, 'rb'):
                continue  # already drawn: the picture does not change between builds
        except OSError:
            png(target, s)
