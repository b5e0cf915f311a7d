/*
 * find_test.cpp -- F4 and the Search menu on Freedoom's levels: the count
 * a find reports equals a count made from the level's lump bytes, the
 * find selects exactly the matches (Del then removes just them), Repeat
 * last find moves to the next match, and Change replaces every use of a
 * texture in the matches and nothing else.
 */
#include "editor/loop_helpers.h"
#include "objects/fixture.h"

#include <map>

namespace {

/* The entries of a level in the IWAD's bytes. */
std::map<std::string, std::string> LevelLumps(const std::string &wad,
                                              const std::string &level)
{
    std::map<std::string, std::string> out;
    std::vector<WadDirEntry> d = ReadWadDirectory(wad);
    for (size_t i = 0; i < d.size(); i++)
        if (d[i].name == level) {
            for (size_t j = i + 1; j < d.size() && j <= i + 10; j++)
                out[d[j].name] = WadEntryData(wad, d[j]);
            break;
        }
    return out;
}

int16_t Word(const std::string &b, size_t at)
{
    return (int16_t)((uint8_t)b[at] | (uint8_t)b[at + 1] << 8);
}

std::string NameAt(const std::string &b, size_t at)
{
    std::string n = b.substr(at, 8);
    return n.substr(0, n.find('\0'));
}

/* LineDefs of the lumps with the texture on any SideDef's three names. */
int CountLineDefsWith(const std::map<std::string, std::string> &lumps,
                      const std::string &tex)
{
    const std::string &ld = lumps.at("LINEDEFS"), &sd = lumps.at("SIDEDEFS");
    int nsides = (int)(sd.size() / 30), count = 0;
    for (size_t at = 0; at + 14 <= ld.size(); at += 14) {
        bool has = false;
        for (int s : {Word(ld, at + 10), Word(ld, at + 12)})
            if (s >= 0 && s < nsides)
                for (int f = 4; f <= 20; f += 8)
                    if (strcasecmp(NameAt(sd, 30 * s + f).c_str(), tex.c_str()) == 0)
                        has = true;
        count += has;
    }
    return count;
}

std::string Name8Of(const char field[8])
{
    return std::string(field, strnlen(field, 8));
}

/* The sessions with the name lists an editing run loads. */
class FindSession : public EditorSession {
protected:
    void SetUp() override
    {
        EditorSession::SetUp();
        ReadWTextureNames();
        ReadFTextureNames();
    }
    void TearDown() override
    {
        ForgetWTextureNames();
        ForgetFTextureNames();
        EditorSession::TearDown();
    }
};

}  // namespace

TEST_F(FindSession, FindByTextureCountsAsTheLumpsAndSelectsTheMatches)
{
    std::string wad = ReadFileBytes(FreedoomWad());
    for (const char *level : {"E1M1", "E2M3"}) {
        SCOPED_TRACE(level);
        std::map<std::string, std::string> lumps = LevelLumps(wad, level);
        /* The first texture named on a first SideDef, whatever this
           release of Freedoom has there. */
        const std::string &sd = lumps.at("SIDEDEFS"), &ld = lumps.at("LINEDEFS");
        std::string tex;
        for (size_t at = 0; at + 14 <= ld.size() && tex.empty(); at += 14)
            for (int f : {20, 4, 12})
                if (tex.empty() && NameAt(sd, 30 * Word(ld, at + 10) + f) != "-")
                    tex = NameAt(sd, 30 * Word(ld, at + 10) + f);
        int want = CountLineDefsWith(lumps, tex);
        ASSERT_GT(want, 1);

        int16_t e = (int16_t)(level[1] - '0'), m = (int16_t)(level[3] - '0');
        ReadLevelData(e, m);
        int16_t before = NumLineDefs;
        Run("key l\nkey F4\nkey 3\ntype " + tex + "\nkey Enter\n"
            "shot " + Shot("found.png") + "\nkey n\n"
            /* Del takes the selection, and only it. */
            "key Del\nkey y\nkey Esc\nkey y\n", e, m);
        Shot16 img;
        ASSERT_TRUE(ReadShot(Shot("found.png"), &img));
        EXPECT_TRUE(ShowsTextAnywhere(img, std::to_string(want) + " LineDefs found.",
                                      WHITE));
        EXPECT_EQ(NumLineDefs, before - want);
        /* None of those left uses the texture. */
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        for (int16_t l = 0; l < NumLineDefs; l++)
            for (int16_t s : {LineDefs[l].first_sidedef, LineDefs[l].second_sidedef})
                if (s >= 0 && s < NumSideDefs) {
                    EXPECT_NE(Name8Of(SideDefs[s].upper_texture), tex);
                    EXPECT_NE(Name8Of(SideDefs[s].lower_texture), tex);
                    EXPECT_NE(Name8Of(SideDefs[s].normal_texture), tex);
                }
    }
}

TEST_F(FindSession, ChangeReplacesEveryUseInTheMatchesAndNothingElse)
{
    ReadLevelData(1, 1);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    std::string tex = Name8Of(SideDefs[LineDefs[0].first_sidedef].normal_texture);
    /* Another name of the list: the chooser takes names it holds. */
    std::string repl;
    for (int16_t i = 0; i < NumWTexture && repl.empty(); i++)
        if (strcmp(WTexture[i], "-") != 0 && strcasecmp(WTexture[i], tex.c_str()) != 0)
            repl = WTexture[i];
    ASSERT_FALSE(repl.empty());
    /* What the change must make of the level: every field of a matching
       LineDef's SideDefs that holds the texture. */
    LevelSnapshot before = Snapshot();
    std::vector<SideDef> sides(SideDefs, SideDefs + NumSideDefs);
    std::vector<bool> touched(NumSideDefs, false);
    for (int16_t l = 0; l < NumLineDefs; l++)
        for (int16_t s : {LineDefs[l].first_sidedef, LineDefs[l].second_sidedef})
            if (s >= 0 && s < NumSideDefs)
                touched[s] = true;
    int fields = 0;
    for (int16_t s = 0; s < NumSideDefs; s++)
        for (char *f : {sides[s].upper_texture, sides[s].lower_texture,
                        sides[s].normal_texture})
            if (touched[s] && strncasecmp(f, tex.c_str(), 8) == 0) {
                memset(f, 0, 8);
                memcpy(f, repl.data(), repl.size());
                fields++;
            }
    ASSERT_GT(fields, 1);
    Run("key l\nkey F4\nkey 3\ntype " + tex + "\nkey Enter\n"
        "key y\ntype " + repl + "\nkey Enter\n"
        "key Esc\nkey y\n");
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    LevelSnapshot after = Snapshot();
    EXPECT_EQ(after.things, before.things);
    EXPECT_EQ(after.linedefs, before.linedefs);
    EXPECT_EQ(after.vertexes, before.vertexes);
    EXPECT_EQ(after.sectors, before.sectors);
    ASSERT_EQ(NumSideDefs, (int16_t)sides.size());
    for (int16_t s = 0; s < NumSideDefs; s++)
        EXPECT_EQ(memcmp(&SideDefs[s], &sides[s], sizeof(SideDef)), 0) << s;
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(MadeMapChanges, 0);

    /* One step of undo takes the whole change back. */
    ReadLevelData(1, 1);
    Run("key l\nkey F4\nkey 3\ntype " + tex + "\nkey Enter\n"
        "key y\ntype " + repl + "\nkey Enter\nkey Ctrl+z\nkey Esc\n");
    EXPECT_TRUE(Snapshot() == before);
}

/* Things by type, Sectors by light: the matches selected (Del removes just
   them), and Repeat last find moving from one match to the next. */
TEST_F(FindSession, FindThingsAndSectorsAndRepeatTheFind)
{
    ReadLevelData(1, 1);
    ObjectsNeeded(KIND_THING, KIND_SECTOR, 0);
    int16_t type = Things[0].type, light = Sectors[0].light;
    std::vector<int16_t> things;
    for (int16_t t = 0; t < NumThings; t++)
        if (Things[t].type == type)
            things.push_back(t);
    int lit = 0;
    for (int16_t s = 0; s < NumSectors; s++)
        lit += Sectors[s].light == light;
    ASSERT_GT(things.size(), 2u);
    int16_t nthings = NumThings, nsectors = NumSectors;

    /* The class menu's last item asks for the number. */
    std::string findthing = "key F4\nkey Up\nkey Enter\ntype " + std::to_string(type)
                            + "\nkey Enter\nkey Enter\n";
    Run(findthing + "key Del\nkey Esc\nkey y\n");
    EXPECT_EQ(NumThings, nthings - (int)things.size());
    ObjectsNeeded(KIND_THING, 0);
    for (int16_t t = 0; t < NumThings; t++)
        EXPECT_NE(Things[t].type, type);

    ReadLevelData(1, 1);
    Run("key s\nkey F4\nkey 4\ntype " + std::to_string(light)
        + "\nkey Enter\nkey Enter\nkey Del\nkey y\nkey Esc\nkey y\n");
    EXPECT_EQ(NumSectors, nsectors - lit);

    /* The find makes the first match current; Repeat moves to the second,
       which Del then deletes alone (the selection emptied first). */
    ReadLevelData(1, 1);
    ObjectsNeeded(KIND_THING, 0);
    std::vector<Thing> all(Things, Things + NumThings);
    Run(findthing + "key c\nkey Alt+S\nkey r\nkey Del\nkey Esc\nkey y\n");
    ASSERT_EQ(NumThings, nthings - 1);
    all.erase(all.begin() + things[1]);
    ObjectsNeeded(KIND_THING, 0);
    EXPECT_EQ(memcmp(Things, all.data(), all.size() * sizeof(Thing)), 0);

    /* Nothing found before in Vertices mode: F4 and Repeat beep. */
    ReadLevelData(1, 1);
    Quieter = 0;
    ForgetTones();
    Run("key v\nkey F4\nkey Alt+S\nkey r\nkey Esc\n");
    EXPECT_EQ(BeepsHeard(), 2);
}

/* A texture find starts from the current LineDef's texture, whose picture
   the chooser shows at once: Enter alone finds by it. */
TEST_F(FindSession, ATextureFindStartsFromTheCurrentLineDefsTexture)
{
    std::string wad = ReadFileBytes(FreedoomWad());
    std::map<std::string, std::string> lumps = LevelLumps(wad, "E1M1");
    const std::string &sd = lumps.at("SIDEDEFS"), &ld = lumps.at("LINEDEFS");
    std::string tex;
    for (int side : {10, 12})
        for (int f : {20, 4, 12})
            if (tex.empty() && Word(ld, side) >= 0
                && NameAt(sd, 30 * Word(ld, side) + f) != "-")
                tex = NameAt(sd, 30 * Word(ld, side) + f);
    ASSERT_FALSE(tex.empty());
    ReadLevelData(1, 1);
    /* The mode change makes LineDef 0 current. */
    Run("key l\nkey F4\nkey 3\nkey Enter\nshot " + Shot("found.png")
        + "\nkey n\nkey Esc\nkey y\n");
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("found.png"), &img));
    EXPECT_TRUE(ShowsTextAnywhere(
        img, std::to_string(CountLineDefsWith(lumps, tex)) + " LineDefs found.",
        WHITE));
}
