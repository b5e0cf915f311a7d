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
 * text console is used meanwhile).  The framebuffer is presented from the
 * polls, at most about 60 times a second and only when it changed, and
 * from long drawing runs about 10 times a second.  Closing the window is
 * pressing Esc.
 */
#include "platform/sys_local.h"
#include "platform/keys.h"

#include <SDL.h>

#include <chrono>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static SDL_Window   *Window;
static SDL_Renderer *Renderer;
static SDL_Texture  *Texture;
static int TexW, TexH;
static int Shown;                       /* the window is showing a mode */
static int VideoReady;                  /* SDL's video is initialised */
static int Damaged;                     /* the window needs repainting */
static unsigned long PresentedChanges = ~0UL;
static Uint64 LastPresent;
static int CloseAsked;

/* Keys typed ahead of the program; more than anyone types between two polls. */
static uint16_t KeyQueue[32];
static int KeyHead, KeyCount;
/* The key just pressed made its key word already: the character it may
   also type (Alt+F's "f", the keypad's digits) is not a second key. */
static int SwallowText;

static int LiveX, LiveY, LiveButtons;
static int LiveWheel;                   /* clicks not yet read */

static SDL_AudioDeviceID Audio;
static int AudioTried;
static int AudioRate;

static void Prepare(void)
{
    static int done = 0;
    if (done)
        return;
    done = 1;
    /* Leave Ctrl+C and kill to the program at the text prompt. */
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    /* Closing the window is one Esc, not an Esc and a quit as well. */
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    /* An editor has no reason to keep the screen saver away. */
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    atexit(SDL_Quit);
}

/* The largest whole scale at which w x h fits the desktop, at least 1. */
static int FitScale(int w, int h)
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return 1;
    int s = 1;
    while (w * (s + 1) <= usable.w && h * (s + 1) <= usable.h - 40)
        s++;
    return s;
}

static int SdlOpen(int width, int height, char *err, size_t errsize)
{
    if (!VideoReady) {
        Prepare();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            snprintf(err, errsize, "%s", SDL_GetError());
            return -1;
        }
        VideoReady = 1;
    }
    int scale = FitScale(width, height);
    if (Window == nullptr) {
        Window = SDL_CreateWindow("ZAL", SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width * scale,
                                  height * scale, SDL_WINDOW_RESIZABLE);
        if (Window == nullptr) {
            snprintf(err, errsize, "%s", SDL_GetError());
            return -1;
        }
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (Renderer == nullptr)
            Renderer = SDL_CreateRenderer(Window, -1, 0);
        if (Renderer == nullptr) {
            snprintf(err, errsize, "%s", SDL_GetError());
            SDL_DestroyWindow(Window);
            Window = nullptr;
            return -1;
        }
    } else if (width != TexW || height != TexH) {
        SDL_SetWindowSize(Window, width * scale, height * scale);
        SDL_SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED);
    }
    if (Texture == nullptr || width != TexW || height != TexH) {
        if (Texture != nullptr)
            SDL_DestroyTexture(Texture);
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, width, height);
        if (Texture == nullptr) {
            snprintf(err, errsize, "%s", SDL_GetError());
            return -1;
        }
        TexW = width;
        TexH = height;
    }
    SDL_RenderSetLogicalSize(Renderer, width, height);
    SDL_RenderSetIntegerScale(Renderer, SDL_TRUE);
    SDL_ShowWindow(Window);
    SDL_RaiseWindow(Window);
    SDL_StartTextInput();
    Shown = 1;
    Damaged = 1;
    KeyCount = 0;
    return 0;
}

static void SdlClose(void)
{
    if (Window != nullptr)
        SDL_HideWindow(Window);
    if (VideoReady)
        SDL_StopTextInput();
    Shown = 0;
    KeyCount = 0;
    LiveButtons = 0;
    LiveWheel = 0;
}

static void SdlPresent(int how)
{
    if (!Shown || SysScreenPixels() == nullptr)
        return;
    if (!Damaged && PresentedChanges == SysScreenChanges)
        return;
    Uint64 now = SDL_GetTicks64();
    Uint64 gap = how == PRESENT_POLL ? 16 : how == PRESENT_BUSY ? 100 : 0;
    if (now - LastPresent < gap)
        return;
    if (how == PRESENT_BUSY)
        SDL_PumpEvents();

    uint32_t rgb[256];
    SysScreenRgb(rgb);
    const uint8_t *src = SysScreenPixels();
    void *dst;
    int pitch;
    if (SDL_LockTexture(Texture, nullptr, &dst, &pitch) != 0)
        return;
    for (int y = 0; y < TexH; y++) {
        uint32_t *row = (uint32_t *)((uint8_t *)dst + (size_t)y * pitch);
        const uint8_t *s = src + (size_t)y * TexW;
        for (int x = 0; x < TexW; x++)
            row[x] = 0xFF000000u | rgb[s[x]];
    }
    SDL_UnlockTexture(Texture);
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
    PresentedChanges = SysScreenChanges;
    Damaged = 0;
    LastPresent = SDL_GetTicks64();
}

static void Push(uint16_t key)
{
    if (KeyCount < (int)(sizeof KeyQueue / sizeof KeyQueue[0])) {
        KeyQueue[(KeyHead + KeyCount) % 32] = key;
        KeyCount++;
    }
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
static void PushText(const char *utf8)
{
    for (const unsigned char *p = (const unsigned char *)utf8; *p; p++) {
        if (*p >= 0x80)
            continue;           /* a byte of a character beyond ASCII */
        int scan = SysPcScanOfChar(*p);
        if (*p >= ' ' && *p < 127 && scan != 0)
            Push((uint16_t)(scan << 8 | *p));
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

static void Handle(const SDL_Event &e)
{
    switch (e.type) {
    case SDL_QUIT:
        CloseAsked = 1;
        Push(PCKEY_ESC);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            CloseAsked = 1;
            Push(PCKEY_ESC);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED
                   || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            Damaged = 1;
        }
        break;
    case SDL_KEYDOWN:
        SwallowText = 0;
        if (Shown) {
            uint16_t key = TranslateKey(e.key.keysym, &SwallowText);
            if (key != 0)
                Push(key);
        }
        break;
    case SDL_TEXTINPUT:
        if (Shown && !SwallowText)
            PushText(e.text.text);
        SwallowText = 0;
        break;
    case SDL_MOUSEMOTION:
        LiveX = e.motion.x;
        LiveY = e.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
        LiveX = e.button.x;
        LiveY = e.button.y;
        LiveButtons |= MouseBit(e.button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        LiveX = e.button.x;
        LiveY = e.button.y;
        LiveButtons &= ~MouseBit(e.button.button);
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
            SDL_Delay((Uint32)wait_ms);
        return;
    }
    SDL_Event e;
    int any = 0;
    while (SDL_PollEvent(&e)) {
        Handle(e);
        any = 1;
    }
    if (!any && wait_ms > 0 && SDL_WaitEventTimeout(&e, wait_ms))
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

static uint16_t SdlKeyRead(void)
{
    while (KeyCount == 0) {
        if (!Shown)
            return PCKEY_ESC;
        SdlPresent(PRESENT_POLL);
        SdlPump(10);
    }
    uint16_t key = KeyQueue[KeyHead];
    KeyHead = (KeyHead + 1) % 32;
    KeyCount--;
    return key;
}

static int SdlShiftState(void)
{
    SDL_Keymod m = SDL_GetModState();
    int s = 0;
    if (m & KMOD_RSHIFT) s |= 0x01;
    if (m & KMOD_LSHIFT) s |= 0x02;
    if (m & KMOD_CTRL)   s |= 0x04;
    if (m & KMOD_LALT)   s |= 0x08;     /* the right Alt is AltGr */
    if (m & KMOD_SCROLL) s |= 0x10;
    return s;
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
    /* From screen pixels to the window's own coordinates. */
    SDL_Rect vp;
    float sx, sy;
    SDL_RenderGetViewport(Renderer, &vp);
    SDL_RenderGetScale(Renderer, &sx, &sy);
    SDL_WarpMouseInWindow(Window, (int)((x + vp.x) * sx + sx / 2),
                          (int)((y + vp.y) * sy + sy / 2));
}

static void SdlPointerVisible(int on)
{
    if (VideoReady)
        SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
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
    if (!SoundOutputPresent())
        return;
    Prepare();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    Audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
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
        SDL_ClearQueuedAudio(Audio);
        SDL_QueueAudio(Audio, samples, (Uint32)(n * sizeof(int16_t)));
        delete[] samples;
        SDL_PauseAudioDevice(Audio, 0);
        SdlDelay(msec);
        SDL_PauseAudioDevice(Audio, 1);
        SDL_ClearQueuedAudio(Audio);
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
        SDL_ShowWindow(Window);
        SDL_RaiseWindow(Window);
        Damaged = 1;
    } else {
        SDL_HideWindow(Window);
    }
    /* What was typed at another program is not meant for this one. */
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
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
    1, SdlWheelRead, SdlWindowShown
};
