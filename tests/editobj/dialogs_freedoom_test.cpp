/*
 * dialogs_freedoom_test.cpp -- the field editor with Freedoom's name lists
 * and levels: the texture and flat choosers write the name chosen (or
 * nothing), the level arrays may be swapped out by every allocation on
 * the way, and a real level's LineDefs are made two-sided.
 */
#include "dialogs.h"
#include "level/levels.h"
#include "wad/wads.h"

namespace {

class FreedoomFieldEditor : public FreedoomNamesTest
{
  protected:
    void TearDown() override
    {
        SwapAlways = 0;
        FreedoomNamesTest::TearDown();
    }

    /* The dialog at the editor's anchor with every allocation swapping
       the level out; the script must be used up. */
    void Run(int16_t kind, SelectionList list, const std::string &script)
    {
        ScriptUpTo(script);
        SwapAlways = 1;
        EditObjectsInfo(0, 30, kind, list);
        SwapAlways = 0;
        EXPECT_TRUE(ScriptUsedUp()) << script;
        EXPECT_EQ(GfxMode, 2) << script;
        ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                      KIND_SECTOR, 0);
    }
};

/* An 8-character field holds exactly the name, zero-padded. */
::testing::AssertionResult Holds(const char field[8], const std::string &name)
{
    char want[8] = {0};
    memcpy(want, name.data(), std::min<size_t>(name.size(), 8));
    if (memcmp(field, want, 8) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "holds \"" << std::string(field, 8) << "\", not \"" << name << "\"";
}

/* A list name shorter than 8 characters, to see the padding written. */
std::string ShortName(char **list, int16_t n)
{
    for (int i = 0; i < n; i++)
        if (strlen(list[i]) < 7)
            return list[i];
    return "";
}

/* SideDefs 0 and 1 on LineDef 0, SideDef 2 on LineDef 1, all 8 long. */
void BuildSides()
{
    for (int i = 0; i < 3; i++)
        AddVertex(64 * i, 0);
    AddSector();
    AddSector();
    AddSideDef(0, "STARTAN3", "BROWN144", "BROWN144");
    AddSideDef(1, "STARTAN3", "BROWN144", "BROWN144");
    AddSideDef(0, "STARTAN3", "BROWN144", "BROWN144");
    AddLineDef(0, 1, 0, 1);
    AddLineDef(1, 2, 2);
}

TEST_F(FreedoomFieldEditor, WallTextureChoiceGoesToEverySideAndNoChoiceToNone)
{
    std::string shortname = ShortName(WTexture, NumWTexture);
    ASSERT_FALSE(shortname.empty());
    const struct {
        std::string script;
        int part;               /* 0 normal, 1 upper, 2 lower */
        std::string name;       /* empty: nothing changes */
        std::vector<int> sides; /* the SideDefs that get it */
    } cases[] = {
        {"type 2\ntype 1\nkey Esc", 0, "", {}},
        {"type 3\ntype 3\ntype ZZ\nkey Esc", 2, "", {}},
        {"type 2\ntype 1\ntype " + shortname + "\nkey Enter", 0, shortname, {0, 2}},
        {"type 3\ntype 2\nkey Home\nkey Enter", 1, WTexture[0], {1, 2}},
        {"type 3\ntype 3\nkey End\nkey Enter", 2, WTexture[NumWTexture - 1], {1, 2}},
    };
    for (const auto &c : cases) {
        ClearLevel();
        BuildSides();
        LevelSnapshot before = Snapshot();
        SelectionList sel = List({0, 1});
        Run(KIND_LINEDEF, sel, c.script);
        for (int sd = 0; sd < 3; sd++) {
            SideDef &s = SideDefs[sd];
            char *field = c.part == 0 ? s.normal_texture
                          : c.part == 1 ? s.upper_texture : s.lower_texture;
            bool gets = std::find(c.sides.begin(), c.sides.end(), sd) != c.sides.end();
            EXPECT_TRUE(Holds(field, gets ? c.name
                                          : c.part ? "BROWN144" : "STARTAN3"))
                << c.script << ", SideDef " << sd;
            if (gets)
                SetName(field, c.part ? "BROWN144" : "STARTAN3");
        }
        EXPECT_TRUE(Snapshot() == before) << c.script;
        EXPECT_EQ(MadeChanges, !c.name.empty()) << c.script;
        EXPECT_EQ(MadeMapChanges, 0) << c.script;
        ForgetSelection(&sel);
    }
}

TEST_F(FreedoomFieldEditor, FlatChoiceGoesToEverySelectedSector)
{
    std::string shortname = ShortName(FTexture, NumFTexture);
    ASSERT_FALSE(shortname.empty());
    const struct {
        std::string script;
        bool ceiling;
        std::string name;
    } cases[] = {
        {"type 3\nkey Esc", false, ""},
        {"type 4\nkey Esc", true, ""},
        {"type 3\nkey Home\nkey Enter", false, FTexture[0]},
        {"type 4\ntype " + shortname + "\nkey Enter", true, shortname},
    };
    for (const auto &c : cases) {
        ClearLevel();
        for (int i = 0; i < 3; i++) {
            AddSector();
            SetName(Sectors[i].floor_texture, "FLOOR0_1");
            SetName(Sectors[i].ceiling_texture, "CEIL1_1");
        }
        SelectionList sel = List({2, 0});
        Run(KIND_SECTOR, sel, c.script);
        for (int s : {0, 2}) {
            EXPECT_TRUE(Holds(Sectors[s].floor_texture,
                              !c.ceiling && !c.name.empty() ? c.name : "FLOOR0_1"))
                << c.script;
            EXPECT_TRUE(Holds(Sectors[s].ceiling_texture,
                              c.ceiling && !c.name.empty() ? c.name : "CEIL1_1"))
                << c.script;
        }
        EXPECT_TRUE(Holds(Sectors[1].floor_texture, "FLOOR0_1"));
        EXPECT_TRUE(Holds(Sectors[1].ceiling_texture, "CEIL1_1"));
        EXPECT_EQ(MadeChanges, !c.name.empty()) << c.script;
        ForgetSelection(&sel);
    }
}

/* On E1M1, one-sided walls and a two-sided line chosen together: the
   walls become two-sided, the line stays as it was. */
TEST_F(FreedoomFieldEditor, SecondSidesOnARealLevel)
{
    ReadLevelData(1, 1);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    std::vector<int> walls;
    int two = -1;
    for (int l = 0; l < NumLineDefs; l++) {
        if (LineDefs[l].second_sidedef < 0 && walls.size() < 3)
            walls.push_back(l);
        if (LineDefs[l].second_sidedef >= 0 && two < 0)
            two = l;
    }
    ASSERT_EQ(walls.size(), 3u);
    ASSERT_GE(two, 0);
    LineDef twobefore = LineDefs[two];
    int16_t sides = NumSideDefs;
    std::vector<int> first;
    for (int l : walls)
        first.push_back(LineDefs[l].first_sidedef);

    SelectionList sel = List({walls[0], two, walls[1], walls[2]});
    Run(KIND_LINEDEF, sel, "type 3");
    ASSERT_EQ(NumSideDefs, sides + 3);
    for (size_t i = 0; i < walls.size(); i++) {
        const LineDef &ld = LineDefs[walls[i]];
        EXPECT_EQ(ld.first_sidedef, first[i]);
        EXPECT_GE(ld.second_sidedef, sides);
        EXPECT_EQ(ld.flags, 4);
        EXPECT_TRUE(Holds(SideDefs[ld.first_sidedef].normal_texture, "-"));
        EXPECT_TRUE(Holds(SideDefs[ld.second_sidedef].normal_texture, "-"));
    }
    EXPECT_EQ(memcmp(&LineDefs[two], &twobefore, sizeof twobefore), 0);
    EXPECT_EQ(CheckReferences(), "");
    EXPECT_EQ(MadeMapChanges, 1);

    /* The second sides of the lot, the new ones and the line's, take an
       offset together. */
    Run(KIND_LINEDEF, sel, "type 3\ntype 4\ntype 24\nkey Enter");
    for (int l : {walls[0], walls[1], walls[2], two})
        EXPECT_EQ(SideDefs[LineDefs[l].second_sidedef].x_offset, 24) << l;
    ForgetSelection(&sel);
}

} // namespace
