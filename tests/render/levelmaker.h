/*
 * levelmaker.h -- small levels made on the spot for the preview's tests:
 * a corridor of rectangular cells side by side along x, each a Sector of
 * its own, with Things, written as a patch WAD holding E1M1.
 */
#ifndef ZAL_LEVELMAKER_H
#define ZAL_LEVELMAKER_H

#include "support/testutil.h"

#include <string>
#include <vector>

struct Cell {
    int width = 128;
    int floor = 0, ceiling = 128, light = 160;
    std::string floorflat = "FLOOR4_8", ceilflat = "CEIL3_5";
    int type = 0;
    /* The middle texture of the two-sided LineDef on the cell's west
       side, on the face seen from the cell before ("-" none), and the
       LineDef's flags besides two-sided and its type.  The LineDef runs
       north, so its first side faces this cell. */
    std::string westmid = "-";
    int westflags = 0, westtype = 0;
};

struct MadeThing {
    int x, y, angle, type, flags = 7;
};

struct Corridor {
    int depth = 256;            /* y runs from 0 to depth */
    std::string wall = "STARTAN3";
    std::vector<Cell> cells;
    std::vector<MadeThing> things;
};

/* The patch WAD bytes of the corridor as level E1M1; the derived entries
   are empty, for ZAL to rebuild. */
inline std::string CorridorWad(const Corridor &c)
{
    std::string things, lines, sides, verts, sectors;
    int n = (int)c.cells.size();
    std::vector<int> xs(1, 0);
    for (const Cell &cell : c.cells)
        xs.push_back(xs.back() + cell.width);
    for (int k = 0; k <= n; k++)
        verts += Le16(xs[(size_t)k]) + Le16(0) + Le16(xs[(size_t)k]) + Le16(c.depth);
    auto vb = [](int k) { return 2 * k; };       /* (x_k, 0) */
    auto vt = [](int k) { return 2 * k + 1; };   /* (x_k, depth) */
    int nsides = 0;
    auto side = [&](const std::string &upper, const std::string &lower,
                    const std::string &mid, int sector) {
        sides += Le16(0) + Le16(0) + Name8(upper) + Name8(lower) + Name8(mid)
                 + Le16(sector);
        return nsides++;
    };
    auto line = [&](int v1, int v2, int flags, int front, int back, int type = 0) {
        lines += Le16(v1) + Le16(v2) + Le16(flags) + Le16(type) + Le16(0)
                 + Le16(front) + Le16(back);
    };
    for (int i = 0; i < n; i++) {
        const Cell &cell = c.cells[(size_t)i];
        line(vb(i + 1), vb(i), 1, side("-", "-", c.wall, i), -1);
        line(vt(i), vt(i + 1), 1, side("-", "-", c.wall, i), -1);
        if (i == 0)
            line(vb(0), vt(0), 1, side("-", "-", c.wall, 0), -1);
        else {
            int front = side(c.wall, c.wall, "-", i);
            int back = side(c.wall, c.wall, cell.westmid, i - 1);
            line(vb(i), vt(i), 4 | cell.westflags, front, back, cell.westtype);
        }
        sectors += Le16(cell.floor) + Le16(cell.ceiling) + Name8(cell.floorflat)
                   + Name8(cell.ceilflat) + Le16(cell.light) + Le16(cell.type)
                   + Le16(0);
    }
    line(vt(n), vb(n), 1, side("-", "-", c.wall, n - 1), -1);
    for (const MadeThing &t : c.things)
        things += Le16(t.x) + Le16(t.y) + Le16(t.angle) + Le16(t.type)
                  + Le16(t.flags);
    return BuildWad("PWAD", {
        { "E1M1", "" }, { "THINGS", things }, { "LINEDEFS", lines },
        { "SIDEDEFS", sides }, { "VERTEXES", verts }, { "SEGS", "" },
        { "SSECTORS", "" }, { "NODES", "" }, { "SECTORS", sectors },
        { "REJECT", "" }, { "BLOCKMAP", "" },
    });
}

#endif
