/*
 * keys.cpp -- the PC keyboard: which key has which scan code, and the key
 * word the BIOS makes of it with Shift, Ctrl or Alt held.  Both the SDL
 * back end and the scripted events build their key words here.
 */
#include "platform/sys_local.h"

#include <cstring>
#include <strings.h>

/*
 * The keys of a US keyboard by scan code: the character typed alone and
 * with Shift (0 for none: a special key), and the name scripts use for
 * keys that are not a printable character.
 */
struct PcKey {
    uint8_t     scan;
    uint8_t     plain;
    uint8_t     shifted;
    const char *name;
};

static const PcKey PcKeys[] = {
    {0x01, 27, 27, "Esc"},
    {0x02, '1', '!', nullptr}, {0x03, '2', '@', nullptr},
    {0x04, '3', '#', nullptr}, {0x05, '4', '$', nullptr},
    {0x06, '5', '%', nullptr}, {0x07, '6', '^', nullptr},
    {0x08, '7', '&', nullptr}, {0x09, '8', '*', nullptr},
    {0x0A, '9', '(', nullptr}, {0x0B, '0', ')', nullptr},
    {0x0C, '-', '_', nullptr}, {0x0D, '=', '+', nullptr},
    {0x0E, 8, 8, "Backspace"},
    {0x0F, 9, 0, "Tab"},
    {0x10, 'q', 'Q', nullptr}, {0x11, 'w', 'W', nullptr},
    {0x12, 'e', 'E', nullptr}, {0x13, 'r', 'R', nullptr},
    {0x14, 't', 'T', nullptr}, {0x15, 'y', 'Y', nullptr},
    {0x16, 'u', 'U', nullptr}, {0x17, 'i', 'I', nullptr},
    {0x18, 'o', 'O', nullptr}, {0x19, 'p', 'P', nullptr},
    {0x1A, '[', '{', nullptr}, {0x1B, ']', '}', nullptr},
    {0x1C, 13, 13, "Enter"},
    {0x1E, 'a', 'A', nullptr}, {0x1F, 's', 'S', nullptr},
    {0x20, 'd', 'D', nullptr}, {0x21, 'f', 'F', nullptr},
    {0x22, 'g', 'G', nullptr}, {0x23, 'h', 'H', nullptr},
    {0x24, 'j', 'J', nullptr}, {0x25, 'k', 'K', nullptr},
    {0x26, 'l', 'L', nullptr}, {0x27, ';', ':', nullptr},
    {0x28, '\'', '"', nullptr}, {0x29, '`', '~', nullptr},
    {0x2B, '\\', '|', nullptr},
    {0x2C, 'z', 'Z', nullptr}, {0x2D, 'x', 'X', nullptr},
    {0x2E, 'c', 'C', nullptr}, {0x2F, 'v', 'V', nullptr},
    {0x30, 'b', 'B', nullptr}, {0x31, 'n', 'N', nullptr},
    {0x32, 'm', 'M', nullptr}, {0x33, ',', '<', nullptr},
    {0x34, '.', '>', nullptr}, {0x35, '/', '?', nullptr},
    {0x39, ' ', ' ', "Space"},
    {0x3B, 0, 0, "F1"}, {0x3C, 0, 0, "F2"}, {0x3D, 0, 0, "F3"},
    {0x3E, 0, 0, "F4"}, {0x3F, 0, 0, "F5"}, {0x40, 0, 0, "F6"},
    {0x41, 0, 0, "F7"}, {0x42, 0, 0, "F8"}, {0x43, 0, 0, "F9"},
    {0x44, 0, 0, "F10"},
    {0x47, 0, 0, "Home"}, {0x48, 0, 0, "Up"}, {0x49, 0, 0, "PgUp"},
    {0x4B, 0, 0, "Left"}, {0x4D, 0, 0, "Right"}, {0x4F, 0, 0, "End"},
    {0x50, 0, 0, "Down"}, {0x51, 0, 0, "PgDn"}, {0x52, 0, 0, "Ins"},
    {0x53, 0, 0, "Del"},
};

static const PcKey *FindScan(int scan)
{
    for (const PcKey &k : PcKeys)
        if (k.scan == scan)
            return &k;
    return nullptr;
}

uint16_t SysPcKeyWord(int scan, int mods)
{
    const PcKey *k = FindScan(scan);
    if (k == nullptr)
        return 0;
    int fkey = (scan >= 0x3B && scan <= 0x44) ? scan - 0x3B + 1 : 0;
    int letter = k->plain >= 'a' && k->plain <= 'z';

    if (mods & PCMOD_ALT) {
        /* Alt gives no character; some keys move to codes of their own. */
        if (fkey)
            return (uint16_t)((0x67 + fkey) << 8);
        if (scan >= 0x02 && scan <= 0x0D)       /* the digit row, - and = */
            return (uint16_t)((0x76 + scan) << 8);
        if (scan == 0x0F)
            return 0xA500;
        return (uint16_t)(scan << 8);
    }
    if (mods & PCMOD_CTRL) {
        if (letter)
            return (uint16_t)(scan << 8 | (k->plain - 'a' + 1));
        if (fkey)
            return (uint16_t)((0x5D + fkey) << 8);
        if (scan == 0x1C)
            return 0x1C0A;
        if (scan == 0x0E)
            return 0x0E7F;
    }
    if (mods & PCMOD_SHIFT) {
        if (fkey)
            return (uint16_t)((0x53 + fkey) << 8);
        return (uint16_t)(scan << 8 | k->shifted);
    }
    return (uint16_t)(scan << 8 | k->plain);
}

int SysPcScanOfChar(int c)
{
    if (c <= 0 || c > 126)
        return 0;
    for (const PcKey &k : PcKeys)
        if (k.name == nullptr || k.scan == 0x39)
            if (k.plain == c || k.shifted == c)
                return k.scan;
    return 0;
}

int SysPcScanOfName(const char *name)
{
    for (const PcKey &k : PcKeys)
        if (k.name != nullptr && strcasecmp(k.name, name) == 0)
            return k.scan;
    return 0;
}
