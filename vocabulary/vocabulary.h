/*
 * vocabulary.h -- the game's words: Thing types, angles, appearance flags,
 * object kinds, LineDef and Sector types.
 */
#ifndef ZAL_VOCABULARY_VOCABULARY_H
#define ZAL_VOCABULARY_VOCABULARY_H

#include "zal.h"


/* The Thing type menus, in the order they are offered. */
enum {
    THING_CLASS_NONE = -1,      /* a type no menu offers (23, the unknown) */
    THING_CLASS_PLAYER,
    THING_CLASS_ENEMY,
    THING_CLASS_WEAPON,
    THING_CLASS_BONUS,
    THING_CLASS_DECORATION,
    THING_CLASS_LIGHT,          /* decoration: light sources */
    THING_CLASS_DEAD,           /* decoration: dead bodies */
    THING_CLASS_HANGING,        /* decoration: hanging bodies */
    THING_CLASS_TELEPORT,
    NUM_THING_CLASSES
};
#define THING_CLASS_MAX 21      /* most types in one class (Enemy, DOOM II) */

/* The map colour of a type in the set Colour2 selects; WHITE if unknown. */
int16_t GetThingColour(int16_t type);
/* Name getters that format text give each call its own buffer, reused
   only after NAME_RING later calls, so several fit in one printf. */
#define NAME_RING 8
/* The type's name; an unknown one is "<UNKNOWN %04d>". */
const char *GetThingName(int16_t type);
/* The radius, in map units, the map draws the type with (16 if unknown). */
int16_t GetThingRadius(int16_t type);
/* The THING_CLASS_ of a type, THING_CLASS_NONE when no menu offers it
   (DOOM II's types have their class in either game). */
int16_t GetThingClass(int16_t type);
/* The menu text of a class, or NULL outside 0 .. NUM_THING_CLASSES - 1. */
const char *GetThingClassName(int16_t cls);
/* The types a class's menu offers in the game of the main WAD (GameDoom2),
   in menu order, ended by -1; NULL for a bad class. */
const int16_t *GetThingClassTypes(int16_t cls);
/* The name of one of the eight facings, or "<ILLEGAL ANGLE>". */
const char *GetAngleName(int16_t angle);
/* The labels of the appearance flags set ("D12 D3 ..."). */
const char *GetWhenName(int16_t when);

/*
 * The sprite (four letters and a NUL), frame (0 for 'A') and full-bright
 * flag (1 when the frame ignores the Sector's light) of the state a type
 * spawns in; false for a type the game does not draw (deathmatch starts,
 * teleport landings, spawn spots, the boss shooter, unknown types).
 */
bool ThingSprite(int16_t type, char sprite[5], int *frame, int *fullbright);

/* Names of one object of a kind, and of a kind as edit mode ("< Bug! >"). */
const char *GetObjectTypeName(int16_t kind);
const char *GetEditModeName(int16_t kind);
/* Short (at most 16 characters) and long names of a LineDef special type;
   "?? UNKNOWN ?" for a type the game does not define. */
const char *GetLineDefTypeName(int16_t type);
const char *GetLineDefTypeLongName(int16_t type);
/* The nine LineDef flags as two-letter codes or "-", at most 14 characters. */
const char *GetLineDefFlagsName(int16_t flags);
/* The long name of the highest LineDef flag set, or "UNKNOWN". */
const char *GetLineDefFlagsLongName(int16_t flags);
/* Short (at most 14 characters) and long names of a Sector special type;
   "DO NOT USE!" outside 0 .. 16. */
const char *GetSectorTypeName(int16_t type);
const char *GetSectorTypeLongName(int16_t type);

#endif /* ZAL_VOCABULARY_VOCABULARY_H */
