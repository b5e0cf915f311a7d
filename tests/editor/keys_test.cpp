/*
 * keys_test.cpp -- the editor's key table against what the user reads:
 * the key hints of the pull-down menus, the key lines of the F1 help
 * panel and the key reference ZAL.TXT.
 */
#include "zal.h"
#include "editor/editor.h"
#include "editor/editor_testing.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* The key hint at the right end of a menu text ("Save         F2": "F2"),
   empty when the text ends in a blank. */
std::string HintOf(const char *text)
{
    std::string t = text;
    if (t.empty() || t.back() == ' ')
        return "";
    return t.substr(t.find_last_of(' ') + 1);
}

const EditorKey *RowNamed(const std::string &name)
{
    size_t n;
    const EditorKey *keys = EditorKeyTable(&n);
    for (size_t i = 0; i < n; i++)
        if (keys[i].name != nullptr && name == keys[i].name)
            return &keys[i];
    return nullptr;
}

bool SomeRowTakes(uint16_t key)
{
    size_t n;
    const EditorKey *keys = EditorKeyTable(&n);
    for (size_t i = 0; i < n; i++)
        if (EditorKeyMatches(&keys[i], key))
            return true;
    return false;
}

/* The word stands in the text with no letter or digit touching it. */
bool HasWord(const std::string &text, const std::string &word)
{
    for (size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at + 1)) {
        size_t end = at + word.size();
        if ((at == 0 || !isalnum((unsigned char)text[at - 1]))
            && (end == text.size() || !isalnum((unsigned char)text[end])))
            return true;
    }
    return false;
}


/* The key word a name of the help panel stands for, as the user types it
   (a letter unshifted); 0 for a name this test does not know. */
uint16_t KeyWordNamed(const std::string &name)
{
    static const struct {
        const char *name;
        uint16_t    key;
    } words[] = {
        { "Esc", PCKEY_ESC },         { "Tab", PCKEY_TAB },
        { "Shift+Tab", PCKEY_SHIFT_TAB }, { "Enter", PCKEY_ENTER },
        { "Space", 0x3920 },          { "Backspace", PCKEY_BACKSPACE },
        { "Ins", PCKEY_INS },         { "Del", PCKEY_DEL },
        { "Up", PCKEY_UP },           { "Down", PCKEY_DOWN },
        { "Left", PCKEY_LEFT },       { "Right", PCKEY_RIGHT },
        { "PgUp", PCKEY_PGUP },       { "PgDn", PCKEY_PGDN },
        { "Home", PCKEY_HOME },       { "End", PCKEY_END },
        { "F1", PCKEY_F1 },           { "F2", PCKEY_F2 },
        { "F3", PCKEY_F3 },           { "F4", PCKEY_F4 },
        { "F5", PCKEY_F5 },           { "F6", PCKEY_F6 },
        { "F7", PCKEY_F7 },           { "F8", PCKEY_F8 },
        { "F9", PCKEY_F9 },           { "F10", PCKEY_F10 },
        { "Ctrl+Z", 0x2C1A },         { "Ctrl+Y", 0x1519 },
    };
    for (const auto &w : words)
        if (name == w.name)
            return w.key;
    if (name.size() == 1 && isgraph((unsigned char)name[0]))
        return (uint16_t)tolower((unsigned char)name[0]);
    return 0;
}

/* The mouse button a name of Draw mode's page stands for, 0 none. */
int ButtonNamed(const std::string &name)
{
    return name == "Left" ? 1 : name == "Right" ? 2 : name == "Middle" ? 4 : 0;
}

/* The words of a text between blanks, commas and slashes ("N, >": N and
   >; "+/-": + and -). */
std::vector<std::string> Words(const std::string &text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == ',' || c == '/') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

/* The names of a help line before its dash (" - ", or "- " where the
   names fill their column); false when it has none. */
bool NamesOf(const std::string &text, std::vector<std::string> *names)
{
    size_t dash = text.find(" - ");
    if (dash == std::string::npos)
        dash = text.find("- ");
    if (dash == std::string::npos || dash == 0)
        return false;
    *names = Words(text.substr(0, dash));
    return !names->empty();
}

/* Some row takes the key in the edit mode, its condition holding. */
bool TakenInMode(uint16_t key, int16_t mode, int16_t cur)
{
    EditorState st{};
    st.mode = mode;
    st.cur = cur;
    st.prev = cur;
    size_t n;
    const EditorKey *keys = EditorKeyTable(&n);
    for (size_t i = 0; i < n; i++)
        if (EditorKeyMatches(&keys[i], key)
            && (keys[i].when == nullptr || keys[i].when(&st)))
            return true;
    return false;
}

/* Draw mode takes the key itself, or passes it on to the rows (a mode
   key after leaving Draw mode); it has no current object. */
bool DrawModeTakes(uint16_t key, int16_t mode)
{
    DrawModeStart();
    bool own = DrawModeKey(key) != 0;
    DrawModeStop();
    return own || TakenInMode(key, mode, -1);
}

const int16_t kEditModes[] = { KIND_THING, KIND_LINEDEF, KIND_VERTEX, KIND_SECTOR };

/*
 * A key as the editor meets it: a current object (none in Draw mode), a
 * scale with room to zoom both ways, the pointer and the view in the
 * middle of room to move and scroll, so that only the mode can keep a row
 * from taking its key.
 */
class HelpKeys : public ::testing::Test
{
  protected:
    struct Setting {
        int16_t *global;
        int16_t  value, saved;
    };
    Setting settings[14] = {
        { &Scale, 5, 0 },        { &MoveSpeed, 20, 0 },
        { &ScrMaxX, 639, 0 },    { &ScrMaxY, 479, 0 },
        { &PointerX, 320, 0 },   { &PointerY, 240, 0 },
        { &OrigX, 0, 0 },        { &OrigY, 0, 0 },
        { &MapMinX, -1000, 0 },  { &MapMinY, -1000, 0 },
        { &MapMaxX, 1000, 0 },   { &MapMaxY, 1000, 0 },
        { &Quieter, 1, 0 },      { &SwapButtons, 0, 0 },
    };
    void SetUp() override
    {
        for (Setting &g : settings) {
            g.saved = *g.global;
            *g.global = g.value;
        }
    }
    void TearDown() override
    {
        DrawModeStop();
        for (const Setting &g : settings)
            *g.global = g.saved;
    }
};

}  // namespace

TEST(EditorKeys, MenuHintsNameTheKeyOfTheirItem)
{
    size_t nmenus;
    const EditorMenu *menus = EditorMenuTable(&nmenus);
    int hints = 0;
    for (size_t m = 0; m < nmenus; m++) {
        for (size_t i = 0; i < menus[m].count; i++) {
            const EditorMenuItem &item = menus[m].items[i];
            SCOPED_TRACE(std::string(menus[m].title) + ": \"" + item.text + "\"");
            /* The marked letter is the item's hot key. */
            EXPECT_NE(item.key, 0);
            EXPECT_NE(item.hilite, 0);
            if (item.hilite > 0) {
                ASSERT_LE((size_t)item.hilite, strlen(item.text));
                EXPECT_EQ(toupper((unsigned char)item.text[item.hilite - 1]),
                          (unsigned char)item.hotkey);
            }
            std::string hint = HintOf(item.text);
            const EditorKey *row = hint.empty() ? nullptr : RowNamed(hint);
            /* A disabled item may promise a key that has no command yet. */
            if (item.hilite > 0) {
                EXPECT_TRUE(SomeRowTakes(item.key));
                if (!hint.empty()) {
                    EXPECT_NE(row, nullptr) << "no key " << hint;
                }
            }
            if (row != nullptr) {
                EXPECT_TRUE(EditorKeyMatches(row, item.key))
                    << "the item gives another key word than " << hint;
                hints++;
            }
        }
    }
    EXPECT_GT(hints, 0);
}

TEST(EditorKeys, ZalTxtNamesEveryKey)
{
    std::ifstream in(ZAL_SOURCE_DIR "/ZAL.TXT");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    size_t n;
    const EditorKey *keys = EditorKeyTable(&n);
    for (size_t i = 0; i < n; i++)
        if (keys[i].name != nullptr) {
            EXPECT_TRUE(HasWord(text.str(), keys[i].name))
                << "ZAL.TXT does not name " << keys[i].name;
        }
}

/* A row after an unconditional one for the same key word never runs; two
   rows of one name would leave the hints ambiguous. */
TEST(EditorKeys, EveryRowCanRunAndNamesOneKey)
{
    size_t n;
    const EditorKey *keys = EditorKeyTable(&n);
    std::set<std::string> names;
    for (size_t i = 0; i < n; i++) {
        if (keys[i].name != nullptr) {
            EXPECT_TRUE(names.insert(keys[i].name).second)
                << "two keys named " << keys[i].name;
        }
        for (size_t j = 0; j < i; j++)
            EXPECT_FALSE(keys[j].when == nullptr && keys[j].match == keys[i].match
                         && keys[j].code == keys[i].code)
                << "row " << i << " is hidden by row " << j;
    }
}

/* The matches the command loop relies on: letters in either case, the
   keypad's keys whatever Num Lock says, function keys only without an
   ASCII code. */
TEST(EditorKeys, KeyWordsMatchAsTheUserTypesThem)
{
    struct Case {
        const char *name;
        uint16_t    key;
        bool        taken;
    } cases[] = {
        { "Q",         0x1071,          true },   /* q */
        { "Q",         0x1051,          true },   /* Q */
        { "Up",        0x4838,          true },   /* keypad 8, Num Lock on */
        { "Del",       0x532E,          true },   /* keypad . */
        { "Ins",       0x5230,          true },   /* keypad 0 */
        { "F1",        PCKEY_F1,        true },
        { "F1",        0x3B31,          false },  /* no such key has ASCII */
        { "Tab",       PCKEY_TAB,       true },
        { "Tab",       PCKEY_SHIFT_TAB, false },
        { "Shift+Tab", PCKEY_SHIFT_TAB, true },
        { "Shift+Tab", PCKEY_TAB,       false },
        { "Enter",     PCKEY_ENTER,     true },
        { "Space",     0x3920,          true },
    };
    for (const Case &c : cases) {
        const EditorKey *row = RowNamed(c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(EditorKeyMatches(row, c.key), c.taken)
            << c.name << " and key word " << std::hex << c.key;
    }
}

/* Every key a line of the help panel names is taken in each mode the line
   shows in; the panel names no mouse button among its keys. */
TEST_F(HelpKeys, ThePanelNamesKeysTheEditorTakes)
{
    size_t n;
    const HelpKeyLine *lines = HelpPanelKeys(&n);
    int named = 0;
    for (size_t i = 0; i < n; i++) {
        const HelpKeyLine &line = lines[i];
        SCOPED_TRACE(std::string("\"") + line.text + "\"");
        EXPECT_EQ(line.buttons, nullptr);
        EXPECT_NE(line.modes & HELP_ALL_MODES, 0) << "shows in no mode";
        std::vector<std::string> names;
        if (!NamesOf(line.text, &names)) {
            EXPECT_EQ(line.text[0], ' ') << "names no key";
            continue;
        }
        for (const std::string &name : names) {
            uint16_t key = KeyWordNamed(name);
            ASSERT_NE(key, 0) << "no key is named " << name;
            for (int16_t mode : kEditModes)
                if (line.modes & mode) {
                    EXPECT_TRUE(TakenInMode(key, mode, 0))
                        << name << " in mode " << mode;
                }
            named++;
        }
    }
    EXPECT_GT(named, 0);
}

/*
 * Draw mode's page names only keys Draw mode takes, and buttons whose key
 * word (as the buttons are set, swapped or not) is taken too and is the
 * key the line names with them ("Left, Ins").
 */
TEST_F(HelpKeys, DrawModePageNamesKeysDrawModeTakes)
{
    size_t n;
    const HelpKeyLine *lines = DrawModeHelpKeys(&n);
    int named = 0;
    for (int swap : {0, 1}) {
        SwapButtons = (int16_t)swap;
        for (size_t i = 0; i < n; i++) {
            const HelpKeyLine &line = lines[i];
            if (line.swapped >= 0 && line.swapped != swap)
                continue;
            SCOPED_TRACE(std::string("\"") + line.text + "\", buttons swapped "
                         + std::to_string(swap));
            std::vector<std::string> names;
            if (!NamesOf(line.text, &names)) {
                EXPECT_EQ(line.text[0], ' ') << "names no key";
                EXPECT_EQ(line.buttons, nullptr);
                continue;
            }
            std::vector<std::string> buttons =
                Words(line.buttons != nullptr ? line.buttons : "");
            std::set<uint16_t> keys, given;
            for (const std::string &b : buttons) {
                EXPECT_NE(std::find(names.begin(), names.end(), b), names.end())
                    << "the line does not name the button " << b;
                ASSERT_NE(ButtonNamed(b), 0) << "no button is named " << b;
                given.insert(DrawModeMouseKey((int16_t)ButtonNamed(b)));
            }
            for (const std::string &name : names) {
                if (std::find(buttons.begin(), buttons.end(), name) != buttons.end())
                    continue;
                uint16_t key = KeyWordNamed(name);
                ASSERT_NE(key, 0) << "no key is named " << name;
                keys.insert(key);
            }
            for (uint16_t key : given) {
                EXPECT_NE(key, 0) << "the button gives no key word";
                if (!keys.empty()) {
                    EXPECT_TRUE(keys.count(key) > 0)
                        << "the button gives key word " << std::hex << key;
                }
            }
            keys.insert(given.begin(), given.end());
            for (uint16_t key : keys)
                for (int16_t mode : kEditModes)
                    if (line.modes & mode) {
                        EXPECT_TRUE(DrawModeTakes(key, mode))
                            << "key word " << std::hex << key << " in mode " << std::dec
                            << mode;
                        named++;
                    }
        }
    }
    EXPECT_GT(named, 0);
}
