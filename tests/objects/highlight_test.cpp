/*
 * highlight_test.cpp -- the exclusive-or marks, read back from the headless
 * framebuffer: drawn twice they leave no trace, and a tag links LineDefs
 * and Sectors in light red.
 */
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
