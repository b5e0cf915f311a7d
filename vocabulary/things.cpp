/*
 * things.cpp -- the Thing catalogue: what the editor knows about each Thing
 * type (name, map colours, radius, menu class), and the names of a Thing's
 * angle and appearance flags.
 *
 * Pure lookups on one table; nothing here touches the level data.
 */

#include "vocabulary/vocabulary.h"
#include "zal.h"

#include <cstring>

/*
 * One row per known Thing type, sorted by type number so that lookups can
 * bisect.  Columns: type number, name, menu class (THING_CLASS_NONE for a
 * type no menu offers), place within the class menu (1 first), map colour
 * with the normal set, map colour with the alternate set (Colour2), and the
 * radius with which the map draws and highlights it.
 */
struct ThingInfo {
    int16_t     type;
    const char *name;
    int16_t     cls;
    int16_t     pos;
    int16_t     colour;
    int16_t     colour2;
    int16_t     radius;
};

enum {
    PLAY = THING_CLASS_PLAYER,
    ENEM = THING_CLASS_ENEMY,
    WEAP = THING_CLASS_WEAPON,
    BONU = THING_CLASS_BONUS,
    DECO = THING_CLASS_DECORATION,
    LITE = THING_CLASS_LIGHT,
    DEAD = THING_CLASS_DEAD,
    HANG = THING_CLASS_HANGING,
    TELE = THING_CLASS_TELEPORT,
    NONE = THING_CLASS_NONE
};

static const ThingInfo ThingTable[] = {
    {    1, "Player 1 Start",            PLAY,  1, GREEN,      GREEN,        16 },
    {    2, "Player 2 Start",            PLAY,  2, GREEN,      GREEN,        16 },
    {    3, "Player 3 Start",            PLAY,  3, GREEN,      GREEN,        16 },
    {    4, "Player 4 Start",            PLAY,  4, GREEN,      GREEN,        16 },
    {    5, "Blue KeyCard",              BONU,  3, LIGHTGREEN, MAGENTA,      20 },
    {    6, "Yellow KeyCard",            BONU,  2, LIGHTGREEN, MAGENTA,      20 },
    {    7, "Spider Boss",               ENEM, 10, LIGHTRED,   LIGHTRED,    128 },
    {    8, "Backpack",                  WEAP, 15, BROWN,      LIGHTMAGENTA, 20 },
    {    9, "Sargeant",                  ENEM,  2, LIGHTRED,   RED,          20 },
    {   10, "Guts and Bones",            DEAD,  7, WHITE,      BROWN,        16 },
    {   11, "DEATHMATCH Start",          PLAY,  5, GREEN,      LIGHTGREEN,   16 },
    {   12, "Guts and Bones 2",          DEAD,  8, WHITE,      BROWN,        16 },
    {   13, "Red KeyCard",               BONU,  1, LIGHTGREEN, MAGENTA,      20 },
    {   14, "Teleport exit",             TELE,  1, WHITE,      YELLOW,       16 },
    {   15, "Dead Player (Green)",       DEAD,  1, WHITE,      BROWN,        16 },
    {   16, "Cyber Demon",               ENEM,  9, LIGHTRED,   LIGHTRED,     40 },
    {   17, "Energy Pack",               WEAP, 14, BROWN,      LIGHTCYAN,    20 },
    {   18, "Dead Trooper",              DEAD,  2, WHITE,      BROWN,        16 },
    {   19, "Dead Sargeant",             DEAD,  3, WHITE,      BROWN,        16 },
    {   20, "Dead Imp",                  DEAD,  4, WHITE,      BROWN,        16 },
    {   21, "Dead Demon",                DEAD,  5, WHITE,      BROWN,        16 },
    {   22, "Dead CacoDemon",            DEAD,  6, WHITE,      BROWN,        16 },
    {   23, "Dead Lost Soul",            NONE,  0, WHITE,      BROWN,        16 },
    {   24, "Pool of Blood",             DEAD,  9, WHITE,      BROWN,        16 },
    {   25, "Impaled body",              DEAD, 13, WHITE,      BROWN,        16 },
    {   26, "Twitching Impaled Body",    DEAD, 14, WHITE,      BROWN,        16 },
    {   27, "Pole with Skull",           DEAD, 10, WHITE,      BROWN,        16 },
    {   28, "Skewer with Heads",         DEAD, 11, WHITE,      BROWN,        16 },
    {   29, "Pile of Skulls",            DEAD, 12, WHITE,      BROWN,        16 },
    {   30, "Tall Green Pillar",         DECO,  3, WHITE,      BROWN,        16 },
    {   31, "Short Green Pillar",        DECO,  5, WHITE,      BROWN,        16 },
    {   32, "Tall Red Pillar",           DECO,  4, WHITE,      BROWN,        16 },
    {   33, "Short Red Pillar",          DECO,  6, WHITE,      BROWN,        16 },
    {   34, "Candle",                    LITE,  1, WHITE,      BROWN,        16 },
    {   35, "Candelabra",                LITE,  3, WHITE,      BROWN,        16 },
    {   36, "Pillar w/Heart",            DECO,  7, WHITE,      BROWN,        16 },
    {   37, "Red Pillar w/Skull",        DECO,  8, WHITE,      BROWN,        16 },
    {   38, "Red Skull Key",             BONU,  4, LIGHTGREEN, LIGHTMAGENTA, 20 },
    {   39, "Yellow Skull Key",          BONU,  5, LIGHTGREEN, LIGHTMAGENTA, 20 },
    {   40, "Blue Skull Key",            BONU,  6, LIGHTGREEN, LIGHTMAGENTA, 20 },
    {   41, "Eye in Symbol",             DECO,  9, WHITE,      BROWN,        16 },
    {   42, "Skulls in Flames",          DEAD, 15, WHITE,      BROWN,        16 },
    {   43, "Grey Tree",                 DECO, 11, WHITE,      BROWN,        16 },
    {   44, "Tall Blue Torch",           LITE,  4, WHITE,      BROWN,        16 },
    {   45, "Tall Green Torch",          LITE,  5, WHITE,      BROWN,        16 },
    {   46, "Tall Red Torch",            LITE,  6, WHITE,      BROWN,        16 },
    {   47, "Brown Stub",                DECO, 10, WHITE,      BROWN,        16 },
    {   48, "Technical Column",          DECO,  2, WHITE,      BROWN,        16 },
    {   49, "Swaying Body",              HANG,  1, WHITE,      BROWN,        16 },
    {   50, "Hanging Arms Out",          HANG,  2, WHITE,      BROWN,        16 },
    {   51, "One-legged Body",           HANG,  3, WHITE,      BROWN,        16 },
    {   52, "Hanging Torso",             HANG,  4, WHITE,      BROWN,        16 },
    {   53, "Hanging Leg",               HANG,  5, WHITE,      BROWN,        16 },
    {   54, "Tall Brown Tree",           DECO, 12, WHITE,      BROWN,        32 },
    {   55, "Short Blue Torch",          LITE,  7, WHITE,      BROWN,        16 },
    {   56, "Short Green Torch",         LITE,  8, WHITE,      BROWN,        16 },
    {   57, "Short Red Torch",           LITE,  9, WHITE,      BROWN,        16 },
    {   58, "Spector",                   ENEM,  5, LIGHTRED,   RED,          30 },
    {   59, "Hanging Arms Out 2",        HANG,  7, WHITE,      BROWN,        16 },
    {   60, "Hanging Torso 2",           HANG,  9, WHITE,      BROWN,        16 },
    {   61, "One-legged Body 2",         HANG,  8, WHITE,      BROWN,        16 },
    {   62, "Hanging Leg 2",             HANG, 10, WHITE,      BROWN,        16 },
    {   63, "Swaying Body 2",            HANG,  6, WHITE,      BROWN,        16 },
    { 2001, "Shotgun",                   WEAP,  1, BROWN,      BLUE,         20 },
    { 2002, "Chaingun",                  WEAP,  2, BROWN,      BLUE,         20 },
    { 2003, "Rocket Launcher",           WEAP,  3, BROWN,      LIGHTBLUE,    20 },
    { 2004, "Plasma Gun",                WEAP,  4, BROWN,      LIGHTBLUE,    20 },
    { 2005, "Chainsaw",                  WEAP,  5, BROWN,      BLUE,         20 },
    { 2006, "BFG9000",                   WEAP, 10, BROWN,      LIGHTBLUE,    20 },
    { 2007, "Ammo Clip",                 WEAP,  7, BROWN,      CYAN,         20 },
    { 2008, "Shells",                    WEAP,  6, BROWN,      CYAN,         20 },
    { 2010, "Rocket",                    WEAP,  8, BROWN,      CYAN,         20 },
    { 2011, "Stim Pack",                 BONU, 11, LIGHTGREEN, CYAN,         20 },
    { 2012, "Medical Kit",               BONU, 12, LIGHTGREEN, LIGHTCYAN,    20 },
    { 2013, "Soul Sphere",               BONU, 13, LIGHTGREEN, LIGHTMAGENTA, 20 },
    { 2014, "Health Potion",             BONU, 10, LIGHTGREEN, MAGENTA,      20 },
    { 2015, "Armour Helmet",             BONU,  7, LIGHTGREEN, MAGENTA,      20 },
    { 2018, "Green Armour",              BONU,  8, LIGHTGREEN, CYAN,         20 },
    { 2019, "Blue Armour",               BONU,  9, LIGHTGREEN, LIGHTCYAN,    20 },
    { 2022, "Invulnerability",           BONU, 19, LIGHTGREEN, LIGHTMAGENTA, 20 },
    { 2023, "Beserk Sphere",             BONU, 18, LIGHTGREEN, LIGHTMAGENTA, 20 },
    { 2024, "Blur Sphere",               BONU, 14, LIGHTGREEN, LIGHTMAGENTA, 20 },
    { 2025, "Radiation Suit",            BONU, 16, LIGHTGREEN, LIGHTMAGENTA, 20 },
    { 2026, "Computer Map",              BONU, 15, LIGHTGREEN, LIGHTMAGENTA, 20 },
    { 2028, "Lamp",                      LITE,  2, WHITE,      BROWN,        16 },
    { 2035, "Barrel",                    DECO,  1, WHITE,      YELLOW,       10 },
    { 2045, "Lite Amp. Goggles",         BONU, 17, LIGHTGREEN, LIGHTMAGENTA, 20 },
    { 2046, "Box of Rockets",            WEAP, 13, BROWN,      LIGHTCYAN,    20 },
    { 2047, "Energy Cell",               WEAP,  9, BROWN,      CYAN,         20 },
    { 2048, "Box of Ammo",               WEAP, 12, BROWN,      LIGHTCYAN,    20 },
    { 2049, "Box of Shells",             WEAP, 11, BROWN,      LIGHTCYAN,    20 },
    { 3001, "Imp",                       ENEM,  3, LIGHTRED,   RED,          20 },
    { 3002, "Demon",                     ENEM,  4, LIGHTRED,   RED,          30 },
    { 3003, "Baron",                     ENEM,  6, LIGHTRED,   LIGHTRED,     24 },
    { 3004, "Trooper",                   ENEM,  1, LIGHTRED,   RED,          20 },
    { 3005, "Cacodemon",                 ENEM,  8, LIGHTRED,   LIGHTRED,     31 },
    { 3006, "Lost Soul",                 ENEM,  7, LIGHTRED,   RED,          16 },
};

static const int NumThingInfo = (int)(sizeof ThingTable / sizeof ThingTable[0]);

/* The menu texts of the classes, indexed by THING_CLASS_... */
static const char *const ThingClassNames[NUM_THING_CLASSES] = {
    "Player",
    "Enemy",
    "Weapon",
    "Bonus",
    "Decoration",
    "Decoration (light sources)",
    "Decoration (dead bodies)",
    "Decoration (hanging bodies)",
    "Teleport landing",
};

/* The catalogue row of a type, or NULL for an unknown type. */
static const ThingInfo *FindThingInfo(int16_t type)
{
    int lo = 0, hi = NumThingInfo - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (ThingTable[mid].type == type)
            return &ThingTable[mid];
        if (ThingTable[mid].type < type)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

int16_t GetThingColour(int16_t type)
{
    const ThingInfo *info = FindThingInfo(type);
    if (!info)
        return WHITE;
    return Colour2 ? info->colour2 : info->colour;
}

const char *GetThingName(int16_t type)
{
    /* Several names may be printed by one format: one buffer per call. */
    static char ring[NAME_RING][20];
    static unsigned next = 0;
    const ThingInfo *info = FindThingInfo(type);
    if (info)
        return info->name;
    char *unknown = ring[next++ % NAME_RING];
    snprintf(unknown, sizeof ring[0], "<UNKNOWN %04d>", type);
    return unknown;
}

int16_t GetThingRadius(int16_t type)
{
    const ThingInfo *info = FindThingInfo(type);
    return info ? info->radius : (int16_t)16;
}

int16_t GetThingClass(int16_t type)
{
    const ThingInfo *info = FindThingInfo(type);
    return info ? info->cls : (int16_t)THING_CLASS_NONE;
}

const char *GetThingClassName(int16_t cls)
{
    if (cls < 0 || cls >= NUM_THING_CLASSES)
        return nullptr;
    return ThingClassNames[cls];
}

const int16_t *GetThingClassTypes(int16_t cls)
{
    /* Built once from the catalogue's class and place columns. */
    static int16_t lists[NUM_THING_CLASSES][THING_CLASS_MAX + 1];
    static bool built = false;
    if (cls < 0 || cls >= NUM_THING_CLASSES)
        return nullptr;
    if (!built) {
        for (int c = 0; c < NUM_THING_CLASSES; c++)
            for (int i = 0; i <= THING_CLASS_MAX; i++)
                lists[c][i] = -1;
        for (const ThingInfo &info : ThingTable)
            if (info.cls != THING_CLASS_NONE && info.pos >= 1 &&
                info.pos <= THING_CLASS_MAX)
                lists[info.cls][info.pos - 1] = info.type;
        built = true;
    }
    return lists[cls];
}

/* The eight named facings; every other angle is illegal. */
static const struct {
    int16_t     angle;
    const char *name;
} AngleNames[] = {
    {   0, "East"      },
    {  45, "NorthEast" },
    {  90, "North"     },
    { 135, "NorthWest" },
    { 180, "West"      },
    { 225, "SouthWest" },
    { 270, "South"     },
    { 315, "SouthEast" },
};

const char *GetAngleName(int16_t angle)
{
    /* No reduction modulo 360: 360 and -90 are not facings a Thing has. */
    for (const auto &a : AngleNames)
        if (a.angle == angle)
            return a.name;
    return "<ILLEGAL ANGLE>";
}

/* The appearance flag bits, lowest first, with their labels. */
static const struct {
    int16_t     bit;
    const char *label;
} WhenLabels[] = {
    { 0x01, "D12 "   },
    { 0x02, "D3 "    },
    { 0x04, "D45 "   },
    { 0x08, "Deaf "  },
    { 0x10, "Multi " },
};

const char *GetWhenName(int16_t when)
{
    static char ring[NAME_RING][40];
    static unsigned next = 0;
    char *text = ring[next++ % NAME_RING];
    text[0] = '\0';
    for (const auto &w : WhenLabels)
        if (when & w.bit)
            strcat(text, w.label);
    return text;
}
