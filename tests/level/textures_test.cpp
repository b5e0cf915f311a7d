/*
 * textures_test.cpp -- the wall texture and flat name lists: Freedoom's
 * against its own TEXTURE and marker entries, small hand-made directories
 * for the edge cases, and damaged TEXTURE entries.
 */
#include "zal.h"
#include "wad/wads.h"
#include "level/levels.h"
#include "leveltest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The copies are plain strings, so a whole list can be compared with one EXPECT_EQ. It reads
// WTexture and NumWTexture, so it reflects whatever ReadWTextureNames() last left there.
std::vector<std::string> WallList()
{
    return std::vector<std::string>(WTexture, WTexture + NumWTexture);
}

// Several cases expect no flats. A null FTexture with a count of 0 then forms an empty range and
// gives an empty vector.
std::vector<std::string> FlatList()
{
    return std::vector<std::string>(FTexture, FTexture + NumFTexture);
}

/* The names a TEXTURE entry's offsets point at, read from its bytes. */
std::vector<std::string> TextureNamesOf(const RawWad &raw, const char *name)
{
    std::vector<std::string> names;
    int e = raw.Find(name);
    if (e < 0)
        return names;
    // The entry starts with its 32-bit count, followed by one 32-bit offset per texture. Those
    // offsets count from the start of the entry, not of the file, hence base is added twice below.
    int32_t base = raw.dir[e].offset, n = raw.I32(base);
    for (int32_t i = 0; i < n; i++) {
        std::string s = raw.bytes.substr(base + raw.I32(base + 4 + 4 * i), 8);
        // A name of exactly 8 characters has no terminating zero in the file, so the length is
        // capped at 8. Shorter names end at their first zero.
        names.push_back(s.substr(0, strnlen(s.c_str(), 8)));
    }
    return names;
}

// TearDown runs even when an ASSERT ends a test early, so no list or open WAD leaks into the next
// test. It also runs after tests that have forgotten their lists or never read one, so the Forget
// functions must accept an empty list.
class TextureLists : public ::testing::Test {
protected:
    void TearDown() override
    {
        ForgetWTextureNames();
        ForgetFTextureNames();
        CloseWadFiles();
    }
};

}  // namespace

TEST_F(TextureLists, FreedoomWallNames)
{
    UseMainWad(FreedoomWad());
    RawWad raw(FreedoomWad());
    // The loader adds "-" to the wall names itself. It is in neither TEXTURE entry, so the
    // expected list has to supply it.
    std::vector<std::string> want = { "-" };
    for (const char *entry : { "TEXTURE1", "TEXTURE2" })
        for (const std::string &n : TextureNamesOf(raw, entry))
            want.push_back(n);
    /* Freedoom has both entries; the list must hold both. */
    ASSERT_GT(TextureNamesOf(raw, "TEXTURE2").size(), 0u);
    std::sort(want.begin(), want.end());

    ReadWTextureNames();
    EXPECT_EQ(NumWTexture, (int)want.size());
    EXPECT_EQ(WallList(), want);
    // The list is in byte order, and '-' (0x2D) comes before digits and capital letters.
    EXPECT_STREQ(WTexture[0], "-");
    // Forgetting must reset the count and the pointer together, since an empty list is a count of
    // 0 with a null array.
    ForgetWTextureNames();
    EXPECT_EQ(NumWTexture, 0);
    EXPECT_EQ(WTexture, nullptr);
}

TEST_F(TextureLists, FreedoomFlatNames)
{
    UseMainWad(FreedoomWad());
    RawWad raw(FreedoomWad());
    std::vector<std::string> want;
    for (auto [start, end] : { std::pair{ "F1_START", "F1_END" },
                               std::pair{ "F2_START", "F2_END" } }) {
        int s = raw.Find(start), e = raw.Find(end);
        ASSERT_GE(s, 0);
        // Both markers are left out, and everything strictly between them counts as a flat,
        // whatever its size.
        for (int i = s + 1; i < e; i++)
            want.push_back(raw.dir[i].name);
    }
    // Without this, two empty lists would compare equal and the test would prove nothing.
    ASSERT_GT(want.size(), 0u);
    std::sort(want.begin(), want.end());

    ReadFTextureNames();
    EXPECT_EQ(FlatList(), want);
    ForgetFTextureNames();
    EXPECT_EQ(NumFTexture, 0);
    EXPECT_EQ(FTexture, nullptr);
}

TEST_F(TextureLists, HandMadeDirectories)
{
    const std::string flat(4096, '\x20');
    const struct {
        const char *what;
        std::vector<Lump> lumps;
        // Both lists are given in byte order. FLOOR0_1 comes before F_SKY1 because 'L' (0x4C) is
        // less than '_' (0x5F).
        std::vector<std::string> walls, flats;
    } cases[] = {
        { "empty TEXTURE1, no markers",
          { { "TEXTURE1", Le32(0) } }, { "-" }, {} },
        { "8-character names in full, duplicates kept, sorted",
          { { "TEXTURE1", TextureLump({ "STARTAN3", "AASHITTY", "STARTAN3" }) },
            { "TEXTURE2", TextureLump({ "2TALL", "ZZ" }) } },
          { "-", "2TALL", "AASHITTY", "STARTAN3", "STARTAN3", "ZZ" }, {} },
        { "no TEXTURE1: TEXTURE2 alone",
          { { "TEXTURE2", TextureLump({ "B", "A" }) } }, { "-", "A", "B" }, {} },
        { "no TEXTURE entries at all", {}, { "-" }, {} },
        { "both flat ranges, every entry between markers",
          { { "F1_START", "" }, { "FLOOR0_1", flat }, { "F_SKY1", flat },
            { "MARKER", "" }, { "F1_END", "" }, { "F2_START", "" },
            { "FLOOR0_1", flat }, { "ABLOOD", flat }, { "F2_END", "" },
            { "OUTSIDE", flat } },
          { "-" }, { "ABLOOD", "FLOOR0_1", "FLOOR0_1", "F_SKY1", "MARKER" } },
        { "no F1_START: F2 range alone",
          { { "F2_START", "" }, { "B", flat }, { "A", flat }, { "F2_END", "" },
            { "C", flat } },
          { "-" }, { "A", "B" } },
        { "F1_END missing: up to the directory's end",
          { { "F1_START", "" }, { "Y", flat }, { "X", flat } },
          { "-" }, { "X", "Y" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UseMainWad(WriteWad(c.lumps));
        ReadWTextureNames();
        ReadFTextureNames();
        EXPECT_EQ(WallList(), c.walls);
        EXPECT_EQ(FlatList(), c.flats);
        // TearDown runs only once, after the last case, so each round drops its own lists before
        // the next WAD is opened.
        ForgetWTextureNames();
        ForgetFTextureNames();
    }
}

/* New flats of a patch WAD land at the directory's end, outside the range. */
TEST_F(TextureLists, PatchFlatsOutsideTheMarkersAreNotListed)
{
    const std::string flat(4096, '\x20');
    UseMainWad(WriteWad({ { "F1_START", "" }, { "OLD", flat },
                          { "F1_END", "" } }));
    std::string patch = MakeTempDir("level") + "/FLATS.WAD";
    WriteFileBytes(patch, BuildWad("PWAD", { { "F1_START", "" },
                                             { "NEWFLAT", flat },
                                             { "F1_END", "" } }));
    // This has to follow UseMainWad(), which closes all open WADs, and precede the reading of the
    // names. NEWFLAT lies between markers in the patch itself, yet only OLD may be listed.
    OpenPatchWad(KeptName(patch));
    ReadFTextureNames();
    EXPECT_EQ(FlatList(), std::vector<std::string>{ "OLD" });
}

/* Damaged entries: nothing outside the entry is read, the rest is kept. */
TEST_F(TextureLists, DamagedTextureEntriesAreSkipped)
{
    std::string good = TextureLump({ "GOOD" });
    std::string bad_offset = TextureLump({ "KEPT", "LOST", "ALSO" });
    // Byte 8 holds offset #1, after the count at 0 and offset #0 at 4. Only LOST is dropped; KEPT
    // and ALSO on either side of it must stay.
    bad_offset.replace(8, 4, Le32(1 << 30));       /* LOST points far away */
    std::string neg_offset = TextureLump({ "NEG" });
    neg_offset.replace(4, 4, Le32(-4));
    std::string last_bytes = TextureLump({ "EDGE" });
    // The entry is 4 + 4 + 22 = 30 bytes, so the offset becomes 23. An 8-byte name there would
    // need bytes 23 to 30, one more than the entry has.
    last_bytes.replace(4, 4, Le32((int32_t)last_bytes.size() - 7));
    // A bad count rejects all of TEXTURE1, while a bad offset costs only that texture. The count 7
    // is the smallest that fails: its offsets would end at 4 + 4 * 7 = 32, past the 30 bytes,
    // while 6 would end at 28.
    const struct {
        const char *what;
        std::string texture1;
        std::vector<std::string> walls;
        const char *warning;
    } cases[] = {
        { "negative count", Le32(-1) + good.substr(4), { "-", "GOOD" },
          "TEXTURE1 claims -1 textures" },
        { "huge count", Le32(0x7FFFFFFF) + good.substr(4), { "-", "GOOD" },
          "TEXTURE1 claims 2147483647 textures" },
        { "count past the offsets", Le32(7) + good.substr(4), { "-", "GOOD" },
          "TEXTURE1 claims 7 textures" },
        { "too short for a count", "ab", { "-", "GOOD" },
          "TEXTURE1 has no room for its texture count" },
        { "one offset outside", bad_offset, { "-", "ALSO", "GOOD", "KEPT" },
          "texture #1 of TEXTURE1 lies outside the entry" },
        { "negative offset", neg_offset, { "-", "GOOD" },
          "texture #0 of TEXTURE1 lies outside the entry" },
        { "name running past the end", last_bytes, { "-", "GOOD" },
          "texture #0 of TEXTURE1 lies outside the entry" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The intact TEXTURE2 shows that reading goes on after a damaged TEXTURE1. It supplies the
        // single GOOD expected in each case; a second one would mean the rejected TEXTURE1 had
        // been used after all.
        UseMainWad(WriteWad({ { "TEXTURE1", c.texture1 },
                              { "TEXTURE2", good } }));
        ::testing::internal::CaptureStdout();
        ReadWTextureNames();
        // Capturing ends here, before the checks, so that their own failure output is not
        // swallowed.
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(WallList(), c.walls);
        EXPECT_NE(out.find(c.warning), std::string::npos) << out;
        ForgetWTextureNames();
    }
}

// The names stand in ascending order, so the sign of each comparison must match that of i - j over
// all 25 pairs. They cover a prefix ("A" before "AB") and case ("AB" before "a").
TEST(SortTextures, ByteOrder)
{
    const char *a = "-", *b = "2ND", *c = "A", *d = "AB", *e = "a";
    const char *order[] = { a, b, c, d, e };
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 5; j++) {
            // The comparator receives pointers to the array's elements, as qsort passes them, not
            // the strings themselves.
            int r = SortTextures(&order[i], &order[j]);
            EXPECT_EQ(r < 0, i < j) << order[i] << " " << order[j];
            EXPECT_EQ(r == 0, i == j) << order[i] << " " << order[j];
        }
}
