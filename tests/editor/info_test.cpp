/*
 * info_test.cpp -- the info panel read back from the headless screen: each
 * mode's boxes, lines and colours, the textures a wall needs in red when
 * missing, the tag searches, and the panels' place with and without the
 * info bar.
 */
#include "mapscreen.h"
#include "editobj/editobj.h"
#include "support/testutil.h"

namespace {

// Each test lays out a small level, paints the screen, has DisplayObjectInfo draw one panel and
// reads the pixels back. TextShown gives an empty string on a match, so its checks compare with ""
// and a failure prints what it found instead.
class InfoPanel : public MapScreenTest
{
  protected:
    /* The top of the boxes of a mode of that height. */
    int Top(int height) { return ScrMaxY - height - (InfoShown ? 13 : 0); }
    /* A screen of a colour no panel uses, so that text running past its
       box is still told from the background. */
    void Paint()
    {
        SetColor(MAGENTA);
        DrawScreenBox(0, 0, ScrMaxX, ScrMaxY);
    }
};

/* Empty when no pixel of the 8x8 cell at (x, y) has the colour. */
std::string CellFree(int x, int y, int colour)
{
    // Scans row by row and stops at the first pixel of that colour, so a failing test prints one
    // exact position. Pixels of other colours don't count, so the cell may still hold the panel's
    // grey.
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++)
            if (ScreenPixel(x + c, y + r) == colour)
                return "colour " + std::to_string(colour) + " at (" +
                       std::to_string(x + c) + ", " + std::to_string(y + r) + ")";
    return "";
}

// The Thing box spans x 0 to 260 and 60 rows, at the bottom of the screen or just above the info
// bar.
TEST_F(InfoPanel, ThingPanel)
{
    // Two Things come first so that the one shown is number 2; a panel that always showed the
    // first would fail.
    AddThing(0, 0);
    AddThing(10, 10);
    int16_t t = AddThing(-96, 1024, 3004);
    // The arrays must be declared before they are written to directly, since objects can be
    // swapped out of memory.
    ObjectsNeeded(KIND_THING, 0);
    Things[t].angle = 270;
    Things[t].flags = 0x0C;
    for (int info : {1, 0}) {
        InfoShown = (int16_t)info;
        // With ScrMaxY at 479 this gives 406 above the info bar's 13 rows and 419 without the bar.
        // All the y values below are offsets from it.
        int top = Top(60);
        Paint();
        DisplayObjectInfo(KIND_THING, t);
        EXPECT_EQ(TextShown(5, top + 5, YELLOW, "Selected Thing (#2)"), "");
        EXPECT_EQ(TextShown(5, top + 20, BLACK, "Coordinates:  (-96, 1024)"), "");
        // Names are asked of the editor's own lookup functions, so these checks fix the label, its
        // padding and its place, not the wording of the name.
        EXPECT_EQ(TextShown(5, top + 30, BLACK,
                            std::string("Type:         ") + GetThingName(3004)), "");
        EXPECT_EQ(TextShown(5, top + 40, BLACK,
                            std::string("Angle:        ") + GetAngleName(270)), "");
        EXPECT_EQ(TextShown(5, top + 50, BLACK,
                            std::string("Appears when: ") + GetWhenName(0x0C)), "");
        // A raised box has a white top left corner and a dark grey bottom right one. The magenta
        // just outside, at x 261 and one row above the top, proves the box is no larger than that.
        EXPECT_EQ(ScreenPixel(0, top), WHITE);
        EXPECT_EQ(ScreenPixel(260, top + 60), DARKGRAY);
        EXPECT_EQ(ScreenPixel(100, top + 58), LIGHTGRAY);
        EXPECT_EQ(ScreenPixel(261, top + 30), MAGENTA);
        EXPECT_EQ(ScreenPixel(100, top - 1), MAGENTA);

        // No selection, one past the last of three Things, and the largest 16-bit number must all
        // give the hint instead of reading outside the array.
        for (int16_t none : {-1, 3, 32767}) {
            Paint();
            DisplayObjectInfo(KIND_THING, none);
            EXPECT_EQ(TextShown(60, top + 20, BLACK, "Use the cursor to"), "");
            EXPECT_EQ(TextShown(72, top + 30, BLACK, "select a Thing  "), "");
            EXPECT_EQ(ScreenPixel(0, top), WHITE);
        }
    }
}

TEST_F(InfoPanel, VertexPanel)
{
    AddVertex(1, 2);
    // The extremes of a 16-bit coordinate make the longest line this panel can show.
    int16_t v = AddVertex(-32768, 32767);
    for (int info : {1, 0}) {
        InfoShown = (int16_t)info;
        int top = Top(30);
        Paint();
        DisplayObjectInfo(KIND_VERTEX, v);
        EXPECT_EQ(TextShown(5, top + 5, YELLOW, "Selected Vertex (#1)"), "");
        // These 28 characters start at x 5 and end at x 228, beyond the box's right edge at 220.
        // The magenta background keeps the last letter readable for the check.
        EXPECT_EQ(TextShown(5, top + 20, BLACK, "Coordinates: (-32768, 32767)"), "");
        // The corner is tested on row top + 30, below the text's rows top + 20 to top + 27, so the
        // long line can't cover it.
        EXPECT_EQ(ScreenPixel(220, top + 30), DARKGRAY);
        Paint();
        DisplayObjectInfo(KIND_VERTEX, -1);
        EXPECT_EQ(TextShown(30, top + 12, DARKGRAY, "(No Vertex selected)"), "");
    }
}

/*
 * Sector 0 (a) on the first side, Sector 1 (b) on the second: a wall's
 * upper part shows on the side whose ceiling is higher, its lower part on
 * the side whose floor is lower; a part that shows with "-" is red.
 */
TEST_F(InfoPanel, LiveAndDeadTextures)
{
    // Each row gives the two Sectors' heights, the four names and the four colours expected. In
    // the first row a's ceiling 128 is above b's 96 and a's floor 0 below b's 16, so both parts
    // show on the first side and are red for "-", while the second side stays dark grey.
    const struct {
        const char *what;
        int ceil_a, ceil_b, floor_a, floor_b;
        const char *up1, *lo1, *up2, *lo2;
        int c_up1, c_lo1, c_up2, c_lo2;
    } cases[] = {
        {"a higher ceiling, lower floor, missing", 128, 96, 0, 16,
         "-", "-", "-", "-", RED, RED, DARKGRAY, DARKGRAY},
        {"a higher ceiling, lower floor, present", 128, 96, 0, 16,
         "STARTAN3", "BROWN1", "STARTAN3", "BROWN1",
         BLACK, BLACK, DARKGRAY, DARKGRAY},
        {"b higher ceiling, lower floor", 96, 128, 16, 0,
         "-", "-", "-", "BROWN1", DARKGRAY, DARKGRAY, RED, BLACK},
        {"equal heights", 128, 128, 0, 0,
         "-", "-", "-", "-", DARKGRAY, DARKGRAY, DARKGRAY, DARKGRAY},
        {"ceiling only", 200, 100, 0, 0,
         "-", "-", "-", "-", RED, DARKGRAY, DARKGRAY, DARKGRAY},
        {"a name of \"- \" is no dash", 200, 100, 0, 0,
         "- ", "-", "-", "-", BLACK, DARKGRAY, DARKGRAY, DARKGRAY},
    };
    // Clearing the level restarts the numbering, which is why each case can expect SideDefs and
    // Sectors #0 and #1.
    for (const auto &c : cases) {
        ClearLevel();
        int16_t a = AddSector(c.floor_a, c.ceil_a), b = AddSector(c.floor_b, c.ceil_b);
        int16_t sd1 = AddSideDef(a, "-", c.up1, c.lo1);
        int16_t sd2 = AddSideDef(b, "-", c.up2, c.lo2);
        // C++ doesn't fix which AddVertex call runs first, so the two Vertices may get either
        // number. No check here depends on it.
        int16_t l = AddLineDef(AddVertex(0, 0), AddVertex(64, 0), sd1, sd2);
        int top = Top(80);
        Paint();
        DisplayObjectInfo(KIND_LINEDEF, l);
        EXPECT_EQ(TextShown(225, top + 5, YELLOW, "First SideDef (#0)"), "") << c.what;
        EXPECT_EQ(TextShown(225, top + 20, BLACK, "Normal texture: -"), "") << c.what;
        EXPECT_EQ(TextShown(225, top + 30, c.c_up1,
                            std::string("Upper texture:  ") + c.up1), "") << c.what;
        EXPECT_EQ(TextShown(225, top + 40, c.c_lo1,
                            std::string("Lower texture:  ") + c.lo1), "") << c.what;
        EXPECT_EQ(TextShown(225, top + 70, BLACK, "Sector:         #0"), "") << c.what;
        EXPECT_EQ(TextShown(445, top + 5, YELLOW, "Second SideDef (#1)"), "") << c.what;
        EXPECT_EQ(TextShown(445, top + 30, c.c_up2,
                            std::string("Upper texture:  ") + c.up2), "") << c.what;
        EXPECT_EQ(TextShown(445, top + 40, c.c_lo2,
                            std::string("Lower texture:  ") + c.lo2), "") << c.what;
        EXPECT_EQ(TextShown(445, top + 70, BLACK, "Sector:         #1"), "") << c.what;
    }
}

TEST_F(InfoPanel, LineDefPanel)
{
    // Sectors 1 and 2 share tag 5, so the tag search has two matches and must name the lower
    // number. Sector 0 keeps tag 0.
    AddSector(0, 128, 0);
    AddSector(0, 128, 5);
    AddSector(0, 128, 5);
    AddVertex(0, 0);
    AddVertex(64, 0);
    AddVertex(64, 64);
    int16_t sd = AddSideDef(0, "STARTAN3", "BIGDOOR2", "-");
    ObjectsNeeded(KIND_SIDEDEF, 0);
    SideDefs[sd].x_offset = -16;
    SideDefs[sd].y_offset = 300;
    // Uses Vertices 1 and 2, not 0 and 1, so that the numbers shown can't be confused with the
    // LineDef's own number 0. Without a second SideDef the panel shows #-1.
    int16_t one = AddLineDef(1, 2, sd);
    int16_t sd1 = AddSideDef(1), sd2 = AddSideDef(2);
    int16_t tagged = AddLineDef(2, 0, sd1, sd2, 5);
    int16_t untagged = AddLineDef(0, 1, AddSideDef(2), -1, 7);
    // SideDef numbers far beyond the four that exist: the panel must print them as they are but
    // not look them up.
    int16_t dangling = AddLineDef(0, 2, 999, 1000);
    ObjectsNeeded(KIND_LINEDEF, 0);
    LineDefs[tagged].type = 1;
    LineDefs[one].flags = 1 | 16;
    for (int info : {1, 0}) {
        InfoShown = (int16_t)info;
        int top = Top(80);
        Paint();
        DisplayObjectInfo(KIND_LINEDEF, one);
        const struct {
            int y, colour;
            std::string text;
        } lines[] = {
            {5, YELLOW, "Selected LineDef (#0)"},
            {20, BLACK, "Vertexes:    (#1, #2)"},
            {30, BLACK, std::string("Flags: 17    ") + GetLineDefFlagsName(17)},
            {40, BLACK, std::string("Type:   0 ") + GetLineDefTypeName(0)},
            {50, BLACK, "Sector tag:  0 (none)"},
            {60, BLACK, "1st SideDef: #0"},
            {70, BLACK, "2nd SideDef: #-1"},
        };
        for (const auto &l : lines)
            EXPECT_EQ(TextShown(5, top + l.y, l.colour, l.text), "");
        /* One-sided: no Sector behind, so upper and lower are dead. */
        EXPECT_EQ(TextShown(225, top + 20, BLACK, "Normal texture: STARTAN3"), "");
        // The label takes 16 characters and the name 8, so cell 24 is the first after the name. An
        // eight-character name fills its field without a closing zero, and a panel that read on
        // would draw stray letters here.
        EXPECT_EQ(CellFree(225 + 24 * 8, top + 20, BLACK), "");
        EXPECT_EQ(TextShown(225, top + 30, DARKGRAY, "Upper texture:  BIGDOOR2"), "");
        EXPECT_EQ(TextShown(225, top + 40, DARKGRAY, "Lower texture:  -"), "");
        EXPECT_EQ(TextShown(225, top + 50, BLACK, "Tex. X offset:  -16"), "");
        EXPECT_EQ(TextShown(225, top + 60, BLACK, "Tex. Y offset:  300"), "");
        EXPECT_EQ(TextShown(465, top + 35, DARKGRAY, "(No second SideDef)"), "");
        /* The three raised boxes. */
        for (int x : {0, 220, 440})
            EXPECT_EQ(ScreenPixel(x, top), WHITE) << x;
        // The boxes end at 218 and 438 and the next ones start at 220 and 440. The single columns
        // 219 and 439 between them must keep the background's magenta.
        for (int x : {218, 438})
            EXPECT_EQ(ScreenPixel(x, top + 80), DARKGRAY) << x;
        EXPECT_EQ(ScreenPixel(219, top + 40), MAGENTA);
        EXPECT_EQ(ScreenPixel(439, top + 40), MAGENTA);
        /* The third box runs to x 640, its outer right edge off the screen. */
        EXPECT_EQ(ScreenPixel(639, top + 40), DARKGRAY);
        EXPECT_EQ(ScreenPixel(638, top + 40), LIGHTGRAY);
    }
    // The loop above ended with the info bar off, so it is turned on again before the top is
    // worked out.
    InfoShown = 1;
    int top = Top(80);
    // Tag 5 finds Sector 1 first, and no Sector has tag 7. Tag 0 shows "(none)" although Sector 0
    // also has tag 0, so zero must not count as a match.
    const struct {
        int16_t n;
        std::string tagline, side1, side2;
    } cases[] = {
        {tagged, "Sector tag:  5 (#1)", "1st SideDef: #1", "2nd SideDef: #2"},
        {untagged, "Sector tag:  7 (none)", "1st SideDef: #3", "2nd SideDef: #-1"},
        {dangling, "Sector tag:  0 (none)", "1st SideDef: #999", "2nd SideDef: #1000"},
    };
    // The dangling LineDef has to stay last, because the two checks after the loop read the panel
    // it leaves on the screen.
    for (const auto &c : cases) {
        Paint();
        DisplayObjectInfo(KIND_LINEDEF, c.n);
        EXPECT_EQ(TextShown(5, top + 50, BLACK, c.tagline), "") << c.n;
        EXPECT_EQ(TextShown(5, top + 60, BLACK, c.side1), "") << c.n;
        EXPECT_EQ(TextShown(5, top + 70, BLACK, c.side2), "") << c.n;
    }
    /* SideDef numbers beyond the array show no SideDef boxes. */
    EXPECT_EQ(TextShown(245, top + 35, DARKGRAY, "(No first SideDef)"), "");
    EXPECT_EQ(TextShown(465, top + 35, DARKGRAY, "(No second SideDef)"), "");

    // Painting over the dangling LineDef's panel matters here: it showed the same two SideDef
    // messages, and the checks below could otherwise pass on old pixels.
    Paint();
    DisplayObjectInfo(KIND_LINEDEF, -1);
    EXPECT_EQ(TextShown(25, top + 35, DARKGRAY, "(No LineDef selected)"), "");
    EXPECT_EQ(TextShown(245, top + 35, DARKGRAY, "(No first SideDef)"), "");
    EXPECT_EQ(TextShown(465, top + 35, DARKGRAY, "(No second SideDef)"), "");
}

TEST_F(InfoPanel, SectorPanelAndItsTagSearch)
{
    int16_t s = AddSector(-24, 160, 0);
    ObjectsNeeded(KIND_SECTOR, 0);
    SetName(Sectors[s].floor_texture, "NUKAGE3");
    SetName(Sectors[s].ceiling_texture, "CEIL5_12");   /* 8 characters */
    Sectors[s].light = 144;
    Sectors[s].type = 7;
    AddVertex(0, 0);
    AddVertex(64, 0);
    for (int tag : {3, 5, 5, 666, -3})
        AddLineDef(0, 1, -1, -1, tag);
    for (int info : {1, 0}) {
        InfoShown = (int16_t)info;
        int top = Top(90);
        Paint();
        DisplayObjectInfo(KIND_SECTOR, s);
        const struct {
            int y, colour;
            std::string text;
        } lines[] = {
            {5, YELLOW, "Selected Sector (#0)"},
            {20, BLACK, "Floor height:    -24"},
            {30, BLACK, "Ceiling height:  160"},
            {40, BLACK, "Floor texture:   NUKAGE3"},
            {50, BLACK, "Ceiling texture: CEIL5_12"},
            {60, BLACK, "Light level:     144"},
            {70, BLACK, std::string("Type:   7        ") + GetSectorTypeName(7)},
            {80, BLACK, "LineDef tag:     0 (none)"},
        };
        for (const auto &l : lines)
            EXPECT_EQ(TextShown(5, top + l.y, l.colour, l.text), "");
        // Here the label has 17 characters and the name 8, so the first cell after the name is 25,
        // at x 205. It must hold no black pixel, as in the LineDef panel.
        EXPECT_EQ(CellFree(5 + 25 * 8, top + 50, BLACK), "");
        EXPECT_EQ(ScreenPixel(255, top + 90), DARKGRAY);
        Paint();
        DisplayObjectInfo(KIND_SECTOR, -1);
        EXPECT_EQ(TextShown(48, top + 35, DARKGRAY, "(No Sector selected)"), "");
    }
    // LineDefs 0 to 4 carry the tags 3, 5, 5, 666 and -3. Tag 5 must therefore give #1, the first
    // of the two, and a negative tag is searched like any other. No LineDef has 99, 999 or 4: the
    // first two get the stairs hint, the last plain "(none)".
    const struct {
        int tag;
        std::string line;
    } tags[] = {
        {5, "LineDef tag:     5 (#1)"},     {3, "LineDef tag:     3 (#0)"},
        {666, "LineDef tag:     666 (#3)"}, {-3, "LineDef tag:     -3 (#4)"},
        {99, "LineDef tag:     99 (stairs?)"},
        {999, "LineDef tag:     999 (stairs?)"},
        {4, "LineDef tag:     4 (none)"},
    };
    InfoShown = 1;
    for (const auto &t : tags) {
        // Declared again on every pass, since drawing the panel may bring in other arrays and swap
        // the Sectors out before the next tag is written.
        ObjectsNeeded(KIND_SECTOR, 0);
        Sectors[s].tag = (int16_t)t.tag;
        Paint();
        DisplayObjectInfo(KIND_SECTOR, s);
        EXPECT_EQ(TextShown(5, Top(90) + 80, BLACK, t.line), "") << t.tag;
    }
    /* 666 without a LineDef carrying it lowers at the end. */
    ObjectsNeeded(KIND_LINEDEF, KIND_SECTOR, 0);
    // LineDef 3 was the only one with tag 666. With it the panel showed "(#3)"; once its tag is 0
    // the search fails and the special text must appear.
    LineDefs[3].tag = 0;
    Sectors[s].tag = 666;
    Paint();
    DisplayObjectInfo(KIND_SECTOR, s);
    EXPECT_EQ(TextShown(5, Top(90) + 80, BLACK, "LineDef tag:     666 (lower@end)"), "");
}

TEST_F(InfoPanel, OtherKindsDrawNothing)
{
    // Sector 0 and SideDef 0 exist, so for KIND_SIDEDEF an empty screen comes from the kind and
    // not from a missing object.
    AddSector();
    AddSideDef(0);
    ClearScreen();
    // The whole screen is compared with this copy, and it isn't cleared between kinds. A kind that
    // draws can make the later ones fail too, so look at the first one reported.
    std::vector<uint8_t> blank = Pixels();
    for (int kind : {0, (int)KIND_SIDEDEF, (int)KIND_SEG, (int)KIND_NODE, (int)KIND_REJECT, 99}) {
        DisplayObjectInfo((int16_t)kind, 0);
        EXPECT_TRUE(Pixels() == blank) << kind;
    }
}

/* On E1M1: every two-sided LineDef's upper and lower texture lines, in
   both boxes, are dark grey exactly where that part of the wall is hidden. */
TEST_F(InfoPanel, TextureColoursOnE1M1)
{
    // An IWAD that is already open is used again instead of being opened a second time.
    if (MasterDir == nullptr)
        OpenMainWad(FreedoomWad());
    ReadLevelData(1, 1);
    int top = Top(80), checked = 0, live = 0;
    for (int16_t n = 0; n < NumLineDefs; n++) {
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
        int16_t s1 = SectorOfSide(n, 1), s2 = SectorOfSide(n, 2);
        // A side without a Sector gives a negative number, so LineDefs that are not two-sided are
        // skipped.
        if (s1 < 0 || s2 < 0)
            continue;
        Sector a = Sectors[s1], b = Sectors[s2];
        // The comparisons are strict and mirrored between the sides, so an upper or lower part
        // shows on one side at most, and equal heights hide it on both.
        const struct {
            int x, y;
            bool shows;
        } parts[] = {
            {225, 30, a.ceiling_height > b.ceiling_height},
            {225, 40, a.floor_height < b.floor_height},
            {445, 30, b.ceiling_height > a.ceiling_height},
            {445, 40, b.floor_height < a.floor_height},
        };
        ClearScreen();
        DisplayObjectInfo(KIND_LINEDEF, n);
        for (const auto &p : parts) {
            /* The first glyph row of "Upper"/"Lower" shows the colour. */
            int dark = 0, other = 0;
            // Forty pixels cover the five letters of "Upper" or "Lower" and leave the texture name
            // out. Pixels of the box's own grey count in neither total.
            for (int x = p.x; x < p.x + 40; x++)
                for (int y = top + p.y; y < top + p.y + 8; y++) {
                    int c = ScreenPixel(x, y);
                    dark += c == DARKGRAY;
                    // Black and red both mean a part that shows; whether its texture is missing is
                    // not checked here.
                    other += c == BLACK || c == RED;
                }
            // Together the two checks demand that a word be wholly dark grey or wholly live, never
            // a mix of both.
            EXPECT_EQ(dark > 0, !p.shows) << "LineDef " << n;
            EXPECT_EQ(other > 0, p.shows) << "LineDef " << n;
            live += p.shows;
        }
        checked++;
    }
    // Guards against passing without testing anything, for example when no LineDef has two Sectors
    // or no heights differ.
    EXPECT_GT(checked, 50);
    EXPECT_GT(live, 50);
}

} // namespace
