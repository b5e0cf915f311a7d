/*
 * dialogs.h -- running the editor's commands with scripted keys in the
 * editobj tests: the debug log captured, and a notice or question checked
 * where it lies on the screen (over whatever menu came before it).
 */
#ifndef ZAL_EDITOBJ_DIALOGS_H
#define ZAL_EDITOBJ_DIALOGS_H

#include "objects/fixture.h"
#include "ui/screen_check.h"
#include "diagnostics/diagnostics.h"
#include "editobj/editobj.h"
#include "platform/keys.h"
#include "ui/menus.h"
#include "level/levels.h"
#include "wad/wads.h"

#include <functional>
#include <string>
#include <vector>

/* An empty level on the cleared headless screen; a script left unread is
   dropped at the end. */
class ScreenLevelTest : public ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        screencheck::OpenScreen();
    }
    void TearDown() override
    {
        SysEventsFromText(nullptr);
        ObjectsTest::TearDown();
    }
};

/* The same with Freedoom's IWAD open and its wall texture and flat names
   read, once for the whole suite. */
class FreedoomNamesTest : public ScreenLevelTest
{
  protected:
    static void SetUpTestSuite()
    {
        OpenMainWad(FreedoomWad());
        ReadWTextureNames();
        ReadFTextureNames();
    }
    static void TearDownTestSuite()
    {
        ForgetWTextureNames();
        ForgetFTextureNames();
        CloseWadFiles();
    }
};

/* The debug log written while fn runs, as text. */
inline std::string LogOf(const std::function<void()> &fn)
{
    FILE *saved = logfile;
    int16_t saveddebug = Debug;
    logfile = tmpfile();
    Debug = 1;
    fn();
    std::string text;
    rewind(logfile);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, logfile)) > 0)
        text.append(buf, n);
    fclose(logfile);
    logfile = saved;
    Debug = saveddebug;
    return text;
}

/* n presses of one key, as script lines. */
inline std::string Keys(int n, const char *key)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += std::string("key ") + key + "\n";
    return s;
}

/*
 * A script followed by an F10 that no test expects to be read, and the
 * check that the keys before it, and only those, were taken.  (Testing for
 * a key once the script is used up ends the program.)
 */
inline void ScriptUpTo(const std::string &script)
{
    screencheck::Script(script + "\nkey F10");
}
inline bool ScriptUsedUp()
{
    return SysKeyWaiting() && SysKeyRead() == PCKEY_F10;
}

/* The pixels of a rectangle, corners included. */
inline std::vector<int> Region(int x1, int y1, int x2, int y2)
{
    std::vector<int> v;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            v.push_back(screencheck::Px(x, y));
    return v;
}

/*
 * Runs fn on a cleared screen with the script, then checks that the box
 * where a centred Notify (or Confirm) with these lines lies shows exactly
 * what that call draws.
 */
inline void ExpectBox(bool question, const char *line1, const char *line2,
                      const std::string &script,
                      const std::function<void()> &fn)
{
    screencheck::OpenScreen();
    screencheck::Script(script);
    fn();
    int len = std::max<int>(question ? 46 : 30, (int)strlen(line1));
    if (line2)
        len = std::max<int>(len, (int)strlen(line2));
    int w = 22 + 8 * len, h = line2 ? 53 : 43;
    int x = (ScrMaxX - w) / 2, y = (ScrMaxY - h) / 2;
    std::vector<int> shown = Region(x, y, x + w, y + h);

    ClearScreen();
    screencheck::Script("key x");
    if (question)
        Confirm(-1, -1, line1, line2);
    else
        Notify(-1, -1, line1, line2);
    EXPECT_TRUE(shown == Region(x, y, x + w, y + h))
        << "the box shown is not \"" << line1 << "\" / \""
        << (line2 ? line2 : "") << "\"";
    SysEventsFromText(nullptr);
    ClearScreen();
}

#endif
