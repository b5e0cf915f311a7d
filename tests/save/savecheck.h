/*
 * savecheck.h -- what the save tests share: a saved level read back from
 * its bytes, the checker of its node structures, and the BLOCKMAP as the
 * plain block-by-block test over every LineDef makes it.
 */
#ifndef ZAL_SAVECHECK_H
#define ZAL_SAVECHECK_H

#include "display/gfx.h"
#include "level/leveltest.h"
#include "level/levels.h"
#include "save/save.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "ui/screen_check.h"
#include "wad/wads.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

/* One entry's bytes as 16-bit words. */
inline std::vector<int16_t> Words(const std::string &bytes)
{
    std::vector<int16_t> w(bytes.size() / 2);
    for (size_t i = 0; i < w.size(); i++)
        w[i] = (int16_t)((uint8_t)bytes[2 * i] | (uint8_t)bytes[2 * i + 1] << 8);
    return w;
}

/* The layout of a saved file: one level, its entries back to back. */
inline ::testing::AssertionResult IsOneLevelPwad(const RawWad &w,
                                                 const std::string &level)
{
    if (w.bytes.compare(0, 4, "PWAD") != 0 || w.dir.size() != 11)
        return ::testing::AssertionFailure() << "not an 11-entry PWAD";
    if (w.dir[0].name != level || w.dir[0].offset != 12 || w.dir[0].size != 0)
        return ::testing::AssertionFailure() << "bad marker " << w.dir[0].name;
    int32_t at = 12;
    for (size_t i = 0; i < 10; i++) {
        const RawEntry &e = w.dir[i + 1];
        if (e.name != LevelEntryNames[i] || e.offset != at)
            return ::testing::AssertionFailure()
                   << "entry " << i + 1 << " is " << e.name << " at "
                   << e.offset << ", expected " << LevelEntryNames[i]
                   << " at " << at;
        at += e.size;
    }
    if (w.I32(8) != at || (int32_t)w.bytes.size() != at + 11 * 16)
        return ::testing::AssertionFailure() << "directory not at " << at;
    return ::testing::AssertionSuccess();
}

/*
 * The BLOCKMAP of the level in memory as the block-by-block test makes it:
 * every block, row by row, asks IsLineDefInside of every LineDef.  The map
 * bounds must be those of all Vertexes.
 */
inline std::vector<int16_t> ReferenceBlockMap()
{
    auto trunc = [](int a, int b) { return a / b; };
    int ox = trunc(MapMinX, 8) * 8 - 64, oy = trunc(MapMinY, 8) * 8 - 64;
    int cols = trunc(MapMaxX, 128) - trunc(ox, 128) + 2;
    int rows = trunc(MapMaxY, 128) - trunc(oy, 128) + 2;
    std::vector<int16_t> w = { (int16_t)ox, (int16_t)oy, (int16_t)cols,
                               (int16_t)rows };
    w.resize(4 + cols * rows);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            w[4 + r * cols + c] = (int16_t)w.size();
            w.push_back(0);
            int x0 = ox + 128 * c, y0 = oy + 128 * r;
            for (int16_t n = 0; n < NumLineDefs; n++)
                if (IsLineDefInside(n, (int16_t)x0, (int16_t)y0,
                                    (int16_t)(x0 + 127), (int16_t)(y0 + 127)))
                    w.push_back(n);
            w.push_back(-1);
        }
    return w;
}

/*
 * The node structures of a rebuilt level, read from the file: Segs on
 * their LineDefs with consistent angle, flip and dist; SSectors covering
 * the Segs in runs, each of one Sector; Nodes numbered in post-order, each
 * child used once and its box holding the start of every Seg below it that
 * begins at one of the level's own ownvertices Vertices (a piece cut off
 * at a Node widens neither of its boxes, so a split Vertex may lie outside
 * one); REJECT all zero.
 */
inline ::testing::AssertionResult NodesAreSound(const RawWad &w,
                                                const std::string &level,
                                                int ownvertices)
{
    auto fail = [](auto... what) {
        auto f = ::testing::AssertionFailure();
        (f << ... << what);
        return f;
    };
    int base = w.Find(level);
    auto entry = [&](int i) { return w.bytes.substr(w.dir[base + i].offset,
                                                    w.dir[base + i].size); };
    std::vector<int16_t> ld = Words(entry(2)), sd = Words(entry(3)),
                         vx = Words(entry(4)), sg = Words(entry(5)),
                         ss = Words(entry(6)), nd = Words(entry(7));
    int nld = (int)ld.size() / 7, nvx = (int)vx.size() / 2;
    int nseg = (int)sg.size() / 6, nss = (int)ss.size() / 2,
        nnode = (int)nd.size() / 14, nsec = (int)entry(8).size() / 26;
    auto sector_of_side = [&](int l, int flip) {
        int s = ld[7 * l + 5 + flip];
        return s >= 0 && s < (int)sd.size() / 15 ? sd[15 * s + 14] : -1;
    };
    if (nseg == 0 || nss == 0)
        return fail("no Segs or no SSectors");

    /* Each cut measures from a start already rounded to multiples of 8, so
       dist may stray by up to 12 units per piece of the LineDef's side. */
    std::map<std::pair<int, int>, int> pieces;
    for (int i = 0; i < nseg; i++)
        pieces[{ sg[6 * i + 3], sg[6 * i + 4] }]++;
    for (int i = 0; i < nseg; i++) {
        const int16_t *s = &sg[6 * i];
        if (s[0] < 0 || s[0] >= nvx || s[1] < 0 || s[1] >= nvx || s[3] < 0
            || s[3] >= nld || (s[4] != 0 && s[4] != 1))
            return fail("Seg ", i, " refers outside the level");
        const int16_t *l = &ld[7 * s[3]];
        int from = s[4] ? l[1] : l[0], to = s[4] ? l[0] : l[1];
        int16_t want = ComputeAngle((int16_t)(vx[2 * to] - vx[2 * from]),
                                    (int16_t)(vx[2 * to + 1] - vx[2 * from + 1]));
        if (s[2] != want)
            return fail("Seg ", i, " angle ", s[2], " but its LineDef ", want);
        double d = std::hypot(vx[2 * s[0]] - vx[2 * from],
                              vx[2 * s[0] + 1] - vx[2 * from + 1]);
        if (s[0] == from ? s[5] != 0
                         : std::fabs(s[5] - d) > 12.0 * pieces[{ s[3], s[4] }])
            return fail("Seg ", i, " dist ", s[5], ", its start is ", d,
                        " from the LineDef's");
    }

    std::vector<int> seg_ss(nseg, -1);
    int at = 0;
    for (int i = 0; i < nss; i++) {
        int count = ss[2 * i], first = ss[2 * i + 1];
        if (first != at || count < 1 || first + count > nseg)
            return fail("SSector ", i, " is ", first, "+", count, ", expected to start at ", at);
        int sector = sector_of_side(sg[6 * first + 3], sg[6 * first + 4]);
        for (int k = first; k < first + count; k++) {
            seg_ss[k] = i;
            if (sector_of_side(sg[6 * k + 3], sg[6 * k + 4]) != sector)
                return fail("SSector ", i, " holds two Sectors");
        }
        at += count;
    }
    if (at != nseg)
        return fail("SSectors cover ", at, " of ", nseg, " Segs");

    /* Each child once; the root last; boxes hold their Segs' ends. */
    std::vector<int> node_used(nnode, 0), ss_used(nss, 0);
    std::vector<std::array<int, 4>> extent(nnode);   /* minx, miny, maxx, maxy */
    auto ss_extent = [&](int i) {
        std::array<int, 4> e = { 32767, 32767, -32768, -32768 };
        for (int k = ss[2 * i + 1]; k < ss[2 * i + 1] + ss[2 * i]; k++)
            for (int v : { sg[6 * k] }) {
                if (v >= ownvertices)
                    continue;
                e[0] = std::min(e[0], (int)vx[2 * v]);
                e[1] = std::min(e[1], (int)vx[2 * v + 1]);
                e[2] = std::max(e[2], (int)vx[2 * v]);
                e[3] = std::max(e[3], (int)vx[2 * v + 1]);
            }
        return e;
    };
    for (int i = 0; i < nnode; i++) {
        const int16_t *n = &nd[14 * i];
        std::array<int, 4> all = { 32767, 32767, -32768, -32768 };
        for (int side = 0; side < 2; side++) {
            uint16_t child = (uint16_t)n[12 + side];
            std::array<int, 4> e;
            if (child & 0x8000) {
                int s = child & 0x7FFF;
                if (s >= nss || ss_used[s]++)
                    return fail("Node ", i, " leaf ", s, " bad or used twice");
                e = ss_extent(s);
            } else {
                if (child >= i || node_used[child]++)
                    return fail("Node ", i, " child ", child, " not earlier or used twice");
                e = extent[child];
            }
            const int16_t *box = &n[4 + 4 * side];   /* max_y min_y min_x max_x */
            if (e[0] < box[2] || e[2] > box[3] || e[1] < box[1] || e[3] > box[0])
                return fail("Node ", i, " side ", side, " box does not hold its Segs");
            for (int k = 0; k < 2; k++) {
                all[k] = std::min(all[k], e[k]);
                all[k + 2] = std::max(all[k + 2], e[k + 2]);
            }
        }
        extent[i] = all;
    }
    for (int i = 0; i + 1 < nnode; i++)
        if (!node_used[i])
            return fail("Node ", i, " is no one's child");
    for (int i = 0; i < nss; i++)
        if (nnode > 0 && !ss_used[i])
            return fail("SSector ", i, " is in no Node");

    std::string reject = entry(9);
    if ((int)reject.size() != (nsec * nsec + 7) / 8
        || reject.find_first_not_of('\0') != std::string::npos)
        return fail("REJECT is not ", (nsec * nsec + 7) / 8, " zero bytes");
    return ::testing::AssertionSuccess();
}

/* True when the text, in colour fg, is drawn anywhere on the screen. */
inline bool ScreenShows(const char *text, int fg)
{
    using namespace screencheck;
    auto at = [&](int x, int y) {
        for (int i = 0; text[i]; i++)
            for (int gy = 0; gy < 8; gy++)
                for (int gx = 0; gx < 8; gx++)
                    if ((((Glyphs[(unsigned char)text[i]][gy] >> gx) & 1) != 0)
                        != (Px(x + 8 * i + gx, y + gy) == fg))
                        return false;
        return true;
    };
    for (int y = 0; y + 8 <= SysScreenHeight(); y++)
        for (int x = 0; x + 8 <= SysScreenWidth(); x++)
            if (at(x, y))
                return true;
    return false;
}

#endif
