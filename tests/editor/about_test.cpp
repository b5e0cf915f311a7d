/*
 * about_test.cpp -- the Help menu's "About ZAL...": a notice with the
 * program's name and version, its licence and where the manual is.
 */
#include "editor/loop_helpers.h"

TEST_F(EditorSession, AboutNamesTheProgramItsLicenceAndTheManual)
{
    ReadLevelData(1, 1);
    Run("key Alt+H\nkey a\nshot " + Shot("about.png") + "\nkey Enter\nkey Esc\n");
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("about.png"), &img));
    const std::string lines[2] = {
        "ZAL " ZAL_VERSION ": DOOM level editor and WAD utility",
        "Free software (GPL 2 or later); manual: README.md in ZAL's sources",
    };
    /* Anywhere on the screen, the second line under the first. */
    bool found = false;
    for (int y = 0; y + 18 < img.height && !found; y++)
        for (int x = 0; x + 8 * (int)lines[1].size() < img.width && !found; x++)
            found = TextAt(img, x, y, lines[0], WHITE)
                    && TextAt(img, x, y + 10, lines[1], WHITE);
    EXPECT_TRUE(found);
}
