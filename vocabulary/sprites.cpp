/*
 * sprites.cpp -- what each known Thing type looks like when the level
 * starts: the sprite and frame of the state the game spawns it in, and
 * whether that frame ignores the Sector's light.
 *
 * The 3D Preview draws Things from this; nothing here reads a WAD.
 */

#include "vocabulary/vocabulary.h"
#include "zal.h"

#include <cstring>

/*
 * One row per known type that the game draws, sorted by type number.
 * Frames are letters as the sprite lumps name them; corpses spawn in the
 * last frame of their death, the rest in their first standing frame.
 */
struct ThingSpriteInfo {
    // Search key of the table: ThingSprite compares it by value, so a number may appear in one row
    // only, or which of the duplicates is found would depend on where the search happens to land.
    int16_t     type;
    // Four letters plus the terminating NUL fill the array exactly, so the field can be copied
    // whole and used as a C string.
    char        sprite[5];
    // Kept as a letter so that rows read like lump names; ThingSprite turns it into a number
    // counted from 'A', so 'W' in the row of type 10 comes out as 22.
    char        frame;          /* 'A' .. */
    bool        bright;         /* drawn at full light */
};

// Rows must stay in ascending order of type, because ThingSprite halves the table and would miss a
// row that is out of place. Gaps such as 11 or 87 are allowed and mean that the lookup fails.
// Different types may share a sprite, as 49 and 63 do with GOR1. The row count is taken from the
// array's size, so a new row needs no other change here.
static const ThingSpriteInfo SpriteTable[] = {
    {    1, "PLAY", 'A', false },
    {    2, "PLAY", 'A', false },
    {    3, "PLAY", 'A', false },
    {    4, "PLAY", 'A', false },
    {    5, "BKEY", 'A', false },
    {    6, "YKEY", 'A', false },
    {    7, "SPID", 'A', false },
    {    8, "BPAK", 'A', false },
    {    9, "SPOS", 'A', false },
    {   10, "PLAY", 'W', false },
    {   12, "PLAY", 'W', false },
    {   13, "RKEY", 'A', false },
    {   15, "PLAY", 'N', false },
    {   16, "CYBR", 'A', false },
    {   17, "CELP", 'A', false },
    {   18, "POSS", 'L', false },
    {   19, "SPOS", 'L', false },
    {   20, "TROO", 'M', false },
    {   21, "SARG", 'N', false },
    {   22, "HEAD", 'L', false },
    {   23, "SKUL", 'K', false },
    {   24, "POL5", 'A', false },
    {   25, "POL1", 'A', false },
    {   26, "POL6", 'A', false },
    {   27, "POL4", 'A', false },
    {   28, "POL2", 'A', false },
    {   29, "POL3", 'A', true  },
    {   30, "COL1", 'A', false },
    {   31, "COL2", 'A', false },
    {   32, "COL3", 'A', false },
    {   33, "COL4", 'A', false },
    {   34, "CAND", 'A', true  },
    {   35, "CBRA", 'A', true  },
    {   36, "COL5", 'A', false },
    {   37, "COL6", 'A', false },
    {   38, "RSKU", 'A', false },
    {   39, "YSKU", 'A', false },
    {   40, "BSKU", 'A', false },
    {   41, "CEYE", 'A', true  },
    {   42, "FSKU", 'A', true  },
    {   43, "TRE1", 'A', false },
    {   44, "TBLU", 'A', true  },
    {   45, "TGRN", 'A', true  },
    {   46, "TRED", 'A', true  },
    {   47, "SMIT", 'A', false },
    {   48, "ELEC", 'A', false },
    {   49, "GOR1", 'A', false },
    {   50, "GOR2", 'A', false },
    {   51, "GOR3", 'A', false },
    {   52, "GOR4", 'A', false },
    {   53, "GOR5", 'A', false },
    {   54, "TRE2", 'A', false },
    {   55, "SMBT", 'A', true  },
    {   56, "SMGT", 'A', true  },
    {   57, "SMRT", 'A', true  },
    {   58, "SARG", 'A', false },
    {   59, "GOR2", 'A', false },
    {   60, "GOR4", 'A', false },
    {   61, "GOR3", 'A', false },
    {   62, "GOR5", 'A', false },
    {   63, "GOR1", 'A', false },
    {   64, "VILE", 'A', false },
    {   65, "CPOS", 'A', false },
    {   66, "SKEL", 'A', false },
    {   67, "FATT", 'A', false },
    {   68, "BSPI", 'A', false },
    {   69, "BOS2", 'A', false },
    {   70, "FCAN", 'A', true  },
    {   71, "PAIN", 'A', false },
    {   72, "KEEN", 'A', false },
    {   73, "HDB1", 'A', false },
    {   74, "HDB2", 'A', false },
    {   75, "HDB3", 'A', false },
    {   76, "HDB4", 'A', false },
    {   77, "HDB5", 'A', false },
    {   78, "HDB6", 'A', false },
    {   79, "POB1", 'A', false },
    {   80, "POB2", 'A', false },
    {   81, "BRS1", 'A', false },
    {   82, "SGN2", 'A', false },
    {   83, "MEGA", 'A', true  },
    {   84, "SSWV", 'A', false },
    {   85, "TLMP", 'A', true  },
    {   86, "TLP2", 'A', true  },
    {   88, "BBRN", 'A', false },
    { 2001, "SHOT", 'A', false },
    { 2002, "MGUN", 'A', false },
    { 2003, "LAUN", 'A', false },
    { 2004, "PLAS", 'A', false },
    { 2005, "CSAW", 'A', false },
    { 2006, "BFUG", 'A', false },
    { 2007, "CLIP", 'A', false },
    { 2008, "SHEL", 'A', false },
    { 2010, "ROCK", 'A', false },
    { 2011, "STIM", 'A', false },
    { 2012, "MEDI", 'A', false },
    { 2013, "SOUL", 'A', true  },
    { 2014, "BON1", 'A', false },
    { 2015, "BON2", 'A', false },
    { 2018, "ARM1", 'A', false },
    { 2019, "ARM2", 'A', false },
    { 2022, "PINV", 'A', true  },
    { 2023, "PSTR", 'A', true  },
    { 2024, "PINS", 'A', true  },
    { 2025, "SUIT", 'A', true  },
    { 2026, "PMAP", 'A', true  },
    { 2028, "COLU", 'A', true  },
    { 2035, "BAR1", 'A', false },
    { 2045, "PVIS", 'A', true  },
    { 2046, "BROK", 'A', false },
    { 2047, "CELL", 'A', false },
    { 2048, "AMMO", 'A', false },
    { 2049, "SBOX", 'A', false },
    { 3001, "TROO", 'A', false },
    { 3002, "SARG", 'A', false },
    { 3003, "BOSS", 'A', false },
    { 3004, "POSS", 'A', false },
    { 3005, "HEAD", 'A', false },
    { 3006, "SKUL", 'A', true  },
};

// Binary search over SpriteTable. The three outputs are written only when a row matches; on false
// they keep whatever the caller had in them, so the result must be tested before they are used.
bool ThingSprite(int16_t type, char sprite[5], int *frame, int *fullbright)
{
    // Both bounds are inclusive: with 119 rows the search starts at 0 and 118, and a single
    // remaining row is still examined because the loop runs while lo equals hi.
    int lo = 0, hi = (int)(sizeof SpriteTable / sizeof SpriteTable[0]) - 1;
    while (lo <= hi) {
        // For type 2035 the probes are rows 59 (type 62), 89 (2005), 104 (2025), 111 (2048) and
        // 107, which matches.
        int mid = (lo + hi) / 2;
        const ThingSpriteInfo &info = SpriteTable[mid];
        if (info.type == type) {
            // Five bytes take the NUL along, so the caller's buffer must hold all five.
            memcpy(sprite, info.sprite, 5);
            *frame = info.frame - 'A';
            *fullbright = info.bright ? 1 : 0;
            return true;
        }
        // The probed row is left out of the next range on either side, so the range shrinks on
        // each pass and the loop must end.
        if (info.type < type)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // The bounds have crossed without a match: type 11, for example, ends between the rows of 10
    // and 12.
    return false;
}
