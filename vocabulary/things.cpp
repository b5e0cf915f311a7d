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
 * with the normal set, map colour with the alternate set (Colour2), the
 * radius with which the map draws and highlights it, and 1 for the types
 * only DOOM II has.
 */
struct ThingInfo {
    // The key FindThingInfo searches by. Two rows with the same type would leave it to the
    // bisection which one is found, so a type may appear only once.
    int16_t     type;
    const char *name;
    // Used directly as an index into the per-class menu lists, so a value other than
    // THING_CLASS_NONE must lie in 0 .. NUM_THING_CLASSES - 1; GetThingClassTypes tests for
    // THING_CLASS_NONE but not for the range.
    int16_t     cls;
    // Counts from 1 and lands at index pos - 1 of the class list. A value outside 1 ..
    // THING_CLASS_MAX keeps the type out of its menu without any message, while name, colour and
    // radius lookups still work.
    int16_t     pos;
    // GetThingColour picks between this and colour2 on each call, so switching the colour set
    // needs no change to the table.
    int16_t     colour;
    int16_t     colour2;
    int16_t     radius;
    // Compared as a number with the game index in GetThingClassTypes (0 for DOOM, 1 for DOOM II),
    // so it must stay 0 or 1.
    int16_t     doom2;          /* only DOOM II's IWAD has its sprites */
};

// Four-letter aliases of the class constants, which keep the columns of the table below aligned.
// The values are the same, so cls can be compared with either spelling.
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

// A new row has to go in at its sorted place, or the bisection can miss it and its neighbours.
// Within a class the places must be unique and without gaps: of two rows sharing a place the later
// one wins, and a skipped place leaves a -1 in the middle of the list. DOOM II's rows take the
// highest places of their class, so leaving them out for DOOM shortens a list without making
// holes; the enemies, for example, use 1-10 for DOOM and 11-21 for DOOM II.
static const ThingInfo ThingTable[] = {
    {    1, "Player 1 Start",            PLAY,  1, GREEN,      GREEN,        16, 0 },
    {    2, "Player 2 Start",            PLAY,  2, GREEN,      GREEN,        16, 0 },
    {    3, "Player 3 Start",            PLAY,  3, GREEN,      GREEN,        16, 0 },
    {    4, "Player 4 Start",            PLAY,  4, GREEN,      GREEN,        16, 0 },
    {    5, "Blue KeyCard",              BONU,  3, LIGHTGREEN, MAGENTA,      20, 0 },
    {    6, "Yellow KeyCard",            BONU,  2, LIGHTGREEN, MAGENTA,      20, 0 },
    {    7, "Spider Boss",               ENEM, 10, LIGHTRED,   LIGHTRED,    128, 0 },
    {    8, "Backpack",                  WEAP, 15, BROWN,      LIGHTMAGENTA, 20, 0 },
    {    9, "Sargeant",                  ENEM,  2, LIGHTRED,   RED,          20, 0 },
    {   10, "Guts and Bones",            DEAD,  7, WHITE,      BROWN,        16, 0 },
    {   11, "DEATHMATCH Start",          PLAY,  5, GREEN,      LIGHTGREEN,   16, 0 },
    {   12, "Guts and Bones 2",          DEAD,  8, WHITE,      BROWN,        16, 0 },
    {   13, "Red KeyCard",               BONU,  1, LIGHTGREEN, MAGENTA,      20, 0 },
    {   14, "Teleport exit",             TELE,  1, WHITE,      YELLOW,       16, 0 },
    {   15, "Dead Player (Green)",       DEAD,  1, WHITE,      BROWN,        16, 0 },
    {   16, "Cyber Demon",               ENEM,  9, LIGHTRED,   LIGHTRED,     40, 0 },
    {   17, "Energy Pack",               WEAP, 14, BROWN,      LIGHTCYAN,    20, 0 },
    {   18, "Dead Trooper",              DEAD,  2, WHITE,      BROWN,        16, 0 },
    {   19, "Dead Sargeant",             DEAD,  3, WHITE,      BROWN,        16, 0 },
    {   20, "Dead Imp",                  DEAD,  4, WHITE,      BROWN,        16, 0 },
    {   21, "Dead Demon",                DEAD,  5, WHITE,      BROWN,        16, 0 },
    {   22, "Dead CacoDemon",            DEAD,  6, WHITE,      BROWN,        16, 0 },
    {   23, "Dead Lost Soul",            NONE,  0, WHITE,      BROWN,        16, 0 },
    {   24, "Pool of Blood",             DEAD,  9, WHITE,      BROWN,        16, 0 },
    {   25, "Impaled body",              DEAD, 13, WHITE,      BROWN,        16, 0 },
    {   26, "Twitching Impaled Body",    DEAD, 14, WHITE,      BROWN,        16, 0 },
    {   27, "Pole with Skull",           DEAD, 10, WHITE,      BROWN,        16, 0 },
    {   28, "Skewer with Heads",         DEAD, 11, WHITE,      BROWN,        16, 0 },
    {   29, "Pile of Skulls",            DEAD, 12, WHITE,      BROWN,        16, 0 },
    {   30, "Tall Green Pillar",         DECO,  3, WHITE,      BROWN,        16, 0 },
    {   31, "Short Green Pillar",        DECO,  5, WHITE,      BROWN,        16, 0 },
    {   32, "Tall Red Pillar",           DECO,  4, WHITE,      BROWN,        16, 0 },
    {   33, "Short Red Pillar",          DECO,  6, WHITE,      BROWN,        16, 0 },
    {   34, "Candle",                    LITE,  1, WHITE,      BROWN,        16, 0 },
    {   35, "Candelabra",                LITE,  3, WHITE,      BROWN,        16, 0 },
    {   36, "Pillar w/Heart",            DECO,  7, WHITE,      BROWN,        16, 0 },
    {   37, "Red Pillar w/Skull",        DECO,  8, WHITE,      BROWN,        16, 0 },
    {   38, "Red Skull Key",             BONU,  4, LIGHTGREEN, LIGHTMAGENTA, 20, 0 },
    {   39, "Yellow Skull Key",          BONU,  5, LIGHTGREEN, LIGHTMAGENTA, 20, 0 },
    {   40, "Blue Skull Key",            BONU,  6, LIGHTGREEN, LIGHTMAGENTA, 20, 0 },
    {   41, "Eye in Symbol",             DECO,  9, WHITE,      BROWN,        16, 0 },
    {   42, "Skulls in Flames",          DEAD, 15, WHITE,      BROWN,        16, 0 },
    {   43, "Grey Tree",                 DECO, 11, WHITE,      BROWN,        16, 0 },
    {   44, "Tall Blue Torch",           LITE,  4, WHITE,      BROWN,        16, 0 },
    {   45, "Tall Green Torch",          LITE,  5, WHITE,      BROWN,        16, 0 },
    {   46, "Tall Red Torch",            LITE,  6, WHITE,      BROWN,        16, 0 },
    {   47, "Brown Stub",                DECO, 10, WHITE,      BROWN,        16, 0 },
    {   48, "Technical Column",          DECO,  2, WHITE,      BROWN,        16, 0 },
    {   49, "Swaying Body",              HANG,  1, WHITE,      BROWN,        16, 0 },
    {   50, "Hanging Arms Out",          HANG,  2, WHITE,      BROWN,        16, 0 },
    {   51, "One-legged Body",           HANG,  3, WHITE,      BROWN,        16, 0 },
    {   52, "Hanging Torso",             HANG,  4, WHITE,      BROWN,        16, 0 },
    {   53, "Hanging Leg",               HANG,  5, WHITE,      BROWN,        16, 0 },
    {   54, "Tall Brown Tree",           DECO, 12, WHITE,      BROWN,        32, 0 },
    {   55, "Short Blue Torch",          LITE,  7, WHITE,      BROWN,        16, 0 },
    {   56, "Short Green Torch",         LITE,  8, WHITE,      BROWN,        16, 0 },
    {   57, "Short Red Torch",           LITE,  9, WHITE,      BROWN,        16, 0 },
    {   58, "Spector",                   ENEM,  5, LIGHTRED,   RED,          30, 0 },
    {   59, "Hanging Arms Out 2",        HANG,  7, WHITE,      BROWN,        16, 0 },
    {   60, "Hanging Torso 2",           HANG,  9, WHITE,      BROWN,        16, 0 },
    {   61, "One-legged Body 2",         HANG,  8, WHITE,      BROWN,        16, 0 },
    {   62, "Hanging Leg 2",             HANG, 10, WHITE,      BROWN,        16, 0 },
    {   63, "Swaying Body 2",            HANG,  6, WHITE,      BROWN,        16, 0 },
    /* DOOM II's types follow DOOM's in each menu. */
    {   64, "Arch-Vile",                 ENEM, 11, LIGHTRED,   LIGHTRED,     20, 1 },
    {   65, "Chaingunner",               ENEM, 12, LIGHTRED,   RED,          20, 1 },
    {   66, "Revenant",                  ENEM, 13, LIGHTRED,   RED,          20, 1 },
    {   67, "Mancubus",                  ENEM, 14, LIGHTRED,   LIGHTRED,     48, 1 },
    {   68, "Arachnotron",               ENEM, 15, LIGHTRED,   LIGHTRED,     64, 1 },
    {   69, "Hell Knight",               ENEM, 16, LIGHTRED,   RED,          24, 1 },
    {   70, "Burning Barrel",            DECO, 13, WHITE,      BROWN,        16, 1 },
    {   71, "Pain Elemental",            ENEM, 17, LIGHTRED,   LIGHTRED,     31, 1 },
    {   72, "Commander Keen",            ENEM, 18, LIGHTRED,   RED,          16, 1 },
    {   73, "Hanging Victim, Guts Out",  HANG, 11, WHITE,      BROWN,        16, 1 },
    {   74, "Hanging Victim, No Brain",  HANG, 12, WHITE,      BROWN,        16, 1 },
    {   75, "Hanging Torso Look Down",   HANG, 13, WHITE,      BROWN,        16, 1 },
    {   76, "Hanging Torso Open Skull",  HANG, 14, WHITE,      BROWN,        16, 1 },
    {   77, "Hanging Torso Looking Up",  HANG, 15, WHITE,      BROWN,        16, 1 },
    {   78, "Hanging Torso No Brain",    HANG, 16, WHITE,      BROWN,        16, 1 },
    {   79, "Pool of Blood and Bones",   DEAD, 16, WHITE,      BROWN,        20, 1 },
    {   80, "Pool of Blood",             DEAD, 17, WHITE,      BROWN,        20, 1 },
    {   81, "Pool of Brains",            DEAD, 18, WHITE,      BROWN,        20, 1 },
    {   82, "Super Shotgun",             WEAP, 16, BROWN,      BLUE,         20, 1 },
    {   83, "Megasphere",                BONU, 20, LIGHTGREEN, LIGHTMAGENTA, 20, 1 },
    {   84, "Wolfenstein SS",            ENEM, 19, LIGHTRED,   RED,          20, 1 },
    {   85, "Tall Techno Lamp",          LITE, 10, WHITE,      BROWN,        16, 1 },
    {   86, "Short Techno Lamp",         LITE, 11, WHITE,      BROWN,        16, 1 },
    {   87, "Spawn Spot",                TELE,  2, WHITE,      YELLOW,       20, 1 },
    {   88, "Boss Brain",                ENEM, 20, LIGHTRED,   LIGHTRED,     16, 1 },
    {   89, "Boss Shooter",              ENEM, 21, LIGHTRED,   LIGHTRED,     20, 1 },
    { 2001, "Shotgun",                   WEAP,  1, BROWN,      BLUE,         20, 0 },
    { 2002, "Chaingun",                  WEAP,  2, BROWN,      BLUE,         20, 0 },
    { 2003, "Rocket Launcher",           WEAP,  3, BROWN,      LIGHTBLUE,    20, 0 },
    { 2004, "Plasma Gun",                WEAP,  4, BROWN,      LIGHTBLUE,    20, 0 },
    { 2005, "Chainsaw",                  WEAP,  5, BROWN,      BLUE,         20, 0 },
    { 2006, "BFG9000",                   WEAP, 10, BROWN,      LIGHTBLUE,    20, 0 },
    { 2007, "Ammo Clip",                 WEAP,  7, BROWN,      CYAN,         20, 0 },
    { 2008, "Shells",                    WEAP,  6, BROWN,      CYAN,         20, 0 },
    { 2010, "Rocket",                    WEAP,  8, BROWN,      CYAN,         20, 0 },
    { 2011, "Stim Pack",                 BONU, 11, LIGHTGREEN, CYAN,         20, 0 },
    { 2012, "Medical Kit",               BONU, 12, LIGHTGREEN, LIGHTCYAN,    20, 0 },
    { 2013, "Soul Sphere",               BONU, 13, LIGHTGREEN, LIGHTMAGENTA, 20, 0 },
    { 2014, "Health Potion",             BONU, 10, LIGHTGREEN, MAGENTA,      20, 0 },
    { 2015, "Armour Helmet",             BONU,  7, LIGHTGREEN, MAGENTA,      20, 0 },
    { 2018, "Green Armour",              BONU,  8, LIGHTGREEN, CYAN,         20, 0 },
    { 2019, "Blue Armour",               BONU,  9, LIGHTGREEN, LIGHTCYAN,    20, 0 },
    { 2022, "Invulnerability",           BONU, 19, LIGHTGREEN, LIGHTMAGENTA, 20, 0 },
    { 2023, "Beserk Sphere",             BONU, 18, LIGHTGREEN, LIGHTMAGENTA, 20, 0 },
    { 2024, "Blur Sphere",               BONU, 14, LIGHTGREEN, LIGHTMAGENTA, 20, 0 },
    { 2025, "Radiation Suit",            BONU, 16, LIGHTGREEN, LIGHTMAGENTA, 20, 0 },
    { 2026, "Computer Map",              BONU, 15, LIGHTGREEN, LIGHTMAGENTA, 20, 0 },
    { 2028, "Lamp",                      LITE,  2, WHITE,      BROWN,        16, 0 },
    { 2035, "Barrel",                    DECO,  1, WHITE,      YELLOW,       10, 0 },
    { 2045, "Lite Amp. Goggles",         BONU, 17, LIGHTGREEN, LIGHTMAGENTA, 20, 0 },
    { 2046, "Box of Rockets",            WEAP, 13, BROWN,      LIGHTCYAN,    20, 0 },
    { 2047, "Energy Cell",               WEAP,  9, BROWN,      CYAN,         20, 0 },
    { 2048, "Box of Ammo",               WEAP, 12, BROWN,      LIGHTCYAN,    20, 0 },
    { 2049, "Box of Shells",             WEAP, 11, BROWN,      LIGHTCYAN,    20, 0 },
    { 3001, "Imp",                       ENEM,  3, LIGHTRED,   RED,          20, 0 },
    { 3002, "Demon",                     ENEM,  4, LIGHTRED,   RED,          30, 0 },
    { 3003, "Baron",                     ENEM,  6, LIGHTRED,   LIGHTRED,     24, 0 },
    { 3004, "Trooper",                   ENEM,  1, LIGHTRED,   RED,          20, 0 },
    { 3005, "Cacodemon",                 ENEM,  8, LIGHTRED,   LIGHTRED,     31, 0 },
    { 3006, "Lost Soul",                 ENEM,  7, LIGHTRED,   RED,          16, 0 },
};

// Taken from the array itself, so the search range follows when rows are added or removed.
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
    // Both bounds are inclusive: a type that is in the table always lies in rows lo .. hi. Looking
    // up 2035 (Barrel) among the 123 rows probes types 62, 2004, 2024, 2048 and then 2035 itself.
    int lo = 0, hi = NumThingInfo - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (ThingTable[mid].type == type)
            return &ThingTable[mid];
        // The row at mid has already been ruled out, so the new bound skips it. Keeping mid in the
        // range could repeat the same probe forever once lo and hi meet.
        if (ThingTable[mid].type < type)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // Reached when lo has passed hi, as for 2009, which falls between the rows 2008 and 2010. The
    // callers in this file turn the null into their own default, so an unknown type in a level can
    // still be drawn and named.
    return nullptr;
}

// Colour2 is read on every call, so a change of colour set shows at the next lookup. The Barrel
// (2035), for instance, gives WHITE with the normal set and YELLOW with the alternate one.
int16_t GetThingColour(int16_t type)
{
    const ThingInfo *info = FindThingInfo(type);
    // WHITE is also the normal colour of many known types, such as the decorations, so it does not
    // by itself tell the caller that the type is unknown.
    if (!info)
        return WHITE;
    return Colour2 ? info->colour2 : info->colour;
}

// The lifetime of the result depends on the type. A known name is a constant of the table and
// stays valid; an unknown one sits in a shared buffer that is overwritten after NAME_RING further
// unknown lookups, so a caller that keeps it longer must copy it.
const char *GetThingName(int16_t type)
{
    /* Several names may be printed by one format: one buffer per call. */
    static char ring[NAME_RING][20];
    // Advances only for unknown types, since known names return before a buffer is taken. Being
    // unsigned, it wraps round without undefined behaviour and the remainder stays a valid index.
    static unsigned next = 0;
    const ThingInfo *info = FindThingInfo(type);
    if (info)
        return info->name;
    char *unknown = ring[next++ % NAME_RING];
    // The number is padded to four places, so type 0 reads "<UNKNOWN 0000>". The longest case,
    // -32768, takes 16 characters and the terminator, which fits the 20 bytes.
    snprintf(unknown, sizeof ring[0], "<UNKNOWN %04d>", type);
    return unknown;
}

// An unknown type gets 16, the radius most decorations have in the table, so callers receive a
// usable size and need no test of their own.
int16_t GetThingRadius(int16_t type)
{
    const ThingInfo *info = FindThingInfo(type);
    return info ? info->radius : (int16_t)16;
}

// THING_CLASS_NONE stands both for an unknown type and for a known one that no menu offers, such
// as 23 (Dead Lost Soul); the result alone does not tell them apart.
int16_t GetThingClass(int16_t type)
{
    const ThingInfo *info = FindThingInfo(type);
    return info ? info->cls : (int16_t)THING_CLASS_NONE;
}

const char *GetThingClassName(int16_t cls)
{
    // Checked at both ends because cls is signed and indexes the array directly. Callers must be
    // ready for a null instead of a text.
    if (cls < 0 || cls >= NUM_THING_CLASSES)
        return nullptr;
    // The texts are matched to the class constants by position alone, so a class added or moved
    // among the constants needs the same change in ThingClassNames.
    return ThingClassNames[cls];
}

// Returns the types of one class in menu order, ended by -1, or null for a class out of range. The
// list is shared static storage that stays valid and is not to be freed. For the teleport class
// DOOM gets 14, -1 and DOOM II gets 14, 87, -1.
const int16_t *GetThingClassTypes(int16_t cls)
{
    /*
     * Built once from the catalogue's class and place columns, for each
     * game: DOOM's menus leave DOOM II's types out, as a DOOM level holding
     * one stops the game for want of its sprites.
     */
    static int16_t lists[2][NUM_THING_CLASSES][THING_CLASS_MAX + 1];
    static bool built = false;
    // Tested before the build and before the indexing below, so a bad class neither fills the
    // lists nor reads outside them.
    if (cls < 0 || cls >= NUM_THING_CLASSES)
        return nullptr;
    if (!built) {
        // g is the game: 0 for DOOM, 1 for DOOM II. Both sets are filled in the same pass, so the
        // lists stay right if GameDoom2 changes after the first call.
        for (int g = 0; g < 2; g++) {
            // Static storage starts as zeros, which would not end a list, so -1 goes in everywhere
            // first. The loop includes index THING_CLASS_MAX; places reach only THING_CLASS_MAX -
            // 1, so even a full class keeps its closing -1.
            for (int c = 0; c < NUM_THING_CLASSES; c++)
                for (int i = 0; i <= THING_CLASS_MAX; i++)
                    lists[g][c][i] = -1;
            // Each row is written straight to its place, so the type order of the table does not
            // affect the menu order: Trooper (3004) has place 1 and comes before Sargeant (9) with
            // place 2. The test doom2 <= g lets DOOM's types into both sets and DOOM II's only
            // into set 1. The place is checked before it is used, as pos - 1 would be -1 for a 0.
            for (const ThingInfo &info : ThingTable)
                if (info.cls != THING_CLASS_NONE && info.pos >= 1 &&
                    info.pos <= THING_CLASS_MAX && info.doom2 <= g)
                    lists[g][info.cls][info.pos - 1] = info.type;
        }
        // Set only after both sets are complete; later calls go straight to the lookup.
        built = true;
    }
    // The game is looked up at each call, so a pointer kept from before a change of game still
    // shows the former game's list.
    return lists[GameDoom2 ? 1 : 0][cls];
}

/* The eight named facings; every other angle is illegal. */
static const struct {
    // In degrees, counter-clockwise from East, in steps of 45.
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

// Only exact matches count: 45 gives "NorthEast", while 50 is not rounded to it and gets the
// illegal text.
const char *GetAngleName(int16_t angle)
{
    /* No reduction modulo 360: 360 and -90 are not facings a Thing has. */
    for (const auto &a : AngleNames)
        if (a.angle == angle)
            return a.name;
    // A constant text, never null, so the result can be printed without a test.
    return "<ILLEGAL ANGLE>";
}

/* The appearance flag bits, lowest first, with their labels. */
static const struct {
    // One bit per row, tested independently, so several labels can apply to one Thing.
    int16_t     bit;
    // The trailing blank separates the labels when they are joined, and it also remains at the end
    // of the finished text.
    const char *label;
} WhenLabels[] = {
    { 0x01, "D12 "   },
    { 0x02, "D3 "    },
    { 0x04, "D45 "   },
    { 0x08, "Deaf "  },
    { 0x10, "Multi " },
};

// Joins the labels of the set bits in table order: 0x07 gives "D12 D3 D45 " and 0x18 gives "Deaf
// Multi ". Bits without a row are ignored, and a value with no listed bit gives an empty text, not
// null.
const char *GetWhenName(int16_t when)
{
    // All five labels together take 22 characters and the terminator, well within 40 bytes; strcat
    // does not check, so longer or additional labels must be counted against this size.
    static char ring[NAME_RING][40];
    static unsigned next = 0;
    // Every call takes the next buffer, even for an empty text, so a result holds until NAME_RING
    // further calls have been made.
    char *text = ring[next++ % NAME_RING];
    // The buffer may still hold the text of an earlier call, and strcat appends to whatever is
    // there, so it has to be emptied first.
    text[0] = '\0';
    for (const auto &w : WhenLabels)
        if (when & w.bit)
            strcat(text, w.label);
    return text;
}
