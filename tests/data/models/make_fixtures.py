#!/usr/bin/env python3
# Writes the hand-made stock files of the model tests from the stock file layout, independently
# of the program's writer: placed_w.zev (letter W, a quarter turn about Z moved to (10, 20, 30),
# a 2x2x3 grid, a ten-end line, values outside the grid) and legacy.zev (the older form without
# the "V1.0" header and placement block, same lines).
import struct

def line(vals, cols, ids):
    b = struct.pack('<i', len(vals))
    if vals:
        b += struct.pack('<%dd' % len(vals), *vals) + bytes(cols) + struct.pack('<%di' % len(ids), *ids)
    return b

nx, ny, nz, p = 2, 2, 3, 0.5
g = (1.0, 2.0, 3.0)
grid = struct.pack('<3i', nx, ny, nz) + struct.pack('<d', p) + struct.pack('<3d', *g)
head = b'V1.0W       ' + struct.pack('<12d', 0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30) + grid
body = b''
# Z lines (nx*ny = 4): z from 3.0 to 4.0; line 1 empty, line 2 starts below the grid, line 3 has
# ten ends (overflow storage).
body += line([3.0, 4.0], [0x10, 0x21], [0, 7])
body += line([], [], [])
body += line([2.5, 3.5], [0, 0], [1, 2])
body += line([3.0, 3.1, 3.2, 3.3, 3.4, 3.5, 3.6, 3.7, 3.8, 3.9], list(range(0x10, 0x1a)), list(range(1, 11)))
# Y lines (nz*nx = 6): y from 2.0 to 2.5; line 4 stops short on both sides.
for k in range(6):
    body += line([2.0, 2.5] if k != 4 else [2.1, 2.4], [0, 0x31], [0, k])
# X lines (ny*nz = 6): x from 1.0 to 1.5; line 2 ends above the grid.
for k in range(6):
    body += line([1.0, 1.5] if k != 2 else [1.0, 1.75], [0x40, 0], [k, 0])
open('placed_w.zev', 'wb').write(head + body)
open('legacy.zev', 'wb').write(b'OLDSTOCK    ' + grid + body)
