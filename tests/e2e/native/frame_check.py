#!/usr/bin/env python3
"""Says whether a screenshot shows a drawn frame: enough distinct colours and
no single colour covering almost everything. Plain zlib, no imaging library.

usage: frame_check.py PNG [MIN_COLOURS] [MAX_SHARE]
Prints "WxH colours=N top_share=S" and exits 1 when the frame looks blank.
"""
import struct
import sys
import zlib
from collections import Counter


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path} is not a PNG')
    pos, idat, ihdr = 8, b'', None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            ihdr = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    w, h, depth, ctype, _, _, interlace = ihdr
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(ctype)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f'unsupported PNG (depth {depth}, colour type {ctype}, interlace {interlace})')
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        f = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, channels, rows


def main():
    path = sys.argv[1]
    min_colours = int(sys.argv[2]) if len(sys.argv) > 2 else 32
    max_share = float(sys.argv[3]) if len(sys.argv) > 3 else 0.97
    w, h, ch, rows = read_png(path)
    counts = Counter()
    for row in rows:
        for x in range(0, len(row), ch):
            counts[row[x:x + min(ch, 3)]] += 1
    top = counts.most_common(1)[0][1] / (w * h)
    print(f'{w}x{h} colours={len(counts)} top_share={top:.3f}')
    if len(counts) < min_colours or top > max_share:
        print(f'{path}: looks blank (want >= {min_colours} colours and no colour over {max_share:.0%})')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
