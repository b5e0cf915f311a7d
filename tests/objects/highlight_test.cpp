/*
 * highlight_test.cpp -- the exclusive-or marks, read back from the headless
 * framebuffer: drawn twice they leave no trace, and a tag links LineDefs
 * and Sectors in light red.
 */
#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"
#include "objects/objects.h"
#include "fixture.h"
#include "screen.h"

namespace {

class Highlight : public ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        OpenTestScreen();
        OrigX = 0;
        OrigY = 0;
        Scale = 1;
    }
};

/* The colour of the pixel that shows map point (x, y). */
int MapPixel(int x, int y)
{
    int sx = (x - OrigX) / Scale + ScrCenterX;
    int sy = (OrigY - y) / Scale + ScrCenterY;
    return SysScreenPixels()[sy * SysScreenWidth() + sx];
}

/*
 * Sector 0, a square from (0, 0) to (64, 64) with tag 5; Sector 1 west of
 * it; LineDef 8 from (-100, -50) to (-100, 50) with tag 5.
 */
void AddTaggedPair(int linetag)
{
    AddSquare(0, 0, 64, AddSector(0, 128, 5));
    AddSquare(-200, 0, 64, AddSector());
    AddVertex(-100, -50);
    AddVertex(-100, 50);
    AddLineDef(8, 9, -1, -1, linetag);
}

TEST_F(Highlight, DrawingTwiceRestoresTheScreen)
{
    AddTaggedPair(5);
    AddThing(200, 100, 3003);
    /* Something under the marks, so that exclusive-or meets other colours. */
    SetColor(LIGHTBLUE);
    DrawMapLine(-300, 32, 300, 32);
    DrawMapLine(32, -100, 32, 200);
    std::vector<uint8_t> before = Pixels();
    const struct {
        int16_t kind, n;
    } cases[] = {
        {KIND_THING, 0}, {KIND_VERTEX, 2}, {KIND_LINEDEF, 8},
        {KIND_LINEDEF, 1}, {KIND_SECTOR, 0}, {KIND_SECTOR, 1},
    };
    for (const auto &c : cases) {
        for (int16_t colour : {YELLOW, GREEN, LIGHTRED}) {
            HighlightObject(c.kind, c.n, colour);
            EXPECT_FALSE(Pixels() == before)
                << "kind " << c.kind << " #" << c.n << " drew nothing";
            HighlightObject(c.kind, c.n, colour);
            EXPECT_TRUE(Pixels() == before)
                << "kind " << c.kind << " #" << c.n << " colour " << colour;
        }
    }
    SelectionList list = List({0, 1, 3});
    HighlightSelection(KIND_VERTEX, list);
    EXPECT_EQ(MapPixel(-20, 0), GREEN); /* the west side of Vertex 0's mark */
    HighlightSelection(KIND_VERTEX, list);
    EXPECT_TRUE(Pixels() == before);
    ForgetSelection(&list);
    /* Numbers that name nothing draw nothing. */
    HighlightObject(KIND_THING, 7, YELLOW);
    HighlightObject(KIND_SEG, 0, YELLOW);
    EXPECT_TRUE(Pixels() == before);
}

TEST_F(Highlight, TaggedLineDefOutlinesItsSectors)
{
    for (int tag : {0, 5}) {
        SCOPED_TRACE(tag);
        ClearLevel();
        ClearScreen();
        AddTaggedPair(tag);
        HighlightObject(KIND_LINEDEF, 8, YELLOW);
        EXPECT_EQ(MapPixel(-100, 25), YELLOW);
        /* The middles of Sector 0's four sides, and of Sector 1's. */
        int sector0 = tag ? LIGHTRED : BLACK;
        EXPECT_EQ(MapPixel(32, 0), sector0);
        EXPECT_EQ(MapPixel(0, 32), sector0);
        EXPECT_EQ(MapPixel(64, 32), sector0);
        EXPECT_EQ(MapPixel(32, 64), sector0);
        EXPECT_EQ(MapPixel(-168, 0), BLACK);
    }
    /* In light red itself, no further tag search. */
    ClearScreen();
    HighlightObject(KIND_LINEDEF, 8, LIGHTRED);
    EXPECT_EQ(MapPixel(-100, 25), LIGHTRED);
    EXPECT_EQ(MapPixel(32, 0), BLACK);
}

TEST_F(Highlight, TaggedSectorMarksItsLineDefs)
{
    AddTaggedPair(5);
    HighlightObject(KIND_SECTOR, 0, YELLOW);
    EXPECT_EQ(MapPixel(32, 0), YELLOW);
    EXPECT_EQ(MapPixel(-100, 25), LIGHTRED);
    /* The untagged Sector's own lines are not drawn. */
    EXPECT_EQ(MapPixel(-168, 0), BLACK);
    ClearScreen();
    HighlightObject(KIND_SECTOR, 1, YELLOW);
    EXPECT_EQ(MapPixel(-168, 0), YELLOW);
    EXPECT_EQ(MapPixel(-100, 25), BLACK);
}

TEST_F(Highlight, LineDefTickPointsToTheFirstSide)
{
    /* From (0, 0) north to (0, 90): the tick goes 30 units east. */
    AddVertex(0, 0);
    AddVertex(0, 90);
    AddLineDef(0, 1);
    HighlightObject(KIND_LINEDEF, 0, YELLOW);
    EXPECT_EQ(MapPixel(15, 45), YELLOW);
    EXPECT_EQ(MapPixel(-15, 45), BLACK);
}

TEST_F(Highlight, MarkSizesAndLineWidths)
{
    /* A Trooper (radius 20), a Thing of no known type (16), a Vertex, a
       LineDef from (0, -200) north to (0, -110) and a square Sector. */
    AddThing(200, 100, 3004);
    AddThing(200, -100, 32000);
    AddSquare(-200, 0, 64, AddSector());
    AddVertex(0, -200);
    AddVertex(0, -110);
    AddLineDef(4, 5);
    /* Map point, colour expected after each highlight (one per column);
       the screen is cleared before each. */
    const struct {
        int16_t kind, n;
        struct {
            int x, y, colour;
        } at[4];
    } cases[] = {
        /* Half side (3 * 20) / 2 = 30, one pixel wide. */
        {KIND_THING, 0, {{170, 100, YELLOW}, {171, 100, BLACK},
                         {169, 100, BLACK}, {200, 130, YELLOW}}},
        {KIND_THING, 1, {{176, -100, YELLOW}, {224, -100, YELLOW},
                         {175, -100, BLACK}, {177, -100, BLACK}}},
        {KIND_VERTEX, 4, {{-20, -200, YELLOW}, {0, -180, YELLOW},
                          {-21, -200, BLACK}, {-19, -200, BLACK}}},
        /* The arrow is 3 pixels wide, the tick (30 units east) is one. */
        {KIND_LINEDEF, 4, {{1, -170, YELLOW}, {-1, -170, YELLOW},
                           {15, -155, YELLOW}, {15, -154, BLACK}}},
        /* The Sector's sides are 3 pixels wide. */
        {KIND_SECTOR, 0, {{-201, 32, YELLOW}, {-199, 32, YELLOW},
                          {-198, 32, BLACK}, {-168, 65, YELLOW}}},
    };
    for (const auto &c : cases) {
        ClearScreen();
        HighlightObject(c.kind, c.n, YELLOW);
        for (const auto &p : c.at)
            EXPECT_EQ(MapPixel(p.x, p.y), p.colour)
                << "kind " << c.kind << " at " << p.x << ", " << p.y;
    }
}

TEST_F(Highlight, BrokenReferencesAreNotFollowed)
{
    AddTaggedPair(5);
    LineDefs[0].first_sidedef = 900;
    SideDefs[1].sector = 40;
    std::vector<uint8_t> before = Pixels();
    HighlightObject(KIND_SECTOR, 0, YELLOW);
    /* The west and north sides are no longer Sector 0's. */
    EXPECT_EQ(MapPixel(0, 32), BLACK);
    EXPECT_EQ(MapPixel(32, 64), BLACK);
    EXPECT_EQ(MapPixel(64, 32), YELLOW);
    HighlightObject(KIND_SECTOR, 0, YELLOW);
    EXPECT_TRUE(Pixels() == before);
}

} // namespace
