/*
 * names.cpp -- words for the numbers the editor shows: object kinds, edit
 * modes, LineDef special types and flags, Sector special types.
 *
 * Short names fit the info panels and the status line; long names fill the
 * selection menus and the flag menus of the editing dialogs.  The texts are
 * the editor's own and are used as written, blanks included.
 */

#include "vocabulary/vocabulary.h"

#include <cstring>

/* Per ObjectKind (index = kind): name of one object, name as edit mode. */
static const struct {
    const char *object;
    const char *mode;
} KindNames[] = {
    { "< Bug! >", "< Bug! >"            },   /* 0: no kind */
    { "Thing",    "Things"              },
    { "LineDef",  "LineDefs & SideDefs" },
    { "SideDef",  "LineDefs & SideDefs" },
    { "Vertex",   "Vertices"            },
    { "Segment",  "Segments"            },
    { "SSector",  "Seg-Sectors"         },
    { "Node",     "Nodes"               },
    { "Sector",   "Sectors"             },
    { "Reject",   "< Bug! >"            },
    { "Blockmap", "< Bug! >"            },
};

/* The kind's row, or row 0 (the "< Bug! >" texts) outside the kinds. */
static int KindRow(int16_t kind)
{
    const int rows = (int)(sizeof KindNames / sizeof KindNames[0]);
    return (kind > 0 && kind < rows) ? kind : 0;
}

const char *GetObjectTypeName(int16_t kind)
{
    return KindNames[KindRow(kind)].object;
}

const char *GetEditModeName(int16_t kind)
{
    return KindNames[KindRow(kind)].mode;
}

/*
 * The LineDef special types the game defines, sorted by type: number,
 * short name (at most 16 characters, for panels), long name (for menus).
 */
static const struct {
    int16_t     type;
    const char *name;
    const char *long_name;
} LineDefTypes[] = {
    {   0, "-- Normal",        "-- Normal" },
    {   1, "DR Door",          "DR Open door (closes after 5 seconds)" },
    {   2, "W1 Open door (O)", "W1 Open door (stays open)" },
    {   3, "W1 Close door",    "W1 Close door" },
    {   5, "W1 Raise floor?C", "W1 Raise floor to match Ne. ceiling/highest floor ?" },
    {   7, "S1 Raise stairs",  "S1 Raise stairs (several sectors 0/999)" },
    {   8, "W1 Raise stairs",  "W1 Raise stairs (several sectors 0/999)" },
    {   9, "S1 Lower+neigh.T", "S1 Lower floor, raise Ne. floor & match outer texture" },
    {  10, "W1 Lower lift",    "W1 Lower lift (rises after 3 seconds)" },
    {  11, "S- End level",     "S- End level, go to next level" },
    {  13, "W1 Lights on!",    "W1 Light level goes to 255" },
    {  14, "S1 Raise floor>N", "S1 Raise floor to 64 above Ne. floor" },
    {  16, "W1 Close door 30", "W1 Close door for 30 seconds" },
    {  18, "S1 Raise floor N", "S1 Raise floor to match Ne. floor" },
    {  19, "W1 Lower floor N", "W1 Lower floor to match Ne. floor" },
    {  20, "S1 Raise floor T", "S1 Raise floor to match Ne. floor, texture and type" },
    {  21, "S1 Lower floor<C", "S1 Lower floor for 3 seconds, then raise up to Ne. ceiling" },
    {  22, "W1 Raise floor T", "W1 Raise floor to match Ne. floor, texture and type" },
    {  23, "S1 Lower floor<?", "S1 Lower floor to match lowest Ne. floor ?" },
    {  26, "DR Blue door",     "DR Open door (closes after 5 seconds), Blue key" },
    {  27, "DR Yellow door",   "DR Open door (closes after 5 seconds), Yellow key" },
    {  28, "DR Red door",      "DR Open door (closes after 5 seconds), Red key" },
    {  29, "S1 Open door",     "S1 Open door (closes after 5 seconds)" },
    {  30, "W1 Raise floor>?", "W1 Raise floor to 100-128 above Ne. floor ?" },
    {  31, "D1 Door (stay O)", "D1 Open door (stays open)" },
    {  32, "D1 Blue door O",   "D1 Open door (stays open), Blue key" },
    {  33, "D1 Red door O",    "D1 Open door (stays open), Red key" },
    {  34, "D1 Yellow door O", "D1 Open door (stays open), Yellow key" },
    {  35, "W1 Lights out!",   "W1 Light level goes to 0" },
    {  36, "W1 Lower floor>N", "W1 Lower floor to 8 above Ne. floor" },
    {  37, "W1 Lower floor T", "W1 Lower floor to match Ne. floor, texture and type" },
    {  38, "W1 Lower floor",   "W1 Lower floor to match Ne. floor ?" },
    {  39, "W1 Teleport",      "W1 Teleport to another sector" },
    {  40, "W1 Raise ceiling", "W1 Raise ceiling to match Ne. ceiling" },
    {  41, "S1 Lower ceiling", "S1 Lower ceiling to floor" },
    {  42, "SR Close door",    "SR Close door" },
    {  44, "W1 Lower ceil. >", "W1 Lower ceiling to 8 above floor" },
    {  46, "G1 Shoot to open", "G1 Open door (stays open), when shot" },
    {  48, "-- Animated wall", "-- Animated wall (scrolls horizontally)" },
    {  51, "S- Secret level",  "S- End level, go to secret level" },
    {  52, "W- End level",     "W- End level, go to next level" },
    {  56, "W1 Raise floor<C", "W1 Raise floor to 8 below Ne. ceiling" },
    {  58, "W1 Raise floor32", "W1 Raise floor up 32" },
    {  59, "W1 Raise floor>T", "W1 Raise floor up 8 and match Ne. texture and type" },
    {  61, "SR Open door (O)", "SR Open door (stays open)" },
    {  62, "WR Raise lift/SL", "WR Raise lift (also a Switch to Lower the lift)" },
    {  63, "SR Open door",     "SR Open door (closes after 5 seconds)" },
    {  70, "SR Lower floor >", "SR Lower floor to 8 above Ne. floor" },
    {  73, "WR Crushing ceil", "WR Start crushing ceiling (Slow)" },
    {  74, "WR Stop crushing", "WR Stop crushing ceiling" },
    {  75, "WR Close door",    "WR Close door" },
    {  76, "WR Close door 30", "WR Close door for 30 seconds" },
    {  77, "WR Fast crushing", "WR Start crushing ceiling (Fast)" },
    {  80, "WR Lights up N",   "WR Light level goes to maximum Ne. light level" },
    {  82, "WR Lower floor",   "WR Lower floor to match Ne. floor" },
    {  86, "WR Open door (O)", "WR Open door (stays open)" },
    {  87, "WR Moving floor",  "WR Start moving floor (up/down every 5 seconds)" },
    {  88, "WR Lower lift",    "WR Lower lift (rises after 3 seconds)" },
    {  89, "WR Stop moving f", "WR Stop moving floor" },
    {  90, "WR Open door",     "WR Open door (closes after 5 seconds)" },
    {  91, "WR Raise floor C", "WR Raise floor to match Ne. ceiling" },
    {  97, "WR Teleport",      "WR Teleport to another sector" },
    {  98, "WR Lower floor >", "WR Lower floor to 8 above Ne. floor" },
    { 102, "S? Lower floor",   "S? Lower floor to match Ne. floor" },
    { 103, "S1 Open Door (O)", "S1 Open Door (stays open)" },
    { 104, "W1 Lights down N", "W1 Light level goes to minimum Ne. light level" },
};

/* The row index of a LineDef type, or -1 when the game does not define it. */
static int FindLineDefType(int16_t type)
{
    const int rows = (int)(sizeof LineDefTypes / sizeof LineDefTypes[0]);
    for (int i = 0; i < rows; i++)
        if (LineDefTypes[i].type == type)
            return i;
    return -1;
}

const char *GetLineDefTypeName(int16_t type)
{
    int i = FindLineDefType(type);
    return i < 0 ? "?? UNKNOWN ?" : LineDefTypes[i].name;
}

const char *GetLineDefTypeLongName(int16_t type)
{
    int i = FindLineDefType(type);
    return i < 0 ? "?? UNKNOWN ?" : LineDefTypes[i].long_name;
}

/*
 * The nine LineDef flag bits, highest first: bit value, two-letter code of
 * the compact text, long name of the flag menus.
 */
static const struct {
    int16_t     bit;
    const char *code;
    const char *long_name;
} LineDefFlags[] = {
    { 0x100, "Ma", "Already on the map at startup" },
    { 0x080, "In", "Invisible on the map" },
    { 0x040, "So", "Blocks sound" },
    { 0x020, "Se", "Secret (shown as normal on the map)" },
    { 0x010, "Lo", "Lower texture is \"unpegged\"" },
    { 0x008, "Up", "Upper texture is \"unpegged\"" },
    { 0x004, "2S", "Two-sided (may be transparent)" },
    { 0x002, "Mo", "Monsters cannot cross this line" },
    { 0x001, "Im", "Impassible" },
};

const char *GetLineDefFlagsName(int16_t flags)
{
    /* A panel line prints several names in one format: each call gets its
       own buffer, the oldest reused after NAME_RING calls. */
    static char ring[NAME_RING][20];
    static unsigned next = 0;
    char *text = ring[next++ % NAME_RING];
    text[0] = '\0';
    for (const auto &f : LineDefFlags)
        strcat(text, (flags & f.bit) ? f.code : "-");
    /* Panels have room for 14 characters; the cut is marked. */
    if (strlen(text) > 13)
        strcpy(text + 13, "|");
    return text;
}

const char *GetLineDefFlagsLongName(int16_t flags)
{
    for (const auto &f : LineDefFlags)
        if (flags & f.bit)
            return f.long_name;
    return "UNKNOWN";
}

/* Sector special types 0 .. 16 (index = type): short name, long name. */
static const struct {
    const char *name;
    const char *long_name;
} SectorTypes[] = {
    { "Normal",         "Normal" },
    { "Blinks random.", "Light blinks randomly" },
    { "Blinks 0.5 sec", "Light blinks every 0.5 second" },
    { "Blinks 1.0 sec", "Light blinks every second" },
    { "-20% & blinks",  "-10/20% health and light blinks every 0.5 second" },
    { "-10% health",    "-5/10% health" },
    { "DO NOT USE!",    "DO NOT USE!" },
    { "-5% health",     "-2/5% health (acid floor)" },
    { "Pulsates 2 sec", "Light pulsates every 2 seconds" },
    { "Secret",         "Secret (credit if discovered)" },
    { "Unknown ???",    "Unknown ??? (ceiling goes down)" },
    { "-20% & end lev", "-10/20% health and end level when health <= 10%" },
    { "Pulsates",       "Light smoothly pulsates" },
    { "Blinks .25 sec", "Blinks every 0.25 seconds" },
    { "Unknown ???",    "Unknown ???" },
    { "DO NOT USE!",    "DO NOT USE!" },
    { "-20% health",    "-10/20% health" },
};

/* The row of a Sector type, or -1 outside the table. */
static int FindSectorType(int16_t type)
{
    const int rows = (int)(sizeof SectorTypes / sizeof SectorTypes[0]);
    return (type >= 0 && type < rows) ? type : -1;
}

const char *GetSectorTypeName(int16_t type)
{
    int i = FindSectorType(type);
    return i < 0 ? "DO NOT USE!" : SectorTypes[i].name;
}

const char *GetSectorTypeLongName(int16_t type)
{
    int i = FindSectorType(type);
    return i < 0 ? "DO NOT USE!" : SectorTypes[i].long_name;
}
