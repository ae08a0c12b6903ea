#!/usr/bin/env python3
# Cuts the part of an X screen dump (an XWD file of a 24-bit screen, as Xvfb -fbdir keeps it)
# that is not black, inside the given area, into a PNG.
#   xwd-to-png.py SCREEN.xwd TARGET.png LEFT TOP RIGHT BOTTOM
import struct, sys, zlib
source, target, left, top, right, bottom = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
data = open(source, 'rb').read()
fields = struct.unpack('>25I', data[:100])
header_size, width, height = fields[0], fields[4], fields[5]
bits_per_pixel, bytes_per_line, ncolors = fields[11], fields[12], fields[19]
assert bits_per_pixel == 32, 'expected a 24-bit screen'
pixels = header_size + 12 * ncolors
def rgb(x, y):
    at = pixels + y * bytes_per_line + 4 * x
    b, g, r = data[at], data[at + 1], data[at + 2]
    return bytes((r, g, b))
right, bottom = min(right, width), min(bottom, height)
xs, ys = [], []
for y in range(top, bottom):
    row = data[pixels + y * bytes_per_line + 4 * left: pixels + y * bytes_per_line + 4 * right]
    for i in range(0, len(row), 4):
        if row[i] or row[i + 1] or row[i + 2]:
            xs.append(left + i // 4); ys.append(y)
assert xs, 'nothing on the screen in that area'
x0, x1, y0, y1 = min(xs), max(xs) + 1, min(ys), max(ys) + 1
raw = b''.join(b'\0' + b''.join(rgb(x, y) for x in range(x0, x1)) for y in range(y0, y1))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', x1 - x0, y1 - y0, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
open(target, 'wb').write(png)
print(f'{target}: {x1 - x0} x {y1 - y0}')
