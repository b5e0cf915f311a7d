/*
 * terminal_test.cpp -- what a WAD holds never reaches the user's terminal
 * as a command: entry names with control bytes or bytes above 126 are
 * listed as "\xNN" escapes, and the dump's text column shows such bytes as
 * dots, on the console and in listing files alike.
 */
#include "shell/shelltest.h"

#include <gtest/gtest.h>

namespace {

/* Bytes a terminal acts on or may take as the start of a sequence. */
std::string Unsafe(const std::string &text)
{
    std::string found;
    for (unsigned char c : text)
        if ((c < 32 && c != '\n') || c > 126) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            found += hex;
        }
    return found;
}

TEST(Terminal, HostileNamesAndBytesAreShownAsEscapes)
{
    std::string dir = MakeTempDir("terminal");
    /* A name that clears the screen, one with a CSI byte and DEL, and
       data holding the same bytes. */
    std::string data = "A\x1B[2J\x9B" "1m\x7F\xFF" "z" + std::string(7, 'x');
    WriteFileBytes(dir + "/EVIL.WAD",
                   BuildWad("PWAD", { { "\x1B[2J", "12" },
                                      { "A\x9B\x7F" "B", "34" },
                                      { "ZALDATA", data } }));
    RunResult r = RunOnFreedoom(dir,
                                "w\nl EVIL.WAD\nl EVIL.WAD list.txt\n"
                                "m master.txt\nd zaldata\nd zaldata dump.txt\n"
                                "q\n",
                                { "-file", "EVIL.WAD" });
    ASSERT_EQ(r.status, 0) << r.out;
    std::string list = ReadFileBytes(dir + "/LIST.TXT");
    std::string master = ReadFileBytes(dir + "/MASTER.TXT");
    std::string dump = ReadFileBytes(dir + "/DUMP.TXT");
    for (const std::string *text : { &r.out, &list, &master, &dump })
        EXPECT_EQ(Unsafe(*text), "") << *text;

    /* Loading names them too, and the listings the same way. */
    EXPECT_NE(r.out.find("   [Adding new entry \\x1B[2J]\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("   [Adding new entry A\\x9B\\x7FB]\n"),
              std::string::npos);
    for (const std::string *text : { &r.out, &list })
        EXPECT_NE(text->find("\\x1B[2J  "), std::string::npos) << *text;
    EXPECT_NE(master.find("A\\x9B\\x7FB  EVIL.WAD"), std::string::npos) << master;
    EXPECT_NE(master.find("ZALDATA   EVIL.WAD"), std::string::npos) << master;
    EXPECT_NE(r.out.find("(Patch wad file for \\x1B[2J)"), std::string::npos);

    /* The hex columns keep every value; control bytes are blanks and the
       bytes above 126 dots, one column each. */
    const std::string line =
        "0000:  41 1B 5B 32 4A 9B 31 6D 7F FF 7A 78 78 78 78 78   A [2J.1m..zxxxxx\n";
    EXPECT_NE(dump.find(line), std::string::npos) << dump;
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
}

}  // namespace
