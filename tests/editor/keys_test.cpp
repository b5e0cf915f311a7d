/*
 * keys_test.cpp -- the editor's key table against what the user reads:
 * the key hints of the pull-down menus and the key reference ZAL.TXT.
 */
#include "zal.h"
#include "editor/editor_testing.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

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
