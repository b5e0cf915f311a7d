/*
 * diagnostics_test.cpp -- the shell's own functions in-process: ProgError
 * (text, status, log, graphics left first, the registered clean-ups),
 * LogMessage and its stamps, and
 * the null-ended string lists the options fill.
 */
#include "zal.h"
#include "platform/platform.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "display/gfx.h"
#include "shell/shell.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <utility>
#include <unistd.h>

namespace {

// Checks the shell's error, log and list functions by calling them directly. Whatever ends the
// program runs inside EXPECT_EXIT, in a child process whose exit status and error text are
// compared, so the clean-ups and globals it sets are gone with it. Each child calls
// MessagesToStderr first, because EXPECT_EXIT sees only the standard error stream. The small
// functions below print marks, and their place in that text shows what ran and in which order. The
// log and list tests run in the test process itself and must put back the globals they change.
void ReportScreenAtExit(void)
{
    // Standard output may still hold text in its buffer while standard error does not wait, so
    // without the flush the two could appear in the wrong order.
    fflush(stdout);
    fprintf(stderr, "[screen open at exit: %d, GfxMode %d]", SysScreenIsOpen(), GfxMode);
}

void SayScreen(void) { printf("[screen]"); }
void SayLevel(void)  { printf("[level]"); }
void SayTables(void) { printf("[tables]"); }
void SayFiles(void)  { printf("[files]"); }

}  // namespace

TEST(ProgError, PrintsTheMessageAndExitsWithStatus5)
{
    EXPECT_EXIT({ MessagesToStderr(); ProgError("error opening \"%s\" (%d)", "X.WAD", 42); },
                ::testing::ExitedWithCode(5),
                "\nProgram Error: \\*\\*\\* error opening \"X.WAD\" \\(42\\) \\*\\*\\*\n");
}

TEST(ProgError, LeavesGraphicsModeBeforeEnding)
{
    // The exit with 1 makes the test fail if graphics never started, as there would be nothing to
    // leave. Exit handlers run last registered first, so the report comes before any handler that
    // InitGfx may have set. It therefore shows that ProgError itself closed the screen.
    EXPECT_EXIT({
                    MessagesToStderr();
                    InitGfx();
                    if (GfxMode == 0 || !SysScreenIsOpen())
                        exit(1);
                    atexit(ReportScreenAtExit);
                    ProgError("BUG: something (this is a BUG!)");
                },
                ::testing::ExitedWithCode(5),
                "\nProgram Error: \\*\\*\\* BUG: something \\(this is a BUG!\\) \\*\\*\\*\n"
                "\\[screen open at exit: 0, GfxMode 0\\]");
}

TEST(ProgError, RunsTheRegisteredCleanUpsStageByStageEachOnce)
{
    // The stages are registered backwards, so the marks prove that the stage decides the order and
    // not the registration. The screen stage runs before the message, the others after it.
    // SayLevel is registered three times, twice for its own stage and once for the files stage,
    // yet it runs once, at the earlier stage.
    EXPECT_EXIT({
                    MessagesToStderr();
                    RegisterCleanUp(SayFiles, CLEANUP_FILES);
                    RegisterCleanUp(SayTables, CLEANUP_TABLES);
                    RegisterCleanUp(SayLevel, CLEANUP_LEVEL);
                    RegisterCleanUp(SayLevel, CLEANUP_LEVEL);
                    RegisterCleanUp(SayLevel, CLEANUP_FILES);
                    RegisterCleanUp(SayScreen, CLEANUP_SCREEN);
                    ProgError("stop");
                },
                ::testing::ExitedWithCode(5),
                "^\\[screen\\]\nProgram Error: \\*\\*\\* stop \\*\\*\\*\n"
                "\\[level\\]\\[tables\\]\\[files\\]$");
}

// Each N makes a function of its own. Registering one function again and again would not fill the
// registry, since repeats run only once.
template <int N>
void Nothing(void)
{
}

// The fold over the comma makes one call for each number, in order: Nothing<0>, Nothing<1> and so
// on up to Nothing<16> for a sequence of 17.
template <int... N>
void RegisterNothings(std::integer_sequence<int, N...>, CleanUpStage stage)
{
    (RegisterCleanUp(Nothing<N>, stage), ...);
}

template <int... N>
void RegisterSafeNothings(std::integer_sequence<int, N...>)
{
    (RegisterSafeCleanUp(Nothing<N>), ...);
}

/* A clean-up the registry cannot keep is a fault of the program, never a
   trace left behind unseen. */
TEST(ProgError, ARegistryTooSmallForItsCleanUpsIsABug)
{
    // Seventeen is one more than a stage can hold. Reaching the exit with 0 would mean that the
    // last one was dropped silently or kept, and the status would then fail the test.
    EXPECT_EXIT({
                    MessagesToStderr();
                    RegisterNothings(std::make_integer_sequence<int, 17>(),
                                     CLEANUP_TABLES);
                    printf("[all kept]");
                    exit(0);
                },
                ::testing::ExitedWithCode(5),
                "Program Error: \\*\\*\\* BUG: more than 16 clean-ups registered "
                "for one stage");
    EXPECT_EXIT({
                    MessagesToStderr();
                    RegisterSafeNothings(std::make_integer_sequence<int, 17>());
                    exit(0);
                },
                ::testing::ExitedWithCode(5),
                "BUG: more than 16 safe clean-ups registered");
}

/* The platform's fatal errors end the program as ProgError does, clean-ups
   included; before a handler is installed, with the same words. */
TEST(ProgError, ThePlatformsFatalErrorsAreTheProgramsOwn)
{
    EXPECT_EXIT({
                    MessagesToStderr();
                    RegisterCleanUp(SayFiles, CLEANUP_FILES);
                    SysFatal("cannot write the screenshot %s", "X.PNG");
                },
                ::testing::ExitedWithCode(5),
                "^\nProgram Error: \\*\\*\\* cannot write the screenshot X.PNG "
                "\\*\\*\\*\n\\[files\\]$");
    // With no handler set, the platform prints the same words and ends with the same status, but
    // it knows nothing of the clean-ups. The $ right after the message makes sure that no
    // "[files]" follows.
    EXPECT_EXIT({
                    MessagesToStderr();
                    RegisterCleanUp(SayFiles, CLEANUP_FILES);
                    SysSetFatalHandler(nullptr);
                    SysFatal("end of input events");
                },
                ::testing::ExitedWithCode(5),
                "^\nProgram Error: \\*\\*\\* end of input events \\*\\*\\*\n$");
}

TEST(ProgError, IsWrittenToTheLogInDebugMode)
{
    // The path is made outside the child, so the log can be read once the child has ended.
    std::string path = MakeTempDir("plog") + "/ZAL.LOG";
    EXPECT_EXIT({
                    MessagesToStderr();
                    Debug = 1;
                    logfile = fopen(path.c_str(), "w");
                    LogMessage("before\n");
                    ProgError("cannot go on: %s", "reason");
                },
                ::testing::ExitedWithCode(5), "cannot go on: reason");
    EXPECT_EQ(ReadFileBytes(path), "before\n\nProgram Error: *** cannot go on: reason ***\n");
}

TEST(LogMessage, StampsMessagesBeginningWithAColon)
{
    std::string path = MakeTempDir("log") + "/ZAL.LOG";
    logfile = fopen(path.c_str(), "w");
    ASSERT_NE(logfile, nullptr);
    // An open log is not enough: with Debug at 0 nothing may be written. The call after the fclose
    // checks the other half, Debug set but no log.
    Debug = 0;
    LogMessage(": not written\n");
    Debug = 1;
    LogMessage(": Welcome to ZAL!\n");
    LogMessage("swapping out %lu bytes to %s\n", 4000UL, "/tmp/{ZAL}x");
    LogMessage(":%d\n", 7);
    fclose(logfile);
    // LogMessage goes by this pointer, so it must not be left pointing at a closed file.
    logfile = nullptr;
    LogMessage(": no log open, nothing happens\n");
    Debug = 0;
    std::string stamp = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}";
    std::string log = ReadFileBytes(path);
    // The whole log has to match, so a line written while Debug was 0 would fail it. The stamp
    // goes in front of the colon, and the message without a colon gets none.
    EXPECT_TRUE(std::regex_match(log, std::regex(stamp + ": Welcome to ZAL!\n"
                                                 "swapping out 4000 bytes to /tmp/\\{ZAL\\}x\n" +
                                                 stamp + ":7\n")))
        << log;
}

TEST(AppendItemToList, GrowsANullEndedList)
{
    const char **list = nullptr;
    std::vector<std::string> items;
    // All strings are made before the first is appended, because the list keeps the pointers it is
    // given. A vector still growing would move its strings and leave those pointers dangling.
    for (int i = 0; i < 300; i++)
        items.push_back("item" + std::to_string(i));
    for (const std::string &s : items)
        AppendItemToList(&list, s.c_str());
    // This compares addresses, not text: the list must hold the caller's own pointers, in the
    // order they were added.
    for (size_t i = 0; i < items.size(); i++)
        ASSERT_EQ(list[i], items[i].c_str());
    EXPECT_EQ(list[items.size()], nullptr);
    // Only the array is freed; the strings belong to items.
    FreeMemory(list);
}
