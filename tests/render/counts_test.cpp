/*
 * counts_test.cpp -- the preview's scene and counts on Freedoom's levels:
 * the camera placed by the level's own geometry, the counts of a view
 * the same whether drawn or only counted, on any thread, and levels that
 * cannot be drawn refused with a reason; and the eye of a player's body
 * in a small level built in memory.
 */
#include "zal.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "render/render.h"
#include "wad/wads.h"
#include "support/testutil.h"
#include "render/levelmaker.h"
#include "objects/fixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

void Load(const char *iwad, int16_t episode, int16_t mission)
{
    ForgetView();
    ForgetLevelData();
    CloseWadFiles();
    OpenMainWad(iwad);
    ReadLevelData(episode, mission);
}

/* The first Player 1 start of the level in memory. */
bool PlayerStart(int *x, int *y, int *angle)
{
    ObjectsNeeded(KIND_THING, 0);
    for (int i = 0; i < NumThings; i++)
        if (Things[i].type == 1) {
            *x = Things[i].x;
            *y = Things[i].y;
            *angle = Things[i].angle;
            return true;
        }
    return false;
}

bool SameCounts(const ViewCounts &a, const ViewCounts &b)
{
    return a.visplanes == b.visplanes && a.drawsegs == b.drawsegs
           && a.vissprites == b.vissprites && a.solidsegs == b.solidsegs;
}

TEST(RenderCounts, CameraStandsOnTheFloorFacingTheRoundedAngle)
{
    Load(FreedoomWad(), 1, 1);
    const char *why = nullptr;
    ASSERT_TRUE(PrepareView(&why)) << why;
    int x, y, a;
    ASSERT_TRUE(PlayerStart(&x, &y, &a));
    ViewCamera cam;
    ASSERT_TRUE(CameraAt(x, y, 89, &cam));
    EXPECT_EQ(cam.x, x * 65536);
    EXPECT_EQ(cam.y, y * 65536);
    EXPECT_EQ(cam.z, ViewFloorAt(cam.x, cam.y) + 41 * 65536);
    /* 89 degrees rounds down to 45, as the game rounds a Thing's angle. */
    EXPECT_EQ(cam.angle, 0x20000000u);
    ASSERT_TRUE(CameraAt(x, y, 90, &cam));
    EXPECT_EQ(cam.angle, 0x40000000u);
    /* Far outside the map there is no Sector to stand in. */
    EXPECT_FALSE(CameraAt(MapMaxX + 1000, MapMaxY + 1000, 0, &cam));
}

TEST(RenderCounts, CountsAgreeDrawnOrNotAndOnEveryThread)
{
    Load(FreedoomWad(), 1, 5);
    const char *why = nullptr;
    ASSERT_TRUE(PrepareView(&why)) << why;
    int x, y, a;
    ASSERT_TRUE(PlayerStart(&x, &y, &a));
    std::vector<ViewCamera> cams;
    for (int angle = 0; angle < 360; angle += 45) {
        ViewCamera cam;
        ASSERT_TRUE(CameraAt(x, y, angle, &cam));
        cams.push_back(cam);
    }
    std::vector<ViewCounts> drawn(cams.size());
    std::vector<uint8_t> pixels(320 * 200);
    for (size_t i = 0; i < cams.size(); i++) {
        RenderView(&cams[i], pixels.data(), 320, 200, &drawn[i]);
        ViewCounts counted;
        CountView(&cams[i], &counted);
        EXPECT_TRUE(SameCounts(drawn[i], counted)) << "view " << i;
        /* Something is always in sight, and the two screen edges are
           always walled off. */
        EXPECT_GT(counted.drawsegs, 0);
        EXPECT_GT(counted.visplanes, 0);
        EXPECT_GE(counted.solidsegs, 2);
    }
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; round++)
                for (size_t i = 0; i < cams.size(); i++) {
                    ViewCounts c;
                    CountView(&cams[i], &c);
                    if (!SameCounts(c, drawn[i]))
                        wrong[(size_t)t]++;
                }
        });
    for (auto &th : threads)
        th.join();
    for (int t = 0; t < 4; t++)
        EXPECT_EQ(wrong[(size_t)t], 0) << "thread " << t;
}

TEST(RenderCounts, LevelLeftAsItWas)
{
    Load(FreedoomWad(), 1, 2);
    int16_t vertices = NumVertexes;
    MadeChanges = 0;
    MadeMapChanges = 0;
    const char *why = nullptr;
    ASSERT_TRUE(PrepareView(&why)) << why;
    EXPECT_EQ(NumVertexes, vertices);
    EXPECT_EQ(MadeChanges, 0);
    EXPECT_EQ(MadeMapChanges, 0);
    EXPECT_EQ(Segs, nullptr);
    EXPECT_EQ(SSectors, nullptr);
}

/* A convex room is one SSector without Nodes: the preview draws it. */
TEST(RenderCounts, AConvexRoomWithoutNodesIsDrawn)
{
    ForgetView();
    ForgetLevelData();
    CloseWadFiles();
    OpenMainWad(FreedoomWad());
    Corridor room;
    room.cells.resize(1);
    std::string wad = MakeTempDir("room") + "/ROOM.WAD";
    WriteFileBytes(wad, CorridorWad(room));
    OpenPatchWad(KeepFileName(wad.c_str()));
    ReadLevelData(1, 1);
    const char *why = nullptr;
    ASSERT_TRUE(PrepareView(&why)) << why;
    ViewCamera cam;
    ASSERT_TRUE(CameraAt(64, 16, 90, &cam));
    ViewCounts c;
    CountView(&cam, &c);
    EXPECT_GE(c.drawsegs, 3) << "the walls ahead and at both sides";
    EXPECT_GT(c.visplanes, 0);
}

/*
 * The eye of a player's body, a square 32 wide: a triangular island with
 * a slanted edge from (128, 256) to (256, 128) and a straight one along x
 * 256 in a room of floor 0 and ceiling 128.  Where the square crosses an
 * edge the island's floor (24: the eye at 65) or ceiling (36: the eye 4
 * under it) holds; a square that touches an edge at its corner or only
 * crosses the line beyond the edge's end stands on the room's floor.
 */
TEST(RenderEye, TheBodyStandsOnWhatItsSquareCrosses)
{
    struct Island { int floor, ceiling, eye; } islands[] = {
        { 24, 128, 65 }, { 0, 36, 32 },
    };
    struct Point { const char *what; int x, y; bool crosses; } points[] = {
        { "corner on the slanted edge", 176, 176, false },
        { "a unit further", 177, 176, true },
        { "across the slanted line past its end", 290, 80, false },
        { "corner on the island's corner", 272, 112, false },
        { "across the straight edge", 270, 200, true },
        { "beside the straight edge's end", 250, 100, false },
        { "on the island", 220, 220, true },
        { "in the open room", 64, 64, false },
    };
    for (const Island &isl : islands) {
        ForgetView();
        ForgetLevelData();
        CloseWadFiles();
        OpenMainWad(FreedoomWad());
        ClearLevel();
        int16_t room = AddSector(0, 128), island = AddSector(isl.floor, isl.ceiling);
        AddSquare(0, 0, 512, room);
        int16_t v = AddVertex(256, 128);
        AddVertex(256, 256);
        AddVertex(128, 256);
        for (int i = 0; i < 3; i++)
            AddTwoSided(v + i, v + (i + 1) % 3, room, island);
        const char *why = nullptr;
        ASSERT_TRUE(PrepareView(&why)) << why;
        for (const Point &p : points) {
            SCOPED_TRACE(std::string(p.what) + ", island floor "
                         + std::to_string(isl.floor));
            ViewCamera cam;
            ASSERT_TRUE(CameraAt(p.x, p.y, 0, &cam));
            EXPECT_EQ(cam.z, (p.crosses ? isl.eye : 41) * 65536);
        }
    }
    ForgetView();
    ForgetLevelData();
}

TEST(RenderCounts, EmptyLevelIsRefusedWithAReason)
{
    ForgetView();
    ForgetLevelData();
    CloseWadFiles();
    OpenMainWad(FreedoomWad());
    const char *why = nullptr;
    EXPECT_FALSE(PrepareView(&why));
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why), "");
    ViewCamera cam;
    EXPECT_FALSE(CameraAt(0, 0, 0, &cam));
    /* Counting or drawing without a scene draws black and counts none. */
    cam = ViewCamera{ 0, 0, 41 << 16, 0, 0 };
    ViewCounts c;
    CountView(&cam, &c);
    EXPECT_EQ(c.drawsegs, 0);
}

}  // namespace
