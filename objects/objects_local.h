/*
 * objects_local.h -- small helpers shared by the files of objects/ only.
 *
 * The rest of the program sees the object operations through objects.h.  These
 * helpers follow the cross-references between the level records, treating
 * a reference that leads outside its array like -1 (none).  The arrays they
 * read must have been declared with ObjectsNeeded.
 */
#ifndef ZAL_OBJECTS_OBJECTS_LOCAL_H
#define ZAL_OBJECTS_OBJECTS_LOCAL_H

#include "zal.h"
#include "objects/objects.h"

#include <cstring>

/*
 * The middle of two coordinates, truncating toward zero.  The sum is taken
 * in 32 bits: a 16-bit sum wraps for points beyond +-16384 and would put the
 * middle on the far side of the map.
 */
static inline int16_t Middle(int16_t a, int16_t b)
{
    return (int16_t)(((int32_t)a + b) / 2);
}

/* The Sector of a SideDef, or -1 when the SideDef or its Sector is none. */
static inline int16_t SideSector(int16_t sd)
{
    sd = RefSideDef(sd);
    return sd < 0 ? (int16_t)-1 : RefSector(SideDefs[sd].sector);
}

/* 1 when one of the LineDef's SideDefs exists and belongs to Sector s. */
static inline int LineDefBorders(int16_t ld, int16_t s)
{
    return s >= 0 && (SideSector(LineDefs[ld].first_sidedef) == s ||
                      SideSector(LineDefs[ld].second_sidedef) == s);
}

/* Stores a name in an 8-character field, padded with zero bytes. */
static inline void SetTexture(char field[8], const char *name)
{
    size_t n = strnlen(name, 8);
    memmove(field, name, n);
    memset(field + n, 0, 8 - n);
}

/*
 * Lowers every number in the list that is greater than n, as the objects
 * behind them move down one place when object n is deleted.
 */
static inline void RenumberAfterDelete(SelectionList list, int16_t n)
{
    for (SelectionListRec *cur = list; cur; cur = cur->next)
        if (cur->objnum > n)
            cur->objnum--;
}

#endif
