/*
 * backend_sdl.cpp -- the SDL2 back end: a window showing the framebuffer
 * at a whole-number scale, the keyboard turned into PC key words, the
 * mouse in screen pixels, and square-wave tones.
 *
 * Characters come from SDL's text input, so they are the ones the user's
 * keyboard layout types (AltGr included); each gets the key word of the
 * PC key that types it.  Keys that type nothing (Esc, Enter, the cursor
 * and function keys, the keypad) and keys held with Ctrl or the left Alt
 * go by their position through one table.  The right Alt is AltGr on
 * most layouts: it never counts as Alt, so it types instead of opening a
 * menu.
 *
 * The window is shown when a mode opens and hidden when it closes (the
 * text console is used meanwhile).  It cannot be made smaller than the
 * mode; the screen it asks for is its size divided by the largest whole
 * factor at which the mode fits, shown at that factor, centred.  The
 * framebuffer is presented from the polls, at most about 60 times a second
 * and only when it changed, and from long drawing runs about 10 times a
 * second; only the rows that changed since the last frame are converted
 * and uploaded.  Closing the window is pressing Esc.
 *
 * SDL is loaded when a window or a tone first needs it, not linked: its
 * library and the fifty more its drivers bring cost every start a few
 * milliseconds, which the prompt's commands and zal --nodes (run by
 * editors after every save) would pay for nothing.
 */
#include "platform/sys_local.h"
#include "platform/keys.h"

#include <SDL.h>

#include <chrono>
#include <dirent.h>
#include <dlfcn.h>
#include <thread>
#include <string>
#include <vector>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

/*
 * Every SDL function the back end calls, each named once: the table's
 * types come from SDL's own header, so they cannot drift from it.
 */
#define ZAL_SDL_FUNCTIONS(X)                                              \
    X(GetError) X(SetHint) X(InitSubSystem) X(QuitSubSystem) X(Quit)      \
    X(GetCurrentVideoDriver) X(GetDisplayUsableBounds) X(GetTicks64)      \
    X(CreateWindow) X(GetWindowSize) X(SetWindowSize)                     \
    X(SetWindowMinimumSize) X(SetWindowPosition) X(ShowWindow)            \
    X(HideWindow) X(RaiseWindow) X(GetWindowSurface)                      \
    X(UpdateWindowSurface) X(UpdateWindowSurfaceRects) X(LockSurface)     \
    X(UnlockSurface) X(FillRect) X(MapRGB) X(StartTextInput)              \
    X(StopTextInput) X(PumpEvents) X(PollEvent) X(WaitEventTimeout)       \
    X(FlushEvents) X(GetModState) X(WarpMouseInWindow) X(ShowCursor)      \
    X(OpenAudioDevice) X(QueueAudio) X(ClearQueuedAudio)                  \
    X(PauseAudioDevice)

struct SdlFunctions {
#define ZAL_SDL_FIELD(name) decltype(&SDL_##name) name;
    ZAL_SDL_FUNCTIONS(ZAL_SDL_FIELD)
#undef ZAL_SDL_FIELD
};

static SdlFunctions Sdl;                /* filled once SdlLoaded */
static int SdlLoaded;

/* The address of SDL's function name, or NULL with the reason kept in
   why unless it holds one already. */
static void *SdlSymbol(void *lib, const char *name, char *why, size_t whysize)
{
    dlerror();
    void *p = dlsym(lib, name);
    if (p == nullptr && why[0] == '\0') {
        const char *e = dlerror();
        snprintf(why, whysize, "%s", e != nullptr ? e : name);
    }
    return p;
}

/*
 * Loads SDL 2 by the soname of its stable ABI (ZAL_SDL_LIBRARY names
 * another library, so that a test can see the load fail): 0, or -1 with
 * the reason in err.  A failure is final, as a display that cannot open.
 */
static int LoadSdl(char *err, size_t errsize)
{
    static char failed[200];
    if (SdlLoaded)
        return 0;
    if (failed[0] == '\0') {
        const char *name = getenv("ZAL_SDL_LIBRARY");
        if (name == nullptr || name[0] == '\0')
            name = "libSDL2-2.0.so.0";
        char why[160] = "";
        void *lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char *e = dlerror();
            snprintf(why, sizeof why, "%s", e != nullptr ? e : name);
        } else {
            SdlFunctions found;
#define ZAL_SDL_FIND(name)                                                \
            found.name = reinterpret_cast<decltype(found.name)>(          \
                SdlSymbol(lib, "SDL_" #name, why, sizeof why));
            ZAL_SDL_FUNCTIONS(ZAL_SDL_FIND)
#undef ZAL_SDL_FIND
            if (why[0] == '\0') {
                Sdl = found;
                SdlLoaded = 1;
                /* Leave Ctrl+C and kill to the program at the text prompt. */
                Sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
                /* Closing the window is one Esc, not an Esc and a quit too. */
                Sdl.SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
                /* An editor has no reason to keep the screen saver away. */
                Sdl.SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
                atexit(Sdl.Quit);
                return 0;
            }
            dlclose(lib);
        }
        snprintf(failed, sizeof failed, "SDL cannot be loaded (%s)", why);
    }
    snprintf(err, errsize, "%s", failed);
    return -1;
}

static SDL_Window   *Window;
static int ModeW, ModeH;                /* the size of the mode last opened */
static int Shown;                       /* the window is showing a mode */
static int VideoReady;                  /* SDL's video is initialised */
static int Damaged;                     /* the window needs repainting */
static unsigned long PresentedChanges = ~0UL;
static Uint64 LastPresent;
static Uint64 LastAsked;                /* the program last polled or showed */
static int CloseAsked;

/* What the window shows now, to find the rows that changed. */
static std::vector<uint8_t> ShownFrame;
static uint32_t ShownRgb[256];

/* Where the picture was painted last, in window pixels. */
static int PicX, PicY, PicFactor = 1;

/* Keys typed ahead of the program, each with the shift state it was
   pressed with; more than anyone types between two polls. */
static uint16_t KeyQueue[32];
static int ShiftQueue[32];
static int KeyHead, KeyCount;
/* The key just pressed made its key word already: the character it may
   also type (Alt+F's "f", the keypad's digits) is not a second key. */
static int SwallowText;
/* The shift state of the last key press, for the text it types, and
   whether that press was the key's repeat. */
static int TextShift;
static int TextRepeat;

static int LiveX, LiveY, LiveButtons;
static int LiveWheel;                   /* clicks not yet read */
static int PointerIn;                   /* the pointer is in the window */
static int EventShift = -1;             /* as of the last key event; -1 none */
static int MotionShift;                 /* held while the pointer moved */
static int ReadMotionShift;             /* that, at the last mouse read */
static int RawX, RawY;                  /* where, in window pixels */

static SDL_AudioDeviceID Audio;
static int AudioTried;
static int AudioRate;

/* The largest whole scale at which w x h fits the desktop, at least 1. */
static int FitScale(int w, int h)
{
    SDL_Rect usable;
    if (Sdl.GetDisplayUsableBounds(0, &usable) != 0)
        return 1;
    int s = 1;
    while (w * (s + 1) <= usable.w && h * (s + 1) <= usable.h - 40)
        s++;
    return s;
}

/* The largest whole factor at which w x h fits the window, at least 1. */
static int FactorIn(int winw, int winh, int w, int h)
{
    int f = 1;
    while (w * (f + 1) <= winw && h * (f + 1) <= winh)
        f++;
    return f;
}

static void WindowSize(int *w, int *h)
{
    Sdl.GetWindowSize(Window, w, h);
}

/*
 * Where the screen's picture sits in a window of ww x wh: the factor and
 * the top-left corner, centred; a picture larger than the window (a
 * window manager may make it smaller than the mode) from the corner.
 */
static void Placement(int ww, int wh, int *f, int *px, int *py)
{
    int w = SysScreenWidth(), h = SysScreenHeight();
    if (w <= 0 || h <= 0) {
        *f = 1;
        *px = *py = 0;
        return;
    }
    *f = FactorIn(ww, wh, w, h);
    *px = (ww - w * *f) / 2;
    *py = (wh - h * *f) / 2;
    if (*px < 0)
        *px = 0;
    if (*py < 0)
        *py = 0;
}

/* The picture's place in the window as it is now. */
static void PlacementNow(int *f, int *px, int *py)
{
    int ww = 0, wh = 0;
    if (Window != nullptr)
        WindowSize(&ww, &wh);
    Placement(ww, wh, f, px, py);
}

/*
 * Whether the video driver can show a window to a user.  SDL falls back
 * to an offscreen driver when there is no X or Wayland display, and a
 * window there is one nobody sees or types into.
 */
static int VideoUsable(char *err, size_t errsize)
{
    const char *asked = getenv("SDL_VIDEODRIVER");
    const char *driver = Sdl.GetCurrentVideoDriver();
    if (driver == nullptr)
        driver = "";
    if ((strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0
         || strcmp(driver, "evdev") == 0)
        && (asked == nullptr || strcasecmp(asked, driver) != 0)) {
        const char *x = getenv("DISPLAY");
        if (x != nullptr)
            snprintf(err, errsize, "the X display \"%s\" cannot be opened", x);
        else
            snprintf(err, errsize, "there is no X or Wayland display to show "
                     "a window on");
        return 0;
    }
    return 1;
}

static int InitVideo(char *err, size_t errsize)
{
    static char failed[200];
    if (VideoReady)
        return 0;
    if (failed[0] != '\0') {
        snprintf(err, errsize, "%s", failed);
        return -1;
    }
    if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr
        && getenv("SDL_VIDEODRIVER") == nullptr) {
        snprintf(failed, sizeof failed, "there is no X or Wayland display "
                 "(DISPLAY and WAYLAND_DISPLAY are not set)");
    } else if (LoadSdl(failed, sizeof failed) != 0) {
        /* the reason is in failed */
    } else if (Sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
        snprintf(failed, sizeof failed, "%s", Sdl.GetError());
    } else if (!VideoUsable(failed, sizeof failed)) {
        Sdl.QuitSubSystem(SDL_INIT_VIDEO);
    } else {
        /* On X the window's own pixels, shared with the server, rather
           than a renderer's texture (under a virtual X server a software
           OpenGL's many threads): the picture changes a few rows at a
           time.  Other systems have no such pixels; SDL chooses there. */
        if (strcmp(Sdl.GetCurrentVideoDriver(), "x11") == 0)
            Sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        VideoReady = 1;
        return 0;
    }
    snprintf(err, errsize, "%s", failed);
    return -1;
}

static int SdlAvailable(char *err, size_t errsize)
{
    return InitVideo(err, errsize) == 0;
}

static int SdlOpen(int width, int height, char *err, size_t errsize)
{
    if (InitVideo(err, errsize) != 0)
        return -1;
    if (Window == nullptr) {
        int scale = FitScale(width, height);
        Window = Sdl.CreateWindow("ZAL", SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width * scale,
                                  height * scale, SDL_WINDOW_RESIZABLE);
        if (Window == nullptr) {
            snprintf(err, errsize, "%s", Sdl.GetError());
            return -1;
        }
        Sdl.SetWindowMinimumSize(Window, width, height);
    } else if (width != ModeW || height != ModeH) {
        int scale = FitScale(width, height);
        Sdl.SetWindowMinimumSize(Window, width, height);
        Sdl.SetWindowSize(Window, width * scale, height * scale);
        Sdl.SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED);
    }
    ModeW = width;
    ModeH = height;
    Sdl.ShowWindow(Window);
    Sdl.RaiseWindow(Window);
    Sdl.StartTextInput();
    Shown = 1;
    Damaged = 1;
    KeyCount = 0;
    return 0;
}

/* The screen the window asks for: its size over the largest whole factor
   at which the mode fits, never smaller than the mode. */
static void SdlScreenSize(int modew, int modeh, int *w, int *h)
{
    *w = modew;
    *h = modeh;
    if (Window == nullptr || modew <= 0 || modeh <= 0)
        return;
    int ww, wh;
    WindowSize(&ww, &wh);
    int f = FactorIn(ww, wh, modew, modeh);
    if (ww / f > modew)
        *w = ww / f;
    if (wh / f > modeh)
        *h = wh / f;
}

static void SdlClose(void)
{
    if (Window != nullptr)
        Sdl.HideWindow(Window);
    if (VideoReady)
        Sdl.StopTextInput();
    Shown = 0;
    KeyCount = 0;
    LiveButtons = 0;
    LiveWheel = 0;
}

/*
 * Writes screen rows y0..y1 - 1, columns x0..x1 - 1, through the palette
 * into the window's surface at the picture's factor; the rectangle it
 * covers in the window goes into *r.  The table lookup is the whole cost
 * of a row; the factor's other copies of it are memcpy's.
 */
static void PaintRows(SDL_Surface *surf, const uint8_t *src, int w,
                      const uint32_t *pix, int x0, int x1, int y0, int y1,
                      SDL_Rect *r)
{
    int f = PicFactor;
    int bpp = surf->format->BytesPerPixel;
    int span = (x1 - x0) * f;
    for (int y = y0; y < y1; y++) {
        const uint8_t *s = src + (size_t)y * w;
        uint8_t *row = (uint8_t *)surf->pixels
                       + (size_t)(PicY + y * f) * surf->pitch
                       + (size_t)(PicX + x0 * f) * bpp;
        if (bpp == 4) {
            uint32_t *d = (uint32_t *)row;
            if (f == 1) {
                for (int x = x0; x < x1; x++)
                    *d++ = pix[s[x]];
            } else {
                for (int x = x0; x < x1; x++) {
                    uint32_t c = pix[s[x]];
                    for (int k = 0; k < f; k++)
                        *d++ = c;
                }
            }
        } else {
            uint8_t *d = row;
            for (int x = x0; x < x1; x++)
                for (int k = 0; k < f; k++, d += bpp)
                    memcpy(d, &pix[s[x]], (size_t)bpp);
        }
        for (int k = 1; k < f; k++)
            memcpy(row + (size_t)k * surf->pitch, row, (size_t)span * bpp);
    }
    r->x = PicX + x0 * f;
    r->y = PicY + y0 * f;
    r->w = span;
    r->h = (y1 - y0) * f;
}

/* The first and one past the last column in which the two rows differ;
   0, 0 when they are the same. */
static void ChangedColumns(const uint8_t *a, const uint8_t *b, int w, int *x0,
                           int *x1)
{
    int lo = 0, hi = w;
    while (lo < w && a[lo] == b[lo])
        lo++;
    if (lo == w) {
        *x0 = *x1 = 0;
        return;
    }
    while (hi > lo && a[hi - 1] == b[hi - 1])
        hi--;
    *x0 = lo;
    *x1 = hi;
}

static void SdlPresent(int how)
{
    const uint8_t *src = SysScreenPixels();
    if (!Shown || src == nullptr)
        return;
    Uint64 now = Sdl.GetTicks64();
    /* A program busy drawing is one that has not asked for input for a
       while: a frame begun after a pause (a screen cleared, then drawn)
       is not shown half done. */
    if (how != PRESENT_BUSY)
        LastAsked = now;
    if (!Damaged && PresentedChanges == SysScreenChanges)
        return;
    Uint64 gap = how == PRESENT_POLL ? 16 : how == PRESENT_BUSY ? 100 : 0;
    if (now - LastPresent < gap || (how == PRESENT_BUSY && now - LastAsked < gap))
        return;
    if (how == PRESENT_BUSY)
        Sdl.PumpEvents();

    SDL_Surface *surf = Sdl.GetWindowSurface(Window);
    if (surf == nullptr || surf->format->BytesPerPixel < 2)
        return;
    int w = SysScreenWidth(), h = SysScreenHeight();
    int f, px, py;
    Placement(surf->w, surf->h, &f, &px, &py);
    /* A picture larger than the window shows its top-left part. */
    int vw = w * f > surf->w ? surf->w / f : w;
    int vh = h * f > surf->h ? surf->h / f : h;
    uint32_t rgb[256], pix[256];
    SysScreenRgb(rgb);
    for (int i = 0; i < 256; i++)
        pix[i] = Sdl.MapRGB(surf->format, (Uint8)(rgb[i] >> 16),
                            (Uint8)(rgb[i] >> 8), (Uint8)rgb[i]);
    size_t size = (size_t)w * (size_t)h;
    int whole = Damaged || f != PicFactor || px != PicX || py != PicY
                || ShownFrame.size() != size
                || memcmp(rgb, ShownRgb, sizeof rgb) != 0;
    PicFactor = f;
    PicX = px;
    PicY = py;
    if (SDL_MUSTLOCK(surf) && Sdl.LockSurface(surf) != 0)
        return;
    std::vector<SDL_Rect> rects;
    if (whole) {
        Sdl.FillRect(surf, nullptr, Sdl.MapRGB(surf->format, 0, 0, 0));
        SDL_Rect r;
        PaintRows(surf, src, w, pix, 0, vw, 0, vh, &r);
        ShownFrame.assign(src, src + size);
        memcpy(ShownRgb, rgb, sizeof rgb);
    } else {
        /* Runs of changed rows, each painted across the columns that
           changed in any of them. */
        for (int y = 0; y < vh;) {
            int x0, x1;
            ChangedColumns(src + (size_t)y * w, ShownFrame.data() + (size_t)y * w,
                           w, &x0, &x1);
            if (x0 == x1) {
                y++;
                continue;
            }
            int y1 = y + 1;
            for (; y1 < vh; y1++) {
                int a, b;
                ChangedColumns(src + (size_t)y1 * w,
                               ShownFrame.data() + (size_t)y1 * w, w, &a, &b);
                if (a == b)
                    break;
                if (a < x0) x0 = a;
                if (b > x1) x1 = b;
            }
            if (x1 > vw)
                x1 = vw;
            if (x0 < x1) {
                SDL_Rect r;
                PaintRows(surf, src, w, pix, x0, x1, y, y1, &r);
                rects.push_back(r);
            }
            y = y1;
        }
        memcpy(ShownFrame.data(), src, size);
    }
    if (SDL_MUSTLOCK(surf))
        Sdl.UnlockSurface(surf);
    PresentedChanges = SysScreenChanges;
    if (whole)
        Sdl.UpdateWindowSurface(Window);
    else if (!rects.empty())
        Sdl.UpdateWindowSurfaceRects(Window, rects.data(), (int)rects.size());
    else
        return;
    Damaged = 0;
    LastPresent = Sdl.GetTicks64();
}

/*
 * A key held repeats; a repeat of one still waiting unread is dropped, or
 * a reader slower than the keyboard would go on taking the pile of them
 * long after the key was let go.
 */
static void Push(uint16_t key, int shift, int repeat)
{
    for (int i = 0; repeat && i < KeyCount; i++) {
        int at = (KeyHead + i) % 32;
        if (KeyQueue[at] == key && ShiftQueue[at] == shift)
            return;
    }
    if (KeyCount < (int)(sizeof KeyQueue / sizeof KeyQueue[0])) {
        KeyQueue[(KeyHead + KeyCount) % 32] = key;
        ShiftQueue[(KeyHead + KeyCount) % 32] = shift;
        KeyCount++;
    }
}

/* The PC's shift state bits of SDL's modifiers; the right Alt is AltGr. */
static int ShiftBits(unsigned m)
{
    int s = 0;
    if (m & KMOD_RSHIFT) s |= 0x01;
    if (m & KMOD_LSHIFT) s |= 0x02;
    if (m & KMOD_CTRL)   s |= 0x04;
    if (m & KMOD_LALT)   s |= 0x08;
    if (m & KMOD_SCROLL) s |= 0x10;
    return s;
}

/*
 * The translation table: an SDL key position to the PC scan code of the
 * key in that place.  Keypad keys give their cursor keys whatever Num
 * Lock says; the keypad's other keys have words of their own.
 */
struct SdlKey {
    SDL_Scancode sdl;
    uint8_t      scan;          /* PC scan code, 0: see word */
    uint16_t     word;          /* fixed key word for keys keys.cpp lacks */
};

static const SdlKey SdlKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, 0},
    {SDL_SCANCODE_1, 0x02, 0}, {SDL_SCANCODE_2, 0x03, 0},
    {SDL_SCANCODE_3, 0x04, 0}, {SDL_SCANCODE_4, 0x05, 0},
    {SDL_SCANCODE_5, 0x06, 0}, {SDL_SCANCODE_6, 0x07, 0},
    {SDL_SCANCODE_7, 0x08, 0}, {SDL_SCANCODE_8, 0x09, 0},
    {SDL_SCANCODE_9, 0x0A, 0}, {SDL_SCANCODE_0, 0x0B, 0},
    {SDL_SCANCODE_MINUS, 0x0C, 0}, {SDL_SCANCODE_EQUALS, 0x0D, 0},
    {SDL_SCANCODE_BACKSPACE, 0x0E, 0}, {SDL_SCANCODE_TAB, 0x0F, 0},
    {SDL_SCANCODE_Q, 0x10, 0}, {SDL_SCANCODE_W, 0x11, 0},
    {SDL_SCANCODE_E, 0x12, 0}, {SDL_SCANCODE_R, 0x13, 0},
    {SDL_SCANCODE_T, 0x14, 0}, {SDL_SCANCODE_Y, 0x15, 0},
    {SDL_SCANCODE_U, 0x16, 0}, {SDL_SCANCODE_I, 0x17, 0},
    {SDL_SCANCODE_O, 0x18, 0}, {SDL_SCANCODE_P, 0x19, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, 0}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B, 0},
    {SDL_SCANCODE_RETURN, 0x1C, 0},
    {SDL_SCANCODE_A, 0x1E, 0}, {SDL_SCANCODE_S, 0x1F, 0},
    {SDL_SCANCODE_D, 0x20, 0}, {SDL_SCANCODE_F, 0x21, 0},
    {SDL_SCANCODE_G, 0x22, 0}, {SDL_SCANCODE_H, 0x23, 0},
    {SDL_SCANCODE_J, 0x24, 0}, {SDL_SCANCODE_K, 0x25, 0},
    {SDL_SCANCODE_L, 0x26, 0}, {SDL_SCANCODE_SEMICOLON, 0x27, 0},
    {SDL_SCANCODE_APOSTROPHE, 0x28, 0}, {SDL_SCANCODE_GRAVE, 0x29, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B, 0},
    {SDL_SCANCODE_Z, 0x2C, 0}, {SDL_SCANCODE_X, 0x2D, 0},
    {SDL_SCANCODE_C, 0x2E, 0}, {SDL_SCANCODE_V, 0x2F, 0},
    {SDL_SCANCODE_B, 0x30, 0}, {SDL_SCANCODE_N, 0x31, 0},
    {SDL_SCANCODE_M, 0x32, 0}, {SDL_SCANCODE_COMMA, 0x33, 0},
    {SDL_SCANCODE_PERIOD, 0x34, 0}, {SDL_SCANCODE_SLASH, 0x35, 0},
    {SDL_SCANCODE_SPACE, 0x39, 0},
    {SDL_SCANCODE_F1, 0x3B, 0}, {SDL_SCANCODE_F2, 0x3C, 0},
    {SDL_SCANCODE_F3, 0x3D, 0}, {SDL_SCANCODE_F4, 0x3E, 0},
    {SDL_SCANCODE_F5, 0x3F, 0}, {SDL_SCANCODE_F6, 0x40, 0},
    {SDL_SCANCODE_F7, 0x41, 0}, {SDL_SCANCODE_F8, 0x42, 0},
    {SDL_SCANCODE_F9, 0x43, 0}, {SDL_SCANCODE_F10, 0x44, 0},
    {SDL_SCANCODE_HOME, 0x47, 0}, {SDL_SCANCODE_UP, 0x48, 0},
    {SDL_SCANCODE_PAGEUP, 0x49, 0}, {SDL_SCANCODE_LEFT, 0x4B, 0},
    {SDL_SCANCODE_RIGHT, 0x4D, 0}, {SDL_SCANCODE_END, 0x4F, 0},
    {SDL_SCANCODE_DOWN, 0x50, 0}, {SDL_SCANCODE_PAGEDOWN, 0x51, 0},
    {SDL_SCANCODE_INSERT, 0x52, 0}, {SDL_SCANCODE_DELETE, 0x53, 0},
    {SDL_SCANCODE_KP_7, 0x47, 0}, {SDL_SCANCODE_KP_8, 0x48, 0},
    {SDL_SCANCODE_KP_9, 0x49, 0}, {SDL_SCANCODE_KP_4, 0x4B, 0},
    {SDL_SCANCODE_KP_6, 0x4D, 0}, {SDL_SCANCODE_KP_1, 0x4F, 0},
    {SDL_SCANCODE_KP_2, 0x50, 0}, {SDL_SCANCODE_KP_3, 0x51, 0},
    {SDL_SCANCODE_KP_0, 0x52, 0}, {SDL_SCANCODE_KP_PERIOD, 0x53, 0},
    {SDL_SCANCODE_KP_ENTER, 0x1C, 0},
    {SDL_SCANCODE_KP_5, 0, 0x4C00},
    {SDL_SCANCODE_KP_PLUS, 0, 0x4E2B}, {SDL_SCANCODE_KP_MINUS, 0, 0x4A2D},
    {SDL_SCANCODE_KP_MULTIPLY, 0, 0x372A}, {SDL_SCANCODE_KP_DIVIDE, 0, 0x352F},
};

/*
 * A key press as the PC key word, or 0 when it makes none here: a key that
 * types a character, pressed without Ctrl or the left Alt, makes its word
 * from the text input that follows.  *swallow is set when that text, if
 * any comes, is not a key of its own.
 */
static uint16_t TranslateKey(const SDL_Keysym &k, int *swallow)
{
    *swallow = 0;
    const SdlKey *row = nullptr;
    int ctrl = (k.mod & KMOD_CTRL) != 0;
    int alt = (k.mod & KMOD_LALT) != 0;
    /* Letters follow the keyboard's layout, the rest their position. */
    if (k.sym >= 'a' && k.sym <= 'z')
        for (const SdlKey &r : SdlKeys)
            if (r.sdl == SDL_SCANCODE_A + (k.sym - 'a'))
                row = &r;
    if (row == nullptr)
        for (const SdlKey &r : SdlKeys)
            if (r.sdl == k.scancode)
                row = &r;
    if (row == nullptr)
        return 0;
    int types = row->word == 0 && (SysPcKeyWord(row->scan, 0) & 0xFF) >= ' ';
    if (types && !ctrl && !alt)
        return 0;
    *swallow = 1;
    int mods = 0;
    if (alt)
        mods |= PCMOD_ALT;
    if (ctrl)
        mods |= PCMOD_CTRL;
    int shift = (k.mod & KMOD_SHIFT) != 0;
    if (row->word != 0)
        return (mods & PCMOD_ALT) ? (uint16_t)(row->word & 0xFF00) : row->word;
    if ((k.mod & KMOD_CAPS) && k.sym >= 'a' && k.sym <= 'z')
        shift = !shift;
    if (shift)
        mods |= PCMOD_SHIFT;
    return SysPcKeyWord(row->scan, mods);
}

/*
 * Typed text: each printable ASCII character becomes the key word of the
 * PC key that types it ('-' is 0x0C2D on every layout).  Characters the
 * PC's key words cannot carry are dropped.
 */
static void PushText(const char *utf8, int shift, int repeat)
{
    for (const unsigned char *p = (const unsigned char *)utf8; *p; p++) {
        if (*p >= 0x80)
            continue;           /* a byte of a character beyond ASCII */
        int scan = SysPcScanOfChar(*p);
        if (*p >= ' ' && *p < 127 && scan != 0)
            Push((uint16_t)(scan << 8 | *p), shift, repeat);
    }
}

static int MouseBit(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:   return 1;
    case SDL_BUTTON_RIGHT:  return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default:                return 0;
    }
}

/* A position in window pixels as a screen pixel (floor division, so the
   border left of the picture is outside it). */
static void ToScreen(int wx, int wy)
{
    RawX = wx;
    RawY = wy;
    int f, px, py;
    PlacementNow(&f, &px, &py);
    int dx = wx - px, dy = wy - py;
    LiveX = dx >= 0 ? dx / f : -((-dx + f - 1) / f);
    LiveY = dy >= 0 ? dy / f : -((-dy + f - 1) / f);
}

static void Handle(const SDL_Event &e)
{
    switch (e.type) {
    case SDL_QUIT:
        CloseAsked = 1;
        Push(PCKEY_ESC, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            CloseAsked = 1;
            Push(PCKEY_ESC, 0, 0);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED
                   || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            Damaged = 1;
        } else if (e.window.event == SDL_WINDOWEVENT_ENTER) {
            PointerIn = 1;
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
            PointerIn = 0;
        }
        break;
    case SDL_KEYUP:
        EventShift = ShiftBits(e.key.keysym.mod);
        break;
    case SDL_KEYDOWN:
        SwallowText = 0;
        TextShift = ShiftBits(e.key.keysym.mod);
        TextRepeat = e.key.repeat;
        EventShift = TextShift;
        if (Shown) {
            uint16_t key = TranslateKey(e.key.keysym, &SwallowText);
            if (key != 0)
                Push(key, TextShift, TextRepeat);
        }
        break;
    case SDL_TEXTINPUT:
        if (Shown && !SwallowText)
            PushText(e.text.text, TextShift, TextRepeat);
        SwallowText = 0;
        break;
    case SDL_MOUSEMOTION:
        /* Motion comes only while the pointer is over the window (or a
           button held on it keeps it). */
        PointerIn = 1;
        ToScreen(e.motion.x, e.motion.y);
        MotionShift |= EventShift >= 0 ? EventShift : ShiftBits(Sdl.GetModState());
        break;
    case SDL_MOUSEBUTTONDOWN:
        ToScreen(e.button.x, e.button.y);
        LiveButtons |= MouseBit(e.button.button);
        MotionShift |= EventShift >= 0 ? EventShift : ShiftBits(Sdl.GetModState());
        break;
    case SDL_MOUSEBUTTONUP:
        ToScreen(e.button.x, e.button.y);
        LiveButtons &= ~MouseBit(e.button.button);
        MotionShift |= EventShift >= 0 ? EventShift : ShiftBits(Sdl.GetModState());
        break;
    case SDL_MOUSEWHEEL:
        if (Shown)
            LiveWheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                             ? -e.wheel.y : e.wheel.y;
        break;
    default:
        break;
    }
}

/* Takes the window system's events, waiting up to wait_ms for one. */
static void Gather(int wait_ms)
{
    if (!VideoReady) {
        if (wait_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        return;
    }
    SDL_Event e;
    int any = 0;
    while (Sdl.PollEvent(&e)) {
        Handle(e);
        any = 1;
    }
    if (!any && wait_ms > 0 && Sdl.WaitEventTimeout(&e, wait_ms))
        Handle(e);
}

/* A close seen while the program waited is kept for its next poll: a
   running script must hear of it. */
static int SdlPump(int wait_ms)
{
    Gather(wait_ms);
    int asked = CloseAsked;
    CloseAsked = 0;
    return asked;
}

static int SdlKeyWaiting(void)
{
    return KeyCount > 0;
}

/*
 * The wheel belongs to the mouse's reads: turns that no mouse read took
 * by the time a key is read were made while the program waited for keys
 * (a dialog), were meant for nothing, and are dropped.
 */
static uint16_t SdlKeyRead(int *shift)
{
    while (KeyCount == 0) {
        if (!Shown) {
            *shift = 0;
            return PCKEY_ESC;
        }
        SdlPresent(PRESENT_POLL);
        SdlPump(10);
    }
    LiveWheel = 0;
    uint16_t key = KeyQueue[KeyHead];
    *shift = ShiftQueue[KeyHead];
    KeyHead = (KeyHead + 1) % 32;
    KeyCount--;
    return key;
}

/* Without a window no key can be held for ZAL: SDL is not asked, so that
   the prompt does not load it. */
static int HeldNow(void)
{
    return VideoReady ? ShiftBits(Sdl.GetModState()) : 0;
}

static int SdlShiftState(void)
{
    return HeldNow();
}

static int SdlHasMouse(void)
{
    return 1;
}

static void SdlMouseGet(int *x, int *y, int *buttons)
{
    *x = LiveX;
    *y = LiveY;
    *buttons = LiveButtons;
    ReadMotionShift = MotionShift;
    MotionShift = 0;
}

/* Shift held at any moment the pointer moved or a button changed before
   the last mouse read, or now: the events of one poll may hold a Shift
   pressed and let go. */
static int SdlPointerShift(void)
{
    return ReadMotionShift | HeldNow();
}

static int SdlWheelRead(void)
{
    int n = LiveWheel;
    LiveWheel = 0;
    return n;
}

static void SdlMouseWarp(int x, int y)
{
    LiveX = x;
    LiveY = y;
    if (!Shown)
        return;
    /* From screen pixels to the window's own, the middle of the pixel. */
    int f, px, py;
    PlacementNow(&f, &px, &py);
    Sdl.WarpMouseInWindow(Window, px + x * f + f / 2, py + y * f + f / 2);
}

/* The pointer is over the window and, there, over the picture. */
static int SdlPointerInside(void)
{
    if (!Shown || !PointerIn)
        return 0;
    int f, px, py;
    PlacementNow(&f, &px, &py);
    return RawX >= px && RawY >= py && RawX < px + SysScreenWidth() * f
           && RawY < py + SysScreenHeight() * f;
}

static void SdlPointerVisible(int on)
{
    if (VideoReady)
        Sdl.ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

/* Waits while keeping the window shown and its events gathered. */
static void SdlDelay(int msec)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        if (now >= end)
            break;
        SdlPresent(PRESENT_POLL);
        long left = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - now).count() + 1;
        Gather(left < 10 ? (int)left : 10);
    }
}

/*
 * Whether any sound output can be there: a sound server's socket or a
 * playback device of the kernel.  Without one, SDL's ALSA driver fills the
 * console with errors before failing, so ZAL does not ask it and its tones
 * are silent waits.  A driver named in SDL_AUDIODRIVER is always tried.
 */
static int SoundOutputPresent(void)
{
    if (getenv("SDL_AUDIODRIVER") != nullptr || getenv("PULSE_SERVER") != nullptr)
        return 1;
    const char *run = getenv("XDG_RUNTIME_DIR");
    if (run != nullptr) {
        std::string dir(run);
        if (access((dir + "/pulse/native").c_str(), F_OK) == 0 ||
            access((dir + "/pipewire-0").c_str(), F_OK) == 0)
            return 1;
    }
    int found = 0;
    if (DIR *d = opendir("/dev/snd")) {
        while (dirent *e = readdir(d))
            if (strncmp(e->d_name, "pcmC", 4) == 0 &&
                e->d_name[strlen(e->d_name) - 1] == 'p')
                found = 1;
        closedir(d);
    }
    return found;
}

static void OpenAudio(void)
{
    AudioTried = 1;
    char err[200];
    if (!SoundOutputPresent() || LoadSdl(err, sizeof err) != 0)
        return;
    if (Sdl.InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    SDL_AudioSpec want = {}, have;
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    Audio = Sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (Audio != 0)
        AudioRate = have.freq;
}

static void SdlTone(int freq, int msec)
{
    if (!AudioTried)
        OpenAudio();
    if (Audio != 0 && freq > 0) {
        int n = (int)((long)AudioRate * msec / 1000);
        int16_t *samples = new int16_t[(size_t)n > 0 ? (size_t)n : 1];
        for (int i = 0; i < n; i++) {
            long phase = (long)i * freq * 2 / AudioRate;
            samples[i] = (phase & 1) ? -3000 : 3000;
        }
        Sdl.ClearQueuedAudio(Audio);
        Sdl.QueueAudio(Audio, samples, (Uint32)(n * sizeof(int16_t)));
        delete[] samples;
        Sdl.PauseAudioDevice(Audio, 0);
        SdlDelay(msec);
        Sdl.PauseAudioDevice(Audio, 1);
        Sdl.ClearQueuedAudio(Audio);
        return;
    }
    SdlDelay(msec);
}

/* What the kernel says could be handed out without swapping. */
static unsigned long SdlFreeMemory(void)
{
    FILE *f = fopen("/proc/meminfo", "r");
    unsigned long kb = 0;
    if (f != nullptr) {
        char line[128];
        while (fgets(line, sizeof line, f))
            if (sscanf(line, "MemAvailable: %lu kB", &kb) == 1)
                break;
        fclose(f);
    }
    return kb * 1024UL;
}

static void SdlWindowShown(int on)
{
    if (Window == nullptr || !Shown)
        return;
    if (on) {
        Sdl.ShowWindow(Window);
        Sdl.RaiseWindow(Window);
        Damaged = 1;
    } else {
        Sdl.HideWindow(Window);
    }
    /* What was typed at another program is not meant for this one. */
    Sdl.PumpEvents();
    Sdl.FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    KeyCount = 0;
    LiveButtons = 0;
    LiveWheel = 0;
}

const SysBackend SysSdlBackend = {
    "sdl",
    SdlOpen, SdlClose, SdlPresent, SdlPump,
    SdlKeyWaiting, SdlKeyRead, SdlShiftState,
    SdlHasMouse, SdlMouseGet, SdlMouseWarp,
    SdlPointerVisible, SdlTone, SdlDelay, SdlFreeMemory,
    1, SdlWheelRead, SdlWindowShown,
    SdlScreenSize, SdlPointerInside, SdlAvailable, SdlPointerShift
};
