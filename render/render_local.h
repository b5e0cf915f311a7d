/*
 * render_local.h -- what the preview's files share: fixed-point helpers,
 * the fine-angle tables and the level as drawing sees it, copied out of
 * the level arrays by PrepareView so that a frame touches none of them.
 */
#ifndef ZAL_RENDER_RENDER_LOCAL_H
#define ZAL_RENDER_RENDER_LOCAL_H

#include "zal.h"

#include <vector>

typedef int32_t  Fixed;          /* 16.16 */
typedef uint32_t Angle;          /* binary angle, 2^32 to a turn */

#define FRAC_BITS   16
#define FRAC_UNIT   (1 << FRAC_BITS)
#define ANG45       0x20000000u
#define ANG90       0x40000000u
#define ANG180      0x80000000u
#define ANG270      0xc0000000u
#define FINE_ANGLES 8192
#define FINE_MASK   (FINE_ANGLES - 1)
#define FINE_SHIFT  19          /* binary angle to fine angle */
#define SLOPE_RANGE 2048
#define FIXED_MAX   0x7fffffff
#define FIXED_MIN   (-0x7fffffff - 1)

/* Products and quotients in 64 bits, cut back to 32 as the game's are:
   a value too large for 32 bits wraps, never traps. */
static inline Fixed FixedMul(Fixed a, Fixed b)
{
    return (Fixed)(((int64_t)a * b) >> FRAC_BITS);
}
static inline Fixed FixedDiv(Fixed a, Fixed b)
{
    int64_t aa = a < 0 ? -(int64_t)a : a, ab = b < 0 ? -(int64_t)b : b;
    if ((aa >> 14) >= ab)
        return (a ^ b) < 0 ? FIXED_MIN : FIXED_MAX;
    return (Fixed)(((int64_t)a << FRAC_BITS) / b);
}
/* Wrapping 32-bit sums, as the game's registers wrap. */
static inline int32_t Wrap(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }


/* ---------------------------------------------------------------- */
/* The level as drawing sees it                                      */
/* ---------------------------------------------------------------- */

struct RVertex { Fixed x, y; };

enum { LIGHT_STEADY, LIGHT_STROBE, LIGHT_GLOW };

struct RSector {
    Fixed floorh, ceilh;
    int   floorpic, ceilpic;    /* flat numbers; -1 missing */
    int   light;
    int   lightkind;            /* LIGHT_ */
    int   minlight, maxlight;   /* the range a changing light runs through */
    int   darktime;             /* tics a strobe stays dark */
    int   glowperiod;           /* tics after which a glow repeats, 0 none */
};

/* A glowing Sector's light after runs tics of the game (frame.cpp). */
int GlowLight(const RSector &sec, int runs);

struct RSide {
    Fixed texoff, rowoff;
    int   top, bottom, mid;     /* texture numbers, TEX_NONE for none */
    int   sector;
    int   scroll;               /* LineDefs of type 48 it is the first side of:
                                   it moves that many units left a tic */
};

struct RLine {
    int v1, v2;
    int flags;
    int side[2];                /* -1 none */
};

struct RSeg {
    int   v1, v2;
    Angle angle;
    Fixed offset;
    int   side;                 /* the SideDef the Seg shows */
    int   line;
    int   front, back;          /* Sectors; back -1 for a one-sided wall */
};

struct RSub { int sector, first, count; };

#define LEAF_BIT 0x40000000
struct RNode {
    Fixed x, y, dx, dy;
    Fixed box[2][4];            /* right, left: top, bottom, left, right */
    int   child[2];             /* right, left: node, or LEAF_BIT | sub */
};

/* A Thing that draws: one frame, seen from the side that faces the eye. */
struct RSpriteFrame {
    bool rotate;
    int  lump[8];               /* index into SpriteLumps, -1 none */
    bool flip[8];
};

struct RThing {
    Fixed x, y, z;
    Angle angle;
    int   frame;                /* index into SpriteFrames */
    bool  fullbright, shadow;
    int   sector;
};

/* A picture in the game's column format, with zeros after its end so
   that reading past a column (as the game's column drawer may) stays
   inside the block. */
struct RPicture {
    std::vector<uint8_t> bytes;
    int   width, height;
    Fixed leftoffset, topoffset;
    int32_t size;               /* the lump's own bytes */
    /* Column c's posts; nullptr for a column outside the lump. */
    const uint8_t *Column(int c) const;
};

#define TEX_NONE    0            /* the game draws no texture 0 */

struct RTexture {
    char  name[9];
    int   width, height;
    int   widthmask;
    Fixed heightfix;
    /* What the column drawer reads for column c: composed columns from
       'composite', a column of one patch from that patch's posts. */
    std::vector<const uint8_t *> column;
    std::vector<uint8_t>   composite;
    std::vector<int>       patchof;   /* per column: picture, or -1 composed */
    bool  composed;
};

/* Everything a frame reads; built by PrepareView, never written while
   frames are drawn. */
struct RScene {
    std::vector<RVertex> vertices;
    std::vector<RSector> sectors;
    std::vector<RSide>   sides;
    std::vector<RLine>   lines;
    std::vector<RSeg>    segs;
    std::vector<RSub>    subs;
    std::vector<RNode>   nodes;
    int                  root;      /* node, or LEAF_BIT | sub */
    std::vector<RThing>  things;
    std::vector<RTexture> textures; /* index 0 is the game's "no texture" */
    std::vector<std::vector<uint8_t>> flats;   /* 4096 bytes, or empty */
    std::vector<RPicture> pictures; /* patches of textures and sprites */
    std::vector<RSpriteFrame> frames;
    std::vector<uint8_t> colormap;  /* 34 x 256 */
    std::vector<uint8_t> missingflat;   /* 4096 of the missing colour */
    int   skyflat;                  /* flat number of F_SKY1, -1 none */
    int   skytexture;
    int   missingcolour;
    /* The game's animations: for each flat and texture, the first of its
       cycle and the cycle's length (1 for none). */
    std::vector<int> flatanimbase, flatanimlen;
    std::vector<int> texanimbase, texanimlen;
    bool  ready;
};
/* The one scene (scene.cpp). */
RScene &SceneData(void);
/* The SSector the game finds (x, y) in, walking the nodes (frame.cpp). */
int ScenePointInSub(Fixed x, Fixed y);
/* Releases the scene's blocks. */
void ClearScene(void);

#endif /* ZAL_RENDER_RENDER_LOCAL_H */
