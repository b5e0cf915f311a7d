/*
 * events.cpp -- the keyboard and the mouse as the program sees them, and
 * the input scripts (ZAL_EVENTS=FILE, SysEventsFromText) that can stand in
 * for the user.
 *
 * While a script lasts it is the only source of keys and mouse; the user's
 * own input is gathered and dropped, except that closing the window ends
 * the script.  When the script is used up, the SDL back end gives input
 * back to the user; headless, the next poll ends the program.
 *
 * A script replays the same way every time: a key test sees a key only
 * when a key line is next, each mouse read takes at most one mouse line,
 * and every key test, key read or mouse read is one poll for "idle".
 */
#include "platform/sys_local.h"
#include "platform/keys.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>
#include <vector>

enum ScriptKind { EV_KEY, EV_MOUSE, EV_WHEEL, EV_SHIFT, EV_IDLE, EV_SHOT,
                  EV_ADVANCE };

struct ScriptEvent {
    ScriptKind  kind;
    int         line;           /* line number in the script */
    uint16_t    key;            /* EV_KEY: the key word */
    int         held;           /* EV_KEY: shift bits of its prefixes */
    long        a, b, c;        /* EV_MOUSE x, y, buttons; EV_WHEEL, EV_SHIFT,
                                   EV_IDLE a */
    std::string file;           /* EV_SHOT */
};

/* Polls that may pass without the script moving before it counts as stuck. */
static const long STALL_LIMIT = 1000000;

static std::vector<ScriptEvent> Script;
static size_t Next;             /* the event the program has not yet taken */
static long IdleLeft;           /* polls still to pass at an EV_IDLE */
static int Scripted;            /* a script is the source of input */
static int Loaded;              /* ZAL_EVENTS was looked at */
static int ScriptHasMouse;      /* the script has a mouse line */
static int BaseShift;           /* from the last shift line */
static int Held;                /* the prefixes of the key next or just read */
static long Stalled;            /* polls in a row that took nothing */
static int OwedEsc;             /* the window was closed during the script */
static unsigned long ScriptClock;  /* ms the advance lines have moved on */

/* The mouse driver's state. */
static int MouseX, MouseY, MouseButtons;        /* the script's mouse */
static int LimX1, LimY1, LimX2 = 32767, LimY2 = 32767;
static int HideCount = -1;                      /* visible at 0 */
static int LastLiveX, LastLiveY, LastLiveButtons;  /* the user's, last read */
static int LastWheel;                           /* clicks of the last read */
static int LastKeyShift;                        /* the last key read's */

[[noreturn]] static void BadLine(int line, const char *why, const char *text)
{
    SysFatal("bad input event on line %d: %s: %s", line, why, text);
}

/* Parses "key K"'s K: [Shift+|Alt+|Ctrl+]... then a character or a name. */
static void ParseKey(ScriptEvent *ev, const char *k)
{
    int mods = 0, held = 0;
    for (;;) {
        if (strncasecmp(k, "Shift+", 6) == 0 && k[6] != '\0') {
            mods |= PCMOD_SHIFT;
            held |= SHIFT_LEFT;
            k += 6;
        } else if (strncasecmp(k, "Alt+", 4) == 0 && k[4] != '\0') {
            mods |= PCMOD_ALT;
            held |= SHIFT_ALT;
            k += 4;
        } else if (strncasecmp(k, "Ctrl+", 5) == 0 && k[5] != '\0') {
            mods |= PCMOD_CTRL;
            held |= SHIFT_CTRL;
            k += 5;
        } else {
            break;
        }
    }
    int scan;
    if (k[1] == '\0') {
        unsigned char ch = (unsigned char)k[0];
        scan = SysPcScanOfChar(ch);
        if (scan == 0)
            BadLine(ev->line, "no key types this character", k);
        /* Alone, the character as written; with prefixes, the key word
           of its key with them (Shift+a is 'A', Alt+f is 0x2100). */
        ev->key = mods ? SysPcKeyWord(scan, mods) : (uint16_t)(scan << 8 | ch);
    } else {
        scan = SysPcScanOfName(k);
        if (scan == 0)
            BadLine(ev->line, "unknown key name", k);
        ev->key = SysPcKeyWord(scan, mods);
    }
    ev->held = held;
}

/*
 * Reads count whole numbers and nothing else: decimal, or hex after 0x.
 * Leading zeros are not octal: "mouse 010 020 0" is at (10, 20).
 */
static int ParseNumbers(const char *s, long *out, int count)
{
    for (int i = 0; i < count; i++) {
        while (*s == ' ' || *s == '\t')
            s++;
        const char *digits = s + (*s == '-' || *s == '+');
        int base = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')
                       ? 16 : 10;
        char *end;
        errno = 0;
        out[i] = strtol(s, &end, base);
        if (end == s || errno != 0 || out[i] < -2147483647L || out[i] > 2147483647L)
            return 0;
        s = end;
    }
    while (*s == ' ' || *s == '\t')
        s++;
    return *s == '\0';
}

static void ParseLine(std::vector<ScriptEvent> *out, int line, std::string text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos || text[start] == '#')
        return;
    size_t end = text.find_first_of(" \t", start);
    std::string word = text.substr(start, end == std::string::npos
                                              ? std::string::npos : end - start);
    /* The argument: the rest after one blank ("type") or trimmed. */
    std::string raw = end == std::string::npos ? "" : text.substr(end + 1);
    std::string arg = raw;
    size_t a0 = arg.find_first_not_of(" \t");
    arg = a0 == std::string::npos ? "" : arg.substr(a0);
    while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t'))
        arg.pop_back();

    ScriptEvent ev{};
    ev.line = line;
    long n[3];
    if (word == "key") {
        if (arg.empty())
            BadLine(line, "key needs a key", text.c_str());
        ev.kind = EV_KEY;
        ParseKey(&ev, arg.c_str());
        out->push_back(ev);
    } else if (word == "type") {
        for (unsigned char ch : raw) {
            int scan = SysPcScanOfChar(ch);
            if (scan == 0)
                BadLine(line, "no key types a character of", raw.c_str());
            ev.kind = EV_KEY;
            ev.key = (uint16_t)(scan << 8 | ch);
            out->push_back(ev);
        }
    } else if (word == "mouse") {
        if (!ParseNumbers(arg.c_str(), n, 3) || n[2] < 0 || n[2] > 7)
            BadLine(line, "mouse needs X Y BUTTONS (0-7)", text.c_str());
        ev.kind = EV_MOUSE;
        ev.a = n[0];
        ev.b = n[1];
        ev.c = n[2];
        out->push_back(ev);
    } else if (word == "wheel") {
        if (!ParseNumbers(arg.c_str(), n, 1) || n[0] < -100 || n[0] > 100)
            BadLine(line, "wheel needs clicks -100..100", text.c_str());
        ev.kind = EV_WHEEL;
        ev.a = n[0];
        out->push_back(ev);
    } else if (word == "shift") {
        if (!ParseNumbers(arg.c_str(), n, 1) || n[0] < 0 || n[0] > 255)
            BadLine(line, "shift needs a state 0-255", text.c_str());
        ev.kind = EV_SHIFT;
        ev.a = n[0];
        out->push_back(ev);
    } else if (word == "idle") {
        if (!ParseNumbers(arg.c_str(), n, 1) || n[0] < 0)
            BadLine(line, "idle needs a count", text.c_str());
        ev.kind = EV_IDLE;
        ev.a = n[0];
        out->push_back(ev);
    } else if (word == "advance") {
        if (!ParseNumbers(arg.c_str(), n, 1) || n[0] < 0 || n[0] > 1000000)
            BadLine(line, "advance needs seconds 0-1000000", text.c_str());
        ev.kind = EV_ADVANCE;
        ev.a = n[0];
        out->push_back(ev);
    } else if (word == "shot") {
        if (arg.empty())
            BadLine(line, "shot needs a file name", text.c_str());
        ev.kind = EV_SHOT;
        ev.file = arg;
        out->push_back(ev);
    } else {
        BadLine(line, "unknown event", text.c_str());
    }
}

static void StartScript(const char *text)
{
    std::vector<ScriptEvent> events;
    int line = 1;
    for (const char *p = text; *p; line++) {
        const char *nl = strchr(p, '\n');
        size_t len = nl ? (size_t)(nl - p) : strlen(p);
        ParseLine(&events, line, std::string(p, len));
        p += len + (nl ? 1 : 0);
    }
    Script.swap(events);
    Next = 0;
    IdleLeft = -1;
    Scripted = 1;
    BaseShift = 0;
    Held = 0;
    Stalled = 0;
    OwedEsc = 0;
    MouseX = MouseY = MouseButtons = 0;
    ScriptHasMouse = 0;
    LastWheel = 0;
    for (const ScriptEvent &ev : Script)
        if (ev.kind == EV_MOUSE || ev.kind == EV_WHEEL)
            ScriptHasMouse = 1;
}

void SysEventsFromText(const char *script)
{
    Loaded = 1;
    if (script == nullptr) {
        Script.clear();
        Scripted = 0;
        Held = 0;
        return;
    }
    StartScript(script);
}

static void LoadOnce(void)
{
    if (Loaded)
        return;
    Loaded = 1;
    const char *name = getenv("ZAL_EVENTS");
    if (name == nullptr || *name == '\0')
        return;
    FILE *f = fopen(name, "rb");
    if (f == nullptr)
        SysFatal("cannot read input events from %s", name);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    StartScript(text.c_str());
}

static void Clamp(int *x, int *y)
{
    if (*x < LimX1) *x = LimX1;
    if (*x > LimX2) *x = LimX2;
    if (*y < LimY1) *y = LimY1;
    if (*y > LimY2) *y = LimY2;
}

/*
 * The user closed the window: the script ends, and the program gets one
 * Esc for it, not the keys typed at the script meanwhile.
 */
static void GiveWayToClose(void)
{
    const SysBackend *be = SysBackendOf();
    int shift;
    while (be->KeyWaiting())
        be->KeyRead(&shift);
    OwedEsc = 1;
    Scripted = 0;
    Held = 0;
}

/* The script took something: it is not stuck. */
static void Progress(void)
{
    Stalled = 0;
}

static void NoProgress(void)
{
    if (++Stalled > STALL_LIMIT)
        SysFatal("input events stalled at line %d: the program polls without "
                  "taking it", Next < Script.size() ? Script[Next].line : 0);
}

/*
 * Starts a poll: shows the screen, gathers the user's events, and carries
 * out the script's shift and shot lines that come next.  Returns 1 while
 * the script is the source of input.
 */
static int BeginPoll(void)
{
    LoadOnce();
    const SysBackend *be = SysBackendOf();
    be->Present(PRESENT_POLL);
    int closing = be->Pump(0);
    if (!Scripted)
        return 0;
    if (closing) {
        GiveWayToClose();
        return 0;
    }
    while (Next < Script.size()) {
        ScriptEvent &ev = Script[Next];
        if (ev.kind == EV_SHIFT) {
            BaseShift = (int)ev.a;
        } else if (ev.kind == EV_SHOT) {
            if (SysScreenShot(ev.file.c_str()) != 0)
                SysFatal("cannot write the screenshot %s", ev.file.c_str());
        } else if (ev.kind == EV_ADVANCE) {
            ScriptClock += (unsigned long)ev.a * 1000UL;
        } else if (ev.kind == EV_IDLE && ev.a == 0) {
            /* nothing to wait */
        } else {
            break;
        }
        Next++;
        Progress();
    }
    if (Next < Script.size()) {
        int shift;
        if (be->live)
            while (be->KeyWaiting())
                be->KeyRead(&shift);
        return 1;
    }
    if (!be->live)
        SysFatal("end of input events");
    Scripted = 0;
    Held = 0;
    return 0;
}

/* One poll passes at an idle line; 1 when it was one. */
static int PassIdle(void)
{
    ScriptEvent &ev = Script[Next];
    if (ev.kind != EV_IDLE)
        return 0;
    if (IdleLeft < 0)
        IdleLeft = ev.a;
    if (--IdleLeft <= 0) {
        Next++;
        IdleLeft = -1;
    }
    Progress();
    if (SysBackendOf()->live && SysBackendOf()->Pump(2))
        GiveWayToClose();
    return 1;
}

static void TakeMouse(const ScriptEvent &ev)
{
    MouseX = (int)ev.a;
    MouseY = (int)ev.b;
    MouseButtons = (int)ev.c;
    Clamp(&MouseX, &MouseY);
}

int SysKeyWaiting(void)
{
    if (BeginPoll()) {
        Held = 0;
        if (PassIdle())
            return 0;
        const ScriptEvent &ev = Script[Next];
        NoProgress();
        if (ev.kind == EV_KEY) {
            Held = ev.held;
            return 1;
        }
        return 0;
    }
    if (OwedEsc)
        return 1;
    const SysBackend *be = SysBackendOf();
    if (!be->live)
        SysFatal("end of input events");
    if (be->KeyWaiting())
        return 1;
    be->Pump(2);
    return be->KeyWaiting();
}

static void (*ScriptKeyHook)(void) = nullptr;

void SysOnScriptKey(void (*fn)(void))
{
    ScriptKeyHook = fn;
}

uint16_t SysKeyRead(void)
{
    while (BeginPoll()) {
        ScriptEvent &ev = Script[Next];
        Next++;
        IdleLeft = -1;
        Progress();
        if (ev.kind == EV_KEY) {
            Held = ev.held;
            LastKeyShift = BaseShift | Held;
            if (ScriptKeyHook != nullptr)
                ScriptKeyHook();
            return ev.key;
        }
        if (ev.kind == EV_MOUSE)
            TakeMouse(ev);
    }
    if (OwedEsc) {
        OwedEsc = 0;
        LastKeyShift = 0;
        return PCKEY_ESC;
    }
    const SysBackend *be = SysBackendOf();
    if (!be->live)
        SysFatal("end of input events");
    return be->KeyRead(&LastKeyShift);
}

int SysShiftState(void)
{
    LoadOnce();
    if (Scripted)
        return BaseShift | Held;
    return SysBackendOf()->ShiftState();
}

int SysKeyShiftState(void)
{
    /* Scroll Lock is a state, not a key held with this one. */
    return (LastKeyShift & ~SHIFT_SCROLL) | (SysShiftState() & SHIFT_SCROLL);
}

int SysMouseShiftState(void)
{
    LoadOnce();
    if (Scripted || !SysBackendOf()->live)
        return SysShiftState();
    return SysBackendOf()->PointerShift();
}

int SysMouseInside(void)
{
    LoadOnce();
    if (Scripted)
        return 1;
    return SysBackendOf()->PointerInside();
}

int SysMouseReset(void)
{
    LoadOnce();
    const SysBackend *be = SysBackendOf();
    /* Headless, the script is the only mouse there can be. */
    int present = be->live ? be->HasMouse() : Scripted && ScriptHasMouse;
    HideCount = -1;
    be->PointerVisible(0);
    int w = SysScreenWidth(), h = SysScreenHeight();
    SysMouseLimits(0, 0, w > 0 ? w - 1 : 639, h > 0 ? h - 1 : 479);
    MouseX = LimX2 / 2;
    MouseY = LimY2 / 2;
    MouseButtons = 0;
    return present;
}

void SysMouseShow(void)
{
    if (HideCount < 0 && ++HideCount == 0)
        SysBackendOf()->PointerVisible(1);
}

void SysMouseHide(void)
{
    if (HideCount-- == 0)
        SysBackendOf()->PointerVisible(0);
}

void SysMouseGet(int *x, int *y, int *buttons)
{
    int mx, my, mb;
    LastWheel = 0;
    if (BeginPoll()) {
        Held = 0;
        if (!PassIdle()) {
            const ScriptEvent &ev = Script[Next];
            if (ev.kind == EV_MOUSE) {
                TakeMouse(ev);
                Next++;
                Progress();
            } else if (ev.kind == EV_WHEEL) {
                LastWheel = (int)ev.a;
                Next++;
                Progress();
            } else {
                Held = ev.held;
                NoProgress();
            }
        }
        mx = MouseX;
        my = MouseY;
        mb = MouseButtons;
    } else {
        const SysBackend *be = SysBackendOf();
        if (!be->live)
            SysFatal("end of input events");
        be->MouseGet(&mx, &my, &mb);
        LastWheel = be->WheelRead();
        /* Nothing moved: give the user a moment rather than spin. */
        if (mx == LastLiveX && my == LastLiveY && mb == LastLiveButtons
            && LastWheel == 0) {
            be->Pump(1);
            be->MouseGet(&mx, &my, &mb);
            LastWheel = be->WheelRead();
        }
        LastLiveX = mx;
        LastLiveY = my;
        LastLiveButtons = mb;
        Clamp(&mx, &my);
    }
    if (x) *x = mx;
    if (y) *y = my;
    if (buttons) *buttons = mb;
}

int SysMouseWheel(void)
{
    return LastWheel;
}

void SysWaitForInput(int msec)
{
    LoadOnce();
    const SysBackend *be = SysBackendOf();
    if (Scripted || OwedEsc || !be->live || msec <= 0)
        return;
    /* What was drawn last is shown before the sleep, whatever the rate. */
    be->Present(PRESENT_FORCE);
    if (be->KeyWaiting())
        return;
    /* A close asked meanwhile has already queued its Esc. */
    be->Pump(msec);
}

void SysMouseSet(int x, int y)
{
    Clamp(&x, &y);
    MouseX = x;
    MouseY = y;
    LoadOnce();
    if (!Scripted)
        SysBackendOf()->MouseWarp(x, y);
}

void SysMouseLimits(int x1, int y1, int x2, int y2)
{
    LimX1 = x1 < x2 ? x1 : x2;
    LimX2 = x1 < x2 ? x2 : x1;
    LimY1 = y1 < y2 ? y1 : y2;
    LimY2 = y1 < y2 ? y2 : y1;
    Clamp(&MouseX, &MouseY);
}

unsigned long SysClockMs(void)
{
    LoadOnce();
    if (Scripted)
        return ScriptClock;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (unsigned long)ts.tv_sec * 1000UL
           + (unsigned long)(ts.tv_nsec / 1000000);
}
