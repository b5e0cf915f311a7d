/*
 * fixture.h -- small hand-built levels for the object tests, lists written
 * as initialiser lists, a snapshot of the whole level for "nothing
 * changed" checks, and the checker of every cross-reference.
 */
#ifndef ZAL_OBJECTS_FIXTURE_H
#define ZAL_OBJECTS_FIXTURE_H

#include "zal.h"
#include "memory/memory.h"
#include "level/levels.h"
#include "objects/objects.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

/* Appends one record to a level array, as the loader would have filled it. */
template <typename T> inline int16_t AppendTo(T *&array, int16_t &count)
{
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
    array = (T *)(array ? ResizeFarMemory(array, (count + 1) * sizeof(T))
                        : GetFarMemory(sizeof(T)));
    memset(&array[count], 0, sizeof(T));
    return count++;
}

inline void ClearLevel()
{
    ForgetLevelData();
    MadeChanges = 0;
    MadeMapChanges = 0;
    MapMinX = -4000;
    MapMinY = -4000;
    MapMaxX = 4000;
    MapMaxY = 4000;
}

/* Stores a name in an 8-character field, padded with zero bytes. */
inline void SetName(char field[8], const char *name)
{
    memset(field, 0, 8);
    memcpy(field, name, std::min<size_t>(strlen(name), 8));
}

inline std::string Tex(const char field[8])
{
    return std::string(field, strnlen(field, 8));
}

inline int16_t AddVertex(int x, int y)
{
    int16_t n = AppendTo(Vertexes, NumVertexes);
    Vertexes[n].x = (int16_t)x;
    Vertexes[n].y = (int16_t)y;
    return n;
}

inline int16_t AddThing(int x, int y, int type = 3004)
{
    int16_t n = AppendTo(Things, NumThings);
    Things[n] = Thing{(int16_t)x, (int16_t)y, 90, (int16_t)type, 7};
    return n;
}

inline int16_t AddSector(int floor = 0, int ceiling = 128, int tag = 0)
{
    int16_t n = AppendTo(Sectors, NumSectors);
    Sectors[n].floor_height = (int16_t)floor;
    Sectors[n].ceiling_height = (int16_t)ceiling;
    SetName(Sectors[n].floor_texture, "FLAT1");
    SetName(Sectors[n].ceiling_texture, "CEIL1");
    Sectors[n].light = 160;
    Sectors[n].tag = (int16_t)tag;
    return n;
}

inline int16_t AddSideDef(int sector, const char *normal = "STARTAN3",
                          const char *upper = "-", const char *lower = "-")
{
    int16_t n = AppendTo(SideDefs, NumSideDefs);
    SetName(SideDefs[n].normal_texture, normal);
    SetName(SideDefs[n].upper_texture, upper);
    SetName(SideDefs[n].lower_texture, lower);
    SideDefs[n].sector = (int16_t)sector;
    return n;
}

inline int16_t AddLineDef(int start, int end, int first = -1, int second = -1,
                          int tag = 0)
{
    int16_t n = AppendTo(LineDefs, NumLineDefs);
    LineDefs[n] = LineDef{(int16_t)start, (int16_t)end,
                          (int16_t)(second >= 0 ? 4 : 1),
                          0, (int16_t)tag, (int16_t)first, (int16_t)second};
    return n;
}

/* A one-sided LineDef facing Sector s on its first side. */
inline int16_t AddWall(int start, int end, int s)
{
    return AddLineDef(start, end, AddSideDef(s));
}

/* A two-sided LineDef: Sector 'right' on its first side, 'left' behind. */
inline int16_t AddTwoSided(int start, int end, int right, int left)
{
    int16_t f = AddSideDef(right, "-");
    return AddLineDef(start, end, f, AddSideDef(left, "-"));
}

/*
 * A list whose front is the first number given: List({3, 5}) is the list
 * 3, 5, as if 5 had been selected before 3.
 */
inline SelectionList List(std::initializer_list<int> numbers)
{
    std::vector<int> v(numbers);
    SelectionList list = nullptr;
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        SelectObject(&list, (int16_t)*it);
    return list;
}

inline std::vector<int> Items(SelectionList list)
{
    std::vector<int> v;
    for (SelectionListRec *cur = list; cur; cur = cur->next)
        v.push_back(cur->objnum);
    return v;
}

/* Everything of the level, for comparing before and after. */
struct LevelSnapshot {
    std::string things, linedefs, sidedefs, vertexes, sectors;
    bool operator==(const LevelSnapshot &o) const
    {
        return things == o.things && linedefs == o.linedefs &&
               sidedefs == o.sidedefs && vertexes == o.vertexes &&
               sectors == o.sectors;
    }
};

inline LevelSnapshot Snapshot()
{
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
    auto bytes = [](const void *p, size_t n) {
        return p ? std::string((const char *)p, n) : std::string();
    };
    return LevelSnapshot{bytes(Things, NumThings * sizeof(Thing)),
                         bytes(LineDefs, NumLineDefs * sizeof(LineDef)),
                         bytes(SideDefs, NumSideDefs * sizeof(SideDef)),
                         bytes(Vertexes, NumVertexes * sizeof(Vertex)),
                         bytes(Sectors, NumSectors * sizeof(Sector))};
}

/*
 * Every reference of the level, checked: Vertex numbers in range, SideDef
 * numbers in range or -1, Sector numbers of SideDefs in range.  Returns the
 * faults found, one a line; empty when there are none.
 */
inline std::string CheckReferences()
{
    std::ostringstream faults;
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, KIND_SECTOR, 0);
    for (int l = 0; l < NumLineDefs; l++) {
        const LineDef &ld = LineDefs[l];
        if (ld.start_vertex < 0 || ld.start_vertex >= NumVertexes ||
            ld.end_vertex < 0 || ld.end_vertex >= NumVertexes)
            faults << "LineDef " << l << " has Vertices " << ld.start_vertex
                   << ", " << ld.end_vertex << " of " << NumVertexes << "\n";
        for (int sd : {ld.first_sidedef, ld.second_sidedef})
            if (sd < -1 || sd >= NumSideDefs)
                faults << "LineDef " << l << " has SideDef " << sd << " of "
                       << NumSideDefs << "\n";
    }
    for (int s = 0; s < NumSideDefs; s++)
        if (SideDefs[s].sector < 0 || SideDefs[s].sector >= NumSectors)
            faults << "SideDef " << s << " has Sector " << SideDefs[s].sector
                   << " of " << NumSectors << "\n";
    return faults.str();
}

/*
 * The square room from (x, y) to (x + size, y + size): Vertices v..v+3 in
 * the order (x, y), (x, y + size), (x + size, y + size), (x + size, y),
 * LineDefs running clockwise between them, so that each first SideDef
 * faces the room's Sector s.  Returns the first Vertex number.
 */
inline int16_t AddSquare(int x, int y, int size, int s)
{
    int16_t v = AddVertex(x, y);
    AddVertex(x, y + size);
    AddVertex(x + size, y + size);
    AddVertex(x + size, y);
    for (int i = 0; i < 4; i++)
        AddWall(v + i, v + (i + 1) % 4, s);
    return v;
}

/*
 * Two rooms sharing a wall: Sector a the square (0, 0)-(64, 64) west,
 * Sector b the square east of it.  Six Vertices, then seven LineDefs: a's
 * walls 0-1, 1-2, the shared 2-3 (a on its first side, b behind), 3-0,
 * and b's 2-4, 4-5, 5-3, numbered from the first Vertex, which is returned.
 *
 *   1 ----> 2 ----> 4
 *   ^       |       |
 *   |   a   |   b   |
 *   |       v       v
 *   0 <---- 3 <---- 5
 */
inline int16_t AddTwoRooms(int a, int b)
{
    int16_t v = AddVertex(0, 0);
    AddVertex(0, 64);
    AddVertex(64, 64);
    AddVertex(64, 0);
    AddVertex(128, 64);
    AddVertex(128, 0);
    AddWall(v, v + 1, a);
    AddWall(v + 1, v + 2, a);
    AddTwoSided(v + 2, v + 3, a, b);
    AddWall(v + 3, v, a);
    AddWall(v + 2, v + 4, b);
    AddWall(v + 4, v + 5, b);
    AddWall(v + 5, v + 3, b);
    return v;
}

/*
 * A test that starts from an empty level and leaves none behind.  The
 * hand-built tests read the level arrays directly between operations, as a
 * debugger would, so the swap-at-every-allocation switch is off for them;
 * the random runs on real levels turn it on to check the operations.
 */
class ObjectsTest : public ::testing::Test
{
  protected:
    int16_t saved_swap_always = 0;
    void SetUp() override
    {
        saved_swap_always = SwapAlways;
        SwapAlways = 0;
        ClearLevel();
        Expert = 0;
    }
    void TearDown() override
    {
        ClearLevel();
        Expert = 0;
        SwapAlways = saved_swap_always;
    }
};

#endif
