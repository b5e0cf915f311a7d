#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/):
small hand-made WADs and a few Freedoom lumps.  Regression inputs found by
fuzzing are kept beside them under names of their own (crash-*, bad-*);
this script never removes those."""
import os
import struct
import sys

FREEDOOM = '/usr/share/games/doom/freedoom1.wad'
HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, '..', 'fuzz', 'corpus')


def freedoom():
    d = open(FREEDOOM, 'rb').read()
    n, off = struct.unpack('<ii', d[4:12])
    ents = []
    for i in range(n):
        o, s, nm = struct.unpack('<ii8s', d[off + 16 * i:off + 16 * i + 16])
        ents.append((nm.rstrip(b'\0').decode(), d[o:o + s]))
    return ents


ENTS = freedoom()


def lump(name):
    for nm, data in ENTS:
        if nm == name:
            return data
    raise KeyError(name)


def level(name):
    i = [nm for nm, _ in ENTS].index(name)
    return [(name, b'')] + ENTS[i + 1:i + 11]


def wad(magic, lumps):
    data = b''
    dirs = b''
    for nm, d in lumps:
        dirs += struct.pack('<ii8s', 12 + len(data) if d else 0, len(d),
                            nm.encode())
        data += d
    return magic + struct.pack('<ii', len(lumps), 12 + len(data)) + data + dirs


def le16(*v):
    return struct.pack('<%dh' % len(v), *v)


def name8(s):
    return s.encode().ljust(8, b'\0')


def room(marker='E1M1', bad_vertex=False, sides=True, self_loop=False):
    things = le16(64, 64, 90, 1, 7) + le16(128, 128, 0, 3004, 7)
    verts = b''.join(le16(x, y) for x, y in
                     [(0, 0), (0, 256), (256, 256), (256, 0), (999, 999)])
    lines = b''
    sidedefs = b''
    for i in range(4):
        end = 7 if (bad_vertex and i == 3) else (i + 1) % 4
        if self_loop and i == 3:
            end = i
        lines += le16(i, end, 1, 0, 0, i if sides else -1, -1)
        sidedefs += le16(0, 0) + name8('-') + name8('-') + \
            name8('STARTAN3') + le16(0)
    sectors = le16(0, 128) + name8('FLOOR4_8') + name8('CEIL3_5') + \
        le16(160, 0, 0)
    return [(marker, b''), ('THINGS', things), ('LINEDEFS', lines),
            ('SIDEDEFS', sidedefs), ('VERTEXES', verts), ('SEGS', b''),
            ('SSECTORS', b''), ('NODES', b''), ('SECTORS', sectors),
            ('REJECT', b''), ('BLOCKMAP', b'')]


def texture1(names_patches):
    """TEXTURE1 bytes: [(name, w, h, [(x, y, patch)])]."""
    count = len(names_patches)
    offs = []
    body = b''
    base = 4 + 4 * count
    for nm, w, h, patches in names_patches:
        offs.append(base + len(body))
        body += name8(nm) + le16(0, 0, w, h) + struct.pack('<i', 0) + \
            le16(len(patches))
        for x, y, p in patches:
            body += le16(x, y, p, 0, 0)
    return struct.pack('<i', count) + b''.join(struct.pack('<i', o)
                                              for o in offs) + body


def pnames(names):
    return struct.pack('<i', len(names)) + b''.join(name8(n) for n in names)


def write(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def main():
    small_level = wad(b'PWAD', room())
    new_level = wad(b'PWAD', room('E2M1') + [('EXTRA', b'hello world')])
    short_group = wad(b'PWAD', room()[:10] + [('OTHER', b'x')])
    tiny_iwad = wad(b'IWAD', [('PLAYPAL', lump('PLAYPAL')[:768]),
                              ('DATA', bytes(range(20)))])
    empty = wad(b'PWAD', [])
    for t in ('wad', 'dirtools'):
        write(t, 'level-update', small_level)
        write(t, 'level-new', new_level)
        write(t, 'level-short-group', short_group)
        write(t, 'iwad-tiny', tiny_iwad)
        write(t, 'pwad-empty', empty)
    # A 20-byte entry at the end of the file: its dump's second line runs
    # past the end.
    write('dirtools', 'dump-past-end',
          wad(b'PWAD', [('ZZZZ', bytes(range(20)))])[:-16] +
          struct.pack('<ii8s', 12, 20, b'ZZZZ'))

    for t in ('level', 'nodes'):
        write(t, 'room', small_level)
        write(t, 'freedoom-e2m8', wad(b'PWAD', level('E2M8')))
        write(t, 'room-bad-vertex', wad(b'PWAD', room(bad_vertex=True)))
        write(t, 'room-no-sides', wad(b'PWAD', room(sides=False)))
        # A LineDef from a Vertex to itself: the node builder cannot split
        # it, and the save must refuse with a notice.
        write(t, 'room-self-loop', wad(b'PWAD', room(self_loop=True)))

    tex = texture1([('AAAWALL', 64, 128, [(0, 0, 0)]),
                    ('ZZWALL12', 128, 64, [(0, 0, 0), (64, -10, 1)])])
    flats = [('F1_START', b''), ('FLAT1', lump('FLOOR4_8')),
             ('FLAT2', lump('CEIL3_5')), ('F1_END', b'')]
    write('names', 'textures-flats',
          wad(b'PWAD', [('TEXTURE1', tex), ('TEXTURE2', tex)] + flats +
              [('F2_START', b''), ('FLAT3', b'x' * 4096), ('F2_END', b'')]))
    write('names', 'iwad-textures',
          wad(b'IWAD', [('TEXTURE1', tex)] + flats))
    write('names', 'texture-count-zero',
          wad(b'PWAD', [('TEXTURE1', struct.pack('<i', 0))]))

    patch_lumps = [('PNAMES', pnames(['WALL00_3', 'DOOR2_4'])),
                   ('WALL00_3', lump('WALL00_3')), ('DOOR2_4', lump('DOOR2_4')),
                   ('TEXTURE1', tex)]
    write('pictures', 'texture-patches', wad(b'PWAD', patch_lumps))
    write('pictures', 'flat-sprite',
          wad(b'PWAD', [('FLOOR4_8', lump('FLOOR4_8')[:1000]),
                        ('TROOA1', lump('TROOA1'))]))
    write('pictures', 'iwad-all',
          wad(b'IWAD', [('PLAYPAL', lump('PLAYPAL'))] + patch_lumps +
              [('FLAT', lump('FLOOR4_8'))]))


if __name__ == '__main__':
    sys.exit(main())
