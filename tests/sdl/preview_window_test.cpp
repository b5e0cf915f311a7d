/*
 * preview_window_test.cpp -- the 3D Preview opened from the editor on
 * Freedoom's E1M1 in the real window, driven by real key events from the
 * X server (xdotool, with the server's own key repeat) and read back from
 * what the server shows: the preview's picture is the renderer's, its
 * keys change it as they do headless, a held arrow walks or turns over
 * many frames and stops when let go, even when the keyboard repeats
 * faster than frames are drawn, no frame shows half drawn, and Esc or 3
 * bring the map back.
 *
 * Like sdl_test.cpp it runs under xvfb-run with ZAL_DISPLAY=sdl and skips
 * itself otherwise, and when xdotool is missing or the display is not an
 * X server's.
 */
#include "zal.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/sdl_probe_testing.h"
#include "render/render.h"
#include "support/glyphs.h"
#include "wad/wads.h"
#include "support/testutil.h"
#include "sdl/window_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/* Generous: a loaded machine may take seconds to build the view's nodes
   or draw a frame under the sanitizers. */
const int WaitMs = 30000;

/* The Player 1 start of E1M1, as the headless preview tests have it. */
const int StartThing = 157;
const int StartX = -160, StartY = 304;

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool XdotoolThere(void)
{
    return std::system("command -v xdotool > /dev/null 2>&1") == 0;
}

/* One xdotool command (its X key names: "Up", "Page_Up", "3"); the
   keys go through the X server to the window that has the focus. */
void Xdo(const std::string &args)
{
    int status = std::system(("xdotool " + args).c_str());
    EXPECT_EQ(status, 0) << "xdotool " << args;
}

/* The 640 x 480 screen as the X server shows it. */
struct Shown {
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[(size_t)y * 640 + x]; }
    bool operator==(const Shown &o) const { return rgb == o.rgb; }
};

bool Grab(Shown *s)
{
    s->rgb.assign(640 * 480, 0);
    return SysProbeShownPixels(0, 0, 640, 480, s->rgb.data()) == 0;
}

/* The text of n cells of the screen's font at (x, y), lit on black; '?'
   for a cell that is no character. */
std::string TextAt(const Shown &s, int x, int y, int n)
{
    std::string out;
    for (int i = 0; i < n; i++) {
        char found = '?';
        for (int c = 32; c < 127 && found == '?'; c++) {
            const uint8_t *g = SysFontGlyph((unsigned char)c);
            bool same = true;
            for (int row = 0; row < 8 && same; row++)
                for (int col = 0; col < 8 && same; col++)
                    same = ((g[row] & (0x80 >> col)) != 0)
                           == (s.At(x + 8 * i + col, y + row) != 0);
            if (same)
                found = (char)c;
        }
        out += found;
    }
    return out;
}

/* Whether the text stands anywhere on the screen, in any colour. */
bool ShowsText(const Shown &s, const std::string &text)
{
    int gr, gc;
    FirstLitPixel((unsigned char)text[0], &gr, &gc);
    int w = 8 * (int)text.size();
    for (int y = 0; y + 8 <= 480; y++)
        for (int x = 0; x + w <= 640; x++) {
            uint32_t ink = s.At(x + gc, y + gr);
            bool same = true;
            for (size_t i = 0; i < text.size() && same; i++) {
                const uint8_t *t = SysFontGlyph((unsigned char)text[i]);
                for (int row = 0; row < 8 && same; row++)
                    for (int col = 0; col < 8 && same; col++)
                        same = ((t[row] & (0x80 >> col)) != 0)
                               == (s.At(x + 8 * (int)i + col, y + row) == ink);
            }
            if (same)
                return true;
        }
    return false;
}

/* The preview's title line, read back: where the camera stands. */
struct Title {
    bool ok = false;
    int x = 0, y = 0, facing = 0, eye = 0;
    bool detail = false;
    bool operator==(const Title &o) const
    {
        return ok == o.ok && x == o.x && y == o.y && facing == o.facing
               && eye == o.eye && detail == o.detail;
    }
};

Title TitleOf(const Shown &s)
{
    /* The picture is 40 rows down, so the title stands at row 16. */
    std::string t = TextAt(s, 8, 16, 76);
    Title r;
    unsigned facing = 0;
    r.ok = sscanf(t.c_str(), "3D Preview  (%d, %d) facing %u, eye %d", &r.x,
                  &r.y, &facing, &r.eye) == 4;
    r.facing = (int)facing;
    r.detail = t.find(", double detail") != std::string::npos;
    return r;
}

/* The turn from a to b in degrees, -179 .. 180. */
int Turned(int a, int b)
{
    int d = ((b - a) % 360 + 360) % 360;
    return d > 180 ? d - 360 : d;
}

/* Only the 16 colours of the map's screen. */
bool InMapColours(const Shown &s)
{
    static const uint32_t ega[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
    };
    for (uint32_t v : s.rgb) {
        bool found = false;
        for (uint32_t e : ega)
            found |= v == e;
        if (!found)
            return false;
    }
    return true;
}

/* The map above the info bar, whose free-memory figure is the
   machine's and may change between two drawings. */
bool SameMap(const Shown &a, const Shown &b)
{
    return std::equal(a.rgb.begin(), a.rgb.begin() + 640 * 460, b.rgb.begin());
}

bool NotBlack(const Shown &s)
{
    for (uint32_t v : s.rgb)
        if (v != 0)
            return true;
    return false;
}

class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *d = getenv("ZAL_DISPLAY");
        if (d != nullptr && strcmp(d, "headless") == 0)
            GTEST_SKIP() << "runs under xvfb-run with ZAL_DISPLAY=sdl";
        if (!XdotoolThere())
            GTEST_SKIP() << "xdotool is missing";
        OpenE1M1ForTheWindow();
        ObjectsNeeded(KIND_THING, 0);
        ASSERT_EQ(Things[StartThing].x, StartX);
        ASSERT_EQ(Things[StartThing].y, StartY);
        /* The game's colours as the window shows them: PLAYPAL in the
           6 bits a register keeps, widened again. */
        std::string pal = WadEntryNamed(ReadFileBytes(FreedoomWad()), "PLAYPAL");
        ASSERT_GE(pal.size(), 768u);
        for (int i = 0; i < 256; i++) {
            uint32_t c = 0;
            for (int k = 0; k < 3; k++) {
                uint32_t v = (uint8_t)pal[(size_t)(3 * i + k)] / 4;
                c = c << 8 | (v << 2 | v >> 4);
            }
            Palette[i] = c;
        }
        const char *why = nullptr;
        ASSERT_TRUE(PrepareView(&why)) << (why ? why : "");
        ASSERT_TRUE(CameraAt(StartX, StartY, 0, &Start));
        ForgetView();
        InitGfx();
        CheckMouseDriver();
        opened = true;
        ASSERT_EQ(UseMouse, 1);
        uint32_t rgb;
        if (SysProbeShownPixels(0, 0, 1, 1, &rgb) != 0)
            GTEST_SKIP() << "what the display shows cannot be read (no X server)";
        SysDelay(100);
    }

    void TearDown() override
    {
        if (!opened)
            return;
        TermGfx();
        ForgetView();
        ForgetLevelData();
        Level = nullptr;
        CloseWadFiles();
    }

    /* The 640 x 400 picture the renderer draws from cam (w x h, scaled
       up as the preview shows it), in the window's colours.  Called on
       the main thread, before or after the editor runs. */
    std::vector<uint32_t> Picture(const ViewCamera &cam, int w = 320, int h = 200)
    {
        const char *why = nullptr;
        EXPECT_TRUE(PrepareView(&why));
        std::vector<uint8_t> pic((size_t)w * h);
        RenderView(&cam, pic.data(), w, h, nullptr);
        ForgetView();
        int f = 640 / w;
        std::vector<uint32_t> out(640 * 400);
        for (int y = 0; y < 400; y++)
            for (int x = 0; x < 640; x++)
                out[(size_t)y * 640 + x] = Palette[pic[(size_t)(y / f) * w + x / f]];
        return out;
    }

    ViewCamera Eye(int eye)
    {
        const char *why = nullptr;
        EXPECT_TRUE(PrepareView(&why));
        ViewCamera cam = Start;
        cam.z = ViewFloorAt(cam.x, cam.y) + eye * 65536;
        ForgetView();
        return cam;
    }

    /* The pixels of the picture's place (rows 40 to 439) that differ. */
    static int Differ(const Shown &s, const std::vector<uint32_t> &pic)
    {
        int n = 0;
        for (int y = 0; y < 400; y++)
            for (int x = 0; x < 640; x++)
                n += s.At(x, 40 + y) != pic[(size_t)y * 640 + x];
        return n;
    }

    /*
     * Looks at the screen until it satisfies ok, WaitMs at most; false
     * (with the last look in *s) when it never did.
     */
    static bool WaitFor(Shown *s, const std::function<bool(const Shown &)> &ok)
    {
        auto end = Clock::now() + std::chrono::milliseconds(WaitMs);
        while (Clock::now() < end) {
            if (Grab(s) && ok(*s))
                return true;
            Sleep(5);
        }
        return false;
    }

    /* Waits until the screen has stayed the same for quiet_ms. */
    static bool WaitQuiet(Shown *s, int quiet_ms)
    {
        auto end = Clock::now() + std::chrono::milliseconds(WaitMs);
        Shown last;
        if (!Grab(&last))
            return false;
        auto since = Clock::now();
        while (Clock::now() < end) {
            Sleep(5);
            if (!Grab(s))
                return false;
            if (!(*s == last)) {
                last = *s;
                since = Clock::now();
            } else if (Clock::now() - since >= std::chrono::milliseconds(quiet_ms)) {
                return true;
            }
        }
        return false;
    }

    /* The map settled after the editor opened, the pointer over its
       middle; then Thing 157 made current and the map centred on it,
       as the headless tests do with the same keys. */
    static bool OnTheStartThing(Shown *map)
    {
        Shown first;
        if (!WaitFor(&first, NotBlack) || !WaitQuiet(&first, 300))
            return false;
        int dx, dy;
        if (SysProbeDisplayPlace(ScrCenterX, ScrCenterY, &dx, &dy) != 0)
            return false;
        Xdo("mousemove " + std::to_string(dx) + " " + std::to_string(dy));
        Xdo("key j");
        if (!WaitFor(map, [](const Shown &v) { return ShowsText(v, "Enter a"); }))
            return false;
        Xdo("type " + std::to_string(StartThing));
        Xdo("key Return");
        return WaitFor(map, [&](const Shown &v) {
                   return !ShowsText(v, "Enter a") && !SameMap(v, first);
               })
               && WaitQuiet(map, 300) && InMapColours(*map);
    }

    /* Presses 3 and waits for the preview's first picture; false when it
       never came. */
    bool OpenPreview(Shown *s)
    {
        Xdo("key 3");
        return WaitFor(s, [&](const Shown &v) { return Differ(v, start) == 0; });
    }

    /*
     * Runs the editor on this thread while user plays the user on
     * another; whatever user leaves open, the window's close button ends
     * (it is Esc in the preview and on the map).
     */
    void Run(const std::function<void()> &user)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            user();
            auto end = Clock::now() + std::chrono::milliseconds(WaitMs);
            while (!done && Clock::now() < end) {
                SysProbeClose();
                Sleep(300);
            }
        });
        EditorLoop(1, 1);
        done = true;
        t.join();
    }

    uint32_t Palette[256];
    ViewCamera Start;
    std::vector<uint32_t> start;
    bool opened = false;
};

}  // namespace

/*
 * 3 on the start Thing shows the renderer's picture from it, nothing like
 * the map; Esc brings the same map back, drawn again, and so does 3.
 */
TEST_F(PreviewWindow, ShowsTheRenderersPictureAndEscOr3BringTheMapBack)
{
    start = Picture(Start);
    Run([&] {
        Shown map, s;
        ASSERT_TRUE(OnTheStartThing(&map)) << "the map never settled";
        for (const char *back : {"Escape", "3"}) {
            SCOPED_TRACE(back);
            ASSERT_TRUE(OpenPreview(&s))
                << Differ(s, start) << " pixels are not the renderer's";
            EXPECT_GT(Differ(map, start), 640 * 400 / 2);
            Title t = TitleOf(s);
            EXPECT_TRUE(t.ok && t.x == StartX && t.y == StartY && t.facing == 0
                        && t.eye == 41 && !t.detail);
            Xdo(std::string("key ") + back);
            ASSERT_TRUE(WaitFor(&s, [&](const Shown &v) { return SameMap(v, map); }))
                << "the map did not come back";
            EXPECT_TRUE(InMapColours(s));
        }
    });
    EXPECT_EQ(OrigX, StartX);
    EXPECT_EQ(OrigY, StartY);
}

/*
 * The eye, detail, limits and key-panel keys: each picture is the
 * renderer's for the camera the headless tests expect, and the title
 * says so.  Meanwhile no frame shows the screen half drawn: the title,
 * on every frame of the preview, is never missing.
 */
TEST_F(PreviewWindow, EyeDetailLimitsAndPanelKeysChangeThePicture)
{
    start = Picture(Start);
    const std::vector<uint32_t> up = Picture(Eye(57)), down = Picture(Eye(33)),
                                fine = Picture(Start, 640, 400);
    struct Case {
        const char *keys;               /* xdotool's key names */
        const std::vector<uint32_t> *pic;
        int eye;
        bool detail, limits, panel;
    } cases[] = {
        {"Page_Up Page_Up", &up, 57, false, true, false},
        {"Page_Down Page_Down Page_Down", &down, 33, false, true, false},
        {"Home", &start, 41, false, true, false},
        {"F5", &fine, 41, true, true, false},
        {"d", &start, 41, false, true, false},
        {"l", &start, 41, false, false, false},
        {"l", &start, 41, false, true, false},
        {"F1", nullptr, 41, false, true, true},
        /* The key that closes the panel does nothing else. */
        {"Up", &start, 41, false, true, false},
    };
    std::atomic<bool> watching{false}, stop{false};
    std::atomic<int> looks{0}, untitled{0};
    /* The title's first word, looked at as often as the server lets. */
    std::thread watch([&] {
        std::vector<uint32_t> strip(80 * 8);
        while (!stop) {
            if (watching && SysProbeShownPixels(8, 16, 80, 8, strip.data()) == 0
                && watching) {
                bool lit = false;
                for (uint32_t v : strip)
                    lit |= v != 0;
                looks++;
                untitled += !lit;
            } else {
                Sleep(1);
            }
        }
    });
    Run([&] {
        Shown map, s;
        ASSERT_TRUE(OnTheStartThing(&map)) << "the map never settled";
        ASSERT_TRUE(OpenPreview(&s));
        watching = true;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.keys);
            /* Each key after a pause, the way a frame starts afresh. */
            Sleep(150);
            Xdo(std::string("key --delay 150 ") + c.keys);
            bool ok = WaitFor(&s, [&](const Shown &v) {
                Title t = TitleOf(v);
                return t.ok && t.eye == c.eye && t.detail == c.detail
                       && ShowsText(v, "Visplanes") == c.limits
                       && (c.pic == nullptr || Differ(v, *c.pic) == 0)
                       && ShowsText(v, "3D Preview keys") == c.panel;
            });
            Title t = TitleOf(s);
            EXPECT_TRUE(ok) << "title " << (t.ok ? "eye " + std::to_string(t.eye)
                                                 : std::string("unread"))
                            << (t.detail ? ", double detail" : "") << "; "
                            << (c.pic ? Differ(s, *c.pic) : 0)
                            << " pixels not the renderer's; limits line "
                            << (ShowsText(s, "Visplanes") ? "shown" : "not shown")
                            << ", key panel "
                            << (ShowsText(s, "3D Preview keys") ? "shown" : "not shown");
            if (!ok)
                break;
            EXPECT_EQ(t.x, StartX);
            EXPECT_EQ(t.y, StartY);
            EXPECT_EQ(t.facing, 0);
        }
        watching = false;
        Xdo("key Escape");
        EXPECT_TRUE(WaitFor(&s, [&](const Shown &v) { return SameMap(v, map); }));
    });
    stop = true;
    watch.join();
    EXPECT_GT(looks.load(), 100);
    EXPECT_EQ(untitled.load(), 0) << "frames shown with no title, of " << looks;
}

/*
 * Each arrow held walks or turns the view over many frames, the way the
 * key says (the camera faces east), and once let go the picture stops.
 * Esc then shows the map centred where the walk ended.
 */
TEST_F(PreviewWindow, AHeldArrowMovesOverManyFramesAndStopsWhenLetGo)
{
    start = Picture(Start);
    struct Case {
        const char *key;
        int dx, turn;                   /* the sign of each change */
    } cases[] = {
        {"Up", 1, 0}, {"Down", -1, 0}, {"Left", 0, 1}, {"Right", 0, -1},
    };
    Title last;
    Run([&] {
        Shown map, s;
        ASSERT_TRUE(OnTheStartThing(&map)) << "the map never settled";
        ASSERT_TRUE(OpenPreview(&s));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.key);
            Title before = TitleOf(s);
            ASSERT_TRUE(before.ok);
            Xdo(std::string("keydown ") + c.key);
            /* Five different frames, each a step further the same way. */
            Title prev = before;
            int frames = 0;
            bool ok = WaitFor(&s, [&](const Shown &v) {
                Title t = TitleOf(v);
                if (t.ok && !(t == prev)) {
                    bool onward = c.dx != 0 ? (t.x - prev.x) * c.dx > 0 && t.y == prev.y
                                            : Turned(prev.facing, t.facing) * c.turn > 0
                                                  && t.x == prev.x && t.y == prev.y;
                    EXPECT_TRUE(onward) << "from " << prev.x << "," << prev.y << " "
                                        << prev.facing << " to " << t.x << ","
                                        << t.y << " " << t.facing;
                    prev = t;
                    frames++;
                }
                return frames >= 5;
            });
            Xdo(std::string("keyup ") + c.key);
            EXPECT_TRUE(ok) << frames << " frames moved";
            EXPECT_TRUE(WaitQuiet(&s, 600)) << "the picture goes on changing";
            last = TitleOf(s);
            EXPECT_TRUE(last.ok);
        }
        Xdo("key Escape");
        EXPECT_TRUE(WaitFor(&s, [&](const Shown &v) {
            return InMapColours(v) && NotBlack(v);
        })) << "the map did not come back";
    });
    EXPECT_EQ(OrigX, last.x);
    EXPECT_EQ(OrigY, last.y);
}

/*
 * The keyboard repeating far faster than frames are drawn (every
 * millisecond): the view turns while Left is held, and once it is let go
 * turns on by a few steps at most, not by the 32 or more repeats of 3.5
 * degrees each that would have piled up unread meanwhile.
 */
TEST_F(PreviewWindow, FastRepeatsDoNotRunOnAfterTheKeyIsLetGo)
{
    start = Picture(Start);
    int delay = 0, interval = 0, now_delay = 0, now_interval = 0;
    ASSERT_EQ(SysProbeKeyRepeat(100, 1, &delay, &interval), 0);
    ASSERT_EQ(SysProbeKeyRepeat(100, 1, &now_delay, &now_interval), 0);
    EXPECT_EQ(now_delay, 100);
    EXPECT_EQ(now_interval, 1);
    Run([&] {
        Shown map, s;
        ASSERT_TRUE(OnTheStartThing(&map)) << "the map never settled";
        ASSERT_TRUE(OpenPreview(&s));
        Xdo("keydown Left");
        /* Twenty frames: the repeats have long filled any queue. */
        Title prev = TitleOf(s);
        int frames = 0;
        EXPECT_TRUE(WaitFor(&s, [&](const Shown &v) {
            Title t = TitleOf(v);
            if (t.ok && !(t == prev)) {
                prev = t;
                frames++;
            }
            return frames >= 20;
        }));
        Title held = TitleOf(s);
        Xdo("keyup Left");
        EXPECT_TRUE(WaitQuiet(&s, 600));
        Title after = TitleOf(s);
        ASSERT_TRUE(held.ok && after.ok);
        EXPECT_LT(Turned(held.facing, after.facing), 90)
            << "from " << held.facing << " to " << after.facing;
        Xdo("key Escape");
    });
    SysProbeKeyRepeat(delay, interval, nullptr, nullptr);
}

namespace {

/* The map's own screen, driven the same way. */
using MapWindow = PreviewWindow;

/* Whether a row of the screen (between the 3D box's edges) is the light
   grey of a bar's body. */
bool BarRow(const std::vector<uint32_t> &row)
{
    int grey = 0;
    for (int x = 8; x < 632; x++)
        grey += row[(size_t)x] == 0xAAAAAA;
    return grey >= 624 * 9 / 10;
}

/* The menu bar's row below its underlines and the info bar's above its
   text: every finished map frame has both, drawn last. */
bool HasBars(const Shown &s)
{
    std::vector<uint32_t> menu(s.rgb.begin() + 14 * 640, s.rgb.begin() + 15 * 640),
        info(s.rgb.begin() + 469 * 640, s.rgb.begin() + 470 * 640);
    return BarRow(menu) && BarRow(info);
}

}  // namespace

/*
 * Keys that draw the whole map again (PgUp, PgDn, Home and End scroll it,
 * + and - zoom,
 * Tab changes the mode), each after a rest: each key's last frame is a
 * new map, and no frame the server shows meanwhile lacks the menu bar or
 * the info bar.  The map is mostly black when finished, so a screen
 * cleared to be drawn again shows as a frame without its bars.
 */
TEST_F(MapWindow, NoFrameShowsTheMapHalfDrawnAfterAPause)
{
    const char *keys[] = {"End", "Home", "Page_Up", "Page_Down", "plus", "minus",
                          "minus", "plus", "Tab", "Tab", "Tab", "Tab"};
    std::atomic<bool> watching{false}, stop{false};
    std::atomic<int> looks{0}, barless{0};
    std::thread watch([&] {
        std::vector<uint32_t> menu(640), info(640);
        while (!stop) {
            if (watching && SysProbeShownPixels(0, 14, 640, 1, menu.data()) == 0
                && SysProbeShownPixels(0, 469, 640, 1, info.data()) == 0
                && watching) {
                looks++;
                barless += !BarRow(menu) || !BarRow(info);
            } else {
                Sleep(1);
            }
        }
    });
    Run([&] {
        Shown map, s;
        ASSERT_TRUE(OnTheStartThing(&map)) << "the map never settled";
        ASSERT_TRUE(HasBars(map));
        watching = true;
        Shown before = map;
        for (const char *key : keys) {
            SCOPED_TRACE(key);
            /* Longer than the time between frames a busy program shows. */
            Sleep(300);
            Xdo(std::string("key ") + key);
            bool ok = WaitFor(&s, [&](const Shown &v) {
                return HasBars(v) && !SameMap(v, before);
            });
            EXPECT_TRUE(ok) << "the map did not change";
            if (!ok)
                break;
            EXPECT_TRUE(WaitQuiet(&s, 300));
            EXPECT_TRUE(HasBars(s) && InMapColours(s));
            before = s;
        }
        watching = false;
        Xdo("key Escape");
    });
    stop = true;
    watch.join();
    EXPECT_GT(looks.load(), 100);
    EXPECT_EQ(barless.load(), 0) << "frames shown without their bars, of " << looks;
}

/*
 * The pointer moved right turns the view right (clockwise, the facing
 * goes down) and left turns it left, 32/65536 of a turn a pixel: each
 * picture is the renderer's from that angle.  After Esc the map comes
 * back as it was and its pointer is shown again.
 */
TEST_F(PreviewWindow, ThePointerMovedSidewaysTurnsTheView)
{
    start = Picture(Start);
    int x0, y0, x1, y1;
    ASSERT_EQ(SysProbeDisplayPlace(0, 0, &x0, &y0), 0);
    ASSERT_EQ(SysProbeDisplayPlace(1, 0, &x1, &y1), 0);
    const int f = x1 - x0;              /* display pixels a screen pixel */
    ASSERT_GE(f, 1);
    const uint32_t PixelTurn = 32u << 16;
    struct Case {
        int dx;                         /* screen pixels, right positive */
        std::vector<uint32_t> pic;
    } cases[] = {{40, {}}, {40, {}}, {-120, {}}};
    uint32_t angle = Start.angle;
    for (Case &c : cases) {
        angle -= (uint32_t)c.dx * PixelTurn;
        ViewCamera cam = Start;
        cam.angle = angle;
        c.pic = Picture(cam);
    }
    Run([&] {
        Shown map, s;
        ASSERT_TRUE(OnTheStartThing(&map)) << "the map never settled";
        ASSERT_TRUE(OpenPreview(&s));
        EXPECT_EQ(SysProbeCursorShown(), 0);
        Title prev = TitleOf(s);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.dx);
            Xdo("mousemove_relative -- " + std::to_string(c.dx * f) + " 0");
            bool ok = WaitFor(&s, [&](const Shown &v) { return Differ(v, c.pic) == 0; });
            Title t = TitleOf(s);
            EXPECT_TRUE(ok) << Differ(s, c.pic) << " pixels not the renderer's; facing "
                            << t.facing << " from " << prev.facing;
            int turn = Turned(prev.facing, t.facing);
            int want = -c.dx * 360 / 2048;
            EXPECT_TRUE(t.ok && std::abs(turn - want) <= 1)
                << "turned " << turn << " degrees, not " << want;
            EXPECT_EQ(t.x, StartX);
            EXPECT_EQ(t.y, StartY);
            if (!ok)
                break;
            prev = t;
        }
        Xdo("key Escape");
        ASSERT_TRUE(WaitFor(&s, [&](const Shown &v) { return SameMap(v, map); }))
            << "the map did not come back";
        EXPECT_EQ(SysProbeCursorShown(), 1);
    });
    EXPECT_EQ(OrigX, StartX);
    EXPECT_EQ(OrigY, StartY);
}
