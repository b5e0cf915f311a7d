/*
 * terminal_test.cpp -- zal at a real (pseudo) terminal: listings pause
 * there without any scripting, a pause reads its key without echo, and the
 * terminal gets its line mode and echo back afterwards -- also when the
 * program is killed by a signal in the middle of a pause.
 */
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

class Terminal : public ::testing::Test {
protected:
    int master = -1;
    pid_t pid = -1;
    std::string seen;           /* everything the program wrote */

    void SetUp() override
    {
        std::string dir = MakeTempDir("pty");
        pid = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            setenv("ZAL_DISPLAY", "headless", 1);
            unsetenv("ZAL_CONSOLE_KEYS");
            execl(ZAL_EXE, ZAL_EXE, "-w", FreedoomWad(), (char *)nullptr);
            _exit(127);
        }
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0)
            close(master);
    }

    /* Reads until the output holds text (after 'from'); false on timeout. */
    bool WaitFor(const std::string &text, size_t from = 0)
    {
        time_t start = time(nullptr);
        while (seen.find(text, from) == std::string::npos) {
            if (time(nullptr) - start > 20)
                return false;
            struct pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0)
                continue;
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                return false;
            seen.append(buf, (size_t)n);
        }
        return true;
    }

    void Type(const std::string &s)
    {
        ASSERT_EQ(write(master, s.data(), s.size()), (ssize_t)s.size());
    }

    /* 1 when the terminal is in line mode with echo. */
    int LineMode(void)
    {
        struct termios t;
        if (tcgetattr(master, &t) != 0)
            return -1;
        return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
    }
};

const char kPause[] = "[Q to abort, any other key to continue]";

}  // namespace

TEST_F(Terminal, PauseReadsOneKeyAndGivesTheTerminalBack)
{
    ASSERT_TRUE(WaitFor("[? for help]> "));
    EXPECT_EQ(LineMode(), 1);
    Type("m\n");
    ASSERT_TRUE(WaitFor(kPause));
    EXPECT_EQ(LineMode(), 0);
    size_t mark = seen.size();
    Type("z");
    ASSERT_TRUE(WaitFor(kPause, mark));
    /* The key was not echoed: the wipe follows the prompt directly. */
    EXPECT_EQ(seen.substr(mark, 2), "\r ");
    mark = seen.size();
    Type("q");
    ASSERT_TRUE(WaitFor("[? for help]> ", mark));
    EXPECT_EQ(LineMode(), 1);
    Type("q\n");
    ASSERT_TRUE(WaitFor("Goodbye...", mark));
    int st = 0;
    waitpid(pid, &st, 0);
    pid = -1;
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

/* A key typed before the pause shows answers it: the user typed ahead
   because they know the answer, so it is not thrown away. */
TEST_F(Terminal, KeyTypedAheadAnswersThePause)
{
    ASSERT_TRUE(WaitFor("[? for help]> "));
    size_t mark = seen.size();
    Type("m\nq");
    ASSERT_TRUE(WaitFor(kPause, mark));
    ASSERT_TRUE(WaitFor("[? for help]> ", mark));
    EXPECT_EQ(LineMode(), 1);
}

TEST_F(Terminal, SignalDuringAPauseRestoresTheTerminal)
{
    ASSERT_TRUE(WaitFor("[? for help]> "));
    Type("d playpal\n");
    ASSERT_TRUE(WaitFor("- Q to abort, S to skip this entry"));
    EXPECT_EQ(LineMode(), 0);
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);
    pid = -1;
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM);
    EXPECT_EQ(LineMode(), 1);
}
