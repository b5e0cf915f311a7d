/*
 * textures.cpp -- the game's graphics in the browsers: flats, pictures in
 * the game's column format (patches and sprites), wall textures composed
 * of patches through TEXTURE1, TEXTURE2 and PNAMES, and the flat, wall
 * texture and sprite browsers that show them in 256 colours with the
 * game's palette.
 *
 * Every lump may come from a user's patch WAD, so nothing here trusts a
 * number read from one: every offset, count and run is cut at the end of
 * the bytes the lump really holds, and a damaged picture or texture draws
 * what it can (or the grey cross) without ever ending the program.
 */
#include "textures/textures.h"
#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"
#include "memory/memory.h"
#include "ui/menus.h"
#include "wad/wads.h"

#include <cstdlib>
#include <cstring>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

/* A picture's columns come from one block this big ... */
#define PIC_BLOCK       61440
/* ... when they start less than this far past the first column, */
#define PIC_BLOCK_REACH 60928
/* and a column's posts lie within this many bytes of its start. */
#define PIC_COLUMN      512

#define FLAT_SIZE       4096

/* The preview sizes of the browsers. */
#define FLAT_PREVIEW    64
#define WALL_PREVIEW_W  256
#define WALL_PREVIEW_H  128

/*
 * The bytes a lump really holds: its directory size, cut at the end of
 * its file, since a patch WAD's directory may promise more than the file
 * has and a read past the end would be fatal.
 */
static int32_t LumpBytes(MasterEntry *e)
{
    FILE *f = e->wad->stream;
    if (f == nullptr || e->entry.offset < 0 || e->entry.size <= 0)
        return 0;
    if (fseek(f, 0, SEEK_END) != 0)
        return 0;
    long filesize = ftell(f);
    if (filesize <= e->entry.offset)
        return 0;
    long left = filesize - e->entry.offset;
    return left < e->entry.size ? (int32_t)left : e->entry.size;
}

/*
 * Part of a lump in a block of cap bytes: len bytes from offset off, as
 * many as the lump holds there (none when off lies outside it).  The rest
 * of the block is fenced off for the address sanitizer, so that a read
 * beyond what the lump gave is caught in the sanitizer builds.
 */
struct LumpPiece {
    uint8_t *bytes;
    int32_t  len;
    int32_t  cap;
};

static LumpPiece ReadLumpPiece(MasterEntry *e, int32_t lumpsize, int32_t off,
                               int32_t cap)
{
    LumpPiece p;
    p.cap = cap > 0 ? cap : 1;
    p.bytes = (uint8_t *)GetFarMemory((uint32_t)p.cap);
    p.len = 0;
    if (off >= 0 && off < lumpsize && cap > 0) {
        p.len = lumpsize - off < cap ? lumpsize - off : cap;
        BasicWadSeek(e->wad, e->entry.offset + off);
        BasicWadRead(e->wad, p.bytes, p.len);
    }
    ASAN_POISON_MEMORY_REGION(p.bytes + p.len, (size_t)(p.cap - p.len));
    return p;
}

static void FreeLumpPiece(LumpPiece *p)
{
    ASAN_UNPOISON_MEMORY_REGION(p->bytes, (size_t)p->cap);
    FreeFarMemory(p->bytes);
    p->bytes = nullptr;
    p->len = p->cap = 0;
}

/* A lump whole, in a block of exactly its size. */
static LumpPiece ReadWholeLump(MasterEntry *e)
{
    int32_t size = LumpBytes(e);
    return ReadLumpPiece(e, size, 0, size);
}

/* The sign of a flat, picture or patch the master directory lacks. */
static void GreyCross(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    SetColor(DARKGRAY);
    DrawScreenLine(x1, y1, x2, y2);
    DrawScreenLine(x1, y2, x2, y1);
}

void DisplayFloorTexture(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                         const char *texname)
{
    MasterEntry *e = FindMasterDir(MasterDir, texname);
    if (e == nullptr) {
        GreyCross(x1, y1, x2, y2);
        return;
    }
    /* A flat shorter than 64 x 64 shows what it has; the rest stays black. */
    LumpPiece flat = ReadLumpPiece(e, LumpBytes(e), 0, FLAT_SIZE);
    ASAN_UNPOISON_MEMORY_REGION(flat.bytes, FLAT_SIZE);
    memset(flat.bytes + flat.len, 0, (size_t)(FLAT_SIZE - flat.len));
    SysScreenPutBlock(x1, y1, 64, 64, flat.bytes);
    FreeLumpPiece(&flat);
}

/*
 * Plots one column's posts at screen column x, row 0 at y1, keeping the
 * rows y1..y2.  The column's bytes are data[0 .. len - 1]; posts and runs
 * that run past them are cut there, and a column that ends without its
 * end marker simply stops, as the lump cannot say what it meant.
 */
static void DrawColumn(const uint8_t *data, int32_t len, int x, int y1, int y2)
{
    int32_t i = 0;
    while (i < len && data[i] != 255) {
        if (i + 2 >= len)
            return;
        int row = y1 + data[i];
        int count = data[i + 1];
        const uint8_t *pixel = data + i + 3;
        int32_t room = len - (i + 3);
        if (count > room)
            count = (int)room;
        for (int j = 0; j < count; j++, row++)
            if (row >= y1 && row <= y2)
                SysScreenPutPixel(x, row, pixel[j]);
        i += data[i + 1] + 4;
    }
}

/*
 * Draws the picture of lump e with its column 0, row 0 at (x1, y1), the
 * pixels outside (x1, y1)-(x2, y2) cut off.  Three reads in the common
 * case: the header, the column offsets, and one block from the first
 * column on; columns further away are read one by one.
 */
static void DrawPicture(MasterEntry *e, int16_t x1, int16_t y1, int16_t x2,
                        int16_t y2)
{
    int32_t size = LumpBytes(e);
    LumpPiece head = ReadLumpPiece(e, size, 0, 8);
    int width = head.len == 8 ? GetLe16(head.bytes) : 0;
    FreeLumpPiece(&head);

    /* Columns right of x2 would draw nothing: they are not read. */
    int columns = width;
    if (columns > x2 - x1 + 1)
        columns = x2 - x1 + 1;
    if (columns > (size - 8) / 4)
        columns = (size - 8) / 4;
    if (columns <= 0)
        return;

    LumpPiece offsets = ReadLumpPiece(e, size, 8, 4 * columns);
    int32_t first = GetLe32(offsets.bytes);
    LumpPiece block = ReadLumpPiece(e, size, first, PIC_BLOCK);
    LumpPiece single = ReadLumpPiece(e, size, -1, PIC_COLUMN);
    for (int c = 0; c < columns; c++) {
        int32_t off = GetLe32(offsets.bytes + 4 * c);
        const uint8_t *data;
        int32_t len;
        if (off >= first && (int64_t)off < (int64_t)first + PIC_BLOCK_REACH
            && off - first < block.len) {
            data = block.bytes + (off - first);
            len = block.len - (off - first);
        } else {
            FreeLumpPiece(&single);
            single = ReadLumpPiece(e, size, off, PIC_COLUMN);
            data = single.bytes;
            len = single.len;
        }
        if (len > PIC_COLUMN)
            len = PIC_COLUMN;
        DrawColumn(data, len, x1 + c, y1, y2);
    }
    FreeLumpPiece(&single);
    FreeLumpPiece(&block);
    FreeLumpPiece(&offsets);
}

void DisplayPic(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                const char *picname)
{
    /* A key typed meanwhile brings the next name: drawing this one would
       only hold the browser up. */
    if (SysKeyWaiting())
        return;
    MasterEntry *e = FindMasterDir(MasterDir, picname);
    if (e == nullptr) {
        GreyCross(x1, y1, x2, y2);
        return;
    }
    DrawPicture(e, x1, y1, x2, y2);
}

/*
 * Finds the record of a wall texture in a TEXTURE lump held whole: the
 * offset of its 22-byte head, or -1.  Offsets that point outside the lump,
 * or too near its end for the head, are passed over.
 */
static int32_t FindTextureRecord(const LumpPiece *lump, const char *name)
{
    if (lump->len < 4)
        return -1;
    int32_t count = GetLe32(lump->bytes);
    if (count < 0 || count > (lump->len - 4) / 4)
        count = count < 0 ? 0 : (lump->len - 4) / 4;
    for (int32_t i = 0; i < count; i++) {
        int32_t off = GetLe32(lump->bytes + 4 + 4 * i);
        if (off < 0 || off > lump->len - 22)
            continue;
        if (strncmp((const char *)lump->bytes + off, name, 8) == 0)
            return off;
    }
    return -1;
}

/*
 * The patch of a texture's placement: the name PNAMES gives the patch
 * number, found in the master directory ignoring case, as the game finds
 * it (some PNAMES lumps spell names in lower case).  NULL when the number
 * lies beyond PNAMES or the patch is missing.
 */
static MasterEntry *FindPatch(const LumpPiece *pnames, uint16_t patchnum)
{
    int32_t at = 4 + 8 * (int32_t)patchnum;
    if (at > pnames->len - 8)
        return nullptr;
    char name[9];
    memcpy(name, pnames->bytes + at, 8);
    name[8] = '\0';
    if (name[0] == '\0')
        return nullptr;
    MasterEntry *e = FindMasterDir(MasterDir, name);
    return e != nullptr ? e : FindMasterDirIgnoringCase(MasterDir, name);
}

/*
 * Draws the patches of the texture record at off of the TEXTURE lump into
 * the clipping window, which spans (0, 0)-(w, h): each patch at its own
 * origin, later ones over earlier ones.  Placements past the lump's end
 * are not there.
 */
static void DrawTexturePatches(const LumpPiece *lump, int32_t off,
                               int16_t patches, int16_t w, int16_t h)
{
    MasterEntry *pn = FindMasterDir(MasterDir, "PNAMES");
    LumpPiece pnames;
    if (pn != nullptr)
        pnames = ReadWholeLump(pn);
    else
        pnames = LumpPiece{(uint8_t *)GetFarMemory(1), 0, 1};
    for (int p = 0; p < patches; p++) {
        int32_t at = off + 22 + 10 * p;
        if (at > lump->len - 10)
            break;
        int16_t ox = GetLe16(lump->bytes + at);
        int16_t oy = GetLe16(lump->bytes + at + 2);
        uint16_t num = (uint16_t)GetLe16(lump->bytes + at + 4);
        if (SysKeyWaiting())
            break;
        MasterEntry *e = FindPatch(&pnames, num);
        if (e == nullptr)
            GreyCross(ox, oy, w, h);
        else
            DrawPicture(e, ox, oy, w, h);
    }
    FreeLumpPiece(&pnames);
}

/* How far left of the preview the wall texture's size label starts: 171
   pixels for a prompt no longer than the names plus 12. */
static int16_t LabelOffset = 171;

void DisplayWallTexture(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                        const char *texname)
{
    if (SysKeyWaiting())
        return;

    LumpPiece lump = {nullptr, 0, 0};
    int32_t off = -1;
    static const char *const lumps[] = {"TEXTURE1", "TEXTURE2"};
    for (const char *which : lumps) {
        MasterEntry *e = FindMasterDir(MasterDir, which);
        if (e == nullptr)
            continue;
        lump = ReadWholeLump(e);
        off = FindTextureRecord(&lump, texname);
        if (off >= 0)
            break;
        FreeLumpPiece(&lump);
    }

    /*
     * The size label sits below the browser's name field, whatever the
     * prompt's length puts between the field and the preview.  Its box
     * takes the longest label, "-32768x-32768", so that no sliver of a
     * long one ("1024x128") stays; it ends where the name list begins.
     */
    int16_t lx = (int16_t)(x1 - LabelOffset);
    SetColor(LIGHTGRAY);
    DrawScreenBox(lx, y1 + 40, lx + 8 * 13 - 1, y1 + 50);
    if (off < 0)
        return;

    int16_t width = GetLe16(lump.bytes + off + 12);
    int16_t height = GetLe16(lump.bytes + off + 14);
    int16_t patches = GetLe16(lump.bytes + off + 20);
    SetColor(BLACK);
    DrawScreenText(lx, y1 + 40, "%dx%d", width, height);

    /*
     * The texture's own area: width columns from x1, so that a patch
     * reaching past the texture's right or bottom edge is cut there.
     */
    if (!SysKeyWaiting() && width > 0 && height > 0) {
        int ax2 = x1 + width - 1 < x2 ? x1 + width - 1 : x2;
        int ay2 = y1 + height - 1 < y2 ? y1 + height - 1 : y2;
        SysScreenViewport(x1, y1, ax2, ay2);
        DrawTexturePatches(&lump, off, patches, (int16_t)(ax2 - x1),
                           (int16_t)(ay2 - y1));
        SysScreenViewportReset();
    }
    FreeLumpPiece(&lump);
}

/*
 * Runs one browser in the 256-colour mode.  In the browsing mode the
 * browser goes where it fits the preview (x0 and y0 as asked for that
 * browser); a 256-colour start-up mode keeps the caller's position.
 */
static void Browse(int16_t x0, int16_t y0, int16_t browsex0,
                   const char *prompt, int16_t listsize, char **list,
                   int16_t lines, char *name, int16_t width, int16_t height,
                   PreviewPainter painter)
{
    if (UseMouse)
        HideMousePointer();
    SwitchToVGA256();
    if (GfxMode == -1) {
        x0 = browsex0;
        y0 = -1;
    }
    InputNameFromListWithFunc(x0, y0, prompt, listsize, list, lines, name,
                              width, height, painter);
    SwitchToVGA16();
    if (UseMouse)
        ShowMousePointer();
}

void ChooseFloorTexture(int16_t x0, int16_t y0, const char *prompt,
                        int16_t listsize, char **list, char *name)
{
    Browse(x0, y0, -1, prompt, listsize, list, 5, name, FLAT_PREVIEW,
           FLAT_PREVIEW, DisplayFloorTexture);
}

void ChooseWallTexture(int16_t x0, int16_t y0, const char *prompt,
                       int16_t listsize, char **list, char *name)
{
    /* A long prompt widens the field column and moves the preview right;
       the label stays below the field, 6 pixels into the panel. */
    LabelOffset = (int16_t)(8 * NameListColumns(prompt, listsize, list) + 107);
    Browse(x0, y0, 0, prompt, listsize, list, 11, name, WALL_PREVIEW_W,
           WALL_PREVIEW_H, DisplayWallTexture);
    LabelOffset = 171;
}

int SortSprites(const void *a, const void *b)
{
    return strcmp(*(char *const *)a, *(char *const *)b);
}

void ChooseSprite(int16_t x0, int16_t y0, const char *prompt,
                  const char *sname)
{
    /* The sprites lie between S_START and S_END (or the directory's end). */
    MasterEntry *start = FindMasterDir(MasterDir, "S_START");
    int16_t count = 0;
    if (start != nullptr)
        for (MasterEntry *m = start->next;
             m != nullptr && strncmp(m->entry.name, "S_END", 8) != 0
             && count < 32767;
             m = m->next)
            count++;

    char **sprites = (char **)GetFarMemory((uint32_t)(count + 1)
                                           * sizeof(char *));
    MasterEntry *m = start != nullptr ? start->next : nullptr;
    for (int16_t i = 0; i < count; i++, m = m->next) {
        sprites[i] = (char *)GetMemory(9);
        memcpy(sprites[i], m->entry.name, 8);
        sprites[i][8] = '\0';
    }
    qsort(sprites, (size_t)count, sizeof(char *), SortSprites);

    char name[9] = "";
    if (sname != nullptr)
        snprintf(name, sizeof name, "%.8s", sname);
    else if (count > 0)
        strcpy(name, sprites[0]);

    Browse(x0, y0, 0, prompt, count, sprites, 11, name, WALL_PREVIEW_W,
           WALL_PREVIEW_H, DisplayPic);

    for (int16_t i = 0; i < count; i++)
        FreeMemory(sprites[i]);
    FreeFarMemory(sprites);
}
