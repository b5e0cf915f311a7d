/*
 * tools_test.cpp -- the directory tools as the user meets them at the
 * prompt: listings and their pauses, hex dumps, one-entry patch WADs, raw
 * extraction and insertion, and new main and compound patch WADs read back
 * byte for byte.
 */
#include "shell/shelltest.h"
#include "wad/wads.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>

namespace {

// The attribute has the compiler check each call's arguments against its format. It stands on a
// separate declaration because GCC does not accept it after the declarator of a definition.
std::string Printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char *fmt, ...)
{
    // vsnprintf cuts longer text at 511 characters and still terminates it, so an expected line
    // built here has to stay within that.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// The pause as it looks in captured output: the prompt, a carriage return, blanks written over it,
// and another return so that the next listing line starts at column 0.
const std::string kListPause =
    "[Q to abort, any other key to continue]"
    "\r                                       \r";

std::string DumpPause(int percent)
{
    return Printf("[%d%% - Q to abort, S to skip this entry, any other key to continue]",
                  percent) +
           "\r                                                                    \r";
}

/* Lumps L00..Lnn of sizes 1..n, for listings whose lines are known. */
std::vector<Lump> Numbered(int n)
{
    std::vector<Lump> lumps;
    for (int i = 0; i < n; i++)
        lumps.push_back({Printf("L%02d", i), std::string(i + 1, (char)('a' + i % 26))});
    return lumps;
}

std::string MasterLine(const std::string &name, const std::string &file, int size, int offset)
{
    return Printf("%-8s  %-20s  %6d  x%08x\n", name.c_str(), file.c_str(), size, offset);
}

// END is the offset of the entry's last byte: offset 12 and size 5 give x00000010. An empty
// entry's end lies one before its start, so offset 12 gives x0000000b.
std::string FileLine(const WadDirEntry &e)
{
    return Printf("%-8s  %6d  x%08x  x%08x\n", e.name.c_str(), e.size, e.offset,
                  e.offset + e.size - 1);
}

const std::string kMasterHead =
    "The Master Directory\n====================\n\n"
    "NAME____  FILE________________  SIZE__  START____\n";

// This heading takes six lines, two more than the master listing's, so the first pause comes after
// 18 entries instead of 20: 24 lines in both cases.
std::string FileHead(const std::string &file)
{
    return "WAD File Directory\n==================\n\nWad File: " + file + "\n\n"
           "NAME____  SIZE__  START____  END______\n";
}

/* One hex dump line of 16 bytes, or fewer with blanks after them. */
std::string DumpLine(int offset, const std::string &bytes)
{
    // A line has a 4-digit hex offset with colon and blank, 16 cells of three characters, three
    // blanks and 16 text characters: 6 + 48 + 3 + 16 = 73 for offsets below 0x10000.
    std::string s = Printf("%04X: ", offset);
    for (size_t i = 0; i < 16; i++)
        s += i < bytes.size() ? Printf(" %02X", (unsigned char)bytes[i]) : "   ";
    s += "   ";
    /* Control bytes are blanks, bytes above 126 dots: none reaches the
       terminal as a command. */
    for (size_t i = 0; i < 16; i++) {
        // A byte past the end counts as 0, which the next line turns into a blank. The cast keeps
        // 0xFF at 255; as a signed char it would be -1 and pass for a control byte.
        unsigned char c = i < bytes.size() ? (unsigned char)bytes[i] : 0;
        s += c < 32 ? ' ' : c > 126 ? '.' : (char)c;
    }
    return s + "\n";
}

/* The 28 bytes before the data of a one-entry patch WAD. */
std::string OneEntryHeader(const std::string &name, int size)
{
    // One entry, with the directory at 12, right behind the header; the entry's data starts at 12
    // + 16 = 28. An empty entry keeps offset 28, the end of the file.
    return "PWAD" + Le32(1) + Le32(12) + Le32(28) + Le32(size) + Name8(name);
}

/* A WAD whose directory comes first, so that its last entry ends the file. */
std::string DirFirstWad(const char *magic, const std::vector<Lump> &lumps)
{
    std::string dir, data;
    // For two lumps the data starts at 12 + 2 * 16 = 44. With "first" and a 19-byte lump the
    // entries get offsets 44 and 49, and the file ends at 68.
    int32_t pos = 12 + 16 * (int32_t)lumps.size();
    for (const Lump &l : lumps) {
        dir += Le32(pos) + Le32((int32_t)l.data.size()) + Name8(l.name);
        data += l.data;
        pos += (int32_t)l.data.size();
    }
    return std::string(magic, 4) + Le32((int32_t)lumps.size()) + Le32(12) + dir + data;
}

class Tools : public ::testing::Test {
protected:
    std::string dir = MakeTempDir("tools");
    std::string freedoom = ReadFileBytes(FreedoomWad());
    // Has to be declared after freedoom, since members are initialised in declaration order and
    // this one parses that string.
    std::vector<WadDirEntry> fdir = ReadWadDirectory(freedoom);

    const WadDirEntry &Entry(const std::string &name)
    {
        for (const WadDirEntry &e : fdir)
            if (e.name == name)
                return e;
        // A reference must refer to something even when the name is missing; the static empty
        // entry lets the test run on after its failure is recorded.
        static WadDirEntry none{0, 0, ""};
        ADD_FAILURE() << name << " not in Freedoom";
        return none;
    }

    /* Runs zal on a small main WAD of the scratch folder. */
    RunResult OnSmall(const std::string &wad, const std::string &input,
                      const std::string &keys = "")
    {
        // Without keys the variable is left out altogether, and the listings then run without
        // pauses; with keys, one character answers each pause in turn.
        std::vector<std::string> env;
        if (!keys.empty())
            env.push_back("ZAL_CONSOLE_KEYS=" + keys);
        WriteFileBytes(dir + "/small.wad", wad);
        // The added q ends the session, so input holds only the commands under test. Replies()
        // then has one item for each command plus the one before the first.
        return RunZal({"-w", "small.wad"}, input + "q\n", dir, env);
    }
};

}  // namespace

TEST_F(Tools, MasterListingPausesAfter20LinesThenEvery23)
{
    // Pauses fall after 20, 43 and 66 entries, so 70 leave four that must not appear once q ends
    // the listing.
    std::string wad = BuildWad("IWAD", Numbered(70));
    std::vector<WadDirEntry> d = ReadWadDirectory(wad);
    RunResult r = OnSmall(wad, "m\n", "x q");
    std::string expect = kMasterHead;
    for (int i = 0; i < 66; i++) {
        expect += MasterLine(d[i].name, "small.wad", d[i].size, d[i].offset);
        if (i == 19 || i == 42 || i == 65)
            expect += kListPause;
    }
    ASSERT_EQ(Replies(r).size(), 3u);
    EXPECT_EQ(Replies(r)[1], expect);

    /* Q at a pause ends the listing at once. */
    r = OnSmall(wad, "m\n", "Q");
    expect = kMasterHead;
    for (int i = 0; i < 20; i++)
        expect += MasterLine(d[i].name, "small.wad", d[i].size, d[i].offset);
    EXPECT_EQ(Replies(r)[1], expect + kListPause);
}

TEST_F(Tools, FileListingPausesAfter18LinesThenEvery23)
{
    // Two pauses, after 18 and 18 + 23 = 41 entries; the blank passes the first, q stops at the
    // second, and the last four entries stay unlisted.
    std::string wad = BuildWad("IWAD", Numbered(45));
    std::vector<WadDirEntry> d = ReadWadDirectory(wad);
    RunResult r = OnSmall(wad, "l small.wad\n", " q");
    std::string expect = FileHead("small.wad");
    for (int i = 0; i < 41; i++) {
        expect += FileLine(d[i]);
        if (i == 17 || i == 40)
            expect += kListPause;
    }
    ASSERT_EQ(Replies(r).size(), 3u);
    EXPECT_EQ(Replies(r)[1], expect);
}

TEST_F(Tools, ListingsToAPipeOrAFileNeverPause)
{
    std::string wad = BuildWad("IWAD", Numbered(60));
    std::vector<WadDirEntry> d = ReadWadDirectory(wad);
    std::string master = kMasterHead, file = FileHead("small.wad");
    for (const WadDirEntry &e : d) {
        master += MasterLine(e.name, "small.wad", e.size, e.offset);
        file += FileLine(e);
    }
    RunResult r = OnSmall(wad, "m\nl small.wad\n");
    ASSERT_EQ(Replies(r).size(), 4u);
    EXPECT_EQ(Replies(r)[1], master);
    EXPECT_EQ(Replies(r)[2], file);

    // Keys are on offer this time, yet a listing sent to a file must not take them: a q read at a
    // pause would cut it short. File names typed in lower case come out in upper case.
    r = OnSmall(wad, "m m.txt\nl small.wad l.txt\n", "qqqq");
    EXPECT_EQ(ReadFileBytes(dir + "/M.TXT"), kBanner + master + "\nEnd of file.\n");
    EXPECT_EQ(ReadFileBytes(dir + "/L.TXT"), kBanner + file + "\nEnd of file.\n");
}

TEST_F(Tools, FreedoomMasterListingNamesEveryEntry)
{
    RunResult r = RunOnFreedoom(dir, "m\n");
    std::string expect = kMasterHead;
    for (const WadDirEntry &e : fdir)
        expect += MasterLine(e.name, FreedoomWad(), e.size, e.offset);
    ASSERT_EQ(Replies(r).size(), 3u);
    EXPECT_EQ(Replies(r)[1], expect);
}

TEST_F(Tools, DumpShowsSixteenBytesALineRunningIntoTheNextEntry)
{
    std::string twenty = "0123456789ABCDEFGHIJ";
    std::string after = std::string("\x01\x1f \x7f\xff", 5) + "tail-of-it";
    std::string wad = BuildWad("IWAD", {{"MARK", ""}, {"TWENTY", twenty}, {"AFTER", after}});
    RunResult r = OnSmall(wad, "d twenty\nd mark\nd Twenty dump.txt\n");
    // The second line starts at 0010 with the four bytes GHIJ left over and fills up with the
    // first 12 bytes of AFTER, which lies right behind. Only the heading's size tells where the
    // entry ends.
    std::string expect = "Contents of entry TWENTY (size = 20 bytes):\n" +
                         DumpLine(0, twenty.substr(0, 16)) +
                         DumpLine(16, twenty.substr(16) + after.substr(0, 12));
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 5u);
    EXPECT_EQ(rep[1], expect);
    EXPECT_EQ(rep[2], "Contents of entry MARK (size = 0 bytes):\n");
    EXPECT_EQ(ReadFileBytes(dir + "/DUMP.TXT"), kBanner + expect + "\nEnd of file.\n");
}

/* The spill of the last line stops at the end of the file, in blanks. */
TEST_F(Tools, DumpOfTheLastEntryOfAFileShowsBlanksPastItsEnd)
{
    std::string wad = DirFirstWad("IWAD", {{"FIRST", "first"}, {"LAST", "0123456789abcdefXYZ"}});
    RunResult r = OnSmall(wad, "d last\nw\n");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 4u);
    EXPECT_EQ(rep[1], "Contents of entry LAST (size = 19 bytes):\n" +
                          DumpLine(0, "0123456789abcdef") + DumpLine(16, "XYZ"));
}

TEST_F(Tools, DumpOfEveryEntryOfTheNameWithPausesAndSkipping)
{
    std::string a(1000, 'a'), b(1000, 'b');
    std::string wad = BuildWad("IWAD", {{"DUP", a}, {"OTHER", "x"}, {"DUP", b}});
    RunResult r = OnSmall(wad, "d dup\n", "sq");
    std::string expect = "Contents of entry DUP (size = 1000 bytes):\n";
    for (int i = 0; i < 18; i++)
        expect += DumpLine(16 * i, std::string(16, 'a'));
    // 18 lines are 288 of 1000 bytes, hence 28%. The s then drops the rest of this DUP and the
    // dump goes on with the next entry of the name.
    expect += DumpPause(28);
    expect += "Contents of entry DUP (size = 1000 bytes):\n";
    for (int i = 0; i < 23; i++)
        expect += DumpLine(16 * i, std::string(16, 'b'));
    // 23 lines make 368 bytes, hence 36%, and q ends the command here.
    expect += DumpPause(36);
    ASSERT_EQ(Replies(r).size(), 3u);
    EXPECT_EQ(Replies(r)[1], expect);
}

TEST_F(Tools, DumpOfDataOutsideTheFileIsAReadError)
{
    std::string wad = BuildWad("IWAD", {{"GONE", "abcd"}});
    // 12 header bytes and 4 of data put the directory at 16, and an entry's offset is its first
    // field.
    wad.replace(16, 4, Le32(1000));             /* its offset, past the end */
    RunResult r = OnSmall(wad, "d gone\n");
    EXPECT_EQ(r.status, 5);
    ASSERT_EQ(Replies(r).size(), 2u);
    EXPECT_EQ(Replies(r)[1], "Contents of entry GONE (size = 4 bytes):\n" +
                                 Fatal("error reading from \"small.wad\""));

    r = OnSmall(wad, "x gone gone.raw\n");
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(Replies(r)[1], "Saving directory entry data to \"GONE.RAW\".\n" +
                                 Fatal("error reading from file"));
}

TEST_F(Tools, SaveWritesAOneEntryPatchWad)
{
    RunResult r = RunOnFreedoom(dir, "s playpal pal.wad\nsave e1m1 mark.wad\n");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 4u);
    EXPECT_EQ(rep[1], "Saving directory entry data to \"PAL.WAD\".\n");
    const WadDirEntry &pal = Entry("PLAYPAL");
    std::string saved = ReadFileBytes(dir + "/PAL.WAD");
    EXPECT_EQ(saved.size(), 28u + pal.size);
    EXPECT_EQ(saved, OneEntryHeader("PLAYPAL", pal.size) + WadEntryData(freedoom, pal));
    EXPECT_EQ(ReadFileBytes(dir + "/MARK.WAD"), OneEntryHeader("E1M1", 0));
}

TEST_F(Tools, ExtractWritesTheRawBytes)
{
    RunResult r = RunOnFreedoom(dir, "x colormap cmap.raw\nextract e1m2 e.raw\n"
                                     "xtract THINGS things.raw\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Replies(r)[1], "Saving directory entry data to \"CMAP.RAW\".\n");
    EXPECT_EQ(ReadFileBytes(dir + "/CMAP.RAW"), WadEntryData(freedoom, Entry("COLORMAP")));
    EXPECT_EQ(ReadFileBytes(dir + "/E.RAW"), "");
    // ReadFileBytes gives an empty string for a missing file too, so the existence of the empty
    // E.RAW needs a check of its own.
    EXPECT_TRUE(FileExists(dir + "/E.RAW"));
    /* The first entry of the name: E1M1's. */
    EXPECT_EQ(ReadFileBytes(dir + "/THINGS.RAW"), WadEntryData(freedoom, fdir[1]));
}

TEST_F(Tools, InsertMakesAPatchWadOfARawFile)
{
    std::string raw;
    // The pattern repeats every 251 bytes, not at a power of two, so blocks written twice or in
    // the wrong order would show: byte 4096 is 80, not 0. The length also exceeds 16 bits.
    for (int i = 0; i < 70000; i++)
        raw += (char)(i % 251);
    WriteFileBytes(dir + "/lump.raw", raw);
    WriteFileBytes(dir + "/empty.raw", "");
    RunResult r = RunOnFreedoom(dir, "i lump.raw newlump\ninsert empty.raw nothing\n");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 4u);
    EXPECT_EQ(rep[1], "Including new object NEWLUMP in \"NEWLUMP.WAD\".\n");
    EXPECT_EQ(rep[2], "Including new object NOTHING in \"NOTHING.WAD\".\n");
    EXPECT_EQ(ReadFileBytes(dir + "/NEWLUMP.WAD"), OneEntryHeader("NEWLUMP", 70000) + raw);
    EXPECT_EQ(ReadFileBytes(dir + "/NOTHING.WAD"), OneEntryHeader("NOTHING", 0));

    /* The new file reads back as a patch of that one entry. */
    r = RunOnFreedoom(dir, "r newlump.wad\nx newlump back.raw\n");
    EXPECT_EQ(Replies(r)[1], "Loading patch WAD file: NEWLUMP.WAD...\n"
                             "   [Adding new entry NEWLUMP]\n");
    EXPECT_EQ(ReadFileBytes(dir + "/BACK.RAW"), raw);
}

/* The whole master directory, patches in place, read back byte for byte. */
TEST_F(Tools, BuildWritesTheMasterDirectoryAsANewMainWad)
{
    // E1M1 and its ten lumps replace Freedoom's in place, each with text naming the lump; ZALNEW
    // matches nothing and goes to the end.
    std::vector<Lump> patch = {{"E1M1", ""}};
    for (const char *l : LevelEntryNames)
        patch.push_back({l, std::string("new ") + l});
    patch.push_back({"ZALNEW", "added at the end"});
    WriteFileBytes(dir + "/PATCH.WAD", BuildWad("PWAD", patch));

    RunResult r = RunOnFreedoom(dir, "b new.wad\n", {"-file", "patch.wad"});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 3u);
    const std::string head = "Building a new Main Wad file \"NEW.WAD\" (size approx 10000K)\n";
    EXPECT_EQ(rep[1].substr(0, head.size()), head);
    EXPECT_NE(rep[1].find("Outputting directory 0000...\rOutputting directory 0100...\r"),
              std::string::npos);
    /* The counter shows every hundredth entry; the last one shown is wiped. */
    char shown[40];
    // Integer division rounds down to a hundred: Freedoom's 3081 entries and the added one have
    // indexes 0 to 3081, so the last count shown is 3000.
    snprintf(shown, sizeof shown, "Outputting directory %04d...\r", (int)(fdir.size() / 100 * 100));
    EXPECT_NE(rep[1].find(std::string(shown) + "                            \r"), std::string::npos);

    std::string built = ReadFileBytes(dir + "/NEW.WAD");
    ASSERT_EQ(WadMagic(built), "IWAD");
    std::vector<WadDirEntry> nd = ReadWadDirectory(built);
    ASSERT_EQ(nd.size(), fdir.size() + 1);
    size_t e1m1 = 0;
    while (e1m1 < fdir.size() && fdir[e1m1].name != "E1M1")
        e1m1++;
    ASSERT_LT(e1m1 + 10, fdir.size());
    // Running offset of the next entry's data, after the 12-byte header. Data is packed without
    // gaps in directory order, so an empty marker has the same offset as the entry after it.
    int32_t pos = 12;
    for (size_t i = 0; i < nd.size(); i++) {
        std::string name, data;
        if (i >= e1m1 && i <= e1m1 + 10) {
            name = patch[i - e1m1].name;
            data = patch[i - e1m1].data;
        } else if (i < fdir.size()) {
            name = fdir[i].name;
            data = WadEntryData(freedoom, fdir[i]);
        } else {
            name = "ZALNEW";
            data = "added at the end";
        }
        ASSERT_EQ(nd[i].name, name) << i;
        ASSERT_EQ(nd[i].offset, pos) << i;
        ASSERT_EQ(WadEntryData(built, nd[i]), data) << i;
        pos += (int32_t)data.size();
    }
    /* The directory follows the data without a gap. */
    EXPECT_EQ(built.size(), (size_t)pos + 16 * nd.size());

    /* The progress counter shows kilobytes written, header included. */
    std::string last = Printf("Size: %dK\r", pos / 1024);
    EXPECT_NE(rep[1].find(last + "Outputting directory 0000"), std::string::npos);
}

TEST_F(Tools, GroupWritesThePatchEntriesInMasterOrder)
{
    // B is read after A, so its ZALONE supersedes A's but keeps the place in the master directory
    // that A's gave it, ahead of ZALTWO.
    WriteFileBytes(dir + "/A.WAD",
                   BuildWad("PWAD", {{"ZALONE", "one"}, {"COLORMAP", "new colours"}}));
    WriteFileBytes(dir + "/B.WAD",
                   BuildWad("PWAD", {{"ZALTWO", "two"}, {"PLAYPAL", "new palette"},
                                     {"ZALONE", "one again"}}));
    RunResult r = RunOnFreedoom(dir, "g group.wad\n", {"-file", "a.wad", "b.wad"});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 3u);
    // One Size line for each of the four entries, all 0K because the whole stays below 1024 bytes.
    EXPECT_EQ(rep[1], "Building a compound Patch Wad file \"GROUP.WAD\".\n"
                      "Size: 0K\rSize: 0K\rSize: 0K\rSize: 0K\r"
                      "Outputting directory 0000...\r"
                      "                            \r");
    std::string grouped = ReadFileBytes(dir + "/GROUP.WAD");
    std::string data = "new palette" "new colours" "one again" "two";
    // PLAYPAL and COLORMAP keep the main WAD's order, and the new names follow. Offsets add up the
    // sizes: 12, 12 + 11 = 23, 23 + 11 = 34, 34 + 9 = 43, and the directory starts at 46.
    std::string dirbytes = Le32(12) + Le32(11) + Name8("PLAYPAL") +
                           Le32(23) + Le32(11) + Name8("COLORMAP") +
                           Le32(34) + Le32(9) + Name8("ZALONE") +
                           Le32(43) + Le32(3) + Name8("ZALTWO");
    EXPECT_EQ(grouped, "PWAD" + Le32(4) + Le32(12 + (int32_t)data.size()) + data + dirbytes);
}

/* Entries at offset 0, as some tools write markers, keep that offset. */
TEST_F(Tools, GroupKeepsTheOffsetOfEntriesAtZero)
{
    std::string patch = BuildWad("PWAD", {{"ZALMARK", ""}, {"ZALDATA", "data"}});
    // The two 16-byte directory entries end the file, so size - 32 is ZALMARK's offset field.
    patch.replace(patch.size() - 32, 4, Le32(0));
    WriteFileBytes(dir + "/M.WAD", patch);
    RunResult r = RunOnFreedoom(dir, "g g.wad\n", {"-pw", "m.wad"});
    ASSERT_EQ(r.status, 0);
    std::vector<WadDirEntry> g = ReadWadDirectory(ReadFileBytes(dir + "/G.WAD"));
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].offset, 0);
    EXPECT_EQ(g[1].offset, 12);
    EXPECT_EQ(g[1].size, 4);
}
