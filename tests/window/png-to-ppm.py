# Decodes an 8-bit PNG (grey, grey with alpha, RGB or RGBA; not interlaced) with Python's zlib and writes it as a
# binary PPM, transparent parts on white, so that tests read the pixels of our pictures through a decoder of their own.
import struct
import sys
import zlib

data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'no PNG signature'
at, idat = 8, b''
while at < len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if kind == b'IHDR':
        width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        assert depth == 8 and interlace == 0, 'unsupported PNG'
        channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    elif kind == b'IDAT':
        idat += body
    elif kind == b'IEND':
        break
    at += 12 + length
raw = zlib.decompress(idat)
stride = width * channels
rows, previous, at = [], bytearray(stride), 0
for _ in range(height):
    kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
    at += 1 + stride
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b = previous[i]
        c = previous[i - channels] if i >= channels else 0
        if kind == 1:
            line[i] = (line[i] + a) & 255
        elif kind == 2:
            line[i] = (line[i] + b) & 255
        elif kind == 3:
            line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    previous = line
out = bytearray()
for line in rows:
    for x in range(width):
        px = line[x * channels:(x + 1) * channels]
        rgb = [px[0]] * 3 if channels < 3 else list(px[:3])
        alpha = px[-1] if channels in (2, 4) else 255
        out += bytes((v * alpha + 255 * (255 - alpha)) // 255 for v in rgb)
sys.stdout.buffer.write(b'P6\n%d %d\n255\n' % (width, height) + out)
