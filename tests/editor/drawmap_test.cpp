/*
 * drawmap_test.cpp -- the editor's screen read back from the headless
 * framebuffer: LineDef colours per mode, Vertex crosses, Things, the grid,
 * the menu and info bars, the help panel, and where GoToObject leaves the
 * view, on hand-built levels and on Freedoom's E1M1.
 */
#include "mapscreen.h"
#include "editor/editor_testing.h"
#include "support/testutil.h"

#include <cmath>

namespace {

using DrawMapTest = MapScreenTest;

/* One LineDef of the colour table, drawn from (-200, y) to (200, y). */
struct ColourCase {
    // Streamed into the failure message with the mode, so a wrong pixel names its case.
    const char *what;
    // The flags used here are 1 for an impassable LineDef and 4 for one that lets things pass;
    // type and tag are copied to the LineDef as they stand, a negative type included.
    int flags, type, tag;
    int side1, side2;           /* Sector of each side: -1 a SideDef without
                                   one, -2 no SideDef, -3 a SideDef number
                                   beyond the array */
    int things, linedefs, vertices, sectors;    /* expected colours */
};

// The columns hold four rules. Things mode looks at the flags alone: 1 is white, 4 light gray.
// LineDefs mode looks at type and tag, where only values above 0 count. Vertices mode is light
// gray throughout. Sectors mode judges the sides: a side that lacks a valid Sector is light red, a
// tag comes before a type, and a second side with something to show overrides the first.
const ColourCase ColourCases[] = {
    {"impassable, no sides", 1, 0, 0, -2, -2,
     WHITE, WHITE, LIGHTGRAY, LIGHTRED},
    {"two plain sides", 4, 0, 0, 0, 0,
     LIGHTGRAY, LIGHTGRAY, LIGHTGRAY, LIGHTGRAY},
    {"type, first side tagged", 1, 1, 0, 1, -2,
     WHITE, LIGHTGREEN, LIGHTGRAY, LIGHTGREEN},
    {"type and tag, first side typed", 1, 1, 5, 2, -2,
     WHITE, LIGHTMAGENTA, LIGHTGRAY, LIGHTCYAN},
    {"tag only, second side tagged", 4, 0, 5, 0, 1,
     LIGHTGRAY, LIGHTRED, LIGHTGRAY, LIGHTGREEN},
    {"first tagged, second typed: second wins", 4, 0, 0, 1, 2,
     LIGHTGRAY, LIGHTGRAY, LIGHTGRAY, LIGHTCYAN},
    {"first side without Sector", 1, 0, 0, -1, -2,
     WHITE, WHITE, LIGHTGRAY, LIGHTRED},
    {"second side without Sector", 4, 0, 0, 2, -1,
     LIGHTGRAY, LIGHTGRAY, LIGHTGRAY, LIGHTRED},
    {"impassable, one plain side", 1, 0, 0, 0, -2,
     WHITE, WHITE, LIGHTGRAY, WHITE},
    {"negative type with tag", 1, -5, 2, 0, -2,
     WHITE, LIGHTRED, LIGHTGRAY, WHITE},
    {"first SideDef number beyond the array", 1, 0, 0, -3, -2,
     WHITE, WHITE, LIGHTGRAY, LIGHTRED},
};

// Rows 40 map units apart, from case 0 at y 200 to case 10 at y -200. The gap keeps one case's
// Vertex crosses (10 each way) and arrow barbs (16 aside) off the next case's line. A longer table
// would run further down, toward the info bar.
int CaseY(size_t i) { return 200 - 40 * (int)i; }

/* Sector 0 plain, 1 tagged 3, 2 of type 9; one LineDef per case. */
void BuildColourLevel()
{
    // The order of the three calls matters: on an empty level they get the numbers 0, 1 and 2,
    // which side1 and side2 of the table refer to.
    AddSector();
    AddSector(0, 128, 3);
    int16_t typed = AddSector();
    Sectors[typed].type = 9;
    for (size_t i = 0; i < std::size(ColourCases); i++) {
        const ColourCase &c = ColourCases[i];
        // Turns a table code into a SideDef number: -2 gives -1, the LineDef's mark for no
        // SideDef, and -3 gives 999, far beyond the few SideDefs this level has. Anything else
        // makes a new SideDef, and -1 passes through as its Sector number.
        auto side = [](int s) -> int {
            if (s == -2)
                return -1;
            if (s == -3)
                return 999;
            return AddSideDef(s);
        };
        // The first side is made before the second, since declarators in one declaration are
        // evaluated from left to right.
        int sd1 = side(c.side1), sd2 = side(c.side2);
        int16_t v1 = AddVertex(-200, CaseY(i)), v2 = AddVertex(200, CaseY(i));
        int16_t l = AddLineDef(v1, v2, sd1, sd2, c.tag);
        // Overwrites whatever AddLineDef put there, so the colour depends on the table and not on
        // the helper's defaults.
        LineDefs[l].flags = (int16_t)c.flags;
        LineDefs[l].type = (int16_t)c.type;
    }
}

TEST_F(DrawMapTest, LineDefColoursPerMode)
{
    BuildColourLevel();
    // Pairs an edit mode with the column of the table that holds its colours; the pointer to
    // member lets one loop check all four columns.
    const struct {
        int16_t mode;
        int ColourCase::*colour;
    } modes[] = {
        {KIND_THING, &ColourCase::things},
        {KIND_LINEDEF, &ColourCase::linedefs},
        {KIND_VERTEX, &ColourCase::vertices},
        {KIND_SECTOR, &ColourCase::sectors},
    };
    for (const auto &m : modes) {
        DrawMap(m.mode, 0);
        for (size_t i = 0; i < std::size(ColourCases); i++) {
            const ColourCase &c = ColourCases[i];
            // x 100 is clear of the Vertex crosses at -200 and 200 and of the arrow head, whose
            // barbs start at 200 and are tested 32 pixels back, at 168.
            EXPECT_EQ(MapPixel(100, CaseY(i)), c.*m.colour)
                << "mode " << m.mode << ": " << c.what;
            // One map unit up, which is the next row at scale 1: the line must be a single pixel
            // thick and lie on the exact row.
            EXPECT_EQ(MapPixel(100, CaseY(i) + 1), BLACK)
                << "mode " << m.mode << ": " << c.what;
        }
    }
}

/* Vertices mode: light green crosses of half size 10 at every Vertex, and
   an arrow head at each LineDef's end; no other mode draws them. */
TEST_F(DrawMapTest, VertexCrossesAndArrowHeads)
{
    // Reuses the colour level for its Vertexes; the LineDef colours play no part in this test.
    BuildColourLevel();
    int16_t lone = AddVertex(-40, -230);
    for (int16_t mode : {KIND_THING, KIND_LINEDEF, KIND_VERTEX, KIND_SECTOR}) {
        DrawMap(mode, 0);
        int cross = mode == KIND_VERTEX ? LIGHTGREEN : BLACK;
        // The start Vertex of case 3, at map (-200, 80). Three of its four cross ends are read in
        // screen pixels, where a smaller y is higher up.
        int x = ScreenX(-200), y = ScreenY((int16_t)CaseY(3));
        EXPECT_EQ(ScreenPixel(x + 10, y - 10), cross) << "mode " << mode;
        EXPECT_EQ(ScreenPixel(x - 10, y + 10), cross) << "mode " << mode;
        EXPECT_EQ(ScreenPixel(x + 10, y + 10), cross) << "mode " << mode;
        // One pixel past the end of the arm, which pins the half size to exactly 10.
        EXPECT_EQ(ScreenPixel(x + 11, y - 11), BLACK) << "mode " << mode;
        /* A Vertex no LineDef uses is crossed too. */
        EXPECT_EQ(MapPixel(Vertexes[lone].x + 7, Vertexes[lone].y + 7), cross);
        /* The barbs of the head at (200, y): 16 map units back, 16 aside. */
        int tip = ScreenX(200);
        // Unlike the crosses, the head has the light gray that LineDefs have in Vertices mode.
        int barb = mode == KIND_VERTEX ? LIGHTGRAY : BLACK;
        // The pixels read are 32 columns left of the tip, 16 rows above it and 16 below it.
        EXPECT_EQ(ScreenPixel(tip - 32, y - 16), barb) << "mode " << mode;
        EXPECT_EQ(ScreenPixel(tip - 32, y + 16), barb) << "mode " << mode;
    }
}

TEST_F(DrawMapTest, ThingsAsCirclesInThingsModeElsePlusSigns)
{
    // Type 3004 is drawn at two scales and under both Colour2 values, 2014 is a second type, and
    // 9999 stands for a type the editor does not know.
    const struct {
        int16_t type;
        int16_t scale;
        int colour2;
    } cases[] = {
        {3004, 1, 0}, {3004, 2, 0}, {3004, 1, 1}, {2014, 1, 0}, {9999, 1, 0},
    };
    for (const auto &c : cases) {
        ClearLevel();
        // Must be set before GetThingColour is called and before drawing, so that the expected
        // colour and the drawn one are taken under the same setting.
        Colour2 = (int16_t)c.colour2;
        SetScale(c.scale);
        AddThing(48, -32, c.type);
        int16_t r = GetThingRadius(c.type);
        int colour = GetThingColour(c.type);
        // For the other types the expected values come from the same functions the editor offers,
        // so only here are they pinned to fixed numbers: the defaults for an unknown type.
        if (c.type == 9999) {
            EXPECT_EQ(r, 16);
            EXPECT_EQ(colour, WHITE);
        }
        // Read after SetScale, because the screen position and the radius in pixels both depend on
        // Scale. The division drops the remainder: a radius of 16 gives 16 pixels at scale 1 and 8
        // at scale 2.
        int sx = ScreenX(48), sy = ScreenY(-32), rs = r / Scale;
        DrawMap(KIND_THING, 0);
        EXPECT_EQ(ScreenPixel(sx + rs, sy), colour) << c.type;
        EXPECT_EQ(ScreenPixel(sx, sy - rs), colour) << c.type;
        EXPECT_EQ(ScreenPixel(sx - rs, sy), colour) << c.type;
        EXPECT_EQ(ScreenPixel(sx, sy + rs), colour) << c.type;
        // The circle must end at the radius and must not be filled: the pixel just outside it is
        // black, and so is one on the diagonal well inside it.
        EXPECT_EQ(ScreenPixel(sx + rs + 1, sy), BLACK) << c.type;
        EXPECT_EQ(ScreenPixel(sx + rs / 2, sy - rs / 2), BLACK) << c.type;
        /* On the circle, off the cross. */
        int d = (int)lround(rs * std::sqrt(0.5)), near = 0;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                near += ScreenPixel(sx + d + dx, sy - d + dy) == colour;
        EXPECT_GT(near, 0) << c.type;

        DrawMap(KIND_LINEDEF, 0);
        // The plus sign has a fixed half size of 10 map units, whatever the Thing's radius: 10
        // pixels at scale 1, 5 at scale 2.
        int ps = 10 / Scale;
        EXPECT_EQ(ScreenPixel(sx + ps, sy), LIGHTGRAY) << c.type;
        EXPECT_EQ(ScreenPixel(sx, sy - ps), LIGHTGRAY) << c.type;
        EXPECT_EQ(ScreenPixel(sx + ps + 1, sy), BLACK) << c.type;
        // Tells the plus sign from the circle; it relies on the types of the table having a radius
        // greater than 10.
        EXPECT_EQ(ScreenPixel(sx + rs, sy), BLACK) << c.type;
    }
}

/*
 * Grid 64 with the view's left edge at map x -100: the and-mask rounds
 * down to -128, so the horizontal lines start left of the screen; the
 * vertical lines end at the top at 239 & ~63 = 192.
 */
TEST_F(DrawMapTest, GridRoundsDownWithTheAndMask)
{
    // Without the info bar the grid can be read down to the last row, ScrMaxY.
    InfoShown = 0;
    // OrigX is the map x at the middle of the screen, so at scale 1 column 0 falls on -100.
    OrigX = (int16_t)(-100 + ScrCenterX);
    ASSERT_EQ(MapX(0), -100);
    DrawMap(KIND_THING, 64);
    int row = ScreenY(0);
    // Map y 0 is a multiple of 64. Had the start been rounded up to -64, the first 36 columns of
    // this row would stay black.
    for (int x = 0; x <= ScrMaxX; x++)
        ASSERT_EQ(ScreenPixel(x, row), BLUE) << "x " << x;
    int col = ScreenX(-64);
    // From -100 at column 0 to -64 is 36 map units, hence column 36.
    ASSERT_EQ(col, 36);
    EXPECT_EQ(ScreenPixel(col, ScreenY(192)), BLUE);
    // The vertical lines stop at the topmost horizontal line and do not run on to the top of the
    // view.
    EXPECT_EQ(ScreenPixel(col, ScreenY(192) - 1), BLACK);
    EXPECT_EQ(ScreenPixel(col, ScrMaxY), BLUE);
    // Row 300 is map y 239 - 300 = -61, between two horizontal lines, so only vertical lines can
    // colour it: columns 36 and 100, with nothing at 35 or 68.
    EXPECT_EQ(ScreenPixel(col - 1, 300), BLACK);
    EXPECT_EQ(ScreenPixel(col + 64, 300), BLUE);
    EXPECT_EQ(ScreenPixel(col + 32, 300), BLACK);
    /* No grid without a step. */
    DrawMap(KIND_THING, 0);
    EXPECT_EQ(ScreenPixel(col, 300), BLACK);
    /* The map is drawn over the grid. */
    AddLineDef(AddVertex(-64, -300), AddVertex(-64, 300));
    // The new LineDef lies on the same column as a grid line, so the colour there tells which of
    // the two was drawn last.
    DrawMap(KIND_THING, 64);
    EXPECT_EQ(ScreenPixel(col, 300), WHITE);
}

/* A grid near the edge of the 16-bit map ends, and stays on the map. */
TEST_F(DrawMapTest, GridAtTheMapsEdgeEnds)
{
    InfoShown = 0;
    // With the view centred on 32767, one pixel further right is already beyond int16_t. A
    // coordinate that wrapped round would never pass its limit and the drawing loop would not end,
    // so coming back from DrawMap is part of what is tested.
    const struct {
        int16_t x, y, scale, grid;
    } cases[] = {
        {32767, 32767, 20, 8}, {-32768, -32768, 20, 256}, {32000, -32000, 1, 8},
    };
    for (const auto &c : cases) {
        OrigX = c.x;
        OrigY = c.y;
        SetScale(c.scale);
        DrawMap(KIND_LINEDEF, c.grid);
        // Guards against a grid that ends by not being drawn at all.
        EXPECT_GT(CountColour(BLUE), 0) << c.x << ", " << c.y;
    }
}

TEST_F(DrawMapTest, MenuBarWithUnderlinedHotLetters)
{
    DrawMap(KIND_THING, 0);
    const std::string items = "File  Edit  Search  Modes  Misc  Objects  Check";
    // TextShown is compared with the empty string, its answer for a match, so a failure prints
    // what it returned instead.
    EXPECT_EQ(TextShown(20, 4, WHITE, items), "");
    EXPECT_EQ(TextShown(ScrMaxX - 45, 4, WHITE, "Help"), "");
    /* The underlines are the bottom row of '_' glyphs drawn at y 6. */
    const std::string hot = "FESMiOC";
    // Index in hot of the letter awaited next. Letters are matched strictly in order, so the 'i'
    // of File and Edit is passed over while 'E' or 'S' is awaited, and so is the 'M' of Misc, as
    // 'i' comes next.
    size_t next = 0;
    for (size_t i = 0; i < items.size(); i++) {
        // The 'i' must also follow an 'M'. Index i - 1 is valid there, since the text starts with
        // 'F'. It is found at index 28, which covers columns 20 + 8 x 28 = 244 to 251.
        bool under = next < hot.size() && items[i] == hot[next] &&
                     (items[i] != 'i' || items.compare(i - 1, 2, "Mi") == 0);
        if (under)
            next++;
        // Glyphs are 8 pixels wide. Row 13 is 6 + 7, the last row of a glyph drawn at y 6; the
        // words themselves, drawn at y 4, end at row 11, so this row shows underlines only.
        for (int c = 0; c < 8; c++)
            ASSERT_EQ(ScreenPixel(20 + 8 * (int)i + c, 13),
                      under ? WHITE : LIGHTGRAY)
                << "column of '" << items[i] << "' at " << i;
    }
    // Each hot letter was met; otherwise the loop would have accepted a bar that lacks the later
    // underlines.
    EXPECT_EQ(next, hot.size());
    // Four letters of 8 columns each, of which only the 'H' is underlined.
    for (int c = 0; c < 32; c++)
        EXPECT_EQ(ScreenPixel(ScrMaxX - 45 + c, 13), c < 8 ? WHITE : LIGHTGRAY);
    /* The raised panel (0, 0)-(ScrMaxX, 16). */
    EXPECT_EQ(ScreenPixel(0, 0), WHITE);
    // A raised panel has a white edge at the top and left and a dark gray one at the bottom and
    // right; row 17 is the first below it.
    EXPECT_EQ(ScreenPixel(300, 16), DARKGRAY);
    EXPECT_EQ(ScreenPixel(ScrMaxX, 8), DARKGRAY);
    EXPECT_EQ(ScreenPixel(5, 8), LIGHTGRAY);
    EXPECT_EQ(ScreenPixel(300, 17), BLACK);
}

TEST_F(DrawMapTest, InfoBarTextsAndFreeMemoryColours)
{
    // The info bar takes the level's name from the directory entry Level points to. The name field
    // is 8 bytes filled up with zeros, so exactly 8 are copied.
    MasterEntry marker{};
    memcpy(marker.entry.name, "E2M7\0\0\0\0", 8);
    Level = &marker;
    SetScale(4);
    // The glyphs take rows ScrMaxY - 8 to ScrMaxY - 1, inside the bar, which starts at ScrMaxY -
    // 11.
    int y = ScrMaxY - 8;
    // The budgets sit on both sides of each limit: 50000 and up is black, 20000 to 49999 red,
    // anything lower light red. A budget of -1 and a huge one both show 4194304, the highest
    // figure the bar gives.
    const struct {
        int16_t mode;
        long budget;
        const char *figure;
        int colour;
    } cases[] = {
        {KIND_LINEDEF, -1, "4194304", BLACK},
        {KIND_THING, 50000, "50000", BLACK},
        {KIND_VERTEX, 49999, "49999", RED},
        {KIND_SECTOR, 20000, "20000", RED},
        {KIND_THING, 19999, "19999", LIGHTRED},
        {KIND_LINEDEF, 0, "0", LIGHTRED},
        {KIND_SECTOR, 1L << 40, "4194304", BLACK},
    };
    for (const auto &c : cases) {
        // The budget holds for DrawMap alone; -1 is put back before the checks build their
        // strings.
        SetHeapBudget(c.budget);
        DrawMap(c.mode, 32);
        SetHeapBudget(-1);
        std::string editing = std::string("Editing ") + GetEditModeName(c.mode) +
                              " on E2M7";
        EXPECT_EQ(TextShown(5, y, BLACK, editing), "");
        EXPECT_EQ(TextShown(ScrMaxX - 176, y, BLACK, "Scale: 1/4  Grid: 32"), "");
        // In LineDefs mode the figure starts 40 pixels further right than in the other three
        // modes.
        int x = ScrCenterX - (c.mode == KIND_LINEDEF ? 10 : 50);
        EXPECT_EQ(TextShown(x, y, c.colour, std::string("Free mem: ") + c.figure),
                  "");
    }
    EXPECT_EQ(ScreenPixel(0, ScrMaxY - 11), WHITE);
    EXPECT_EQ(ScreenPixel(300, ScrMaxY), DARKGRAY);
    EXPECT_EQ(ScreenPixel(2, ScrMaxY - 5), LIGHTGRAY);
}

/* Without the info bar the map shows down to the last row. */
TEST_F(DrawMapTest, NoInfoBarWhenSwitchedOff)
{
    AddLineDef(AddVertex(-300, 0), AddVertex(300, 0));
    // At scale 1 this puts map y 0 on row ScrMaxY - 4, among the rows of the info bar, so the same
    // pixel shows the bar when it is on and the LineDef when it is off.
    OrigY = (int16_t)(ScrMaxY - 4 - ScrCenterY);
    ASSERT_EQ(ScreenY(0), ScrMaxY - 4);
    DrawMap(KIND_THING, 0);
    EXPECT_EQ(ScreenPixel(100, ScrMaxY - 4), LIGHTGRAY);
    EXPECT_EQ(ScreenPixel(0, ScrMaxY - 11), WHITE);
    // The second DrawMap also has to clear the bar the first one left in the framebuffer.
    InfoShown = 0;
    DrawMap(KIND_THING, 0);
    EXPECT_EQ(ScreenPixel(100, ScrMaxY - 4), WHITE);
    EXPECT_EQ(ScreenPixel(0, ScrMaxY - 11), BLACK);
    EXPECT_EQ(ScreenPixel(2, ScrMaxY - 5), BLACK);
}

// One line of text expected on a help panel: where its first glyph starts in screen pixels, its
// colour and its words.
struct HelpLine {
    int x, y, colour;
    std::string text;
};

// The lines have scale 5 and grid 128 written into them, so a caller must set that scale and pass
// that grid to DisplayHelp before comparing.
std::vector<HelpLine> HelpLines(int16_t mode, int swapbuttons)
{
    // The heading is the name plus 11 characters. Starting 4 pixels further left per letter keeps
    // its middle at x 313: an 8-letter name starts at 237 and is 19 x 8 = 152 pixels wide.
    std::string name = GetEditModeName(mode);
    // Things and Vertices modes have the drag key D on the row where the other two modes show C.
    bool drag = mode == KIND_THING || mode == KIND_VERTEX;
    return {
        {237, 70, LIGHTCYAN, "Zalworks"},
        {269 - 4 * (int)name.size(), 82, LIGHTCYAN, "- " + name + " Editor -"},
        {147, 110, BLACK, "Use the mouse or the cursor keys to move"},
        {147, 120, BLACK, "around.  The map scrolls when the pointer"},
        {147, 130, BLACK, "reaches the edge of the screen."},
        {147, 150, BLACK, "Other useful keys are:"},
        {147, 165, BLACK, "Q     - Quit, saving changes"},
        {147, 175, BLACK, "Esc   - Exit without saving changes"},
        {147, 185, BLACK, "Tab   - Switch to the next editing mode"},
        {147, 195, BLACK, "Space - Change the move/scroll speed"},
        {147, 205, BLACK, "+/-   - Change the map scale (current: 5)"},
        {147, 215, BLACK, "G     - Change the grid scale (cur.: 128)"},
        {147, 225, BLACK, "N, >  - Jump to the next object."},
        {147, 235, BLACK, "P, <  - Jump to the previous object."},
        {147, 245, BLACK, "J, #  - Jump to a specific object (enter #)"},
        {147, 255, BLACK, "M     - Mark/unmark current object (select)"},
        {147, 265, BLACK,
         drag ? "D     - Toggle drag mode" : "C     - Clear all marks and redraw map"},
        {147, 275, BLACK, "Ins   - Insert a new object"},
        {147, 285, BLACK, "Del   - Delete the current object"},
        {147, 295, BLACK, "Enter - Edit the current/selected object(s)"},
        {147, 305, BLACK, "3     - 3D Preview: the level as the game"},
        {147, 315, BLACK, "Mouse buttons:"},
        {147, 330, BLACK,
         swapbuttons ? "Left  - Edit the current/selected object(s)"
                     : "Left  - Mark/unmark the current object"},
        {147, 340, BLACK,
         swapbuttons ? "Middle- Mark/unmark the current object."
                     : "Middle- Edit the current/selected object(s)"},
        {147, 350, BLACK, "Right - Drag the current/selected object(s)"},
        {147, 370, BLACK, "Please read ZAL.TXT for more information"},
        {147, 390, YELLOW, "Press any key to return to the editor..."},
    };
}

TEST_F(DrawMapTest, HelpPanelLinesPerModeAndButtons)
{
    SetScale(5);
    for (int swap : {0, 1})
        for (int16_t mode : {KIND_THING, KIND_LINEDEF, KIND_VERTEX, KIND_SECTOR}) {
            SwapButtons = (int16_t)swap;
            // Removes the panel of the round before; otherwise its text could satisfy the checks,
            // and the black pixels outside the panel need an empty screen.
            ClearScreen();
            // DisplayHelp waits for a key. Of the two queued here it must take only the first, so
            // 'y' is still there to be read afterwards, and reading it empties the queue for the
            // next round.
            SysEventsFromText("key x\nkey y\n");
            DisplayHelp(mode, 128);
            EXPECT_EQ(KEY_ASCII(SysKeyRead()), 'y');
            for (const HelpLine &l : HelpLines(mode, swap))
                EXPECT_EQ(TextShown(l.x, l.y, l.colour, l.text), "")
                    << "mode " << mode << ", buttons swapped " << swap;
            // The panel spans (137, 50) to (501, 405): two opposite corners, a pixel of its face,
            // then one just outside on the left and one just below.
            EXPECT_EQ(ScreenPixel(137, 50), WHITE);
            EXPECT_EQ(ScreenPixel(501, 405), DARKGRAY);
            EXPECT_EQ(ScreenPixel(140, 100), LIGHTGRAY);
            EXPECT_EQ(ScreenPixel(136, 100), BLACK);
            EXPECT_EQ(ScreenPixel(300, 406), BLACK);
        }
}

/* Draw mode's page, whatever the edit mode under it: the button that adds
   a point is the one that marks outside Draw mode. */
std::vector<HelpLine> DrawHelpLines(int swapbuttons)
{
    // As in HelpLines, scale 5 and grid 128 are part of the text. Only the button that adds a
    // point depends on swapbuttons.
    return {
        {237, 70, LIGHTCYAN, "Zalworks"},
        {221, 82, LIGHTCYAN, "- Draw mode -"},
        {147, 110, BLACK, "Click the corners of a room: the pointer"},
        {147, 120, BLACK, "snaps to a Vertex within 8 pixels, else"},
        {147, 130, BLACK, "to a LineDef within 4, else to the grid."},
        {147, 150, BLACK, "Keys and buttons:"},
        {147, 165, BLACK,
         swapbuttons ? "Middle,Ins- Add the point (the first one"
                     : "Left, Ins - Add the point (the first one"},
        {147, 175, BLACK, "            again closes the shape)"},
        {147, 185, BLACK, "Backspace - Take the last point back"},
        {147, 195, BLACK, "Enter     - Finish an open chain"},
        {147, 205, BLACK, "Right     - Drop the shape being drawn"},
        {147, 215, BLACK, "Esc       - Drop the shape, or leave"},
        {147, 225, BLACK, "W         - Leave Draw mode"},
        {147, 235, BLACK, "T V L S 3 - Leave for another mode"},
        {147, 245, BLACK, "G         - Grid scale (cur.: 128)"},
        {147, 255, BLACK, "+/-       - Map scale (current: 5)"},
        {147, 265, BLACK, "Ctrl+Z    - Undo the last shape"},
        {147, 290, BLACK, "A closed shape makes a Sector; a chain"},
        {147, 300, BLACK, "from wall to wall cuts one in two.  A point"},
        {147, 310, BLACK, "on existing LineDefs joined to the first"},
        {147, 320, BLACK, "point ends the shape."},
        {147, 370, BLACK, "Please read ZAL.TXT for more information"},
        {147, 390, YELLOW, "Press any key to return to the editor..."},
    };
}

TEST_F(DrawMapTest, DrawModeHelpPageLinesPerButtons)
{
    SetScale(5);
    // Draw mode stays on for all eight rounds, so DisplayHelp is given each edit mode in turn and
    // must still show the one page.
    DrawModeStart();
    for (int swap : {0, 1})
        for (int16_t mode : {KIND_THING, KIND_LINEDEF, KIND_VERTEX, KIND_SECTOR}) {
            SwapButtons = (int16_t)swap;
            ClearScreen();
            SysEventsFromText("key x\nkey y\n");
            DisplayHelp(mode, 128);
            EXPECT_EQ(KEY_ASCII(SysKeyRead()), 'y');
            for (const HelpLine &l : DrawHelpLines(swap))
                EXPECT_EQ(TextShown(l.x, l.y, l.colour, l.text), "")
                    << "mode " << mode << ", buttons swapped " << swap;
            /* Nothing between the keys and the words on shapes. */
            for (int y = 273; y < 290; y++)
                for (int x = 147; x < 490; x++)
                    ASSERT_EQ(ScreenPixel(x, y), LIGHTGRAY) << x << ", " << y;
            EXPECT_EQ(ScreenPixel(137, 50), WHITE);
            EXPECT_EQ(ScreenPixel(501, 405), DARKGRAY);
        }
    // Turned off again, since DisplayHelp picks its page by this state.
    DrawModeStop();
}

/* The line as drawn: its figure in place of the %d. */
std::string HelpText(const HelpKeyLine &line, int16_t grid)
{
    // Works on a copy, as the key line is only lent by the editor. A line without %d comes back
    // unchanged.
    std::string t = line.text;
    size_t at = t.find("%d");
    // Only the first %d is replaced, by the current Scale for HELP_SCALE and by the grid for any
    // other figure. The scale must therefore still be the one the panel was drawn with.
    if (at != std::string::npos)
        t.replace(at, 2, std::to_string(line.figure == HELP_SCALE ? Scale : grid));
    return t;
}

/* The key lines the keys test reads are the ones the panels show: those
   of the edit mode and the buttons, one under another from the top of
   the list. */
TEST_F(DrawMapTest, HelpPanelsShowTheirKeyLines)
{
    // Scale 7 and grid 32 differ from each other, so a line that shows the wrong one of the two is
    // caught.
    SetScale(7);
    for (int draw : {0, 1})
        for (int swap : {0, 1})
            for (int16_t mode : {KIND_THING, KIND_LINEDEF, KIND_VERTEX, KIND_SECTOR}) {
                size_t n;
                // Both functions return their table and store its length in n.
                const HelpKeyLine *lines = draw ? DrawModeHelpKeys(&n) : HelpPanelKeys(&n);
                SwapButtons = (int16_t)swap;
                if (draw)
                    DrawModeStart();
                ClearScreen();
                SysEventsFromText("key x\n");
                DisplayHelp(mode, 32);
                DrawModeStop();
                int y = 165;
                for (size_t i = 0; i < n; i++) {
                    // modes is a mask of edit modes, and swapped is negative for a line shown
                    // under either button setting, else the one setting it belongs to.
                    if ((lines[i].modes & mode) == 0
                        || (lines[i].swapped >= 0 && lines[i].swapped != swap))
                        continue;
                    EXPECT_EQ(TextShown(147, y, BLACK, HelpText(lines[i], 32)), "")
                        << (draw ? "Draw mode" : "edit mode") << " " << mode
                        << ", buttons swapped " << swap;
                    // Moves on only after a line that is shown, so a line left out for this mode
                    // or button setting must leave no gap: the rows are 165, 175, 185 and so on.
                    y += 10;
                }
                // At least one line was compared; a table filtered down to nothing would otherwise
                // pass.
                EXPECT_GT(y, 165);
            }
}

TEST_F(DrawMapTest, CenterMapAroundCoordsPutsThePointerInTheMiddle)
{
    // Starts the pointer away from the middle, so that finding it there proves it was moved.
    PointerX = 5;
    PointerY = 7;
    CenterMapAroundCoords(-1234, 567);
    EXPECT_EQ(OrigX, -1234);
    EXPECT_EQ(OrigY, 567);
    EXPECT_EQ(PointerX, ScrCenterX);
    EXPECT_EQ(PointerY, ScrCenterY);
}

/*
 * A lower-numbered Thing d map units east of Thing 1 is picked in the
 * pointer's 8-pixel square (4 pixels each way) until 4 x Scale < d, so the
 * view zooms in to the largest such scale, or to 1.
 */
TEST_F(DrawMapTest, GoToObjectZoomsInUntilTheThingIsPicked)
{
    // d 16 from scale 8: 4 x 4 = 16 is not below 16, but 4 x 3 = 12 is, so 3. d 40 keeps 8, as 32
    // < 40. d 33 from 20 stops at 8 for the same reason. With d 4 or 0 no scale separates the two
    // Things, and 1 is the floor.
    const struct {
        int d, start, expected;
    } cases[] = {
        {16, 8, 3}, {40, 8, 8}, {33, 20, 8}, {4, 8, 1}, {0, 5, 1}, {100, 1, 1},
    };
    for (const auto &c : cases) {
        ClearLevel();
        // Must be added first: the rival needs the lower number to be the one picked while both
        // lie in the square.
        AddThing(500 + c.d, -200);
        int16_t t = AddThing(500, -200);
        SetScale((int16_t)c.start);
        GoToObject(KIND_THING, t);
        EXPECT_EQ(Scale, c.expected) << "d " << c.d << " from " << c.start;
        EXPECT_EQ(OrigX, 500);
        EXPECT_EQ(OrigY, -200);
        EXPECT_EQ(PointerX, ScrCenterX);
        EXPECT_EQ(PointerY, ScrCenterY);
    }
}

/*
 * A square ring, Sector 0, around a hole, Sector 1: the ring's mean point
 * lies in the hole, so the view goes 1/7 of the way from the middle of the
 * ring's first LineDef toward it, at the scale it had.
 */
TEST_F(DrawMapTest, GoToObjectOnARingGoesJustInsideItsFirstLineDef)
{
    // The order gives the ring number 0 and the hole number 1.
    int16_t ring = AddSector(), hole = AddSector(0, 64);
    AddSquare(0, 0, 512, ring);
    /* The hole's edges run counter-clockwise, the ring on their right. */
    int16_t v = AddVertex(192, 192);
    // The four Vertexes get consecutive numbers, so the loop below reaches them as v + i, and the
    // remainder by 4 joins the last one back to the first.
    AddVertex(320, 192);
    AddVertex(320, 320);
    AddVertex(192, 320);
    for (int i = 0; i < 4; i++)
        AddTwoSided(v + i, v + (i + 1) % 4, ring, hole);
    int16_t mx, my;
    GetObjectCoords(KIND_SECTOR, ring, &mx, &my);
    // Without this the ring would be found at its mean point and the fallback would go untested.
    ASSERT_EQ(GetCurObject(KIND_SECTOR, mx, my, mx, my), hole);
    SetScale(6);
    GoToObject(KIND_SECTOR, ring);
    /* LineDef 0 runs (0, 0)-(0, 512): middle (0, 256). */
    int d = ComputeDist((int16_t)std::abs(mx), (int16_t)std::abs(my - 256)) / 7;
    EXPECT_EQ(OrigX, mx / d);
    EXPECT_EQ(OrigY, 256 + (my - 256) / d);
    // Bounds that do not depend on the formula: inside the ring, and near its edge.
    EXPECT_GT(OrigX, 0);
    EXPECT_LT(OrigX, 16);
    EXPECT_EQ(GetCurObject(KIND_SECTOR, OrigX, OrigY, OrigX, OrigY), ring);
    EXPECT_EQ(Scale, 6);
    /* The hole itself is found at its mean point, without the fallback. */
    GoToObject(KIND_SECTOR, hole);
    EXPECT_EQ(OrigX, 256);
    EXPECT_EQ(OrigY, 256);
}

/* ------------------------------------------------------------------ */
/* Freedoom's E1M1                                                     */
/* ------------------------------------------------------------------ */

class FreedoomMap : public DrawMapTest
{
  protected:
    void SetUp() override
    {
        DrawMapTest::SetUp();
        // The WAD is opened by the first test that needs it and stays open for later ones in the
        // same process; the level is read anew for each test.
        if (MasterDir == nullptr)
            OpenMainWad(FreedoomWad());
        ReadLevelData(1, 1);
    }
};

// Distance from a point to a segment, ends included, not to the endless line through it.
double SegmentDistance(double px, double py, double x1, double y1, double x2,
                       double y2)
{
    double dx = x2 - x1, dy = y2 - y1, len = dx * dx + dy * dy;
    // Where the foot of the perpendicular falls along the segment, 0 at its start and 1 at its
    // end; len is the squared length. A segment of no length uses its start point.
    double t = len > 0 ? ((px - x1) * dx + (py - y1) * dy) / len : 0;
    // Past an end, the end itself is nearest. For (10, 3) and the segment (0, 0)-(4, 0), t is 2.5,
    // cut to 1, and the distance is that to (4, 0), about 6.7.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

/* The middle of an axis-aligned LineDef that no other LineDef or Thing
   mark comes near, so that its pixel shows the LineDef's own colour. */
bool LoneMiddle(int16_t n, int16_t *mx, int16_t *my)
{
    const LineDef &ld = LineDefs[n];
    const Vertex &a = Vertexes[ld.start_vertex], &b = Vertexes[ld.end_vertex];
    // One of the two differences is 0 on an axis-aligned LineDef, so their sum is its length. At
    // 32 or more the middle is at least 16 from both ends, which lets it pass the Vertex check
    // below.
    if ((a.x != b.x && a.y != b.y) || std::abs(a.x - b.x) + std::abs(a.y - b.y) < 32)
        return false;
    *mx = (int16_t)((a.x + b.x) / 2);
    *my = (int16_t)((a.y + b.y) / 2);
    // The LineDef itself is left out, being at distance 0. The results in mx and my are already
    // written when a later check says no, so a caller may use them only after true.
    for (int16_t m = 0; m < NumLineDefs; m++) {
        const Vertex &c = Vertexes[LineDefs[m].start_vertex];
        const Vertex &e = Vertexes[LineDefs[m].end_vertex];
        if (m != n && SegmentDistance(*mx, *my, c.x, c.y, e.x, e.y) < 3)
            return false;
    }
    // A square test, wide enough to keep the circles of Things mode away as well as the plus
    // signs.
    for (int16_t t = 0; t < NumThings; t++)
        if (std::abs(Things[t].x - *mx) < 140 && std::abs(Things[t].y - *my) < 140)
            return false;
    /* Vertex crosses reach 10 units each way. */
    for (int16_t v = 0; v < NumVertexes; v++)
        if (std::abs(Vertexes[v].x - *mx) < 15 && std::abs(Vertexes[v].y - *my) < 15)
            return false;
    return true;
}

TEST_F(FreedoomMap, LineDefColoursOnE1M1)
{
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
    ASSERT_GT(NumLineDefs, 100);
    // Counts the LineDefs checked for each expected colour, so that the loop can stop drawing for
    // colours it has seen enough of.
    int checked[16][2] = {};    /* per colour: LineDefs mode, Sectors mode */
    for (int16_t n = 0; n < NumLineDefs; n++) {
        int16_t mx, my;
        // Asked for again in each round, because the DrawMap calls of the round before came in
        // between. The list of kinds ends with 0.
        ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                      KIND_SECTOR, 0);
        if (!LoneMiddle(n, &mx, &my))
            continue;
        // A copy, so that the values do not depend on the level arrays staying in place during the
        // draws.
        LineDef ld = LineDefs[n];
        bool impassable = ld.flags & 1;
        int plain = impassable ? WHITE : LIGHTGRAY;
        // Only values above 0 count, as in the colour table: a type of -5 with tag 2 is light red,
        // not light magenta.
        int linedefs = ld.type > 0 ? (ld.tag > 0 ? LIGHTMAGENTA : LIGHTGREEN)
                                   : (ld.tag > 0 ? LIGHTRED : plain);
        int s1 = SectorOfSide(n, 1), s2 = SectorOfSide(n, 2);
        // The first side gives the colour to start from; a tag comes before a type, and a plain
        // Sector leaves the colour to the impassable flag.
        int sectors = s1 < 0 ? LIGHTRED
                             : Sectors[s1].tag > 0 ? LIGHTGREEN
                             : Sectors[s1].type > 0 ? LIGHTCYAN : plain;
        // The SideDef number is tested as well as s2, to tell a one-sided LineDef, which keeps the
        // first side's colour, from a second side without a Sector, which is light red. A plain
        // second Sector changes nothing.
        if (s1 >= 0 && ld.second_sidedef >= 0) {
            if (s2 < 0)
                sectors = LIGHTRED;
            else if (Sectors[s2].tag > 0)
                sectors = LIGHTGREEN;
            else if (Sectors[s2].type > 0)
                sectors = LIGHTCYAN;
        }
        // Skipped only when both of its colours have three samples, so a common colour may be
        // counted more often while a rare one is still wanted.
        if (checked[linedefs][0] >= 3 && checked[sectors][1] >= 3)
            continue;
        CenterMapAroundCoords(mx, my);
        DrawMap(KIND_LINEDEF, 0);
        ASSERT_EQ(MapPixel(mx, my), linedefs) << "LineDef " << n;
        DrawMap(KIND_SECTOR, 0);
        ASSERT_EQ(MapPixel(mx, my), sectors) << "LineDef " << n;
        DrawMap(KIND_THING, 0);
        ASSERT_EQ(MapPixel(mx, my), plain) << "LineDef " << n;
        DrawMap(KIND_VERTEX, 0);
        ASSERT_EQ(MapPixel(mx, my), LIGHTGRAY) << "LineDef " << n;
        checked[linedefs][0]++;
        checked[sectors][1]++;
    }
    /* E1M1 has plain walls, passable lines, doors, tagged specials, and
       Sectors with types and tags. */
    for (int c : {WHITE, LIGHTGRAY, LIGHTGREEN})
        EXPECT_GT(checked[c][0], 0) << "LineDefs mode colour " << c;
    // Colours that must have turned up, so the test cannot pass by finding no LineDef to check.
    for (int c : {WHITE, LIGHTGRAY, LIGHTCYAN})
        EXPECT_GT(checked[c][1], 0) << "Sectors mode colour " << c;
}

TEST_F(FreedoomMap, ThingsAndVertexCrossesOnE1M1)
{
    ObjectsNeeded(KIND_THING, KIND_VERTEX, 0);
    ASSERT_GT(NumThings, 20);
    int things = 0;
    for (int16_t t = 0; t < NumThings && things < 10; t++) {
        ObjectsNeeded(KIND_THING, 0);
        // Copied, as the draws below come before its last use.
        Thing th = Things[t];
        bool lone = true;
        // Another Thing within 100 units each way could draw its circle over the pixels read.
        for (int16_t u = 0; u < NumThings; u++)
            if (u != t && std::abs(Things[u].x - th.x) < 100 &&
                std::abs(Things[u].y - th.y) < 100)
                lone = false;
        if (!lone)
            continue;
        int16_t r = GetThingRadius(th.type);
        CenterMapAroundCoords(th.x, th.y);
        DrawMap(KIND_THING, 0);
        int colour = GetThingColour(th.type);
        EXPECT_EQ(MapPixel(th.x + r, th.y), colour) << "Thing " << t;
        EXPECT_EQ(MapPixel(th.x, th.y - r), colour) << "Thing " << t;
        DrawMap(KIND_SECTOR, 0);
        // Outside Things mode the mark is the plus sign, whose arm ends 10 units from the middle.
        EXPECT_EQ(MapPixel(th.x + 10, th.y), LIGHTGRAY) << "Thing " << t;
        things++;
    }
    EXPECT_GT(things, 3);
    int crosses = 0;
    // Takes every seventh Vertex, to spread the 20 samples over the level.
    for (int16_t v = 0; v < NumVertexes && crosses < 20; v += 7) {
        ObjectsNeeded(KIND_THING, KIND_VERTEX, 0);
        Vertex vx = Vertexes[v];
        bool lone = true;
        // Things show as plus signs of 10 units here and the cross reaches 10 as well, so 30 units
        // apart they cannot touch.
        for (int16_t t = 0; t < NumThings; t++)
            if (std::abs(Things[t].x - vx.x) < 30 && std::abs(Things[t].y - vx.y) < 30)
                lone = false;
        if (!lone)
            continue;
        CenterMapAroundCoords(vx.x, vx.y);
        DrawMap(KIND_VERTEX, 0);
        EXPECT_EQ(MapPixel(vx.x + 10, vx.y - 10), LIGHTGREEN) << "Vertex " << v;
        EXPECT_EQ(MapPixel(vx.x - 10, vx.y - 10), LIGHTGREEN) << "Vertex " << v;
        crosses++;
    }
    EXPECT_GT(crosses, 10);
}

/* Every Thing of E1M1: centred on it, and either picked at the pointer or
   at scale 1, never zoomed out. */
TEST_F(FreedoomMap, GoToEveryThing)
{
    ObjectsNeeded(KIND_THING, 0);
    for (int16_t t = 0; t < NumThings; t++) {
        // Set again for each Thing, or the zoom reached for one would carry over to the next.
        SetScale(8);
        GoToObject(KIND_THING, t);
        // Makes sure the Things are loaded before their coordinates are read back.
        ObjectsNeeded(KIND_THING, 0);
        EXPECT_EQ(OrigX, Things[t].x);
        EXPECT_EQ(OrigY, Things[t].y);
        EXPECT_LE(Scale, 8);
        // The square of 4 pixels each way around the pointer. Map y grows upward, so PointerY + 4
        // gives the lower map y and the corners go in as low, then high.
        int16_t picked = GetCurObject(KIND_THING, MapX(PointerX - 4),
                                      MapY(PointerY + 4), MapX(PointerX + 4),
                                      MapY(PointerY - 4));
        // Scale 1 is accepted without a pick, because a lower-numbered Thing at the same spot or
        // very near wins at any scale.
        EXPECT_TRUE(picked == t || Scale == 1) << "Thing " << t;
    }
}

} // namespace
