/*
 * checks_test.cpp -- the level checks on small hand-built levels: what
 * each reports (read back from the debug log and the screen), where it
 * stops, and what the cross-reference check repairs.
 */
#include "dialogs.h"

using screencheck::IsRaised;
using screencheck::Script;
using screencheck::ShowsText;

namespace {

/* Two names of each kind, "-" the first wall texture. */
char ShortFlats[][9] = {"CEIL1", "FLAT1"};
// Each row holds 8 characters and a terminator, so "STARTAN3" fills its row exactly.
char ShortWalls[][9] = {"-", "STARTAN3"};
// The editor's name tables are arrays of char pointers, so the rows are reached through these
// lists and not handed over as two-dimensional arrays.
char *ShortFlatList[] = {ShortFlats[0], ShortFlats[1]};
char *ShortWallList[] = {ShortWalls[0], ShortWalls[1]};

// Tests that look names up call UseShortNameLists themselves; the others leave the tables alone.
// TearDown resets them after every test either way, so no list carries over into the next one.
class ChecksTest : public ScreenLevelTest
{
  protected:
    /* The checks look names up in the short lists. */
    static void UseShortNameLists()
    {
        // Each list and its count must change together: a count above 2 would send a lookup past
        // the end of these arrays.
        FTexture = ShortFlatList;
        NumFTexture = 2;
        WTexture = ShortWallList;
        NumWTexture = 2;
    }
    void TearDown() override
    {
        // The lists have static storage, so the globals let go of them before the base class tears
        // down its own state.
        WTexture = FTexture = nullptr;
        NumWTexture = NumFTexture = 0;
        ScreenLevelTest::TearDown();
    }
};

/* The log of a check run with the keys of the script and no others. */
std::string RunCheck(void (*check)(void), const std::string &script)
{
    // The keys are queued before the check starts and counted after it returns, so a question too
    // many or too few fails the test even when the log is right. EXPECT is used because a function
    // that returns a value cannot hold an ASSERT.
    ScriptUpTo(script);
    std::string log = LogOf(check);
    EXPECT_TRUE(ScriptUsedUp()) << "keys left over or missing: " << script;
    return log;
}

/* The texture check's log holds exactly these lines, two a report, each
   report answered with a key that goes on. */
void ExpectTextureReports(const std::vector<std::string> &reports)
{
    // Four strings are two reports and so two "x" keys. With no strings there are no keys and only
    // the heading is expected, which is how the cases without a fault are written.
    std::string want = "\nVerifying textures...\n";
    for (const std::string &r : reports)
        want += "\t" + r + "\n";
    EXPECT_EQ(RunCheck(CheckTextures, Keys((int)reports.size() / 2, "x")), want);
}

/* ---------------- the fault box ---------------- */

TEST_F(ChecksTest, FaultBoxLayouts)
{
    // This line has 24 characters, fewer than the 27 of "Press Esc to see the object", so in the
    // plain case the prompt decides the width of the box.
    const char *shortline = "Sector #3 is not closed!";
    const char *second = "There is no SideDef ending at Vertex #12";
    std::string longline(60, 'W');
    struct {
        const char *p1, *p2;
        int fatal;
        // len is the longest line in characters: 27 for the Esc prompt, 40 for the second fault
        // line, 44 for the crash warning, 60 for the long line. h is 53 for one fault line, and a
        // second line and the fatal warning add 10 each, giving 73 with both.
        int len, h;
    } cases[] = {
        {shortline, nullptr, 0, 27, 53},
        {shortline, second, 0, 40, 63},
        {shortline, nullptr, 1, 44, 63},
        {shortline, second, 1, 44, 73},
        {longline.c_str(), second, 1, 60, 73},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1 << " / " << (c.p2 ? c.p2 : "")
                                        << " fatal " << c.fatal);
        // Each layout is drawn once per key, because Esc leaves the text standing to be read back
        // while another key wipes it.
        for (const char *key : {"Esc", "x"}) {
            ClearScreen();
            Script(std::string("key ") + key);
            std::string log;
            // The start value is neither of the two accepted results, 0 and 1, so it cannot pass
            // for an answer.
            int esc = -1;
            log = LogOf([&] { esc = CheckFailed(-1, -1, c.p1, c.p2, c.fatal); });
            EXPECT_EQ(esc, key[0] == 'E');
            std::string want = std::string("\t") + c.p1 + "\n";
            if (c.p2)
                want += std::string("\t") + c.p2 + "\n";
            // A fatal fault is followed by an empty line in the log; the tests of fatal faults
            // below end their expected text with two newlines for this reason.
            if (c.fatal)
                want += "\n";
            EXPECT_EQ(log, want);

            // The box is centred on a 640 by 480 screen with 8 pixels a character and 22 of
            // margin. For len 27 and h 53, x is (639 - 22 - 216) / 2 = 200 and y is 213, so the
            // far corner is at 438, 266.
            int x = (639 - 22 - 8 * c.len) / 2, y = (479 - c.h) / 2;
            EXPECT_TRUE(IsRaised(x, y, x + 8 * c.len + 22, y + c.h));
            if (!esc) {
                /* The box stays, cleared, while the check goes on. */
                EXPECT_TRUE(ShowsText(x + 10, y + 28,
                                      "Verifying other objects...", BLACK));
                // No red pixel may be left in the 8 rows where the heading stood, or the new
                // message would share the box with the old fault.
                EXPECT_EQ(screencheck::Count(x + 10, y + 8, x + 8 * c.len,
                                             y + 15, RED), 0);
                continue;
            }
            EXPECT_TRUE(ShowsText(x + 10, y + 8, "Verification failed:", RED));
            EXPECT_TRUE(ShowsText(x + 10, y + 18, c.p1, WHITE));
            // line follows the last fault text, and the prompt hangs from it: 20 below, or 30 when
            // the crash warning comes between. Every layout thus keeps the prompt 15 above the
            // bottom edge, as y + 58 in a box 73 high.
            int line = y + 18;
            if (c.p2) {
                EXPECT_TRUE(ShowsText(x + 10, y + 28, c.p2, WHITE));
                line += 10;
            }
            if (c.fatal) {
                EXPECT_TRUE(ShowsText(x + 10, line + 10,
                                      "DOOM will crash if you play with "
                                      "this level.", WHITE));
                EXPECT_TRUE(ShowsText(x + 10, line + 30,
                                      "Press any key to see the object",
                                      YELLOW));
            } else {
                EXPECT_TRUE(ShowsText(x + 10, line + 20,
                                      "Press Esc to see the object", YELLOW));
            }
        }
    }
}

/* ---------------- closed Sectors ---------------- */

TEST_F(ChecksTest, ClosedSquareIsQuietOpenedOneShowsBothEnds)
{
    // AddSquare makes LineDefs 0 to 3 through Vertices 0 to 3, all with their first side in Sector
    // 0, so each Vertex has one side ending and one starting there.
    AddSector();
    AddSquare(0, 0, 256, 0);
    EXPECT_EQ(RunCheck(CheckSectors, ""), "\nVerifying Sectors...\n");

    DeleteObject(KIND_LINEDEF, 3);      /* from Vertex 3 back to 0 */
    // What remains is 0 to 1, 1 to 2 and 2 to 3. Vertex 0 has a start but no end and Vertex 3 an
    // end but no start, so one missing LineDef gives two reports, in order of Vertex number.
    const char *both = "\nVerifying Sectors...\n"
                       "\tSector #0 is not closed!\n"
                       "\tThere is no SideDef ending at Vertex #0\n"
                       "\tSector #0 is not closed!\n"
                       "\tThere is no SideDef starting at Vertex #3\n";
    EXPECT_EQ(RunCheck(CheckSectors, "key x\nkey x"), both);
    /* The last box says that the check went on. */
    int x = (639 - 22 - 8 * 41) / 2, y = (479 - 63) / 2;
    // The width is that of the second report's longer line, "There is no SideDef starting at
    // Vertex #3", which has 41 characters; two lines without the warning make it 63 high.
    EXPECT_TRUE(ShowsText(x + 10, y + 28, "Verifying other objects...", BLACK));

    // With Esc the second gap goes unreported, although it belongs to the same Sector.
    EXPECT_EQ(RunCheck(CheckSectors, "key Esc"),
              "\nVerifying Sectors...\n"
              "\tSector #0 is not closed!\n"
              "\tThere is no SideDef ending at Vertex #0\n");
}

// The second side of a LineDef counts as running from its end to its start, so one shared LineDef
// can close the outline of both rooms.
TEST_F(ChecksTest, TwoSidedLineDefClosesBothSectors)
{
    AddSector();
    AddSector();
    AddTwoRooms(0, 1);          /* Sector 0 along LineDef 2, 1 against */
    EXPECT_EQ(RunCheck(CheckSectors, ""), "\nVerifying Sectors...\n");

    /* Turned the wrong way round, the shared LineDef leaves both open. */
    ObjectsNeeded(KIND_LINEDEF, 0);
    // Sector 0 now has LineDefs 1 and 2 both ending at Vertex 2 and two sides starting at Vertex
    // 3, so each of these Vertices lacks the other direction. Sector 1 sees the same the other way
    // round, which makes four reports and four keys.
    std::swap(LineDefs[2].start_vertex, LineDefs[2].end_vertex);
    std::string log = RunCheck(CheckSectors, Keys(4, "x"));
    EXPECT_EQ(log, "\nVerifying Sectors...\n"
                   "\tSector #0 is not closed!\n"
                   "\tThere is no SideDef starting at Vertex #2\n"
                   "\tSector #0 is not closed!\n"
                   "\tThere is no SideDef ending at Vertex #3\n"
                   "\tSector #1 is not closed!\n"
                   "\tThere is no SideDef ending at Vertex #2\n"
                   "\tSector #1 is not closed!\n"
                   "\tThere is no SideDef starting at Vertex #3\n");
}

/* ---------------- cross-references ---------------- */

TEST_F(ChecksTest, FatalReferencesStopTheCheckWhateverTheKey)
{
    struct {
        const char *fault;
        // Lambdas without captures convert to this plain pointer; they reach the level through its
        // global arrays.
        void (*spoil)(void);
    } cases[] = {
        {"ERROR: LineDef #1 has no first SideDef!",
         [] { LineDefs[1].first_sidedef = LineDefs[1].second_sidedef = -1; }},
        {"ERROR: LineDef #1 uses the same SideDef twice (#1)",
         [] { LineDefs[1].second_sidedef = 1; }},
        {"ERROR: LineDef #1 uses the same Vertex twice (#2)",
         [] { LineDefs[1].start_vertex = 2; }},
        {"ERROR: LineDef #1 uses SideDef #99, which does not exist",
         [] { LineDefs[1].first_sidedef = 99; }},
        {"ERROR: LineDef #1 uses SideDef #-5, which does not exist",
         [] { LineDefs[1].second_sidedef = -5; }},
        {"ERROR: LineDef #1 uses SideDef #4, which does not exist",
         [] { LineDefs[1].second_sidedef = 4; }},
        {"ERROR: SideDef #1 of LineDef #1 uses Sector #7, which does not "
         "exist",
         [] { SideDefs[1].sector = 7; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        ClearLevel();
        AddSector();
        AddSquare(0, 0, 256, 0);
        /* Faults the later passes would ask about. */
        AddVertex(999, 999);
        // Both kinds are asked for here because the next line and the spoil functions index the
        // arrays directly; the 0 ends the list of kinds.
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        LineDefs[0].flags = 0;
        c.spoil();
        // The snapshot is taken after the spoiling, so it proves that the check repairs nothing
        // once it has met a fatal fault. That also lets the second key run on the same level.
        LevelSnapshot before = Snapshot();
        for (const char *key : {"key x", "key Esc"}) {
            // One key has to be enough: if the check went on to the unused Vertex or the cleared
            // flags, it would ask for another and the script would run short.
            EXPECT_EQ(RunCheck(CheckCrossReferences, key),
                      std::string("\nVerifying cross-references...\n\t") +
                          c.fault + "\n\n");
            EXPECT_TRUE(Snapshot() == before);
        }
    }
}

// Direction does not matter here: a LineDef from 1 to 0 repeats the one from 0 to 1. Of each group
// the lowest number stays, because later LineDefs are the copies.
TEST_F(ChecksTest, RedundantLineDefsKeepTheLowest)
{
    AddSector();
    AddSquare(0, 0, 256, 0);            /* LineDef 0 runs from 0 to 1 */
    AddLineDef(1, 0, AddSideDef(0), -1, 11);
    AddLineDef(2, 3, AddSideDef(0), -1, 12);    /* like LineDef 2 */
    AddLineDef(1, 0, AddSideDef(0), -1, 13);
    AddLineDef(0, 2, AddSideDef(0), -1, 14);    /* a diagonal, kept */
    ObjectsNeeded(KIND_LINEDEF, 0);
    // Tags are the only way to recognise a LineDef once deletions have renumbered the rest.
    // LineDefs 1 and 3 keep tag 0.
    LineDefs[0].tag = 10;
    LineDefs[2].tag = 20;

    // The refusal is tried first because it leaves the level as it was, ready for the same
    // question to be confirmed.
    ExpectBox(true, "There are multiple LineDefs between the same Vertices",
              "Do you want to delete the redundant LineDefs?", "key n",
              [] { LogOf(CheckCrossReferences); });
    EXPECT_EQ(NumLineDefs, 8);
    EXPECT_FALSE(MadeChanges);

    RunCheck(CheckCrossReferences, "key y");
    ObjectsNeeded(KIND_LINEDEF, 0);
    std::vector<int> tags;
    for (int i = 0; i < NumLineDefs; i++)
        tags.push_back(LineDefs[i].tag);
    // LineDefs 4, 5 and 6, with tags 11, 12 and 13, are gone, and the diagonal has moved from
    // number 7 to 4.
    EXPECT_EQ(tags, (std::vector<int>{10, 0, 20, 0, 14}));
    // Four SideDefs of the square and four added ones make 8, less the three that belonged to the
    // deleted LineDefs.
    EXPECT_EQ(NumSideDefs, 5);          /* theirs went with them */
    EXPECT_TRUE(MadeChanges);
    EXPECT_EQ(CheckReferences(), "");
}

/*
 * Of two LineDefs on one pair of Vertices whose sides name different
 * Sectors, neither is redundant: deleting one would open a Sector.  Both
 * stay and are shown; the truly redundant one goes.
 */
TEST_F(ChecksTest, RedundantLineDefsWithOtherSectorsBehindStay)
{
    // These become Sectors 0, 1 and 2, and the two rooms use up LineDefs 0 to 6, so the added ones
    // are 7 and 8.
    int16_t a = AddSector(), b = AddSector(), c = AddSector();
    AddTwoRooms(a, b);                  /* LineDef 2 joins 2 and 3 */
    // LineDef 7 names Sectors c and a where LineDef 2 names a and b, so it must stay. LineDef 8
    // names a and b as well, on swapped sides, and is therefore redundant.
    AddLineDef(3, 2, AddSideDef(c, "-"), AddSideDef(a, "-"), 7);
    AddLineDef(2, 3, AddSideDef(b, "-"), AddSideDef(a, "-"), 8);
    ObjectsNeeded(KIND_LINEDEF, 0);
    // 4 is the 2S bit. Without it these two-sided LineDefs would raise a further question and need
    // another key.
    LineDefs[7].flags = LineDefs[8].flags = 4;
    const std::string report =
        "\tLineDefs #2 and #7 join the same two Vertices\n"
        "\tTheir sides border different Sectors: both stay\n";

    // Esc at the report ends the check before it asks about deletion, so LineDef 8 survives this
    // run and is still there for the next.
    EXPECT_EQ(RunCheck(CheckCrossReferences, "key Esc"),
              "\nVerifying cross-references...\n" + report);
    EXPECT_EQ(NumLineDefs, 9);
    EXPECT_FALSE(MadeChanges);

    // The first key passes the report and the second answers the question about LineDef 8. The
    // report is thus made whether or not anything is deleted.
    EXPECT_EQ(RunCheck(CheckCrossReferences, "key x\nkey y"),
              "\nVerifying cross-references...\n" + report);
    ObjectsNeeded(KIND_LINEDEF, 0);
    // A failed count has to end the test here, since LineDefs[7] is read next.
    ASSERT_EQ(NumLineDefs, 8);
    EXPECT_EQ(LineDefs[7].tag, 7);
    EXPECT_EQ(CheckReferences(), "");
}

/*
 * Two rooms with the faults of the mask, one for each repair question in
 * the order asked (bit 0 first): a redundant LineDef, a one-sided LineDef
 * without Im, one with 2S, a two-sided one without 2S, an unused Vertex,
 * an unused SideDef and an unused Sector (used only by an unused SideDef).
 * LineDefs carry tags to be found after renumbering.
 */
void Faults(unsigned mask)
{
    // Each bit adds its fault on its own LineDef or object, so any mix can be built without one
    // fault hiding another. The exception is bit 6, which also leaves an unused SideDef and so
    // raises that question too.
    AddSector();
    AddSector();
    AddSquare(0, 0, 256, 0);            /* LineDefs 0-3 */
    AddSquare(512, 0, 256, 1);          /* LineDefs 4-7 */
    ObjectsNeeded(KIND_LINEDEF, 0);
    // The tags run from 100 to 107, so LineDef 1 is found as 101 and LineDef 5 as 105. The
    // redundant one gets 200, outside that range.
    for (int i = 0; i < 8; i++)
        LineDefs[i].tag = (int16_t)(100 + i);
    if (mask & 1)
        AddLineDef(0, 1, AddSideDef(0), -1, 200);
    ObjectsNeeded(KIND_LINEDEF, 0);
    if (mask & 2)
        LineDefs[1].flags = 0;
    // Im (1) stays set beside 2S (4), so that this LineDef is asked about once and not for a
    // missing Im bit as well.
    if (mask & 4)
        LineDefs[2].flags = 1 | 4;
    // The LineDef gets a real second side in its own Sector while its flags stay as they were, so
    // only the 2S bit is at fault.
    if (mask & 8) {
        int16_t sd = AddSideDef(1);
        ObjectsNeeded(KIND_LINEDEF, 0);
        LineDefs[5].second_sidedef = sd;
    }
    if (mask & 16)
        AddVertex(999, 999);
    if (mask & 32)
        AddSideDef(0);
    // The new Sector is number 2 whatever the other bits are, as the two rooms take 0 and 1.
    if (mask & 64) {
        AddSector();
        AddSideDef(2);
    }
}

// Searches from the lowest number and gives -1 when no LineDef has the tag, which is how a test
// sees that one was deleted.
int16_t LineDefTagged(int tag)
{
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (int16_t i = 0; i < NumLineDefs; i++)
        if (LineDefs[i].tag == tag)
            return i;
    return -1;
}

// Seven faults with every answer, none and two alternating patterns show that no repair depends on
// another being accepted. A non-zero Expert makes all the repairs without asking, hence the empty
// answers.
TEST_F(ChecksTest, RepairsAreAskedInOrderAndMadeWhenConfirmed)
{
    struct {
        int16_t expert;
        const char *answers;    /* the seven questions */
    } cases[] = {
        {1, ""},
        {0, "yyyyyyy"},
        {0, "nnnnnnn"},
        {0, "ynynyny"},
        {0, "nynynyn"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "Expert " << c.expert << " "
                                        << c.answers);
        // The case that refuses everything follows one that repaired everything, so it relies on
        // the level and MadeChanges both starting afresh here.
        ClearLevel();
        // All seven bits make 12 SideDefs: 8 for the squares and one each for the redundant
        // LineDef, the added second side, the unused SideDef and the unused Sector.
        Faults(127);
        Expert = c.expert;
        std::string script;
        for (const char *a = c.answers; *a; a++)
            script += std::string("key ") + *a + "\n";
        RunCheck(CheckCrossReferences, script);
        // Expert has to be tested first: its answers are empty, and looking up question 1 or later
        // would read past the end of the string.
        auto yes = [&](int q) { return c.expert || c.answers[q] == 'y'; };

        EXPECT_EQ(LineDefTagged(200) < 0, yes(0));
        ObjectsNeeded(KIND_LINEDEF, 0);
        // The number found is used as an index at once. That holds because tags 101, 102 and 105
        // are on LineDefs which no repair deletes; a -1 here would read before the array.
        EXPECT_EQ((LineDefs[LineDefTagged(101)].flags & 1) != 0, yes(1));
        EXPECT_EQ((LineDefs[LineDefTagged(102)].flags & 4) == 0, yes(2));
        EXPECT_EQ((LineDefs[LineDefTagged(105)].flags & 4) != 0, yes(3));
        // Eight corners of the squares and the stray one at 999, 999.
        EXPECT_EQ(NumVertexes, yes(4) ? 8 : 9);
        /* 12 made; the redundant LineDef's goes with it, and an unused
           Sector takes its unused SideDef along. */
        EXPECT_EQ(NumSideDefs,
                  12 - yes(0) - (yes(5) ? 2 : 0) - (!yes(5) && yes(6)));
        // With "ynynyny" the SideDefs are kept but the Sector is deleted, so 12 - 1 - 0 - 1 = 10
        // SideDefs and 2 Sectors remain. The Sector counts as unused even while an unattached
        // SideDef names it.
        EXPECT_EQ(NumSectors, yes(6) ? 2 : 3);
        EXPECT_EQ(MadeChanges != 0, strchr(c.answers, 'y') || c.expert);
        EXPECT_EQ(CheckReferences(), "");
    }
    /* Everything repaired: nothing more to ask. */
    Expert = 0;
    // Expert is back at 0 before this, since otherwise the second run would be silent even with
    // faults left.
    ClearLevel();
    Faults(127);
    RunCheck(CheckCrossReferences, Keys(7, "y"));
    EXPECT_EQ(RunCheck(CheckCrossReferences, ""),
              "\nVerifying cross-references...\n");
}

TEST_F(ChecksTest, EachRepairQuestionIsShown)
{
    // The order is that of the bits in Faults, so the entry at q belongs to the mask 1 << q.
    const char *questions[][2] = {
        {"There are multiple LineDefs between the same Vertices",
         "Do you want to delete the redundant LineDefs?"},
        {"Some LineDefs have only one side but their Im bit is not set",
         "Do you want to set the 'Impassible' flag?"},
        {"Some LineDefs have only one side but their 2S bit is set",
         "Do you want to clear the 'two-sided' flag?"},
        {"Some LineDefs have two sides but their 2S bit is not set",
         "Do you want to set the 'two-sided' flag?"},
        {"Some Vertices are not bound to any LineDef",
         "Do you want to delete these unused Vertices?"},
        {"Some SideDefs are not bound to any LineDef",
         "Do you want to delete these unused SideDefs?"},
        {"Some Sectors are not bound to any SideDef",
         "Do you want to delete these unused Sectors?"},
    };
    for (int q = 0; q < 7; q++) {
        ClearLevel();
        Faults(1u << q);
        /* The unused Sector's SideDef is asked about first. */
        ExpectBox(true, questions[q][0], questions[q][1],
                  q == 6 ? "key n\nkey n" : "key n",
                  [] { LogOf(CheckCrossReferences); });
        /* Refused: nothing changed. */
        EXPECT_FALSE(MadeChanges) << q;
    }
}

/* ---------------- missing textures ---------------- */

struct TwoSidedCase {
    // The fields ending in 1 belong to Sector 0 and SideDef 0 on the first side, those ending in 2
    // to Sector 1 and SideDef 1 on the second.
    int ceil1, ceil2, floor1, floor2;
    const char *ceiltex1, *ceiltex2;
    const char *upper1, *lower1, *upper2, *lower2;
    // Two strings for each report, the LineDef's side and then what it lacks; empty when the check
    // should stay quiet.
    std::vector<std::string> reports;
};

TEST_F(ChecksTest, MissingTexturesOfTwoSidedLineDefs)
{
    const char *first = "Error in first SideDef of Linedef #0:";
    const char *second = "Error in second SideDef of Linedef #0:";
    // The side with the higher ceiling needs the upper texture and the side with the lower floor
    // the lower one: ceilings 128 and 96 ask it of SideDef 0. F_SKY1 on either ceiling excuses the
    // upper texture but not the lower, and it is matched with its case. The normal textures are
    // "-" throughout and draw no report.
    const TwoSidedCase cases[] = {
        {128, 96, 0, 0, "CEIL1", "CEIL1", "-", "-", "-", "-",
         {first, "SideDef #0 has no upper texture"}},
        {128, 96, 0, 0, "F_SKY1", "CEIL1", "-", "-", "-", "-", {}},
        {128, 96, 0, 0, "CEIL1", "F_SKY1", "-", "-", "-", "-", {}},
        {128, 96, 0, 0, "f_sky1", "CEIL1", "-", "-", "-", "-",
         {first, "SideDef #0 has no upper texture"}},
        {128, 96, 0, 0, "CEIL1", "CEIL1", "STARTAN3", "-", "-", "-", {}},
        {96, 128, 0, 0, "CEIL1", "CEIL1", "-", "-", "-", "-",
         {second, "SideDef #1 has no upper texture"}},
        {96, 128, 0, 0, "CEIL1", "F_SKY1", "-", "-", "-", "-", {}},
        {128, 128, 0, 16, "CEIL1", "CEIL1", "-", "-", "-", "-",
         {first, "SideDef #0 has no lower texture"}},
        {128, 128, 16, 0, "F_SKY1", "F_SKY1", "-", "-", "-", "-",
         {second, "SideDef #1 has no lower texture"}},
        {128, 128, 16, 0, "CEIL1", "CEIL1", "-", "-", "-", "STARTAN3", {}},
        /* Everything on one side: both reports, in order. */
        {128, 96, 0, 16, "CEIL1", "CEIL1", "-", "-", "-", "-",
         {first, "SideDef #0 has no upper texture", first,
          "SideDef #0 has no lower texture"}},
        {128, 96, 16, 0, "CEIL1", "CEIL1", "-", "-", "-", "-",
         {first, "SideDef #0 has no upper texture", second,
          "SideDef #1 has no lower texture"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ceil1 << "/" << c.ceil2 << " "
                                        << c.floor1 << "/" << c.floor2 << " "
                                        << c.ceiltex1 << "/" << c.ceiltex2);
        ClearLevel();
        AddSector(c.floor1, c.ceil1);
        AddSector(c.floor2, c.ceil2);
        ObjectsNeeded(KIND_SECTOR, 0);
        SetName(Sectors[0].ceiling_texture, c.ceiltex1);
        SetName(Sectors[1].ceiling_texture, c.ceiltex2);
        AddVertex(0, 0);
        AddVertex(0, 64);
        // The first SideDef is made in a statement of its own because C++ does not fix the order
        // in which arguments are evaluated. Two calls inside AddLineDef could swap numbers 0 and
        // 1, which the reports name.
        int16_t sd1 = AddSideDef(0, "-", c.upper1, c.lower1);
        AddLineDef(0, 1, sd1, AddSideDef(1, "-", c.upper2, c.lower2));
        ExpectTextureReports(c.reports);
    }
}

TEST_F(ChecksTest, MissingTexturesOfSectorsAndOneSidedWalls)
{
    const char *brain = "You probaly used a brain-damaged editor to do that...";
    const char *never = "The textures will never be displayed if you cannot "
                        "go there";
    struct {
        // Equal heights are accepted; only a ceiling below the floor, such as -8 over 0, is
        // reported.
        int floor, ceiling;
        const char *floortex, *ceiltex, *normal;
        // The last case has all four faults and fixes their order: ceiling texture, floor texture,
        // heights, and the LineDefs after the Sectors. Its 8 strings mean four keys.
        std::vector<std::string> reports;
    } cases[] = {
        {0, 0, "FLAT1", "CEIL1", "STARTAN3", {}},
        {0, -8, "FLAT1", "CEIL1", "STARTAN3",
         {"Error: Sector #0 has its ceiling lower than its floor", never}},
        {0, 128, "FLAT1", "-", "STARTAN3",
         {"Error: Sector #0 has no ceiling texture", brain}},
        {0, 128, "-", "CEIL1", "STARTAN3",
         {"Error: Sector #0 has no floor texture", brain}},
        {0, 128, "FLAT1", "CEIL1", "-",
         {"Error in one-sided Linedef #0:", "SideDef #0 has no normal texture"}},
        {0, -8, "-", "-", "-",
         {"Error: Sector #0 has no ceiling texture", brain,
          "Error: Sector #0 has no floor texture", brain,
          "Error: Sector #0 has its ceiling lower than its floor", never,
          "Error in one-sided Linedef #0:", "SideDef #0 has no normal texture"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.floor << "/" << c.ceiling << " "
                                        << c.floortex << "/" << c.ceiltex
                                        << "/" << c.normal);
        ClearLevel();
        AddSector(c.floor, c.ceiling);
        ObjectsNeeded(KIND_SECTOR, 0);
        // AddSector fills in valid names, so both are overwritten, even when the case wants the
        // usual ones.
        SetName(Sectors[0].floor_texture, c.floortex);
        SetName(Sectors[0].ceiling_texture, c.ceiltex);
        AddVertex(0, 0);
        AddVertex(0, 64);
        AddLineDef(0, 1, AddSideDef(0, c.normal));
        ExpectTextureReports(c.reports);
    }
}

/* A two-sided LineDef whose second side leads to no Sector is not a
   one-sided wall: the real fault is named, as one the game crashes on,
   and the check stops there whatever the key. */
TEST_F(ChecksTest, ASecondSideWithoutASectorIsNamed)
{
    const struct {
        int sector;             /* of the second SideDef, or */
        int sidedef;            /* the second SideDef's number when >= 0 */
        const char *fault;
    } cases[] = {
        {9, -1, "SideDef #1 uses Sector #9, which does not exist"},
        {-1, -1, "SideDef #1 uses Sector #-1, which does not exist"},
        {0, 7, "SideDef #7 does not exist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        for (const char *key : {"key x", "key Esc"}) {
            // The level is rebuilt for each key, so both runs start from the same single fault.
            ClearLevel();
            AddSector(0, 128);
            AddVertex(0, 0);
            AddVertex(0, 64);
            /* Sector 0 on the first side with no normal texture, and a
               second LineDef after it that is never looked at. */
            int16_t sd1 = AddSideDef(0, "-");
            int16_t sd2 = AddSideDef(0, "-");
            AddLineDef(0, 1, sd1, sd2);
            // This one-sided wall lacks its normal texture too. A check that went on past the
            // first LineDef would report it and ask for a second key.
            AddLineDef(1, 0, AddSideDef(0, "-"));
            ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
            // Either the LineDef points to a SideDef that is not there (7, when only 0 to 2 exist)
            // or SideDef 1 stays in place and names a Sector that is not.
            if (c.sidedef >= 0)
                LineDefs[0].second_sidedef = (int16_t)c.sidedef;
            else
                SideDefs[sd2].sector = (int16_t)c.sector;
            EXPECT_EQ(RunCheck(CheckTextures, key),
                      std::string("\nVerifying textures...\n"
                                  "\tError in second SideDef of Linedef #0:\n"
                                  "\t") + c.fault + "\n\n");
        }
    }
}

TEST_F(ChecksTest, EscStopsTheTextureCheckAtTheFirstReport)
{
    // Both Sectors have the same fault, so the single report for Sector 0 shows that Esc ended the
    // check.
    AddSector(0, -8);
    AddSector(0, -8);
    EXPECT_EQ(RunCheck(CheckTextures, "key Esc"),
              "\nVerifying textures...\n"
              "\tError: Sector #0 has its ceiling lower than its floor\n"
              "\tThe textures will never be displayed if you cannot go there\n");
}

/* ---------------- texture names ---------------- */

TEST_F(ChecksTest, TextureNamesAreLookedUpIgnoringCase)
{
    // A name must match in full up to 8 characters: "STARTAN" fails where the list has its "3",
    // while the ninth character of "STARTAN31" is never compared. An empty name matches nothing,
    // not even "-", and a count of 0 finds nothing whatever the list holds.
    struct {
        const char *name;
        char **list;
        int16_t count;
        bool found;
    } cases[] = {
        {"STARTAN3", ShortWallList, 2, true},
        {"startan3", ShortWallList, 2, true},
        {"StarTan3", ShortWallList, 2, true},
        {"STARTAN", ShortWallList, 2, false},
        {"STARTAN31", ShortWallList, 2, true},       /* 8 characters compared */
        {"-", ShortWallList, 2, true},
        {"-", ShortFlatList, 2, false},
        {"flat1", ShortFlatList, 2, true},
        {"FLAT1", ShortFlatList, 0, false},
        {"", ShortWallList, 2, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsTextureNameInList(c.name, c.list, c.count) != 0, c.found)
            << c.name << " of " << c.count;
}

TEST_F(ChecksTest, InvalidNamesAreShownWhole)
{
    // CheckTextureNames takes its lists from the globals and not from arguments, so they must be
    // set before it runs.
    UseShortNameLists();

    AddSector();                        /* FLAT1 and CEIL1 */
    AddSector();
    ObjectsNeeded(KIND_SECTOR, 0);
    // A flat may serve as floor or ceiling and its case is ignored, so this name is accepted. The
    // "-" below is in the wall list only and is therefore wrong for a floor.
    SetName(Sectors[1].ceiling_texture, "flat1");
    SetName(Sectors[1].floor_texture, "-");
    // The names are the normal, upper and lower textures in turn. This SideDef is valid in all
    // three, which leaves one bad name in Sector 1, two in SideDef 1 and one in SideDef 2.
    AddSideDef(0, "startan3", "-", "-");
    AddSideDef(1, "STARTAN3", "ABCDEFGH", "NOSUCH");
    AddSideDef(1, "ZZZZZZZZ");
    ObjectsNeeded(KIND_SIDEDEF, 0);
    /* Nothing after the 8 characters, even where the next field follows:
       the comparison runs on into the lower texture on purpose. */
    // cppcheck-suppress bufferAccessOutOfBounds ; the record's next field is read on purpose
    ASSERT_EQ(memcmp(SideDefs[1].upper_texture, "ABCDEFGHNOSUCH", 14), 0);

    // Sectors are reported before SideDefs. There is not a single LineDef in this level, so names
    // are checked on unattached SideDefs as well.
    EXPECT_EQ(RunCheck(CheckTextureNames, Keys(4, "x")),
              "\nVerifying texture names...\n"
              "\tInvalid floor texture in Sector #1\n"
              "\tThe name \"-\" is not a floor/ceiling texture\n"
              "\tInvalid upper texture in SideDef #1\n"
              "\tThe name \"ABCDEFGH\" is not a wall texture\n"
              "\tInvalid lower texture in SideDef #1\n"
              "\tThe name \"NOSUCH\" is not a wall texture\n"
              "\tInvalid normal texture in SideDef #2\n"
              "\tThe name \"ZZZZZZZZ\" is not a wall texture\n");

    // The first run's boxes are wiped so that the text found below can only come from the second
    // run, which Esc ends at the upper texture.
    ClearScreen();
    RunCheck(CheckTextureNames, "key x\nkey Esc");
    const char *line = "The name \"ABCDEFGH\" is not a wall texture";
    // This is the longer of the two fault lines with 41 characters, so it sets the width, and x is
    // (639 - 22 - 328) / 2 = 144.
    int len = (int)strlen(line);
    int x = (639 - 22 - 8 * len) / 2, y = (479 - 63) / 2;
    EXPECT_TRUE(ShowsText(x + 10, y + 18, "Invalid upper texture in SideDef #1",
                          WHITE));
    EXPECT_TRUE(ShowsText(x + 10, y + 28, line, WHITE));
}

/* ---------------- showing the fault ---------------- */

TEST_F(ChecksTest, EscShowsTheFaultyObjectOtherKeysLeaveTheView)
{
    UseShortNameLists();
    // Scale is a global that the loop changes, so the old value is put back at the end for the
    // tests that follow.
    int16_t savedscale = Scale;
    struct {
        void (*check)(void);
        void (*spoil)(void);
        // The object the view should move to, which need not be the one the text names: a missing
        // normal texture speaks of a SideDef but shows its LineDef.
        int16_t kind, objnum;
        bool fatal;
        // The keys needed to get through the whole check. The opened square has two gaps and needs
        // two; with Esc one key is enough everywhere.
        int reports;
    } cases[] = {
        {CheckSectors, [] { DeleteObject(KIND_LINEDEF, 3); }, KIND_VERTEX, 0,
         false, 2},
        {CheckCrossReferences, [] { LineDefs[2].start_vertex = 3; },
         KIND_LINEDEF, 2, true, 1},
        {CheckTextures, [] { Sectors[0].ceiling_height = -8; }, KIND_SECTOR,
         0, false, 1},
        {CheckTextures, [] { SetName(SideDefs[1].normal_texture, "-"); },
         KIND_LINEDEF, 1, false, 1},
        {CheckTextureNames, [] { SetName(SideDefs[3].upper_texture, "BAD"); },
         KIND_SIDEDEF, 3, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " #"
                                        << c.objnum);
        for (bool esc : {true, false}) {
            ClearLevel();
            AddSector();
            AddSquare(1000, 2000, 512, 0);
            ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
            c.spoil();
            // The view starts far from the square, which lies between 1000, 2000 and 1512, 2512,
            // so a move cannot be mistaken for the starting place.
            OrigX = -3000;
            OrigY = -3000;
            Scale = 4;
            RunCheck(c.check, esc ? "key Esc" : Keys(c.reports, "x"));
            // A fatal fault shows its object after either key; the others do so only after Esc.
            if (esc || c.fatal) {
                int16_t x, y;
                GetObjectCoords(c.kind, c.objnum, &x, &y);
                // For a Sector it is enough that the view's origin lies inside it, so the test
                // looks up which Sector is at that point and does not compare coordinates.
                if (c.kind == KIND_SECTOR) {
                    EXPECT_EQ(GetCurObject(KIND_SECTOR, OrigX, OrigY, OrigX,
                                           OrigY), c.objnum);
                } else {
                    EXPECT_EQ(std::make_pair(OrigX, OrigY),
                              std::make_pair(x, y)) << esc;
                }
            } else {
                EXPECT_EQ(OrigX, -3000);
                EXPECT_EQ(OrigY, -3000);
            }
        }
    }
    Scale = savedscale;
}

/* ---------------- the menu ---------------- */

TEST_F(ChecksTest, MenuRunsTheChosenCheck)
{
    // The square is closed and its references are sound, so items 2 and 3 log only their headings;
    // the low ceiling gives item 4 its one report.
    AddSector(0, -8);
    AddSquare(0, 0, 256, 0);
    struct {
        const char *script;
        const char *log;
    } cases[] = {
        {"key Esc", ""},
        {"key 1\nkey x", ""},
        {"key 2", "\nVerifying Sectors...\n"},
        {"key 3", "\nVerifying cross-references...\n"},
        {"key 4\nkey Esc", "\nVerifying textures...\n"
                           "\tError: Sector #0 has its ceiling lower than "
                           "its floor\n"
                           "\tThe textures will never be displayed if you "
                           "cannot go there\n"},
    };
    for (const auto &c : cases) {
        ClearScreen();
        // The first key chooses the item and a second one answers what it brings up. Item 1 writes
        // nothing to the log, so its box is looked for on the screen afterwards.
        ScriptUpTo(c.script);
        EXPECT_EQ(LogOf([] { CheckLevel(-1, -1); }), c.log) << c.script;
        EXPECT_TRUE(ScriptUsedUp()) << c.script;
    }
    /* The statistics box came up from line 1. */
    ClearScreen();
    Script("key 1\nkey x");
    CheckLevel(-1, -1);
    // The statistics box is 270 by 100 and centred, which puts its corner at 184, 189.
    int x = (639 - 270) / 2, y = (479 - 100) / 2;
    EXPECT_TRUE(ShowsText(x + 10, y + 5, "Statistics", WHITE));

    /* The menu itself: titled from the keyboard. */
    ClearScreen();
    Script("key Esc");
    CheckLevel(-1, -1);
    const char *title = "Check level consistency";
    // Six items of 10 pixels each and 28 for title and margins give a height of 88; with the width
    // of 301 the corner is at 169, 195. Items start 24 below the top, so the fifth is at 64 and
    // the sixth at 74.
    int w = 8 * 31 + 53, h = 10 * 6 + 28;     /* the longest line is 31 */
    int mx = (639 - w) / 2, my = (479 - h) / 2;
    EXPECT_TRUE(IsRaised(mx, my, mx + w, my + h));
    EXPECT_TRUE(ShowsText(mx + 10, my + 8, title, YELLOW));
    EXPECT_TRUE(ShowsText(mx + 26, my + 24, "- Number of objects", BLACK));
    EXPECT_TRUE(ShowsText(mx + 26, my + 64, "- Check texture names", BLACK));
    EXPECT_TRUE(ShowsText(mx + 26, my + 74, "- Check vanilla limits", BLACK));

    /* The sixth item is the editor's to run, on its map; the others are
       run here and give 0. */
    ScriptUpTo("key 6");
    // The caller has to act on this value, since choosing the item runs no check here.
    EXPECT_EQ(CheckLevel(-1, -1), CHECK_VANILLA_LIMITS);
    EXPECT_TRUE(ScriptUsedUp());
    ScriptUpTo("key Esc");
    // Leaving the menu with Esc gives 0 as well, so the caller cannot tell it from a check that
    // was run.
    EXPECT_EQ(CheckLevel(-1, -1), 0);
    EXPECT_TRUE(ScriptUsedUp());
}

} // namespace
