/*
 * mutation_test.cpp -- damaged WAD files at the prompt.  A small valid IWAD
 * and a PWAD that replaces one of its levels are corrupted in their header,
 * their directory entries (offsets, sizes, names) and by truncation, each
 * variant with fixed seeds; every run of zal on them must end with status 0
 * or with a fatal error's message and status 5 -- never a signal, a hang,
 * or a sanitizer report.
 */
#include "shell/shelltest.h"
#include "wad/wads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

std::vector<Lump> Level(const std::string &marker, char fill)
{
    std::vector<Lump> lumps = {{marker, ""}};
    for (int i = 0; i < 10; i++)
        lumps.push_back({LevelEntryNames[i], std::string((size_t)(3 + 7 * i), (char)(fill + i))});
    return lumps;
}

std::string MainWadBytes(void)
{
    std::vector<Lump> lumps = {{"PLAYPAL", std::string(40, '\x11')}};
    for (const Lump &l : Level("E1M1", 'a'))
        lumps.push_back(l);
    for (const Lump &l : Level("E1M2", 'A'))
        lumps.push_back(l);
    lumps.push_back({"ZALDATA", "0123456789abcdefghij"});
    return BuildWad("IWAD", lumps);
}

std::string PatchWad(void)
{
    std::vector<Lump> lumps = Level("E1M2", 'k');
    lumps.push_back({"ZALNEW", "new entry"});
    lumps.push_back({"PLAYPAL", std::string(20, '\x22')});
    return BuildWad("PWAD", lumps);
}

void Put32(std::string &b, size_t at, uint32_t v)
{
    if (at + 4 <= b.size())
        b.replace(at, 4, Le32((int32_t)v));
}

uint32_t Get32(const std::string &b, size_t at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; i++)
        u |= (uint32_t)(unsigned char)b[at + i] << (8 * i);
    return u;
}

/* Numbers that tend to break size and offset arithmetic. */
uint32_t Nasty(std::mt19937 &rng, uint32_t filesize)
{
    const uint32_t table[] = {
        0, 1, 11, 12, 15, 16, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
        0x7FFFFFF0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF0,
        filesize - 1, filesize, filesize + 1, filesize - 16, filesize / 2,
    };
    if (rng() % 4 == 0)
        return (uint32_t)rng();
    return table[rng() % (sizeof table / sizeof table[0])];
}

/* One damaged copy of a WAD, chosen by the seed. */
std::string Mutate(const std::string &good, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string b = good;
    uint32_t size = (uint32_t)b.size();
    uint32_t count = Get32(b, 4);
    uint32_t dir = Get32(b, 8);
    int edits = 1 + (int)(rng() % 3);
    for (int k = 0; k < edits; k++) {
        uint32_t entry = dir + 16 * (uint32_t)(rng() % count);
        switch (rng() % 8) {
        case 0:                 /* entry count */
            Put32(b, 4, rng() % 2 ? Nasty(rng, size) : count + (uint32_t)(rng() % 5) - 2);
            break;
        case 1:                 /* directory offset */
            Put32(b, 8, rng() % 2 ? Nasty(rng, size) : dir + (uint32_t)(rng() % 33) - 16);
            break;
        case 2:                 /* an entry's offset */
            Put32(b, entry, Nasty(rng, size));
            break;
        case 3:                 /* an entry's size */
            Put32(b, entry + 4, Nasty(rng, size));
            break;
        case 4: {               /* an entry's name: random bytes */
            for (int i = 0; i < 8; i++)
                b[entry + 8 + i] = (char)(rng() % 3 == 0 ? 0 : rng());
            break;
        }
        case 5: {               /* an entry's name: another entry's, or a marker */
            static const char *const names[] = {
                "E1M2", "E1M1", "THINGS", "BLOCKMAP", "PLAYPAL", "E\0M", "EXMY", "",
            };
            b.replace(entry + 8, 8, Name8(names[rng() % 8]));
            break;
        }
        case 6:                 /* the magic */
            b[rng() % 4] = (char)rng();
            break;
        default:                /* any byte */
            b[rng() % b.size()] = (char)rng();
            break;
        }
    }
    return b;
}

/* What a run must look like, whatever the file held. */
void ExpectCleanEnd(const RunResult &r, const std::string &what)
{
    ASSERT_TRUE(r.status == 0 || r.status == 5)
        << what << ": status " << r.status << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, "") << what;
    if (r.status == 5) {
        size_t at = r.out.rfind("\nProgram Error: *** ");
        ASSERT_NE(at, std::string::npos) << what << "\n" << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - 5), " ***\n") << what;
    } else {
        EXPECT_NE(r.out.find("Goodbye...\n"), std::string::npos) << what;
    }
}

const std::string kScript =
    "w\nm\nl small.wad\nl patch.wad\nd playpal\nd things\nd e1m2\n"
    "x zaldata out.raw\ns blockmap out.wad\ng group.wad\nb new.wad\nr patch.wad\nw\nq\n";

class Mutation : public ::testing::Test {
protected:
    std::string dir = MakeTempDir("mutate");

    RunResult Run(const std::string &iwad, const std::string &pwad)
    {
        WriteFileBytes(dir + "/small.wad", iwad);
        WriteFileBytes(dir + "/patch.wad", pwad);
        return RunZal({"-w", "small.wad", "-pw", "patch.wad"}, kScript, dir, {}, 20);
    }
};

}  // namespace

TEST_F(Mutation, ValidFilesRunTheWholeScript)
{
    RunResult r = Run(MainWadBytes(), PatchWad());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("   [Updating level E1M2]\n"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir + "/OUT.RAW"), "0123456789abcdefghij");
}

TEST_F(Mutation, DamagedMainWad)
{
    std::string good = MainWadBytes(), patch = PatchWad();
    for (uint32_t seed = 1; seed <= 60; seed++)
        ExpectCleanEnd(Run(Mutate(good, seed), patch), "main WAD seed " + std::to_string(seed));
}

TEST_F(Mutation, DamagedPatchWad)
{
    std::string good = MainWadBytes(), patch = PatchWad();
    for (uint32_t seed = 1001; seed <= 1060; seed++)
        ExpectCleanEnd(Run(good, Mutate(patch, seed)), "patch WAD seed " + std::to_string(seed));
}

TEST_F(Mutation, TruncatedFiles)
{
    std::string good = MainWadBytes(), patch = PatchWad();
    /* Inside the header, inside the data, and across the directory. */
    std::vector<size_t> cuts = {0, 1, 4, 8, 11, 12, 13, 40, 100};
    for (size_t at = good.size() - 16 * 24; at < good.size(); at += 13)
        cuts.push_back(at);
    for (size_t at : cuts) {
        if (at < good.size())
            ExpectCleanEnd(Run(good.substr(0, at), patch), "main WAD cut at " + std::to_string(at));
        if (at < patch.size())
            ExpectCleanEnd(Run(good, patch.substr(0, at)), "patch WAD cut at " + std::to_string(at));
    }
}
