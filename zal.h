/*
 * zal.h -- the records and globals every module of ZAL shares.
 *
 * It holds the object kinds, the standard colours, the option settings,
 * the WAD and level records, the selection list, the node builder's
 * records, the view and the settings for new objects, with the globals
 * that hold them.  Globals are declared here only and defined in exactly
 * one file.  Each module's functions are declared in its own header.
 *
 * The level format's fields are 16 bits wide, so the records use int16_t
 * and their arithmetic wraps at 16 bits where the file's would; records
 * have the exact byte layout of the WAD file records.
 */

#ifndef ZAL_H
#define ZAL_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#define ZAL_PRINTF(f, a) __attribute__((format(printf, f, a)))
/* A function that never returns and takes a printf format: one attribute
   list, which the static check (make cppcheck) reads as the compiler does. */
#define ZAL_NORETURN_PRINTF(f, a) __attribute__((noreturn, format(printf, f, a)))

#define ZAL_VERSION "1.0"       /* the program's version, shown to the user */

/*
 * Object kinds; also the editor's edit modes (Things, LineDefs, Vertices,
 * Sectors).  Lists of kinds handed to ObjectsNeeded end with 0.
 */
typedef int16_t ObjectKind;
enum {
    KIND_THING    = 1,
    KIND_LINEDEF  = 2,
    KIND_SIDEDEF  = 3,
    KIND_VERTEX   = 4,
    KIND_SEG      = 5,
    KIND_SSECTOR  = 6,
    KIND_NODE     = 7,
    KIND_SECTOR   = 8,
    KIND_REJECT   = 9,
    KIND_BLOCKMAP = 10
};

/* The 16 standard colour numbers every drawing call passes. */
enum {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA,
    YELLOW, WHITE
};

/* ------------------------------------------------------------------ */
/* Option settings (shell/options.cpp), the log and the fatal-error    */
/* trap (diagnostics/diagnostics.cpp)                                  */
/* ------------------------------------------------------------------ */

/* Option settings.  Flags hold 0 or 1. */
extern int16_t Debug;           /* debug mode: write ZAL.LOG */
extern int16_t SwapButtons;     /* swap the left and middle mouse buttons */
extern int16_t Quiet;           /* silence PlaySound */
extern int16_t Quieter;         /* silence every sound */
extern int16_t Expert;          /* skip confirmation questions */
extern const char *CfgFile;     /* name of the configuration file */
extern int16_t InitialScale;    /* initial zoom factor of the editor */
extern int16_t VideoMode;       /* default video mode number */
extern const char *BGIDriver;   /* default video driver name */
extern int16_t FakeCursor;      /* draw the editor's own pointer */
extern int16_t Colour2;         /* alternate colour set for Things */
extern int16_t InfoShown;       /* show the editor's info bar */
extern int16_t AdditiveSelBox;  /* selection box adds to the selection */
extern const char *MainWad;     /* name of the main WAD file */
extern const char **PatchWads;  /* patch WADs to open, null-ended; null = none */
extern const char *PortProgram; /* the engine a test play runs */
extern const char *PortArgs;    /* its arguments, with %i %f %e %m */
extern int16_t AutoSaveMinutes; /* autosave after this long unsaved; 0 off */

extern FILE *logfile;           /* ZAL.LOG, open only in debug mode */
/* While set, ProgError hands its message here (once: it is cleared first)
   instead of ending the program; the trap leaves by throwing. */
extern void (*FatalErrorTrap)(const char *message);


/* ------------------------------------------------------------------ */
/* WAD files and the master directory (wad/wads.cpp)                   */
/* ------------------------------------------------------------------ */

/* One directory entry, exactly as the 16 bytes of the file. */
struct DirEntry {
    int32_t offset;             /* file offset of the data */
    int32_t size;               /* size of the data in bytes */
    char    name[8];            /* NUL-padded, not terminated when 8 long */
};

/* One open WAD file. */
struct WadFile {
    WadFile    *next;           /* next open file */
    const char *file_name;      /* name it was opened under; caller-owned */
    FILE       *stream;         /* open for binary reading */
    char        magic[4];       /* "IWAD" or "PWAD" */
    int32_t     entry_count;    /* number of directory entries */
    int32_t     dir_offset;     /* file offset of the directory */
    DirEntry   *entries;        /* the whole directory */
};

/* One element of the master directory. */
struct MasterEntry {
    MasterEntry *next;          /* next element */
    WadFile     *wad;           /* file that supplies the data */
    DirEntry     entry;         /* copy of that file's directory entry */
};

extern WadFile     *WadFileList;   /* open files, main WAD first */
extern MasterEntry *MasterDir;     /* the merged directory */
extern int16_t      GameDoom2;     /* the main WAD holds MAP01 and no E1M1:
                                      the game is DOOM II, else DOOM */


/* ------------------------------------------------------------------ */
/* Memory (memory/memory.cpp)                                          */
/* ------------------------------------------------------------------ */

extern int16_t SwapAlways;      /* debug: FreeSomeMemory before every allocation;
                                   set from ZAL_SWAP_ALWAYS=1 at start-up */


/* ------------------------------------------------------------------ */
/* The level (level/levels.cpp)                                        */
/* ------------------------------------------------------------------ */

/* Records with the exact layout of the level's file records. */
struct Thing {
    int16_t x, y;               /* position */
    int16_t angle;              /* facing, degrees */
    int16_t type;               /* thing type number */
    int16_t flags;              /* appearance flags */
};

struct LineDef {
    int16_t start_vertex;       /* index into Vertexes */
    int16_t end_vertex;         /* index into Vertexes */
    int16_t flags;              /* LineDef flags */
    int16_t type;               /* special type */
    int16_t tag;                /* sector tag */
    int16_t first_sidedef;      /* index into SideDefs, or -1 */
    int16_t second_sidedef;     /* index into SideDefs, or -1 */
};

struct SideDef {
    int16_t x_offset;           /* texture x offset */
    int16_t y_offset;           /* texture y offset */
    char    upper_texture[8];   /* upper wall texture */
    char    lower_texture[8];   /* lower wall texture */
    char    normal_texture[8];  /* middle wall texture */
    int16_t sector;             /* index into Sectors */
};

struct Vertex {
    int16_t x, y;
};

struct Sector {
    int16_t floor_height;
    int16_t ceiling_height;
    char    floor_texture[8];
    char    ceiling_texture[8];
    int16_t light;              /* light level */
    int16_t type;               /* special type */
    int16_t tag;
};

static_assert(sizeof(Thing) == 10 && sizeof(LineDef) == 14 &&
              sizeof(SideDef) == 30 && sizeof(Vertex) == 4 &&
              sizeof(Sector) == 26, "level records must match the file");

extern MasterEntry *Level;      /* marker entry of the level edited, or NULL */
extern Thing   *Things;         /* NULL when the count is 0 or swapped out */
extern LineDef *LineDefs;
extern SideDef *SideDefs;
extern Vertex  *Vertexes;
extern Sector  *Sectors;
extern int16_t NumThings, NumLineDefs, NumSideDefs, NumVertexes, NumSectors;
extern int16_t MapMinX, MapMinY, MapMaxX, MapMaxY;  /* bounds of the vertices */
extern int16_t MadeChanges;     /* level changed since load or last save */
extern int16_t MadeMapChanges;  /* geometry changed: rebuild nodes on save */
extern int16_t VertexesRenumbered; /* the loader dropped unused vertices ahead
                                     of used ones: the file's VERTEXES no
                                     longer matches the LineDefs */

/*
 * A level file may hold SideDef numbers in LineDefs and Sector numbers in
 * SideDefs that lie outside their arrays.  They are kept as loaded (the
 * checks report them and the user may repair them), and everything that
 * follows such a reference treats a number outside its array like -1
 * (none).  These helpers give the reference, or -1 when it leads nowhere.
 * (Vertex numbers outside the VERTEXES entry refuse the level at loading.)
 * The arrays they index must have been declared with ObjectsNeeded.
 */
static inline int16_t RefSideDef(int16_t sd)
{
    return (sd >= 0 && sd < NumSideDefs) ? sd : (int16_t)-1;
}
static inline int16_t RefSector(int16_t s)
{
    return (s >= 0 && s < NumSectors) ? s : (int16_t)-1;
}
static inline int16_t RefVertex(int16_t v)
{
    return (v >= 0 && v < NumVertexes) ? v : (int16_t)-1;
}

/* Wall and flat name lists, sorted, owned by the level module. */
extern char  **WTexture;
extern int16_t NumWTexture;
extern char  **FTexture;
extern int16_t NumFTexture;


/* ------------------------------------------------------------------ */
/* Selection lists (objects/objects.cpp)                               */
/* ------------------------------------------------------------------ */

struct SelectionListRec {
    SelectionListRec *next;     /* following record */
    int16_t           objnum;   /* object number */
};
typedef SelectionListRec *SelectionList;   /* NULL is the empty list */


/* ------------------------------------------------------------------ */
/* The node builder's records (nodes/nodes.cpp)                        */
/* ------------------------------------------------------------------ */


#define SSECTOR_BIT 0x8000

struct Seg {
    Seg    *next;
    int16_t start_vertex;
    int16_t end_vertex;
    int16_t angle;              /* binary angle, 65536 to a full turn */
    int16_t linedef;
    int16_t flip;               /* 0 first side, 1 second side */
    int16_t dist;               /* distance along the LineDef */
    int32_t line;               /* the node builder's number of its line */
};

struct SSector {
    SSector *next;
    int16_t  num_segs;
    int16_t  first_seg;
};

struct NodeBox {
    int16_t min_y, max_y, min_x, max_x;
};

struct Node {
    int16_t x, y;               /* start of the partition line */
    int16_t dx, dy;             /* its extent */
    NodeBox right_box;
    NodeBox left_box;
    int16_t right_child;        /* Node number, or SSector | SSECTOR_BIT */
    int16_t left_child;
    Node   *right_node;         /* child Node, or NULL for a leaf */
    Node   *left_node;
    int16_t number;             /* given when the tree is saved */
};

extern Seg     *Segs, *LastSeg;
extern int16_t  NumSegs;
extern SSector *SSectors, *LastSSector;
extern int16_t  NumSSectors;
extern Node    *Nodes;
extern int16_t  NumNodes;
extern SelectionList errld;     /* suspicious LineDefs found by the builder */

/* Why the last build was refused or abandoned. */
struct NodeBuildFailure {
    char    reason[96];         /* what stopped it; empty after a success */
    int16_t linedef;            /* the LineDef concerned, or -1 */
};
extern NodeBuildFailure NodesFailure;



/* ------------------------------------------------------------------ */
/* The view (display/gfx.cpp, display/mouse.cpp, editor/)              */
/* ------------------------------------------------------------------ */

extern int16_t GfxMode;         /* 0 text, 2 16 colours, -1 browsing in 256,
                                   -VideoMode the start-up 256-colour mode */
extern int16_t ScrMaxX, ScrMaxY;        /* largest pixel coordinates */
extern int16_t ScrCenterX, ScrCenterY;  /* ScrMax / 2 */
extern int16_t OrigX, OrigY;    /* map point at the screen centre */
extern int16_t Scale;           /* map units per screen pixel, 1 .. 20;
                                   set only through SetScale */
extern int16_t PointerX, PointerY;      /* pointer in screen pixels */

/*
 * The map-to-screen transform; every map primitive and every module that
 * converts a map point uses these.  The division truncates toward zero,
 * as the level format's integer arithmetic does (-7 / 8 is 0).  The difference is taken
 * in full int rather than wrapped at 16 bits, so that a point far off the
 * screen stays off it; the screen layer clips any int.
 */
static inline int ScreenX(int16_t x)   { return (x - OrigX) / Scale + ScrCenterX; }
static inline int ScreenY(int16_t y)   { return (OrigY - y) / Scale + ScrCenterY; }
/* A map length in screen pixels. */
static inline int ScreenLen(int16_t r) { return r / Scale; }
/* The map point a screen pixel shows, in 16-bit arithmetic as the view's
   coordinates wrap: the inverse of ScreenX and ScreenY. */
static inline int16_t MapX(int px) { return (int16_t)(OrigX + (px - ScrCenterX) * Scale); }
static inline int16_t MapY(int py) { return (int16_t)(OrigY + (ScrCenterY - py) * Scale); }

extern int16_t UseMouse;        /* a mouse answered CheckMouseDriver */
extern int16_t MoveSpeed;       /* pointer step of the arrow keys, pixels */

/* ------------------------------------------------------------------ */
/* Settings for new objects (objects/change.cpp)                       */
/* ------------------------------------------------------------------ */

extern char    DefaultWallTexture[9];     /* normal texture of a new SideDef */
extern char    DefaultFloorTexture[9];    /* floor of a new Sector */
extern char    DefaultCeilingTexture[9];  /* ceiling of a new Sector */
extern int16_t DefaultFloorHeight;        /* floor height of a new Sector */
extern int16_t DefaultCeilingHeight;      /* ceiling height of a new Sector */

#endif /* ZAL_H */
