/*
 * sdl_probe.cpp -- the SDL back end seen from outside, for its tests:
 * events pushed into SDL's queue as the window system would deliver
 * them, and the window as the user sees it.  The tests stay free of SDL;
 * the back end's own state stays private to backend_sdl.cpp.
 */
#include "platform/sdl_probe_testing.h"
#include "platform/platform.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#ifdef ZAL_PROBE_X11
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

/* The program's window (there is only one); found as any client would. */
static SDL_Window *ProbeWindow(void)
{
    // Ids 1 to 63 are tried in turn and the first live window wins. With none, callers get nullptr
    // and must test it before they ask for its size or id.
    for (Uint32 id = 1; id < 64; id++)
        if (SDL_Window *w = SDL_GetWindowFromID(id))
            return w;
    return nullptr;
}

// Turns PROBE_ bits into SDL's modifier bits one by one, so PROBE_LSHIFT | PROBE_CAPS gives
// KMOD_LSHIFT | KMOD_CAPS. Bits missing from the table are dropped.
static Uint16 ProbeKmod(int mods)
{
    static const struct {
        int    bit;
        Uint16 kmod;
    } map[] = {
        {PROBE_LSHIFT, KMOD_LSHIFT}, {PROBE_RSHIFT, KMOD_RSHIFT},
        {PROBE_LCTRL, KMOD_LCTRL},   {PROBE_RCTRL, KMOD_RCTRL},
        {PROBE_LALT, KMOD_LALT},     {PROBE_RALT, KMOD_RALT},
        {PROBE_CAPS, KMOD_CAPS},     {PROBE_NUM, KMOD_NUM},
        {PROBE_SCROLL, KMOD_SCROLL},
    };
    Uint16 k = 0;
    for (const auto &m : map)
        if (mods & m.bit)
            k |= m.kmod;
    return k;
}

/*
 * Coordinates of a screen pixel's centre in a window of ww x wh: the
 * picture is the screen at the largest whole factor that fits, centred.
 */
static int PlaceIn(int ww, int wh, int x, int y, int *wx, int *wy)
{
    int sw = SysScreenWidth(), sh = SysScreenHeight();
    // The screen's size is 0 until a mode has first been opened; without a picture there is
    // nothing to place, and *wx and *wy stay unset.
    if (sw <= 0 || sh <= 0)
        return -1;
    int f = 1;
    // The factor grows only while the next one fits both ways. A 640 x 480 screen in a 1300 x 1000
    // window gets f = 2, since 3 would need 1920 columns; the borders are 10 and 20, and pixel (5,
    // 5) lands at (21, 31).
    while (sw * (f + 1) <= ww && sh * (f + 1) <= wh)
        f++;
    int ox = (ww - sw * f) / 2, oy = (wh - sh * f) / 2;
    // A window smaller than the screen keeps f = 1 and would get a negative border; the picture
    // then starts at the window's corner and is cut off right and below.
    if (ox < 0) ox = 0;
    if (oy < 0) oy = 0;
    *wx = ox + x * f + f / 2;
    *wy = oy + y * f + f / 2;
    return 0;
}

static int ToWindow(SDL_Window *w, int x, int y, int *wx, int *wy)
{
    int ww, wh;
    SDL_GetWindowSize(w, &ww, &wh);
    return PlaceIn(ww, wh, x, y, wx, wy);
}

static int Push(SDL_Event *e)
{
    // SDL copies the event into its queue, so the callers' local variable may go. SDL_PushEvent
    // gives 0 for an event a filter dropped and a negative number on error; both become -1.
    return SDL_PushEvent(e) == 1 ? 0 : -1;
}

/* A key event as the window would get it, pressed or let go. */
static int ProbeKeyEvent(const char *scancode, const char *key, int mods,
                         bool down)
{
    SDL_Window *w = ProbeWindow();
    SDL_Scancode sc = SDL_GetScancodeFromName(scancode);
    SDL_Keycode sym = SDL_GetKeyFromName(key);
    // Position and symbol are looked up separately, so scancode "Y" with key "Z" makes the event
    // of a German layout. A name SDL does not know is refused, not sent as an unknown key.
    if (w == nullptr || sc == SDL_SCANCODE_UNKNOWN || sym == SDLK_UNKNOWN)
        return -1;
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(w);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    // The modifiers travel in this event alone. SDL's global modifier state does not follow pushed
    // events; SysProbeModState sets it.
    e.key.keysym.mod = ProbeKmod(mods);
    return Push(&e);
}

int SysProbeKey(const char *scancode, const char *key, int mods)
{
    return ProbeKeyEvent(scancode, key, mods, true);
}

int SysProbeKeyUp(const char *scancode, const char *key, int mods)
{
    return ProbeKeyEvent(scancode, key, mods, false);
}

int SysProbeText(const char *utf8)
{
    SDL_Window *w = ProbeWindow();
    // The limit counts bytes with the closing zero, not characters, and is what keeps the strcpy
    // below inside the event's fixed buffer.
    if (w == nullptr || strlen(utf8) >= sizeof(SDL_TextInputEvent{}.text))
        return -1;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(w);
    strcpy(e.text.text, utf8);
    return Push(&e);
}

// Replaces SDL's whole modifier state, so 0 lets go of every modifier, locks included. It needs no
// window and queues no event.
void SysProbeModState(int mods)
{
    SDL_SetModState((SDL_Keymod)ProbeKmod(mods));
}

// Takes screen pixels, not window pixels, and aims at the pixel's centre. Only an event is queued;
// the real pointer stays where it is.
int SysProbeMouseMove(int x, int y)
{
    SDL_Window *w = ProbeWindow();
    int wx, wy;
    if (w == nullptr || ToWindow(w, x, y, &wx, &wy) != 0)
        return -1;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(w);
    e.motion.x = wx;
    e.motion.y = wy;
    return Push(&e);
}

int SysProbeMouseButton(int x, int y, int button, int down)
{
    // Buttons are numbered 1, 2 and 4 for left, right and middle. A sum such as 3 matches none and
    // is refused, so each button needs its own call.
    Uint8 sdlbutton = button == 1 ? SDL_BUTTON_LEFT
                    : button == 2 ? SDL_BUTTON_RIGHT
                    : button == 4 ? SDL_BUTTON_MIDDLE : 0;
    SDL_Window *w = ProbeWindow();
    int wx, wy;
    if (sdlbutton == 0 || w == nullptr || ToWindow(w, x, y, &wx, &wy) != 0)
        return -1;
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(w);
    e.button.button = sdlbutton;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = wx;
    e.button.y = wy;
    return Push(&e);
}

/* A window event of the probe's window, as the window manager sends it. */
static int ProbeWindowEvent(Uint8 event)
{
    SDL_Window *w = ProbeWindow();
    if (w == nullptr)
        return -1;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(w);
    return Push(&e);
}

// Queues the request only; the window stays until the program acts on it.
int SysProbeClose(void)
{
    return ProbeWindowEvent(SDL_WINDOWEVENT_CLOSE);
}

// SDL's ids start at 1, so 0 can stand for no window. A changed id tells that the window was made
// anew.
int SysProbeWindowId(void)
{
    SDL_Window *w = ProbeWindow();
    return w != nullptr ? (int)SDL_GetWindowID(w) : 0;
}

int SysProbeWindowSize(int *width, int *height)
{
    SDL_Window *w = ProbeWindow();
    if (w == nullptr)
        return -1;
    SDL_GetWindowSize(w, width, height);
    return 0;
}

// Reads SDL's own flag, not the display; a hidden window and a missing one both give 0.
int SysProbeWindowShown(void)
{
    SDL_Window *w = ProbeWindow();
    return w != nullptr && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
}

int SysProbeWindowPixel(int x, int y, uint32_t *rgb)
{
    SDL_Window *w = ProbeWindow();
    int wx, wy;
    if (w == nullptr || ToWindow(w, x, y, &wx, &wy) != 0)
        return -1;
    SDL_Surface *surf = SDL_GetWindowSurface(w);
    // In a window smaller than the screen a valid screen pixel can lie outside the surface: column
    // 620 of a 640-wide screen is not there when the window is 600 wide.
    if (surf == nullptr || wx < 0 || wy < 0 || wx >= surf->w || wy >= surf->h)
        return -1;
    int bpp = surf->format->BytesPerPixel;
    Uint32 value = 0;
    // Rows are pitch bytes apart, which may be more than their pixels fill. Only bpp bytes are
    // copied, and value starts at 0 so that the rest of it is defined.
    memcpy(&value, (const uint8_t *)surf->pixels + (size_t)wy * surf->pitch
                       + (size_t)wx * bpp, (size_t)bpp);
    Uint8 r, g, b;
    SDL_GetRGB(value, surf->format, &r, &g, &b);
    *rgb = (uint32_t)r << 16 | (uint32_t)g << 8 | b;
    return 0;
}

int SysProbeCursorShown(void)
{
    return SDL_ShowCursor(SDL_QUERY);
}

// Takes raw window coordinates, unchecked, and so can reach the border around the picture, which
// SysProbeMouseMove cannot do with a pixel of the screen.
int SysProbeWindowMouseMove(int wx, int wy)
{
    SDL_Window *w = ProbeWindow();
    if (w == nullptr)
        return -1;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(w);
    e.motion.x = wx;
    e.motion.y = wy;
    return Push(&e);
}

int SysProbeMouseLeave(void)
{
    return ProbeWindowEvent(SDL_WINDOWEVENT_LEAVE);
}

int SysProbeWheel(int clicks)
{
    SDL_Window *w = ProbeWindow();
    if (w == nullptr)
        return -1;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(w);
    e.wheel.y = clicks;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return Push(&e);
}

int SysProbeResize(int width, int height)
{
    SDL_Window *w = ProbeWindow();
    if (w == nullptr)
        return -1;
    // Asks for a change of the real window instead of queueing an event. The 0 below means the
    // request was made, not that the window manager granted that size.
    SDL_SetWindowSize(w, width, height);
    return 0;
}

#ifdef ZAL_PROBE_X11
/* The probe's own connection to the X server, opened at the first use
   and kept; one thread at a time uses it. */
static std::mutex OwnLock;
static Display *OwnDisplay;

// Callers hold OwnLock. A failed open leaves OwnDisplay null, so the next call tries again.
static Display *Own(void)
{
    if (OwnDisplay == nullptr)
        OwnDisplay = XOpenDisplay(nullptr);
    return OwnDisplay;
}

/* The window's X id, its size and its place on the root window. */
static int XPlace(Display *d, ::Window *xid, int *rx, int *ry, int *ww, int *wh)
{
    SDL_Window *w = ProbeWindow();
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's SDL version filled in beforehand and fails without
    // it.
    SDL_VERSION(&info.version);
    if (d == nullptr || w == nullptr || !SDL_GetWindowWMInfo(w, &info)
        || info.subsystem != SDL_SYSWM_X11)
        return -1;
    *xid = info.info.x11.window;
    XWindowAttributes at;
    ::Window child;
    // The window may sit inside a window manager's frame, so its own x and y can be relative to
    // that frame; translating its corner (0, 0) gives the place on the root.
    if (!XGetWindowAttributes(d, *xid, &at)
        || !XTranslateCoordinates(d, *xid, DefaultRootWindow(d), 0, 0, rx, ry,
                                  &child))
        return -1;
    *ww = at.width;
    *wh = at.height;
    return 0;
}
#endif

int SysProbeShownPixels(int x, int y, int width, int height, uint32_t *rgb)
{
#ifdef ZAL_PROBE_X11
    std::lock_guard<std::mutex> hold(OwnLock);
    Display *d = Own();
    ::Window xid;
    int rx, ry, ww, wh;
    if (XPlace(d, &xid, &rx, &ry, &ww, &wh) != 0)
        return -1;
    int x0, y0, x1, y1;
    if (width <= 0 || height <= 0 || PlaceIn(ww, wh, x, y, &x0, &y0) != 0
        || PlaceIn(ww, wh, x + width - 1, y + height - 1, &x1, &y1) != 0)
        return -1;
    /* The root window holds what every window shows; reading it never
       fails for a window that is hidden or being hidden meanwhile.  The
       rectangle must lie inside the root. */
    int rootw = DisplayWidth(d, DefaultScreen(d));
    int rooth = DisplayHeight(d, DefaultScreen(d));
    // The rectangle runs from the centre of the first pixel to that of the last, not over their
    // full blocks. At factor 2 a width of 3 fetches 5 columns, and columns 0, 2 and 4 are read.
    int gx = rx + x0, gy = ry + y0, gw = x1 - x0 + 1, gh = y1 - y0 + 1;
    if (gx < 0 || gy < 0 || gx + gw > rootw || gy + gh > rooth)
        return -1;
    XImage *img = XGetImage(d, DefaultRootWindow(d), gx, gy, (unsigned)gw,
                            (unsigned)gh, AllPlanes, ZPixmap);
    if (img == nullptr)
        return -1;
    // Counts the zero bits below a channel's mask: 0xff0000 gives 16. An empty mask gives 0, and
    // the test for it keeps the loop from running forever.
    auto shift = [](unsigned long mask) {
        int n = 0;
        while (mask != 0 && !(mask & 1)) {
            mask >>= 1;
            n++;
        }
        return n;
    };
    int rs = shift(img->red_mask), gs = shift(img->green_mask),
        bs = shift(img->blue_mask);
    for (int row = 0; row < height; row++)
        for (int col = 0; col < width; col++) {
            int wx, wy;
            PlaceIn(ww, wh, x + col, y + row, &wx, &wy);
            unsigned long v = XGetPixel(img, wx - x0, wy - y0);
            // The caller's array holds width * height entries, row after row, with one sample for
            // each screen pixel whatever the factor.
            rgb[(size_t)row * width + col] =
                (uint32_t)(((v & img->red_mask) >> rs) << 16
                           | ((v & img->green_mask) >> gs) << 8
                           | ((v & img->blue_mask) >> bs));
        }
    XDestroyImage(img);
    return 0;
#else
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    (void)rgb;
    return -1;
#endif
}

// Gives the pixel's centre in root window coordinates. The place is not checked against the
// display's edges.
int SysProbeDisplayPlace(int x, int y, int *dx, int *dy)
{
#ifdef ZAL_PROBE_X11
    std::lock_guard<std::mutex> hold(OwnLock);
    ::Window xid;
    int rx, ry, ww, wh, wx, wy;
    if (XPlace(Own(), &xid, &rx, &ry, &ww, &wh) != 0
        || PlaceIn(ww, wh, x, y, &wx, &wy) != 0)
        return -1;
    *dx = rx + wx;
    *dy = ry + wy;
    return 0;
#else
    (void)x;
    (void)y;
    (void)dx;
    (void)dy;
    return -1;
#endif
}

int SysProbeKeyRepeat(int delay_ms, int interval_ms, int *was_delay,
                      int *was_interval)
{
#ifdef ZAL_PROBE_X11
    std::lock_guard<std::mutex> hold(OwnLock);
    Display *d = Own();
    unsigned delay, interval;
    if (d == nullptr || !XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &delay, &interval))
        return -1;
    // The old rate is handed out before the new one is set, so a caller can put it back later;
    // either pointer may be null. The rate belongs to the X server and so holds for its other
    // clients too.
    if (was_delay)
        *was_delay = (int)delay;
    if (was_interval)
        *was_interval = (int)interval;
    if (!XkbSetAutoRepeatRate(d, XkbUseCoreKbd, (unsigned)delay_ms,
                              (unsigned)interval_ms))
        return -1;
    // Xlib buffers requests; this waits until the server has handled the change, so the new rate
    // is in force on return. False keeps events already queued.
    XSync(d, False);
    return 0;
#else
    (void)delay_ms;
    (void)interval_ms;
    (void)was_delay;
    (void)was_interval;
    return -1;
#endif
}
