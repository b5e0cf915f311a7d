/*
 * dialogs_session_test.cpp -- the field editor as a user reaches it: `e 1 1`
 * at the prompt, the pointer on a Thing, Enter and the middle button open
 * its dialog, the info panel shows the changes at once and the level saved
 * holds them.
 */
#include "editor/loop_helpers.h"
#include "shell/shelltest.h"

#include <cstring>

namespace {

/* Text in fg on a panel of bg: every pixel of its cells is one or the
   other, as the glyphs have it. */
bool TextOn(const Shot16 &img, int x, int y, const std::string &text, int fg,
            int bg)
{
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t *g = SysFontGlyph((unsigned char)text[i]);
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++) {
                bool set = g[row] & (0x80 >> col);
                if (img.At(x + 8 * (int)i + col, y + row) != (set ? fg : bg))
                    return false;
            }
    }
    return true;
}

TEST(FieldEditorSession, EnterAndTheMiddleButtonChangeTheThingUnderThePointer)
{
    /* Where the editor's first view of E1M1 shows a Thing it picks. */
    OpenMainWad(FreedoomWad());
    ReadLevelData(1, 1);
    ObjectsNeeded(KIND_THING, 0);
    StartView v = ViewOfLevel(8);
    std::vector<int16_t> found = PickableAtOwnPlace(v, KIND_THING, 1);
    ASSERT_EQ(found.size(), 1u);
    int16_t n = found[0];
    std::vector<Thing> things(Things, Things + NumThings);
    int px = ScrX(v, things[n].x), py = ScrY(v, things[n].y);
    ForgetLevelData();
    Level = nullptr;
    CloseWadFiles();

    std::string dir = MakeTempDir("fields");
    WriteFileBytes(dir + "/s.txt",
                   PointAt(px, py) +
                   /* Enter: the angle menu, East */
                   "key Enter\nkey 2\nkey 3\nidle 3\nshot angle.png\n" +
                   /* the middle button: the class menu, teleport landing */
                   MouseLine(px, py, 4) + MouseLine(px, py, 0) +
                   "key 1\nkey 9\nidle 3\nshot type.png\n"
                   /* Q saves E1M1.WAD */
                   "key q\nkey Enter\n");
    RunResult r = RunOnFreedoom(dir, "e 1 1\nq\n", {"-v", "0", "-e"},
                                {"ZAL_EVENTS=s.txt"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    /* The info panel, 60 high above the info bar, left edge at 5. */
    Shot16 angle, type;
    ASSERT_TRUE(ReadShot(dir + "/angle.png", &angle));
    ASSERT_TRUE(ReadShot(dir + "/type.png", &type));
    int top = 479 - 13 - 60;
    std::string title = "Selected Thing (#" + std::to_string(n) + ")";
    EXPECT_TRUE(TextOn(angle, 5, top + 5, title, YELLOW, LIGHTGRAY));
    EXPECT_TRUE(TextOn(angle, 5, top + 40, "Angle:        East", BLACK, LIGHTGRAY));
    EXPECT_TRUE(TextOn(type, 5, top + 30, "Type:         Teleport exit", BLACK,
                       LIGHTGRAY));
    EXPECT_TRUE(TextOn(type, 5, top + 40, "Angle:        East", BLACK, LIGHTGRAY));

    /* The saved Things: the one changed, the rest as they were. */
    std::string saved =
        WadEntryNamed(ReadFileBytes(dir + "/E1M1.WAD"), "THINGS");
    ASSERT_EQ(saved.size(), things.size() * sizeof(Thing));
    things[n].angle = 0;
    things[n].type = 14;
    EXPECT_EQ(memcmp(saved.data(), things.data(), saved.size()), 0);
}

} // namespace
