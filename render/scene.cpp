/*
 * scene.cpp -- PrepareView: the level in memory, its nodes as a rebuild
 * would make them, and the WADs' textures, flats, sprites and COLORMAP,
 * gathered into one read-only scene for the frames to draw.
 */
#include "render/render.h"
#include "render/render_local.h"

#include "memory/memory.h"
#include "nodes/nodes.h"
#include "objects/objects.h"
#include "vocabulary/vocabulary.h"
#include "wad/wads.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

static RScene TheScene;

RScene &SceneData(void)
{
    return TheScene;
}

/* ------------------------------------------------------------------ */
/* Lumps                                                               */
/* ------------------------------------------------------------------ */

/* Bytes past a lump's end that reads of a column may reach: the column
   drawer reads up to 127 rows past a column's start. */
static const int32_t LumpPad = 260;

/*
 * A lump whole with LumpPad zeros after it; its size in *size.  A
 * directory that promises more than the file holds gives what it holds.
 */
static std::vector<uint8_t> ReadLump(MasterEntry *e, int32_t *size)
{
    std::vector<uint8_t> bytes;
    *size = 0;
    if (e == nullptr || e->wad == nullptr || e->wad->stream == nullptr
        || e->entry.offset < 0 || e->entry.size <= 0)
        return bytes;
    FILE *f = e->wad->stream;
    if (fseek(f, 0, SEEK_END) != 0)
        return bytes;
    long filesize = ftell(f);
    if (filesize <= e->entry.offset)
        return bytes;
    long left = filesize - e->entry.offset;
    int32_t n = left < e->entry.size ? (int32_t)left : e->entry.size;
    bytes.assign((size_t)n + LumpPad, 0);
    BasicWadSeek(e->wad, e->entry.offset);
    BasicWadRead(e->wad, bytes.data(), n);
    *size = n;
    return bytes;
}

static std::string Name8(const char *name)
{
    char buf[9];
    size_t i = 0;
    for (; i < 8 && name[i]; i++)
        buf[i] = (char)toupper((unsigned char)name[i]);
    buf[i] = '\0';
    return buf;
}

/* The master directory entries between start and end markers, in order. */
static void EntriesBetween(const char *start, const char *end,
                           std::vector<MasterEntry *> *out)
{
    bool in = false;
    for (MasterEntry *e = MasterDir; e; e = e->next) {
        std::string n = Name8(e->entry.name);
        if (!in) {
            if (n == start)
                in = true;
            continue;
        }
        if (n == end)
            in = false;
        else
            out->push_back(e);
    }
}

/* ------------------------------------------------------------------ */
/* Pictures and textures                                               */
/* ------------------------------------------------------------------ */

const uint8_t *RPicture::Column(int c) const
{
    if (c < 0 || c >= width)
        return nullptr;
    int32_t ofs = GetLe32(bytes.data() + 8 + 4 * c);
    if (ofs < 0 || ofs >= size)
        return nullptr;
    return bytes.data() + ofs;
}

static std::map<std::string, int> PictureByName;

/* The picture of a patch or sprite lump, loaded once; -1 when it is
   missing or too short to be a picture. */
static int LoadPicture(MasterEntry *e)
{
    if (e == nullptr)
        return -1;
    char key[32];
    snprintf(key, sizeof key, "%p", (void *)e);
    auto it = PictureByName.find(key);
    if (it != PictureByName.end())
        return it->second;
    RPicture p;
    p.bytes = ReadLump(e, &p.size);
    int result = -1;
    if (p.size >= 8) {
        p.width = GetLe16(p.bytes.data());
        p.height = GetLe16(p.bytes.data() + 2);
        p.leftoffset = GetLe16(p.bytes.data() + 4) * FRAC_UNIT;
        p.topoffset = GetLe16(p.bytes.data() + 6) * FRAC_UNIT;
        if (p.width > 0 && 8 + 4 * p.width <= p.size) {
            result = (int)TheScene.pictures.size();
            TheScene.pictures.push_back(std::move(p));
        }
    }
    PictureByName[key] = result;
    return result;
}

/* One texture as TEXTURE1 or TEXTURE2 describe it, not yet composed. */
struct TextureDef {
    std::string name;
    int width, height;
    struct Placement { int x, y, picture; };
    std::vector<Placement> patches;
};
static std::vector<TextureDef> TextureDefs;
static std::map<std::string, int> TextureByName;

static void ReadTextureDefs(void)
{
    TextureDefs.clear();
    TextureByName.clear();
    int32_t pnsize = 0;
    std::vector<uint8_t> pnames = ReadLump(FindMasterDir(MasterDir, "PNAMES"),
                                           &pnsize);
    int32_t npnames = pnsize >= 4 ? GetLe32(pnames.data()) : 0;
    if (npnames < 0 || npnames > (pnsize - 4) / 8)
        npnames = pnsize >= 4 ? (pnsize - 4) / 8 : 0;
    std::vector<int> patchpic((size_t)npnames, -2);

    for (const char *lumpname : { "TEXTURE1", "TEXTURE2" }) {
        int32_t size = 0;
        std::vector<uint8_t> lump =
            ReadLump(FindMasterDir(MasterDir, lumpname), &size);
        if (size < 4)
            continue;
        int32_t count = GetLe32(lump.data());
        if (count < 0 || count > (size - 4) / 4)
            count = (size - 4) / 4;
        for (int32_t i = 0; i < count; i++) {
            int32_t ofs = GetLe32(lump.data() + 4 + 4 * i);
            if (ofs < 0 || ofs + 22 > size)
                continue;
            const uint8_t *r = lump.data() + ofs;
            TextureDef t;
            char nm[9] = {};
            memcpy(nm, r, 8);
            t.name = Name8(nm);
            t.width = GetLe16(r + 12);
            t.height = GetLe16(r + 14);
            int np = GetLe16(r + 20);
            for (int k = 0; k < np && ofs + 22 + 10 * (k + 1) <= size; k++) {
                const uint8_t *pp = r + 22 + 10 * k;
                TextureDef::Placement pl;
                pl.x = GetLe16(pp);
                pl.y = GetLe16(pp + 2);
                int pn = (uint16_t)GetLe16(pp + 4);
                pl.picture = -1;
                if (pn < npnames) {
                    if (patchpic[pn] == -2) {
                        char pname[9] = {};
                        memcpy(pname, pnames.data() + 4 + 8 * pn, 8);
                        patchpic[pn] = LoadPicture(
                            FindMasterDir(MasterDir, Name8(pname).c_str()));
                    }
                    pl.picture = patchpic[pn];
                }
                t.patches.push_back(pl);
            }
            /* The first definition of a name is the one drawn. */
            if (TextureByName.find(t.name) == TextureByName.end())
                TextureByName[t.name] = (int)TextureDefs.size();
            TextureDefs.push_back(std::move(t));
        }
    }
}

/*
 * Copies a patch column's posts into a composed column of height rows,
 * starting originy rows down.  A post that starts above the texture is
 * cut to its rows inside, but its first rows are the ones copied, as the
 * game's composer copies them.
 */
static void CopyPosts(const RPicture &pic, const uint8_t *col, int originy,
                      uint8_t *dest, int height)
{
    const uint8_t *end = pic.bytes.data() + pic.size;
    while (col + 1 < end && col[0] != 0xff) {
        int count = col[1];
        int position = originy + col[0];
        if (position < 0) {
            count += position;
            position = 0;
        }
        if (position + count > height)
            count = height - position;
        if (count > 0)
            memcpy(dest + position, col + 3, (size_t)count);
        col += col[1] + 4;
    }
}

static void ComposeTexture(RTexture *t, const TextureDef &d)
{
    int w = t->width, h = t->height;
    std::vector<int> patchcount((size_t)w, 0);
    t->column.assign((size_t)w, nullptr);
    t->patchof.assign((size_t)w, -1);
    std::vector<const uint8_t *> single((size_t)w, nullptr);
    for (const TextureDef::Placement &pl : d.patches) {
        if (pl.picture < 0)
            continue;
        const RPicture &pic = TheScene.pictures[(size_t)pl.picture];
        int x1 = pl.x, x2 = x1 + pic.width;
        int x = x1 < 0 ? 0 : x1;
        if (x2 > w)
            x2 = w;
        for (; x < x2; x++) {
            patchcount[(size_t)x]++;
            const uint8_t *col = pic.Column(x - x1);
            t->patchof[(size_t)x] = pl.picture;
            /* A column of one patch is drawn from the patch itself,
               from its first post's pixels. */
            single[(size_t)x] = col ? col + 3 : nullptr;
        }
    }
    /* Composed columns lie one after another, each height bytes, with
       room before the first (read as a post header) and after the last. */
    std::vector<int32_t> ofs((size_t)w, -1);
    int32_t total = 3;
    for (int x = 0; x < w; x++)
        if (patchcount[(size_t)x] != 1) {
            ofs[(size_t)x] = total;
            total += h;
        }
    t->composite.assign((size_t)total + LumpPad, 0);
    for (const TextureDef::Placement &pl : d.patches) {
        if (pl.picture < 0)
            continue;
        const RPicture &pic = TheScene.pictures[(size_t)pl.picture];
        int x1 = pl.x, x2 = x1 + pic.width;
        int x = x1 < 0 ? 0 : x1;
        if (x2 > w)
            x2 = w;
        for (; x < x2; x++) {
            if (ofs[(size_t)x] < 0)
                continue;
            const uint8_t *col = pic.Column(x - x1);
            if (col)
                CopyPosts(pic, col, pl.y, t->composite.data() + ofs[(size_t)x],
                          h);
        }
    }
    for (int x = 0; x < w; x++) {
        if (ofs[(size_t)x] >= 0) {
            t->column[(size_t)x] = t->composite.data() + ofs[(size_t)x];
            t->patchof[(size_t)x] = -1;
        } else if (single[(size_t)x]) {
            t->column[(size_t)x] = single[(size_t)x];
        } else {
            t->column[(size_t)x] = t->composite.data() + 3;
            t->patchof[(size_t)x] = -1;
        }
    }
    t->composed = true;
}

/* The texture number of a SideDef's name: 0 (none) for "-", an unknown
   name or the first texture, which the game takes for none. */
static int TextureNumber(const char name[8])
{
    char nm[9] = {};
    memcpy(nm, name, 8);
    std::string n = Name8(nm);
    if (n.empty() || n[0] == '-')
        return TEX_NONE;
    auto it = TextureByName.find(n);
    return it == TextureByName.end() ? TEX_NONE : it->second;
}

/* ------------------------------------------------------------------ */
/* Flats                                                               */
/* ------------------------------------------------------------------ */

static std::vector<MasterEntry *> FlatEntries;
static std::map<std::string, int> FlatByName;

static void ReadFlatList(void)
{
    FlatEntries.clear();
    FlatByName.clear();
    EntriesBetween("F_START", "F_END", &FlatEntries);
    EntriesBetween("FF_START", "FF_END", &FlatEntries);
    for (size_t i = 0; i < FlatEntries.size(); i++)
        FlatByName[Name8(FlatEntries[i]->entry.name)] = (int)i;
    TheScene.flats.assign(FlatEntries.size(), std::vector<uint8_t>());
}

static int FlatNumber(const char name[8])
{
    char nm[9] = {};
    memcpy(nm, name, 8);
    auto it = FlatByName.find(Name8(nm));
    return it == FlatByName.end() ? -1 : it->second;
}

static void LoadFlat(int n)
{
    if (n < 0 || n >= (int)TheScene.flats.size() || !TheScene.flats[(size_t)n].empty())
        return;
    int32_t size = 0;
    std::vector<uint8_t> b = ReadLump(FlatEntries[(size_t)n], &size);
    b.resize(4096, 0);
    TheScene.flats[(size_t)n] = std::move(b);
}

/* ------------------------------------------------------------------ */
/* Animations                                                          */
/* ------------------------------------------------------------------ */

/* The game's animated flats and walls: each cycle runs from its first to
   its last name, in the order the WAD holds them, 8 tics a picture. */
static const struct { bool wall; const char *last, *first; } Animations[] = {
    { false, "NUKAGE3",  "NUKAGE1"  },
    { false, "FWATER4",  "FWATER1"  },
    { false, "SWATER4",  "SWATER1"  },
    { false, "LAVA4",    "LAVA1"    },
    { false, "BLOOD3",   "BLOOD1"   },
    { false, "RROCK08",  "RROCK05"  },
    { false, "SLIME04",  "SLIME01"  },
    { false, "SLIME08",  "SLIME05"  },
    { false, "SLIME12",  "SLIME09"  },
    { true,  "BLODGR4",  "BLODGR1"  },
    { true,  "SLADRIP3", "SLADRIP1" },
    { true,  "BLODRIP4", "BLODRIP1" },
    { true,  "FIREWALL", "FIREWALA" },
    { true,  "GSTFONT3", "GSTFONT1" },
    { true,  "FIRELAVA", "FIRELAV3" },
    { true,  "FIREMAG3", "FIREMAG1" },
    { true,  "FIREBLU2", "FIREBLU1" },
    { true,  "ROCKRED3", "ROCKRED1" },
    { true,  "BFALL4",   "BFALL1"   },
    { true,  "SFALL4",   "SFALL1"   },
    { true,  "WFALL4",   "WFALL1"   },
    { true,  "DBRAIN4",  "DBRAIN1"  },
};

static void FindAnimations(void)
{
    RScene &s = TheScene;
    s.flatanimbase.resize(s.flats.size());
    s.flatanimlen.assign(s.flats.size(), 1);
    for (size_t i = 0; i < s.flats.size(); i++)
        s.flatanimbase[i] = (int)i;
    s.texanimbase.resize(TextureDefs.size());
    s.texanimlen.assign(TextureDefs.size(), 1);
    for (size_t i = 0; i < TextureDefs.size(); i++)
        s.texanimbase[i] = (int)i;
    for (const auto &a : Animations) {
        int first, last;
        char f8[8] = {}, l8[8] = {};
        memcpy(f8, a.first, strlen(a.first));
        memcpy(l8, a.last, strlen(a.last));
        if (a.wall) {
            auto fi = TextureByName.find(a.first), li = TextureByName.find(a.last);
            if (fi == TextureByName.end() || li == TextureByName.end())
                continue;
            first = fi->second;
            last = li->second;
        } else {
            first = FlatNumber(f8);
            last = FlatNumber(l8);
            if (first < 0 || last < 0)
                continue;
        }
        if (last - first + 1 < 2)
            continue;
        for (int i = first; i <= last; i++) {
            (a.wall ? s.texanimbase : s.flatanimbase)[(size_t)i] = first;
            (a.wall ? s.texanimlen : s.flatanimlen)[(size_t)i] = last - first + 1;
        }
    }
}

/* ------------------------------------------------------------------ */
/* Sprites                                                             */
/* ------------------------------------------------------------------ */

static std::vector<MasterEntry *> SpriteEntries;
static std::map<std::string, int> FrameByName;   /* "TROOA" .. */

/* The frame of a sprite with its rotations, gathered from the sprite
   lumps: "NAMEfr" or "NAMEfrFR" (the second pair drawn mirrored); -1
   when the WADs have no lump of it. */
static int SpriteFrame(const char sprite[5], int frame)
{
    char key[6];
    memcpy(key, sprite, 4);
    key[4] = (char)('A' + frame);
    key[5] = '\0';
    auto it = FrameByName.find(key);
    if (it != FrameByName.end())
        return it->second;
    RSpriteFrame f;
    f.rotate = false;
    for (int r = 0; r < 8; r++) {
        f.lump[r] = -1;
        f.flip[r] = false;
    }
    bool found = false;
    for (MasterEntry *e : SpriteEntries) {
        std::string n = Name8(e->entry.name);
        if (n.size() < 6 || n.compare(0, 4, key, 4) != 0)
            continue;
        for (int pair = 0; pair < 2; pair++) {
            if (n.size() < (size_t)(6 + 2 * pair))
                break;
            if (n[(size_t)(4 + 2 * pair)] != key[4])
                continue;
            int rot = n[(size_t)(5 + 2 * pair)] - '0';
            if (rot < 0 || rot > 8)
                continue;
            int pic = LoadPicture(e);
            if (pic < 0)
                continue;
            found = true;
            if (rot == 0) {
                f.rotate = false;
                for (int r = 0; r < 8; r++) {
                    f.lump[r] = pic;
                    f.flip[r] = pair == 1;
                }
            } else {
                f.rotate = true;
                f.lump[rot - 1] = pic;
                f.flip[rot - 1] = pair == 1;
            }
        }
    }
    int result = -1;
    if (found) {
        /* A rotation the WADs lack shows the first one there is. */
        int any = -1;
        for (int r = 0; r < 8 && any < 0; r++)
            if (f.lump[r] >= 0)
                any = r;
        for (int r = 0; r < 8; r++)
            if (f.lump[r] < 0) {
                f.lump[r] = f.lump[any];
                f.flip[r] = f.flip[any];
            }
        result = (int)TheScene.frames.size();
        TheScene.frames.push_back(f);
    }
    FrameByName[key] = result;
    return result;
}

/* Things the game hangs from the ceiling, with their heights. */
static const struct { int16_t type, height; } Hanging[] = {
    { 49, 68 }, { 50, 84 }, { 51, 84 }, { 52, 68 }, { 53, 52 },
    { 59, 84 }, { 60, 68 }, { 61, 52 }, { 62, 52 }, { 63, 68 },
    { 72, 72 }, { 73, 88 }, { 74, 88 }, { 75, 64 }, { 76, 64 },
    { 77, 64 }, { 78, 64 },
};

/* ------------------------------------------------------------------ */
/* The nodes                                                           */
/* ------------------------------------------------------------------ */

static void FreeChains(void)
{
    FreeSegList(Segs);
    Segs = LastSeg = nullptr;
    FreeSSectorList(SSectors);
    SSectors = LastSSector = nullptr;
    NumSegs = NumSSectors = NumNodes = 0;
}

static int CopyNode(const Node *n)
{
    RNode r;
    r.x = n->x * FRAC_UNIT;
    r.y = n->y * FRAC_UNIT;
    r.dx = n->dx * FRAC_UNIT;
    r.dy = n->dy * FRAC_UNIT;
    const NodeBox *boxes[2] = { &n->right_box, &n->left_box };
    for (int s = 0; s < 2; s++) {
        r.box[s][0] = boxes[s]->max_y * FRAC_UNIT;
        r.box[s][1] = boxes[s]->min_y * FRAC_UNIT;
        r.box[s][2] = boxes[s]->min_x * FRAC_UNIT;
        r.box[s][3] = boxes[s]->max_x * FRAC_UNIT;
    }
    int index = (int)TheScene.nodes.size();
    TheScene.nodes.push_back(r);
    const Node *kids[2] = { n->right_node, n->left_node };
    int16_t nums[2] = { n->right_child, n->left_child };
    for (int s = 0; s < 2; s++) {
        int child;
        if ((nums[s] & SSECTOR_BIT) || kids[s] == nullptr)
            child = LEAF_BIT | (nums[s] & ~SSECTOR_BIT & 0x7fff);
        else
            child = CopyNode(kids[s]);
        TheScene.nodes[(size_t)index].child[s] = child;
    }
    return index;
}

/* Builds the nodes as a save would and copies them out; the level gets
   back its own Vertices and change flags. */
static const char *BuildNodes(void)
{
    int16_t vertices = NumVertexes;
    int16_t made = MadeChanges, mademap = MadeMapChanges;
    SelectionList usererr = errld;
    errld = nullptr;
    Segs = LastSeg = nullptr;
    SSectors = LastSSector = nullptr;
    NumSegs = NumSSectors = NumNodes = 0;
    const char *why = nullptr;
    Seg *list = CreateFirstSegList();
    Node *root = nullptr;
    if (list == nullptr) {
        why = NodesFailure.reason;
    } else {
        ShowProgress(KIND_VERTEX);
        ShowProgress(KIND_SIDEDEF);
        root = CreateNodes(list);
        /* No Node and no reason: the level is one SSector. */
        if (root == nullptr && NodesFailure.reason[0] != '\0')
            why = NodesFailure.reason;
    }
    if (why == nullptr) {
        ObjectsNeeded(KIND_VERTEX, 0);
        RScene &s = TheScene;
        s.vertices.resize((size_t)NumVertexes);
        for (int i = 0; i < NumVertexes; i++)
            s.vertices[(size_t)i] = { Vertexes[i].x * FRAC_UNIT,
                                      Vertexes[i].y * FRAC_UNIT };
        for (Seg *g = Segs; g; g = g->next) {
            RSeg r;
            r.v1 = g->start_vertex;
            r.v2 = g->end_vertex;
            r.angle = (Angle)(uint16_t)g->angle << 16;
            r.offset = g->dist * FRAC_UNIT;
            r.line = g->linedef;
            r.side = g->flip;       /* resolved to a SideDef below */
            s.segs.push_back(r);
        }
        for (SSector *ss = SSectors; ss; ss = ss->next)
            s.subs.push_back({ 0, ss->first_seg, ss->num_segs });
        s.root = root != nullptr ? CopyNode(root) : LEAF_BIT;
    }
    FreeNodeTree(root);
    FreeChains();
    if (NumVertexes != vertices) {
        ObjectsNeeded(KIND_VERTEX, 0);
        NumVertexes = vertices;
        if (vertices > 0)
            Vertexes = (Vertex *)ResizeFarMemory(
                Vertexes, (uint32_t)vertices * sizeof(Vertex));
        else {
            FreeFarMemory(Vertexes);
            Vertexes = nullptr;
        }
    }
    ForgetSelection(&errld);
    errld = usererr;
    MadeChanges = made;
    MadeMapChanges = mademap;
    return why;
}

/* ------------------------------------------------------------------ */
/* Lights that change                                                  */
/* ------------------------------------------------------------------ */

/*
 * The Sector types whose light the game changes in step in every game:
 * the strobes blinking together (12 slow, 13 fast) and the glow (8).  They
 * run between the Sector's light and the darkest light of the Sectors
 * beyond its two-sided LineDefs (none darker: 0 for a strobe).
 */
static void FindChangingLights(void)
{
    RScene &s = TheScene;
    ObjectsNeeded(KIND_SECTOR, 0);
    std::vector<int> types((size_t)NumSectors);
    for (int i = 0; i < NumSectors; i++)
        types[(size_t)i] = Sectors[i].type;
    std::vector<int> darkest(s.sectors.size());
    for (size_t i = 0; i < s.sectors.size(); i++)
        darkest[i] = s.sectors[i].light;
    for (const RLine &ld : s.lines) {
        if (!(ld.flags & 4) || ld.side[0] < 0 || ld.side[1] < 0)
            continue;
        int a = s.sides[(size_t)ld.side[0]].sector;
        int b = s.sides[(size_t)ld.side[1]].sector;
        darkest[(size_t)a] = std::min(darkest[(size_t)a], s.sectors[(size_t)b].light);
        darkest[(size_t)b] = std::min(darkest[(size_t)b], s.sectors[(size_t)a].light);
    }
    for (size_t i = 0; i < s.sectors.size(); i++) {
        RSector &r = s.sectors[i];
        int type = types[i];
        if (type == 12 || type == 13) {
            r.lightkind = LIGHT_STROBE;
            r.darktime = type == 12 ? 35 : 15;
            r.maxlight = r.light;
            r.minlight = darkest[i] == r.light ? 0 : darkest[i];
        } else if (type == 8) {
            r.lightkind = LIGHT_GLOW;
            r.maxlight = r.light;
            r.minlight = darkest[i];
            /* Its lights from the first tic on repeat with a period of at
               most twice its range in steps of 8: found once here, so that
               a frame far into the game walks one period only. */
            const int span = 2 * 33 + 2;
            std::vector<int> seq;
            for (int k = 1; k <= 3 * span; k++)
                seq.push_back(GlowLight(r, k));
            r.glowperiod = 0;
            for (int p = 1; p <= span && r.glowperiod == 0; p++) {
                bool repeats = true;
                for (int k = 0; k + p < (int)seq.size() && repeats; k++)
                    repeats = seq[(size_t)k] == seq[(size_t)(k + p)];
                if (repeats)
                    r.glowperiod = p;
            }
        }
    }
}

/* ------------------------------------------------------------------ */
/* PrepareView                                                         */
/* ------------------------------------------------------------------ */

void ClearScene(void)
{
    TheScene = RScene();
    PictureByName.clear();
    TextureDefs.clear();
    TextureByName.clear();
    FlatEntries.clear();
    FlatByName.clear();
    SpriteEntries.clear();
    FrameByName.clear();
}

void ForgetView(void)
{
    ClearScene();
}

/* The sky of the level: SKY1 to SKY4 by episode in DOOM, by map in DOOM
   II (SKY1 to MAP11, SKY2 to MAP20, SKY3 after). */
static const char *SkyName(void)
{
    int16_t episode = 1, mission = 1;
    if (Level != nullptr) {
        char nm[9] = {};
        memcpy(nm, Level->entry.name, 8);
        ParseLevelName(nm, &episode, &mission);
    }
    if (episode == 0 || GameDoom2) {
        if (mission < 12)
            return "SKY1";
        return mission < 21 ? "SKY2" : "SKY3";
    }
    static const char *const skies[] = { "SKY1", "SKY2", "SKY3", "SKY4" };
    return skies[episode >= 1 && episode <= 4 ? episode - 1 : 0];
}

static int NearestColour(const uint8_t *pal, int r, int g, int b)
{
    int best = 0, bestd = 1 << 30;
    for (int i = 0; i < 256; i++) {
        int dr = pal[3 * i] - r, dg = pal[3 * i + 1] - g, db = pal[3 * i + 2] - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestd) {
            bestd = d;
            best = i;
        }
    }
    return best;
}

bool PrepareView(const char **why)
{
    static char reason[160];
    ClearScene();
    RScene &s = TheScene;
    *why = nullptr;

    int32_t cmsize = 0;
    s.colormap = ReadLump(FindMasterDir(MasterDir, "COLORMAP"), &cmsize);
    if (cmsize < 34 * 256) {
        *why = "The WADs have no COLORMAP";
        ClearScene();
        return false;
    }
    s.colormap.resize(34 * 256);
    int32_t palsize = 0;
    std::vector<uint8_t> pal = ReadLump(FindMasterDir(MasterDir, "PLAYPAL"),
                                        &palsize);
    s.missingcolour = palsize >= 768 ? NearestColour(pal.data(), 255, 0, 255)
                                     : LIGHTMAGENTA;
    s.missingflat.assign(4096, (uint8_t)s.missingcolour);

    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
    if (NumSectors == 0 || NumLineDefs == 0) {
        *why = "The level has no Sector to stand in";
        ClearScene();
        return false;
    }
    const char *fail = BuildNodes();
    if (fail != nullptr) {
        snprintf(reason, sizeof reason, "The nodes cannot be built: %s", fail);
        *why = reason;
        ClearScene();
        return false;
    }

    ReadTextureDefs();
    ReadFlatList();
    EntriesBetween("S_START", "S_END", &SpriteEntries);
    EntriesBetween("SS_START", "SS_END", &SpriteEntries);

    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
    for (int i = 0; i < NumSectors; i++) {
        const Sector &sec = Sectors[i];
        RSector r;
        r.floorh = sec.floor_height * FRAC_UNIT;
        r.ceilh = sec.ceiling_height * FRAC_UNIT;
        r.floorpic = FlatNumber(sec.floor_texture);
        r.ceilpic = FlatNumber(sec.ceiling_texture);
        r.light = sec.light;
        r.lightkind = LIGHT_STEADY;
        r.minlight = r.maxlight = sec.light;
        r.darktime = 0;
        r.glowperiod = 0;
        s.sectors.push_back(r);
    }

    for (int i = 0; i < NumSideDefs; i++) {
        const SideDef &sd = SideDefs[i];
        RSide r;
        r.texoff = sd.x_offset * FRAC_UNIT;
        r.rowoff = sd.y_offset * FRAC_UNIT;
        r.top = TextureNumber(sd.upper_texture);
        r.bottom = TextureNumber(sd.lower_texture);
        r.mid = TextureNumber(sd.normal_texture);
        /* A SideDef of no Sector stands in the first, so that it draws. */
        r.sector = RefSector(sd.sector) < 0 ? 0 : sd.sector;
        r.scroll = 0;
        s.sides.push_back(r);
    }
    for (int i = 0; i < NumLineDefs; i++) {
        const LineDef &ld = LineDefs[i];
        RLine r;
        r.v1 = ld.start_vertex;
        r.v2 = ld.end_vertex;
        r.flags = ld.flags;
        r.side[0] = RefSideDef(ld.first_sidedef);
        r.side[1] = RefSideDef(ld.second_sidedef);
        /* The game scrolls the first side of a type 48 LineDef. */
        if (ld.type == 48 && r.side[0] >= 0)
            s.sides[(size_t)r.side[0]].scroll++;
        s.lines.push_back(r);
    }
    FindChangingLights();

    /* Segs learn their SideDef and Sectors; a Seg whose side has no
       SideDef (which the builder makes none of) is dropped to none. */
    for (RSeg &g : s.segs) {
        const RLine *ld = g.line >= 0 && g.line < (int)s.lines.size()
                              ? &s.lines[(size_t)g.line] : nullptr;
        int flip = g.side ? 1 : 0;
        int sd = ld ? ld->side[flip] : -1;
        if (sd < 0 && ld)
            sd = ld->side[flip ^ 1];
        if (sd < 0) {
            sd = 0;
            if (s.sides.empty()) {
                RSide dummy = {};
                s.sides.push_back(dummy);
            }
        }
        g.side = sd;
        g.front = s.sides[(size_t)sd].sector;
        g.back = -1;
        /* Only a LineDef flagged two-sided shows what is behind it. */
        if (ld && (ld->flags & 4) && ld->side[flip ^ 1] >= 0)
            g.back = s.sides[(size_t)ld->side[flip ^ 1]].sector;
        if (g.v1 < 0 || g.v1 >= (int)s.vertices.size())
            g.v1 = 0;
        if (g.v2 < 0 || g.v2 >= (int)s.vertices.size())
            g.v2 = 0;
    }
    for (RSub &sub : s.subs) {
        if (sub.first < 0 || sub.count < 0
            || sub.first + sub.count > (int)s.segs.size()) {
            sub.first = 0;
            sub.count = 0;
        }
        sub.sector = sub.count > 0 ? s.segs[(size_t)sub.first].front : 0;
    }
    if (s.subs.empty()) {
        *why = "The nodes have no SSector";
        ClearScene();
        return false;
    }
    /* A leaf number past the SSectors stands for the first one. */
    for (RNode &n : s.nodes)
        for (int k = 0; k < 2; k++)
            if ((n.child[k] & LEAF_BIT)
                && (n.child[k] & ~LEAF_BIT) >= (int)s.subs.size())
                n.child[k] = LEAF_BIT;
    if ((s.root & LEAF_BIT) && (s.root & ~LEAF_BIT) >= (int)s.subs.size())
        s.root = LEAF_BIT;

    /* The textures: the game's "no texture" first, then every one the
       WADs define; those the level or the sky uses are composed. */
    s.textures.resize(TextureDefs.size() + 1);
    for (size_t i = 0; i < TextureDefs.size(); i++) {
        RTexture &t = s.textures[i];
        const TextureDef &d = TextureDefs[i];
        snprintf(t.name, sizeof t.name, "%s", d.name.c_str());
        t.width = d.width > 0 ? d.width : 1;
        t.height = d.height > 0 ? d.height : 1;
        int j = 1;
        while (j * 2 <= t.width)
            j <<= 1;
        t.widthmask = j - 1;
        t.heightfix = t.height * FRAC_UNIT;
        t.composed = false;
    }
    /* The preview's own texture for one that is missing where a wall
       needs one: the missing colour everywhere, last in the list. */
    {
        RTexture &m = s.textures.back();
        snprintf(m.name, sizeof m.name, "%s", "-");
        m.width = 64;
        m.height = 128;
        m.widthmask = 63;
        m.heightfix = 128 * FRAC_UNIT;
        m.composite.assign(3 + 128 + LumpPad, (uint8_t)s.missingcolour);
        m.column.assign(64, m.composite.data() + 3);
        m.patchof.assign(64, -1);
        m.composed = true;
    }
    FindAnimations();
    auto use_texture = [&](int n) {
        if (n <= 0 || n >= (int)TextureDefs.size())
            return;
        int base = s.texanimbase[(size_t)n], len = s.texanimlen[(size_t)n];
        for (int k = base; k < base + len; k++)
            if (!s.textures[(size_t)k].composed)
                ComposeTexture(&s.textures[(size_t)k], TextureDefs[(size_t)k]);
    };
    for (const RSide &sd : s.sides) {
        use_texture(sd.top);
        use_texture(sd.bottom);
        use_texture(sd.mid);
    }
    auto sky = TextureByName.find(SkyName());
    s.skytexture = sky == TextureByName.end() ? -1 : sky->second;
    if (s.skytexture >= 0 && !s.textures[(size_t)s.skytexture].composed)
        ComposeTexture(&s.textures[(size_t)s.skytexture],
                       TextureDefs[(size_t)s.skytexture]);
    {
        char sky8[8] = { 'F', '_', 'S', 'K', 'Y', '1', 0, 0 };
        s.skyflat = FlatNumber(sky8);
    }
    auto use_flat = [&](int n) {
        if (n < 0)
            return;
        int base = s.flatanimbase[(size_t)n], len = s.flatanimlen[(size_t)n];
        for (int k = base; k < base + len; k++)
            LoadFlat(k);
    };
    for (const RSector &sec : s.sectors) {
        use_flat(sec.floorpic);
        use_flat(sec.ceilpic);
    }

    /* Things as a single player finds them at the middle skill: no
       player starts, none for several players only, none of a skill
       other than the middle one. */
    s.ready = true;
    ObjectsNeeded(KIND_THING, 0);
    for (int i = 0; i < NumThings; i++) {
        const Thing &th = Things[i];
        if (th.type >= 1 && th.type <= 4)
            continue;
        if (th.type == 11 || (th.flags & 16) || !(th.flags & 2))
            continue;
        char sprite[5];
        int frame = 0, bright = 0;
        if (!ThingSprite(th.type, sprite, &frame, &bright))
            continue;
        int f = SpriteFrame(sprite, frame);
        if (f < 0)
            continue;
        RThing t;
        t.x = th.x * FRAC_UNIT;
        t.y = th.y * FRAC_UNIT;
        t.angle = ANG45 * (uint32_t)(th.angle / 45);
        t.frame = f;
        t.fullbright = bright != 0;
        t.shadow = th.type == 58;
        int sub = ScenePointInSub(t.x, t.y);
        t.sector = s.subs[(size_t)sub].sector;
        t.z = s.sectors[(size_t)t.sector].floorh;
        for (const auto &h : Hanging)
            if (h.type == th.type)
                t.z = s.sectors[(size_t)t.sector].ceilh - h.height * FRAC_UNIT;
        s.things.push_back(t);
    }
    ObjectsNeeded(0);
    return true;
}
