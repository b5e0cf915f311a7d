/*
 * zal.h -- the one header every ZAL module includes.
 *
 * It holds the shared records, the object kinds, the level globals, the
 * view globals, the option settings and the prototypes of every module,
 * sectioned by the file that defines them.  Globals are declared here only
 * and defined in exactly one file.
 *
 * Sizes follow the DOS program this one rebuilds: "16-bit" fields are
 * int16_t and wrap as they did there; records have the exact byte layout of
 * the WAD file records.
 */

#ifndef ZAL_H
#define ZAL_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#define ZAL_PRINTF(f, a) __attribute__((format(printf, f, a)))
#define ZAL_NORETURN     [[noreturn]]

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

/*
 * Key words: ASCII in the low byte (0 for special keys), the PC keyboard
 * scan code in the high byte.  Shift state bits as the BIOS reports them.
 */
#define KEY_ASCII(k)  ((k) & 0x00FF)
#define KEY_SCAN(k)   (((k) >> 8) & 0x00FF)

#define PCKEY_ENTER     0x1C0D
#define PCKEY_ESC       0x011B
#define PCKEY_BACKSPACE 0x0E08
#define PCKEY_TAB       0x0F09
#define PCKEY_SHIFT_TAB 0x0F00
#define PCKEY_UP        0x4800
#define PCKEY_DOWN      0x5000
#define PCKEY_LEFT      0x4B00
#define PCKEY_RIGHT     0x4D00
#define PCKEY_PGUP      0x4900
#define PCKEY_PGDN      0x5100
#define PCKEY_HOME      0x4700
#define PCKEY_END       0x4F00
#define PCKEY_INS       0x5200
#define PCKEY_DEL       0x5300
#define PCKEY_F1        0x3B00
#define PCKEY_F2        0x3C00
#define PCKEY_F3        0x3D00
#define PCKEY_F4        0x3E00
#define PCKEY_F5        0x3F00
#define PCKEY_F6        0x4000
#define PCKEY_F7        0x4100
#define PCKEY_F8        0x4200
#define PCKEY_F9        0x4300
#define PCKEY_F10       0x4400

#define SHIFT_RIGHT   0x01
#define SHIFT_LEFT    0x02
#define SHIFT_CTRL    0x04
#define SHIFT_ALT     0x08
#define SHIFT_SCROLL  0x10


/* ------------------------------------------------------------------ */
/* shell/zal.cpp -- start-up, options, diagnostics, command loop       */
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

extern FILE *logfile;           /* ZAL.LOG, open only in debug mode */

/* The program's entry; main() only calls this. Returns the exit status. */
int ZalMain(int argc, char *argv[]);

/* Appends a string (not copied) to a null-ended list, allocating as needed. */
void AppendItemToList(const char ***list, const char *item);

/* Parses the arguments after the program name; argc counts only those. */
void ParseCommandLineOptions(int argc, char *argv[]);

/* Reads one configuration file; a missing file only warns. */
void ParseConfigFileOptions(const char *filename);

/* Write the usage text / the banner to a stream. */
void Usage(FILE *where);
void Credits(FILE *where);

/* The warning tone (unless Quieter) and one tone (unless Quiet). */
void Beep(void);
void PlaySound(int16_t freq, int16_t msec);

/* Reports a fatal error, releases everything and exits with status 5. */
ZAL_NORETURN void ProgError(const char *fmt, ...) ZAL_PRINTF(1, 2);

/* Appends to the log in debug mode; a leading ':' stamps date and time. */
void LogMessage(const char *fmt, ...) ZAL_PRINTF(1, 2);

/* The text command prompt; returns when the user quits. */
void MainLoop(void);


/* ------------------------------------------------------------------ */
/* wad/wads.cpp -- WAD files, master directory, directory tools        */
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

/* Opens the main WAD (an IWAD) and fills the master directory from it. */
void OpenMainWad(const char *filename);
/* Merges a patch WAD into the master directory; a missing file only warns. */
void OpenPatchWad(const char *filename);
/* Closes the patch WADs that no master entry uses any more (never the main WAD). */
void CloseUnusedWadFiles(void);
/* Closes every WAD and empties the master directory; safe to call twice. */
void CloseWadFiles(void);
/* Opens a WAD (reusing the record of one open under that name) and reads
   its directory; fatal when it cannot be opened or is no valid WAD. */
WadFile *BasicWadOpen(const char *filename);
/* Reads exactly size bytes at the file's position; fatal otherwise. */
void BasicWadRead(WadFile *wad, void *buf, int32_t size);
/* Positions the file at offset from its start; fatal otherwise. */
void BasicWadSeek(WadFile *wad, int32_t offset);
/* First element from 'from' on whose name matches, or NULL. */
MasterEntry *FindMasterDir(MasterEntry *from, const char *name);
/* The same, comparing the 8-character names ignoring case. */
MasterEntry *FindMasterDirIgnoringCase(MasterEntry *from, const char *name);
/* 1 when the file can be opened for reading, else 0. */
int Exists(const char *filename);
/* Writes size bytes to file; fatal "error writing to file" when short. */
void WriteBytes(FILE *file, const void *addr, int32_t size);
/* Copies size bytes from source's position to dest; fatal when short. */
void CopyBytes(FILE *dest, FILE *source, int32_t size);

/* Lists the master directory (pausing per screenful on the console). */
void ListMasterDirectory(FILE *file);
/* Lists one open file's own directory (pausing on the console). */
void ListFileDirectory(FILE *file, WadFile *wad);
/* Hex dump of every master entry of that name (pausing on the console). */
void DumpDirectoryEntry(FILE *file, const char *entryname);
/* Writes a one-entry patch WAD holding the master entry of that name. */
void SaveDirectoryEntry(FILE *file, const char *entryname);
/* Writes the raw bytes of the master entry of that name. */
void SaveEntryToRawFile(FILE *file, const char *entryname);
/* Writes a one-entry patch WAD whose data is the whole raw file. */
void SaveEntryFromRawFile(FILE *file, FILE *raw, const char *entryname);
/* Writes a new main WAD (patchonly 0) or a compound patch WAD (1). */
void BuildNewMainWad(const char *filename, int16_t patchonly);


/* ------------------------------------------------------------------ */
/* memory/memory.cpp -- allocation that never returns empty-handed     */
/* memory/swapmem.cpp -- swapping the level arrays to temporary files  */
/* ------------------------------------------------------------------ */

/*
 * Near functions serve blocks below 64 KB; a request whose rounded size
 * does not fit 16 bits fails with the out-of-memory error.  Far functions
 * take 32-bit sizes.  None of them returns NULL.  Requests of 1024 bytes or
 * more are rounded up to a multiple of 4096.  Blocks carry a size header:
 * release them only with FreeMemory or FreeFarMemory, never with free().
 */
extern long    HeapBudget;      /* bytes the heap may still hand out; -1 unlimited (tests) */
extern int16_t SwapAlways;      /* debug: FreeSomeMemory before every allocation;
                                   set from ZAL_SWAP_ALWAYS=1 at start-up */

/* A new block of size bytes (rounded); fatal when the heap refuses twice. */
void *GetMemory(size_t size);
/* The block resized (NULL allocates), contents kept; fatal when refused. */
void *ResizeMemory(void *old, size_t size);
/* Gives a block of either family back to the heap; NULL is ignored. */
void  FreeMemory(void *ptr);
/* As GetMemory, for blocks that may exceed 64 KB. */
void *GetFarMemory(uint32_t size);
/* As ResizeMemory, for blocks that may exceed 64 KB. */
void *ResizeFarMemory(void *old, uint32_t size);
/* Gives a block of either family back to the heap; NULL is ignored. */
void  FreeFarMemory(void *ptr);

/*
 * As GetMemory and GetFarMemory, but NULL when the heap refuses even after
 * swapping: for work that is abandoned cleanly when memory runs out (the
 * node builder).
 */
void *TryGetMemory(size_t size);
void *TryGetFarMemory(uint32_t size);

/* Marks every array resident with no temporary file; once, at start-up. */
void InitSwap(void);
/*
 * Declares the kinds the running operation needs (list ended by 0 or a
 * negative value) and brings those swapped out back into memory.  Kinds
 * other than Things, LineDefs, SideDefs, Vertices and Sectors are ignored.
 */
void ObjectsNeeded(int kind, ...);
/* Brings back every declared array that is swapped out. */
void SwapInObjects(void);
/*
 * Called by the allocators after a refused request: writes every resident
 * array to a temporary file and reads the declared ones back, into new
 * blocks (so pointers into them taken before are stale).
 */
void FreeSomeMemory(void);
/*
 * Deletes the temporary files of the swapped-out arrays without reading
 * them back; for releasing the level, whose arrays are dropped anyway.
 */
void ForgetSwappedObjects(void);
/* The temporary file holding a kind's array while swapped out, or NULL. */
const char *GetSwapFileName(int16_t kind);


/* ------------------------------------------------------------------ */
/* level/levels.cpp -- level records, loading, saving, name lists      */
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
/*
 * The Sector on one side of a LineDef (side 1 first, 2 second), or -1;
 * the caller has declared LineDefs and SideDefs needed.
 */
int16_t SectorOfSide(int16_t ld, int side);

/*
 * Loads level ExMy from the master directory into the level globals,
 * keeping only the vertices LineDefs use (renumbered, packed in file
 * order) and setting the map bounds from them.  A missing level or data
 * entry, a LineDef naming a vertex the level lacks, or more than 32767
 * records or used vertices of one kind, is fatal.
 */
void ReadLevelData(int16_t episode, int16_t mission);
/* Releases the five arrays (and their swap files); counts become 0.  Level,
   the bounds and the change flags stay. */
void ForgetLevelData(void);
void SaveLevelData(const char *outfile);

/* Wall and flat name lists, sorted, owned by the level module. */
extern char  **WTexture;
extern int16_t NumWTexture;
extern char  **FTexture;
extern int16_t NumFTexture;

/*
 * Builds WTexture: "-" and every name of TEXTURE1 and TEXTURE2, sorted,
 * duplicates kept.  Definitions a damaged entry places outside itself are
 * skipped with a warning.
 */
void ReadWTextureNames(void);
void ForgetWTextureNames(void);
/* Builds FTexture: the entries between F1_START/F1_END and F2_START/F2_END,
   sorted, duplicates kept. */
void ReadFTextureNames(void);
void ForgetFTextureNames(void);
/* The byte-wise order of two list elements (char *), for qsort. */
int  SortTextures(const void *a, const void *b);


/* ------------------------------------------------------------------ */
/* objects/objects.cpp -- selection lists (needed by the node builder) */
/* ------------------------------------------------------------------ */

struct SelectionListRec {
    SelectionListRec *next;     /* following record */
    int16_t           objnum;   /* object number */
};
typedef SelectionListRec *SelectionList;   /* NULL is the empty list */


/* ------------------------------------------------------------------ */
/* nodes/nodes.cpp -- BSP node builder                                 */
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

/*
 * Called by the level saver: the first Seg list, one Seg per LineDef side
 * (first side, then second) in LineDef order.  NULL when there is none to
 * build from or memory ran out; NodesFailure then says why.
 */
Seg *CreateFirstSegList(void);
/*
 * Builds the tree for the first Seg list, which it takes over: fills the
 * Segs and SSectors chains and appends the split Vertices to the level.
 * Returns the root Node, or NULL when the build is refused (a level 32768
 * units or more across, more than 32767 Vertices, Segs, SSectors or Nodes)
 * or fails (a list that cannot be split, no memory): then NodesFailure
 * says why, everything built is freed, the chains are empty and the level
 * is as before.  The caller has called ShowProgress with KIND_VERTEX and
 * KIND_SIDEDEF and emptied errld, which gets the suspicious LineDefs.
 */
Node *CreateNodes(Seg *list);
/*
 * The pieces of one build, usable on their own on the level as it is.
 * FindNodeLine: the cheapest partition Seg of the list, or NULL when no
 * Seg has others on both sides of its line.
 */
Seg *FindNodeLine(Seg *list);
/* The crossing point of s with n's line: 1 when usable, 0 when the lines
   are parallel (x, y untouched) or it lies within 7 units of an end. */
int ComputeIntersection(int16_t *x, int16_t *y, const Seg *n, const Seg *s);
/* Appends seg to the list (side 1 right, 2 left), widening that side's box
   of the Node by its ends when boxflag is set. */
void StoreInSegList(Seg *seg, Seg **head, Seg **tail, Node *node, int side,
                    int boxflag);
/* 1 when the list must be partitioned further: Segs of more than one
   Sector, or a left turn or reversal between joined Segs; else 0. */
int NeedFurtherDivision(Seg *list);
/* Makes the list a leaf at the end of the Segs chain; its number. */
int16_t CreateSSector(Seg *list);
/* Redraws one counter box of the build: KIND_VERTEX, KIND_SIDEDEF (which
   also starts the counts), KIND_SSECTOR (with the meter), -1 a warning. */
void ShowProgress(int16_t what);


/* ------------------------------------------------------------------ */
/* display/gfx.cpp -- graphics layer                                   */
/* ------------------------------------------------------------------ */

extern int16_t GfxMode;         /* 0 text, 2 16 colours, -1 browsing in 256,
                                   -VideoMode the start-up 256-colour mode */
extern int16_t ScrMaxX, ScrMaxY;        /* largest pixel coordinates */
extern int16_t ScrCenterX, ScrCenterY;  /* ScrMax / 2 */
extern int16_t OrigX, OrigY;    /* map point at the screen centre */
extern int16_t Scale;           /* map units per screen pixel, >= 1 */
extern int16_t PointerX, PointerY;      /* pointer in screen pixels */

/*
 * The map-to-screen transform; every map primitive and every module that
 * converts a map point uses these.  The division truncates toward zero as
 * the 16-bit division always did (-7 / 8 is 0).  The difference is taken
 * in full int rather than wrapped at 16 bits, so that a point far off the
 * screen stays off it; the screen layer clips any int.
 */
static inline int ScreenX(int16_t x)   { return (x - OrigX) / Scale + ScrCenterX; }
static inline int ScreenY(int16_t y)   { return (OrigY - y) / Scale + ScrCenterY; }
/* A map length in screen pixels. */
static inline int ScreenLen(int16_t r) { return r / Scale; }

/*
 * Opens the graphics screen: at the first call the user's driver and mode
 * (BGIDriver, VideoMode > 0) or else the 640x480 16-colour screen; later
 * calls reopen that choice.  A screen that cannot open is fatal.
 */
void InitGfx(void);
/* Back to the text console when the graphics screen is open. */
void TermGfx(void);
/* To the 256-colour screen for browsing (GfxMode -1); 1 if it switched. */
int  SwitchToVGA256(void);
/* Back from browsing to the 16-colour screen; 1 if it switched. */
int  SwitchToVGA16(void);
/* The whole screen to black. */
void ClearScreen(void);
/* The drawing colour, a standard colour (translated in 256 colours). */
void SetColor(int16_t colour);
/* The palette entry of a standard colour in 256 colours; else unchanged. */
int16_t TranslateToDoomColor(int16_t colour);
/* Loads palette 0-13 of PLAYPAL; no PLAYPAL (or too short) changes nothing. */
void SetDoomPalette(int16_t playpalnum);
/* Map primitives, in map coordinates and the current colour. */
void DrawMapLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawMapCircle(int16_t x, int16_t y, int16_t r);
/* A line with an arrow head at (x2, y2). */
void DrawMapVector(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* Screen primitives, in pixels; boxes include their corners. */
void DrawScreenLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawScreenBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* A raised light grey panel; leaves the colour black. */
void DrawScreenBox3D(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* A sunken black field; leaves the colour white. */
void DrawScreenBoxHollow(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* A bar graph inside the rectangle, fraction clamped into 0..1. */
void DrawScreenMeter(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     float fraction);
/*
 * Formatted text at (x, y); a negative x means the previous call's x, a
 * negative y 10 pixels below the previous call's y.
 */
void DrawScreenText(int16_t x, int16_t y, const char *fmt, ...)
    ZAL_PRINTF(3, 4);
/* Draws or (called again) erases the editor's own pointer, in XOR. */
void DrawPointer(int16_t rulers);
/* atan2(dy, dx) in binary angle units, 65536 a turn, wrapped to 16 bits. */
int16_t ComputeAngle(int16_t dx, int16_t dy);
/* The rounded length of (dx, dy), wrapped to 16 bits. */
int16_t ComputeDist(int16_t dx, int16_t dy);
/* Rotates (x, y) about the origin by angle radians and scales it. */
void RotateAndScaleCoords(int16_t *x, int16_t *y, double angle, double scale);


/* ------------------------------------------------------------------ */
/* display/mouse.cpp -- the pointing device                            */
/* ------------------------------------------------------------------ */

extern int16_t UseMouse;        /* a mouse answered CheckMouseDriver */

/* Resets the mouse (pointer hidden) and sets UseMouse. */
void CheckMouseDriver(void);
/* Shows and hides the mouse's pointer; calls pair up, hide first. */
void ShowMousePointer(void);
void HideMousePointer(void);
/* The pointer and buttons (1 left, 2 right, 4 middle); NULL skips one. */
void GetMouseCoords(int16_t *x, int16_t *y, int16_t *buttons);
/* Moves the mouse's pointer to a screen point. */
void SetMouseCoords(int16_t x, int16_t y);
/* Confines the pointer to the whole screen of the current mode. */
void ResetMouseLimits(void);


/* ------------------------------------------------------------------ */
/* ui/menus.cpp -- menus, input boxes and messages                     */
/* ------------------------------------------------------------------ */

/* A preview painter of the name-entry dialog: paints name into the
   rectangle (x1, y1)-(x2, y2), which the dialog has cleared to black. */
typedef void (*PreviewPainter)(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                               const char *name);

/*
 * Runs a modal menu of numitems items and returns the 1-based item chosen,
 * or 0 when cancelled.  Without hotkeys the items are numbered 1-9, A...;
 * with hotkeys (one character per item) hilite[i] is the 1-based position
 * of item i's marked character, 0 or less drawing the item disabled; hilite
 * may be NULL for numbered menus.  A negative x0 or y0 centres the menu.
 */
int16_t DisplayMenuArray(int16_t x0, int16_t y0, const char *title,
                         int16_t numitems, const char *hotkeys,
                         const char *items[], const int16_t *hilite);
/* A numbered menu of the const char * texts up to NULL (at most 30). */
int16_t DisplayMenu(int16_t x0, int16_t y0, const char *title, ...);
/*
 * An untitled hot-key menu; per item: const char *text, int result, int
 * hotkey, int hilite; then NULL (at most 30 items are read).  Returns the
 * chosen item's result, 0 when cancelled; a zero number is a fatal BUG.
 */
int16_t PullDownMenu(int x0, int y0, ...);
/* Paints item line 'line' of a menu whose items start at y0 + 8, in the
   current colour (labels and marks white, disabled items dark grey). */
void DisplayMenuText(int16_t x0, int16_t y0, int16_t line, const char *text,
                     int16_t hilite, int16_t numbered);

/*
 * Edits *valp in a 62x14 field at (x0, y0) until Enter (only in minv..maxv),
 * an arrow, Tab or Shift+Tab (in range or not) or Esc (value -32768), and
 * returns that key word; the value is stored back.
 */
uint16_t InputInteger(int16_t x0, int16_t y0, int16_t *valp,
                      int16_t minv, int16_t maxv);
/* Asks for a number in minv..maxv; returns it, or -32768 when cancelled. */
int16_t InputIntegerValue(int16_t x0, int16_t y0, int16_t minv, int16_t maxv,
                          int16_t val);
/*
 * Lets the user type or pick a name of the sorted list (strcmp order),
 * showing listdisp lines and, with a painter, a width x height preview.
 * name holds the initial text and must have room for the longest list
 * name; it ends holding the chosen name, empty when cancelled.  Leaves the
 * mouse pointer to the caller.
 */
void InputNameFromListWithFunc(int16_t x0, int16_t y0, const char *prompt,
                               int16_t listsize, char **list,
                               int16_t listdisp, char *name,
                               int16_t width, int16_t height,
                               PreviewPainter hookfunc);
/* The name entry with 5 lines and no preview, the pointer hidden. */
void InputNameFromList(int16_t x0, int16_t y0, const char *prompt,
                       int16_t listsize, char **list, char *name);
/*
 * Asks for a short DOS-style path ('/' or '\' between components) of at
 * most maxlen characters into filename (maxlen + 1 bytes); empty when
 * cancelled.
 */
void InputFileName(int16_t x0, int16_t y0, const char *prompt,
                   int16_t maxlen, char *filename);
/* Asks a yes/no question (prompt2 may be NULL); 1 only for Y or y. */
int16_t Confirm(int16_t x0, int16_t y0, const char *prompt1,
                const char *prompt2);
/* Shows a notice (prompt2 may be NULL) and waits for a key. */
void Notify(int16_t x0, int16_t y0, const char *prompt1, const char *prompt2);
/* Clears the screen and shows a one-line message; returns at once. */
void DisplayMessage(int16_t x0, int16_t y0, const char *fmt, ...)
    ZAL_PRINTF(3, 4);
/* Says that the command is not implemented yet and waits for a key. */
void NotImplemented(void);


/* ------------------------------------------------------------------ */
/* editor/edit.cpp -- editing a level, editor loop, map display        */
/* ------------------------------------------------------------------ */

extern int16_t MoveSpeed;       /* pointer step of the arrow keys, pixels */

void EditLevel(int16_t episode, int16_t mission, int16_t newlevel);
void SelectLevel(int16_t *episode, int16_t *mission);
char *GetWadFileName(int16_t episode, int16_t mission);
void EditorLoop(int16_t episode, int16_t mission);
void DrawMap(int16_t editmode, int16_t grid);
void DisplayHelp(int16_t editmode, int16_t grid);
void GoToObject(int16_t kind, int16_t objnum);
void CenterMapAroundCoords(int16_t xpos, int16_t ypos);
/* Carries the selection over from one edit mode to another (emptied for
   any pair that has no conversion, and for the same mode again). */
void ConvertSelection(int16_t oldmode, int16_t newmode, SelectionList *list);
/* Joins the marked Vertices by LineDefs in marking order (closing the loop
   when closeloop and three or more); the list then names the LineDefs.
   Returns the LineDef found or made last. */
int16_t InsertLineDefsAlongVertices(SelectionList *list, int closeloop);
/* Builds a new Sector enclosed by the marked LineDefs, adding SideDefs;
   refuses with a notice.  Returns 1 when the Sector was made. */
int  InsertSectorFromLineDefs(SelectionList *list);


/* ------------------------------------------------------------------ */
/* objects/objects.cpp -- selection, picking, object operations        */
/* ------------------------------------------------------------------ */

/*
 * Every operation declares the arrays it reads with ObjectsNeeded and
 * keeps no pointer into them across an allocation.  A SideDef or Sector
 * number outside its array counts as none (-1) wherever it is followed.
 */

/* 1 when the number is in the list, else 0. */
int  IsSelected(SelectionList list, int16_t objnum);
/* Puts a number (0 or more) in front of the list; a negative one is a BUG. */
void SelectObject(SelectionList *list, int16_t objnum);
/* Takes the number out of the list, if there; a negative one is a BUG. */
void UnSelectObject(SelectionList *list, int16_t objnum);
/* Frees every record of the list, which becomes empty. */
void ForgetSelection(SelectionList *list);
/* The highest valid number of a kind; -1 when it has none (Nodes never). */
int16_t GetMaxObjectNum(int16_t kind);
/* The lowest-numbered object of a kind at the box (corners in any order),
   a Sector by a ray cast east from its centre; -1 when there is none. */
int16_t GetCurObject(int16_t kind, int16_t x0, int16_t y0,
                     int16_t x1, int16_t y1);
/* A new list, highest number first, of the objects of a kind in the box:
   LineDefs with both ends in it, Sectors with every LineDef in it. */
SelectionList SelectObjectsInBox(int16_t kind, int16_t x0, int16_t y0,
                                 int16_t x1, int16_t y1);
/* 1 when some point of the LineDef lies in the box (x0 <= x1, y0 <= y1). */
int  IsLineDefInside(int16_t ldnum, int16_t x0, int16_t y0,
                     int16_t x1, int16_t y1);
/* Draws an object's mark in exclusive-or mode (drawn twice, it is gone),
   with the objects that share its tag in light red. */
void HighlightObject(int16_t kind, int16_t objnum, int16_t colour);
/* Marks every object of the list in green. */
void HighlightSelection(int16_t kind, SelectionList list);

/* Settings for new objects, changed by the preferences dialog. */
extern char    DefaultWallTexture[9];     /* normal texture of a new SideDef */
extern char    DefaultFloorTexture[9];    /* floor of a new Sector */
extern char    DefaultCeilingTexture[9];  /* ceiling of a new Sector */
extern int16_t DefaultFloorHeight;        /* floor height of a new Sector */
extern int16_t DefaultCeilingHeight;      /* ceiling height of a new Sector */

/* Appends one object (the new count - 1), with the defaults or the fields
   of object copyfrom; x and y place Things and Vertices, Vertices rounded
   down to multiples of 8.  A new LineDef has no SideDefs. */
void InsertObject(int16_t kind, int16_t copyfrom, int16_t xpos, int16_t ypos);
/* Deletes one object with everything that depends on it. */
void DeleteObject(int16_t kind, int16_t objnum);
/* Deletes the listed objects with their dependents and renumbers the rest
   (the list with them, as it goes); the list ends empty. */
void DeleteObjects(int16_t kind, SelectionList *list);
/* Duplicates the objects with the Vertices, LineDefs and SideDefs they
   need; the list then names the copies. */
void CopyObjects(int16_t kind, SelectionList list);
/* Moves the objects by the step from the drag's reference point to (x, y)
   snapped to the grid (or Vertices to multiples of 8); an empty list only
   sets the reference point.  Returns 0 when nothing had to move. */
int  MoveObjectsToCoords(int16_t kind, SelectionList list,
                         int16_t newx, int16_t newy, int16_t grid);
/* A point of the object: its place, a LineDef's middle, the mean of a
   Sector's LineDef ends; the map centre for what has none. */
void GetObjectCoords(int16_t kind, int16_t objnum, int16_t *xpos,
                     int16_t *ypos);
/* Turns the objects by angle (radians) and scales them about their
   centre; Vertices end on multiples of 8. */
void RotateAndScaleObjects(int16_t kind, SelectionList list,
                           double angle, double scale);
/* The smallest tag (1 or more) of no LineDef and no Sector; 0 if none. */
int16_t FindFreeTag(void);

/* Exchanges each LineDef's SideDefs, with swapvertices also its ends. */
void FlipLineDefs(SelectionList list, int16_t swapvertices);
/* Removes each Vertex that ends one LineDef and starts one other, joining
   the two; any other Vertex is refused with a notice. */
void DeleteVerticesJoinLineDefs(SelectionList list);
/* Merges the listed Vertices into the one in front, deleting the LineDefs
   that would shrink to it; the list is used up. */
void MergeVertices(SelectionList *list);
/* Offers to merge each listed Vertex into another at the same place, which
   the list then names; 1 when some Vertex shared its place. */
int  CheckMergedVertices(SelectionList *list);
/* Cuts each LineDef at its middle (rounded down to multiples of 8); the
   new half gets copies of the SideDefs. */
void SplitLineDefs(SelectionList list);

/* Cuts the Sector around the two Vertices along a new LineDef between
   them; refuses with a notice, changing nothing, unless both lie on one
   closed boundary of it. */
void SplitSector(int16_t vertex1, int16_t vertex2);
/* Cuts two LineDefs of one Sector at their middles, then the Sector
   between the middles. */
void SplitLineDefsAndSector(int16_t linedef1, int16_t linedef2);
/* Makes the Sector a closed door to the Sectors around it; refuses with a
   notice, changing nothing, when there are fewer than two (with a beep
   alone when the Sector is not there). */
void MakeDoorFromSector(int16_t sector);
/* Makes the Sector a lift up to its neighbours' highest floor; refuses
   with a notice, changing nothing, when it has none (with a beep alone
   when the Sector is not there). */
void MakeLiftFromSector(int16_t sector);
/* The top of the wall the SideDef shows: its Sector's ceiling, or a lower
   one behind it; 0 when it has no Sector. */
int16_t GetTextureRefHeight(int16_t sidedef);
/* Lines the Y offsets of the listed SideDefs up with the first one's; the
   list is used up. */
void AlignTextures(SelectionList *sdlist);


/* ------------------------------------------------------------------ */
/* editobj/editobj.cpp -- info panel, editing dialogs, checks, numbers */
/* ------------------------------------------------------------------ */

/* The info panel of the current object of an edit mode (none when < 0). */
void DisplayObjectInfo(int16_t kind, int16_t objnum);
/* The field editor of the selection's kind: shows the first, changes all. */
void EditObjectsInfo(int16_t x0, int16_t y0, int16_t kind, SelectionList list);
/* The menus of misc operations, standard objects, preferences, checks and
   statistics; x0 = -1 asks for a centred, titled menu. */
void MiscOperations(int16_t x0, int16_t y0, int16_t kind, SelectionList *list);
void InsertStandardObject(int16_t x0, int16_t y0, int16_t xpos, int16_t ypos);
void Preferences(int16_t x0, int16_t y0);
void CheckLevel(int16_t x0, int16_t y0);
void Statistics(int16_t x0, int16_t y0);

/* Number entry dialogs.  A negative x0 or y0 centres the dialog. */
/* Asks for an object number of a kind; -32768 when cancelled. */
int16_t InputObjectNumber(int16_t x0, int16_t y0, int16_t kind, int16_t curobj);
/* Asks for a cross-reference to an object of a kind, -1 allowed with
   allownone; -32768 when cancelled. */
int16_t InputObjectXRef(int16_t x0, int16_t y0, int16_t kind,
                        int16_t allownone, int16_t curobj);
/* Asks for two Vertex numbers; 1 when confirmed, 0 when cancelled (the
   values are then meaningless). */
int  Input2VertexNumbers(int16_t x0, int16_t y0, const char *prompt1,
                         int16_t *v1, int16_t *v2);
/* Asks for two numbers in 0..v1max and 0..v2max; 1 when confirmed, 0 when
   cancelled (the values are then meaningless). */
int  Input2Numbers(int16_t x0, int16_t y0, const char *name1,
                   const char *name2, int16_t v1max, int16_t v2max,
                   int16_t *v1, int16_t *v2);


/* ------------------------------------------------------------------ */
/* vocabulary/things.cpp, vocabulary/names.cpp -- the game's words     */
/* ------------------------------------------------------------------ */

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
#define THING_CLASS_MAX 19      /* most types in one class (Bonus) */

/* The map colour of a type in the set Colour2 selects; WHITE if unknown. */
int16_t GetThingColour(int16_t type);
/* The type's name; an unknown one is formatted into a buffer the next call
   for an unknown type overwrites. */
const char *GetThingName(int16_t type);
/* The radius, in map units, the map draws the type with (16 if unknown). */
int16_t GetThingRadius(int16_t type);
/* The THING_CLASS_ of a type, THING_CLASS_NONE when no menu offers it. */
int16_t GetThingClass(int16_t type);
/* The menu text of a class, or NULL outside 0 .. NUM_THING_CLASSES - 1. */
const char *GetThingClassName(int16_t cls);
/* The types of a class in menu order, ended by -1; NULL for a bad class. */
const int16_t *GetThingClassTypes(int16_t cls);
/* The name of one of the eight facings, or "<ILLEGAL ANGLE>". */
const char *GetAngleName(int16_t angle);
/* The labels of the appearance flags set, in a buffer every call reuses. */
const char *GetWhenName(int16_t when);

/* Names of one object of a kind, and of a kind as edit mode ("< Bug! >"). */
const char *GetObjectTypeName(int16_t kind);
const char *GetEditModeName(int16_t kind);
/* Short (at most 16 characters) and long names of a LineDef special type;
   "?? UNKNOWN ?" for a type the game does not define. */
const char *GetLineDefTypeName(int16_t type);
const char *GetLineDefTypeLongName(int16_t type);
/* The nine LineDef flags as two-letter codes or "-", at most 14 characters,
   in a buffer every call reuses. */
const char *GetLineDefFlagsName(int16_t flags);
/* The long name of the highest LineDef flag set, or "UNKNOWN". */
const char *GetLineDefFlagsLongName(int16_t flags);
/* Short (at most 14 characters) and long names of a Sector special type;
   "DO NOT USE!" outside 0 .. 16. */
const char *GetSectorTypeName(int16_t type);
const char *GetSectorTypeLongName(int16_t type);


/* ------------------------------------------------------------------ */
/* textures/textures.cpp -- pictures, textures and sprites             */
/* ------------------------------------------------------------------ */

void DisplayFloorTexture(int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                         const char *texname);
void DisplayPic(int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                const char *picname);
void DisplayWallTexture(int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                        const char *texname);
void ChooseFloorTexture(int16_t x0, int16_t y0, const char *prompt,
                        int16_t listsize, char **list, char *name);
void ChooseWallTexture(int16_t x0, int16_t y0, const char *prompt,
                       int16_t listsize, char **list, char *name);
void ChooseSprite(int16_t x0, int16_t y0, const char *prompt,
                  const char *sname);
int  SortSprites(const void *a, const void *b);

#endif /* ZAL_H */
