/*
 * screen.h -- the headless screen in the object tests: which notice or
 * question an operation showed, the framebuffer for the highlights, and
 * the fixture of the tests on Freedoom's levels.
 *
 * An operation's dialog is recognised by drawing: the screen it left is
 * compared with the screen that Notify or Confirm leaves when called with
 * the expected lines, both on a cleared screen.
 */
#ifndef ZAL_OBJECTS_SCREEN_H
#define ZAL_OBJECTS_SCREEN_H

#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"
#include "ui/menus.h"
#include "support/testutil.h"
#include "objects/fixture.h"
#include "wad/wads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

/* Opens the 640x480 16-colour screen once (colour indices are the
   standard colours) and clears it. */
inline void OpenTestScreen()
{
    if (!SysScreenIsOpen()) {
        VideoMode = 0;
        InitGfx();
    }
    /* Headless tones cost nothing and are logged: tests hear the beeps. */
    Quiet = Quieter = 0;
    UseMouse = 0;
    ClearScreen();
}

inline std::vector<uint8_t> Pixels()
{
    const uint8_t *p = SysScreenPixels();
    return std::vector<uint8_t>(p, p + SysScreenWidth() * SysScreenHeight());
}

/* Runs fn with one key waiting, and checks that it showed exactly the
   dialog given, with that many beeps. */
inline void ExpectDialog(bool question, const char *line1, const char *line2,
                         const char *key, const std::function<void()> &fn,
                         int beeps)
{
    std::string script = std::string("key ") + key + "\n";
    OpenTestScreen();
    SysEventsFromText(script.c_str());
    ForgetTones();
    fn();
    EXPECT_EQ(BeepsHeard(), beeps) << "beeps with \"" << line1 << "\"";
    std::vector<uint8_t> shown = Pixels();

    ClearScreen();
    std::vector<uint8_t> blank = Pixels();
    SysEventsFromText(script.c_str());
    if (question)
        Confirm(-1, -1, line1, line2);
    else
        Notify(-1, -1, line1, line2);
    std::vector<uint8_t> expected = Pixels();
    EXPECT_FALSE(shown == blank) << "no dialog was shown";
    EXPECT_TRUE(shown == expected)
        << "the dialog shown is not \"" << line1 << "\" / \""
        << (line2 ? line2 : "") << "\"";
    SysEventsFromText(nullptr);
    ClearScreen();
}

/* A refusal's notice, which a beep announces. */
inline void ExpectNotice(const char *line1, const char *line2,
                         const std::function<void()> &fn)
{
    ExpectDialog(false, line1, line2, "x", fn, 1);
}

/* A question, asked without a beep. */
inline void ExpectQuestion(const char *line1, const char *line2,
                           const char *answer, const std::function<void()> &fn)
{
    ExpectDialog(true, line1, line2, answer, fn, 0);
}

/* An empty level on the test screen, with Freedoom's IWAD opened by the
   first test and kept open to the end of the program. */
class FreedoomLevelTest : public ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        OpenTestScreen();
        static bool opened = false;
        if (!opened) {
            OpenMainWad(FreedoomWad());
            opened = true;
        }
    }
};

#endif
