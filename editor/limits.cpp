/*
 * limits.cpp -- the vanilla limits check: where the game's fixed tables
 * will overflow, found before a player does.
 *
 * The renderer's tables (visplanes, drawsegs, vissprites, solid wall
 * ranges) are counted from a point every 32 map units inside every Sector
 * the player fits in, at the eye 41 over the floor, 16 ways at each point,
 * on every core; the limits of the file itself (16-bit counts, BLOCKMAP
 * offsets, the REJECT's size, scrolling walls, deathmatch starts, the
 * Player 1 start) are read from the level.  The result stays for the map,
 * each point in the colour of its worst visplane count over the Sectors
 * mode, until the level changes.
 */
#include "editor/editor.h"
#include "editor/limits_testing.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "platform/platform.h"
#include "platform/keys.h"
#include "render/render.h"
#include "save/save.h"
#include "ui/menus.h"
#include "wad/wads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

static const int TableLimits[NUM_VIEW_TABLES] = {
    VIEW_MAX_VISPLANES, VIEW_MAX_DRAWSEGS, VIEW_MAX_VISSPRITES, VIEW_MAX_SOLIDSEGS
};
static const char *const TableNames[NUM_VIEW_TABLES] = {
    "Visplanes", "Drawsegs", "Vissprites", "Solidsegs"
};

/* The player is 56 units tall; the eye is 41 over the floor. */
static const int PLAYER_HEIGHT = 56;

/* The overlay's colours by the worst visplane count of a point. */
static const int VISPLANES_WARN = 100;

/* One view's counts, kept until the merge. */
struct ViewTally {
    int16_t count[NUM_VIEW_TABLES];
};

/* The sample points of the last check, the first Swept of them counted. */
static std::vector<LimitPoint> Points;
static int32_t Swept;
static int     Stopped;                 /* Esc ended the sweep early */
static unsigned long SweptGeneration;   /* UndoGeneration of the level swept */
static int     HaveResult;
static int     NoMemory;                /* the views did not fit in memory */

int ViewTableLimit(int table)
{
    return table >= 0 && table < NUM_VIEW_TABLES ? TableLimits[table] : 0;
}

const char *ViewTableName(int table)
{
    return table >= 0 && table < NUM_VIEW_TABLES ? TableNames[table] : "?";
}

const char *LimitAngleName(int angle)
{
    static const char *const names[LIMIT_ANGLES] = {
        "East", "East-NorthEast", "NorthEast", "North-NorthEast",
        "North", "North-NorthWest", "NorthWest", "West-NorthWest",
        "West", "West-SouthWest", "SouthWest", "South-SouthWest",
        "South", "South-SouthEast", "SouthEast", "East-SouthEast",
    };
    return names[((angle % LIMIT_ANGLES) + LIMIT_ANGLES) % LIMIT_ANGLES];
}

uint32_t LimitAngle(int angle)
{
    /* A sixteenth of a turn in the game's 32-bit binary angles. */
    return (uint32_t)(angle & (LIMIT_ANGLES - 1)) << 28;
}

/* The first multiple of the step at or above v. */
static int FirstStep(int v)
{
    int q = v >= 0 ? (v + LIMIT_STEP - 1) / LIMIT_STEP : -((-v) / LIMIT_STEP);
    return q * LIMIT_STEP;
}

/* Where a row of the lattice crosses a LineDef, and the Sector west of it. */
struct RowCrossing {
    double  x;
    int16_t sector;             /* -1: no Sector on that side */
};

int32_t MakeLimitPoints(void)
{
    Points.clear();
    Swept = 0;
    Stopped = 0;
    NoMemory = 0;
    HaveResult = 0;

    std::vector<LimitPoint> found;
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, KIND_SIDEDEF, KIND_SECTOR, 0);
    if (NumVertexes == 0 || NumLineDefs == 0) {
        ObjectsNeeded(0);
        return 0;
    }
    int minx = 32767, miny = 32767, maxx = -32768, maxy = -32768;
    for (int16_t v = 0; v < NumVertexes; v++) {
        minx = std::min(minx, (int)Vertexes[v].x);
        maxx = std::max(maxx, (int)Vertexes[v].x);
        miny = std::min(miny, (int)Vertexes[v].y);
        maxy = std::max(maxy, (int)Vertexes[v].y);
    }
    /*
     * Each row of points, south to north, looks east: the first LineDef it
     * crosses past a point has that point on its west side, and the
     * SideDef there names the Sector.  Ends count on the lower end only,
     * so a row through a Vertex crosses one of its two LineDefs.
     */
    std::vector<RowCrossing> row;
    for (int y = FirstStep(miny); y <= maxy; y += LIMIT_STEP) {
        row.clear();
        for (int16_t l = 0; l < NumLineDefs; l++) {
            const LineDef &ld = LineDefs[l];
            if (ld.start_vertex < 0 || ld.start_vertex >= NumVertexes
                || ld.end_vertex < 0 || ld.end_vertex >= NumVertexes)
                continue;
            const Vertex &a = Vertexes[ld.start_vertex];
            const Vertex &b = Vertexes[ld.end_vertex];
            if (a.y == b.y || y < std::min(a.y, b.y) || y >= std::max(a.y, b.y))
                continue;
            double x = a.x + (double)(y - a.y) * (b.x - a.x) / (double)(b.y - a.y);
            /* Going north, a LineDef has its right (first) side east. */
            int16_t sd = b.y > a.y ? ld.second_sidedef : ld.first_sidedef;
            int16_t sector = -1;
            if (sd >= 0 && sd < NumSideDefs && SideDefs[sd].sector >= 0
                && SideDefs[sd].sector < NumSectors)
                sector = SideDefs[sd].sector;
            row.push_back({ x, sector });
        }
        std::sort(row.begin(), row.end(),
                  [](const RowCrossing &p, const RowCrossing &q) { return p.x < q.x; });
        size_t next = 0;
        for (int x = FirstStep(minx); x <= maxx; x += LIMIT_STEP) {
            while (next < row.size() && row[next].x <= x)
                next++;
            if (next == row.size())
                break;
            int16_t s = row[next].sector;
            if (s < 0 || Sectors[s].ceiling_height - Sectors[s].floor_height < PLAYER_HEIGHT)
                continue;
            LimitPoint p = {};
            p.x = (int16_t)x;
            p.y = (int16_t)y;
            found.push_back(p);
        }
    }
    ObjectsNeeded(0);

    /* The eye where the game's own tree puts the point.  Where the lowest
       ceiling over the body is less than its height above the highest
       floor under it (beside a closed door) the game lets no player stand. */
    for (LimitPoint &p : found) {
        ViewCamera cam;
        if (!CameraAt(p.x, p.y, 0, &cam))
            continue;
        int32_t floor, ceil;
        ViewBodyHeights(cam.x, cam.y, &floor, &ceil);
        if ((int64_t)ceil - floor < (int64_t)PLAYER_HEIGHT * 65536)
            continue;
        p.z = cam.z;
        Points.push_back(p);
    }
    return (int32_t)Points.size();
}

/* The box of the sweep's meter, drawn once; the bar and count as it goes. */
static void DrawSweepBox(int first, int32_t done, int32_t total)
{
    int16_t x0 = (int16_t)(ScrCenterX - 200), y0 = (int16_t)(ScrCenterY - 40);
    int16_t x1 = (int16_t)(ScrCenterX + 200), y1 = (int16_t)(ScrCenterY + 40);
    HideMousePointerIfUsed();
    if (first) {
        DrawScreenBox3D(x0, y0, x1, y1);
        SetColor(WHITE);
        DrawScreenText((int16_t)(x0 + 10), (int16_t)(y0 + 8), "Checking vanilla limits...");
        SetColor(YELLOW);
        DrawScreenText((int16_t)(x0 + 10), (int16_t)(y1 - 14),
                       "Esc stops, keeping what was found");
        DrawScreenBoxHollow((int16_t)(x0 + 10), (int16_t)(y0 + 38),
                            (int16_t)(x1 - 10), (int16_t)(y0 + 52));
    }
    SetColor(LIGHTGRAY);
    DrawScreenBox((int16_t)(x0 + 10), (int16_t)(y0 + 20), (int16_t)(x1 - 10),
                  (int16_t)(y0 + 30));
    SetColor(BLACK);
    DrawScreenText((int16_t)(x0 + 10), (int16_t)(y0 + 22), "Point %ld of %ld",
                   (long)done, (long)total);
    DrawScreenMeter((int16_t)(x0 + 10), (int16_t)(y0 + 38), (int16_t)(x1 - 10),
                    (int16_t)(y0 + 52), total > 0 ? (float)done / (float)total : 1.0f);
    ShowMousePointerIfUsed();
}

int32_t SweepLimits(int workers, int meter)
{
    const int64_t views = (int64_t)Points.size() * LIMIT_ANGLES;
    /* Eight bytes a view: a level of a million points asks 128 MB, which
       a machine may not have; then nothing is counted, and the report
       says so. */
    std::vector<ViewTally> counts;
    try {
        counts.resize((size_t)views);
    } catch (const std::bad_alloc &) {
        Swept = 0;
        Stopped = 1;
        NoMemory = 1;
        HaveResult = 1;
        SweptGeneration = UndoGeneration();
        return 0;
    }
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    std::mutex finished_lock;
    std::condition_variable finished;

    /* One view per task; whatever a worker takes it finishes, so the
       views counted are always the first ones. */
    auto work = [&]() {
        while (!stop.load(std::memory_order_relaxed)) {
            int64_t i = next.fetch_add(1);
            if (i >= views)
                break;
            const LimitPoint &p = Points[(size_t)(i / LIMIT_ANGLES)];
            ViewCamera cam = { (int32_t)p.x * 65536, (int32_t)p.y * 65536, p.z,
                               LimitAngle((int)(i % LIMIT_ANGLES)), 0 };
            ViewCounts c;
            CountView(&cam, &c);
            const int got[NUM_VIEW_TABLES] = { c.visplanes, c.drawsegs, c.vissprites,
                                               c.solidsegs };
            for (int t = 0; t < NUM_VIEW_TABLES; t++)
                counts[(size_t)i].count[t] = (int16_t)std::min(got[t], 32767);
            if (done.fetch_add(1) + 1 == views) {
                std::lock_guard<std::mutex> lock(finished_lock);
                finished.notify_all();
            }
        }
    };

    if (workers <= 0)
        workers = (int)std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; w++) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error &) {
            break;              /* fewer threads than asked: still right */
        }
    }
    if (pool.empty())
        work();                 /* no thread at all: this one does it */

    if (meter && !pool.empty()) {
        /* Keys typed during the sweep are read (an Esc typed ahead stops
           it however fast it is); only Esc means anything. */
        DrawSweepBox(1, 0, (int32_t)Points.size());
        do {
            /* A look at the keys and the meter 20 times a second, or at
               once when the workers are through. */
            {
                std::unique_lock<std::mutex> lock(finished_lock);
                finished.wait_for(lock, std::chrono::milliseconds(50),
                                  [&] { return done.load() >= views; });
            }
            while (!stop.load() && SysKeyWaiting())
                if (KEY_ASCII(SysKeyRead()) == 27)
                    stop = true;
            DrawSweepBox(0, (int32_t)(done.load() / LIMIT_ANGLES),
                         (int32_t)Points.size());
        } while (done.load() < views && !stop.load());
    }
    for (std::thread &t : pool)
        t.join();

    int64_t counted = std::min(next.load(), views);
    Swept = (int32_t)(counted / LIMIT_ANGLES);
    Stopped = Swept < (int32_t)Points.size();

    /* Merged point by point, angle by angle: the first view of the
       highest count wins, however the work was shared. */
    for (int32_t n = 0; n < Swept; n++) {
        LimitPoint &p = Points[(size_t)n];
        for (int a = 0; a < LIMIT_ANGLES; a++) {
            const ViewTally &c = counts[(size_t)n * LIMIT_ANGLES + a];
            for (int t = 0; t < NUM_VIEW_TABLES; t++)
                if (a == 0 || c.count[t] > p.count[t]) {
                    p.count[t] = c.count[t];
                    p.angle[t] = (int8_t)a;
                }
        }
    }
    HaveResult = 1;
    SweptGeneration = UndoGeneration();
    return Swept;
}

const LimitPoint *GetLimitPoints(int32_t *made, int32_t *swept)
{
    if (made)
        *made = (int32_t)Points.size();
    if (swept)
        *swept = Swept;
    return Points.empty() ? nullptr : Points.data();
}

/* The point with the highest count of a table; -1 when none was swept. */
static int32_t WorstPoint(int table)
{
    int32_t worst = -1;
    for (int32_t n = 0; n < Swept; n++)
        if (worst < 0 || Points[(size_t)n].count[table] > Points[(size_t)worst].count[table])
            worst = n;
    return worst;
}

/* The entry of the level's file that follows its marker, or NULL. */
static const MasterEntry *LevelEntry(const char *name)
{
    const MasterEntry *e = Level != nullptr ? Level->next : nullptr;
    for (int i = 0; e != nullptr && i < 10; i++, e = e->next)
        if (strncmp(e->entry.name, name, 8) == 0)
            return e;
    return nullptr;
}

/* Adds one line to the report. */
static void AddLine(LimitLine *lines, int max, int *n, int over, const char *fmt, ...)
    ZAL_PRINTF(5, 6);
static void AddLine(LimitLine *lines, int max, int *n, int over, const char *fmt, ...)
{
    if (*n >= max)
        return;
    va_list args;
    va_start(args, fmt);
    vsnprintf(lines[*n].text, sizeof lines[*n].text, fmt, args);
    va_end(args);
    lines[*n].over = over;
    (*n)++;
}

/* The BLOCKMAP line: its size as a save would build it, and the lists
   whose offsets the game reads past word 32767, as negative. */
static void BlockMapLine(LimitLine *lines, int max, int *n)
{
    ObjectsNeeded(KIND_VERTEX, KIND_LINEDEF, 0);
    if (NumVertexes == 0 || NumLineDefs == 0) {
        AddLine(lines, max, n, 0, "BLOCKMAP: none (no LineDefs)");
        return;
    }
    int16_t ox = MapMinX, oy = MapMinY, ex = MapMaxX, ey = MapMaxY;
    int minx = 32767, miny = 32767, maxx = -32768, maxy = -32768;
    for (int16_t v = 0; v < NumVertexes; v++) {
        minx = std::min(minx, (int)Vertexes[v].x);
        maxx = std::max(maxx, (int)Vertexes[v].x);
        miny = std::min(miny, (int)Vertexes[v].y);
        maxy = std::max(maxy, (int)Vertexes[v].y);
    }
    /* The grid's origin lies 64 units south-west of the map, on 8. */
    auto origin = [](int v) { return v / 8 * 8 - 64; };
    if (maxx - minx > 32767 || maxy - miny > 32767 || origin(minx) < -32768
        || origin(miny) < -32768) {
        AddLine(lines, max, n, 1, "BLOCKMAP: the level is too wide for one");
        return;
    }
    MapMinX = (int16_t)minx;
    MapMinY = (int16_t)miny;
    MapMaxX = (int16_t)maxx;
    MapMaxY = (int16_t)maxy;
    int32_t words = 0;
    uint16_t *bm = BuildBlockMap(&words);
    MapMinX = ox;
    MapMinY = oy;
    MapMaxX = ex;
    MapMaxY = ey;
    /* Shared where the save shares them. */
    if (LastBlockListStart(bm, words) > 32767)
        words = ShareBlockLists(bm, words);
    int32_t last = LastBlockListStart(bm, words);
    int32_t blocks = (int32_t)bm[2] * bm[3], past = 0;
    for (int32_t b = 0; b < blocks; b++)
        past += bm[4 + b] > 32767;
    FreeFarMemory(bm);
    if (last > 65535)
        AddLine(lines, max, n, 1, "BLOCKMAP: %ld words, past the 65536 its offsets reach",
                (long)words);
    else if (past > 0)
        AddLine(lines, max, n, 1,
                "BLOCKMAP: %ld words, %ld of %ld lists past word 32767 (the game crashes)",
                (long)words, (long)past, (long)blocks);
    else
        AddLine(lines, max, n, 0, "BLOCKMAP: %ld words, every list within word 32767",
                (long)words);
}

int LimitsReport(LimitLine *lines, int max)
{
    int n = 0;
    if (HaveResult && Swept > 0) {
        for (int t = 0; t < NUM_VIEW_TABLES; t++) {
            const LimitPoint &p = Points[(size_t)WorstPoint(t)];
            AddLine(lines, max, &n, p.count[t] > TableLimits[t],
                    "%s: %d (limit %d) at (%d, %d) facing %s", TableNames[t],
                    p.count[t], TableLimits[t], p.x, p.y, LimitAngleName(p.angle[t]));
        }
        int32_t past[NUM_VIEW_TABLES] = {};
        for (int32_t i = 0; i < Swept; i++)
            for (int t = 0; t < NUM_VIEW_TABLES; t++)
                past[t] += Points[(size_t)i].count[t] > TableLimits[t];
        AddLine(lines, max, &n, past[0] + past[1] + past[2] + past[3] > 0,
                "Points past a limit: %ld visplanes, %ld drawsegs, %ld vissprites, %ld solidsegs",
                (long)past[0], (long)past[1], (long)past[2], (long)past[3]);
        AddLine(lines, max, &n, 0, Stopped ? "(%ld of %ld points, %d views each: stopped)"
                                           : "(%ld of %ld points, %d views each)",
                (long)Swept, (long)Points.size(), LIMIT_ANGLES);
    } else if (HaveResult) {
        if (NoMemory)
            AddLine(lines, max, &n, 1, "Not enough memory for the views of %ld points",
                    (long)Points.size());
        else
            AddLine(lines, max, &n, 0, Points.empty()
                        ? "No point where the player fits: no view counted"
                        : "Stopped before the first point: no view counted");
    }

    ObjectsNeeded(KIND_THING, KIND_LINEDEF, 0);
    int dm = 0, p1 = 0, scrollers = 0;
    for (int16_t t = 0; t < NumThings; t++) {
        dm += Things[t].type == 11;
        p1 += Things[t].type == 1;
    }
    for (int16_t l = 0; l < NumLineDefs; l++)
        scrollers += LineDefs[l].type == 48;
    /* Two lines, so that five-digit counts still fit the screen. */
    AddLine(lines, max, &n, 0, "Things %d, LineDefs %d, SideDefs %d (limit 32767)",
            NumThings, NumLineDefs, NumSideDefs);
    AddLine(lines, max, &n, 0, "Vertices %d, Sectors %d (limit 32767)", NumVertexes,
            NumSectors);
    const MasterEntry *segs = LevelEntry("SEGS"), *ssec = LevelEntry("SSECTORS");
    const MasterEntry *nodes = LevelEntry("NODES");
    if (segs && ssec && nodes) {
        long ns = segs->entry.size / 12, nss = ssec->entry.size / 4;
        long nn = nodes->entry.size / 28;
        AddLine(lines, max, &n, ns > 32767 || nss > 32767 || nn > 32767,
                "Segs %ld, SSectors %ld, Nodes %ld in the file (limit 32767)", ns, nss, nn);
    }
    BlockMapLine(lines, max, &n);
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, 0);
    long need = ((long)NumSectors * NumSectors + 7) / 8;
    const MasterEntry *reject = LevelEntry("REJECT");
    if (reject == nullptr)
        AddLine(lines, max, &n, 0, "REJECT: none in a file yet (%ld bytes for %d Sectors)",
                need, NumSectors);
    else if (reject->entry.size < need)
        AddLine(lines, max, &n, 1, "REJECT: %ld bytes, %ld needed for %d Sectors%s",
                (long)reject->entry.size, need, NumSectors,
                MadeMapChanges ? " (a rebuild makes it)" : "");
    else
        AddLine(lines, max, &n, 0, "REJECT: %ld bytes for %d Sectors (%ld needed)",
                (long)reject->entry.size, NumSectors, need);
    AddLine(lines, max, &n, scrollers > 64, "Scrolling walls (type 48): %d (limit 64)",
            scrollers);
    AddLine(lines, max, &n, dm > 10, "Deathmatch starts: %d (limit 10)", dm);
    if (p1 == 0)
        AddLine(lines, max, &n, 1, "No Player 1 start: the game cannot begin the level");
    else
        AddLine(lines, max, &n, 0, "Player 1 start: %d", p1);
    ObjectsNeeded(0);
    return n;
}

/* The report in a box; P writes the map with the points as a PNG. */
static void ShowLimitsReport(int16_t episode, int16_t mission)
{
    LimitLine lines[24];
    int n = LimitsReport(lines, 24);
    size_t width = 40;
    for (int i = 0; i < n; i++)
        width = std::max(width, strlen(lines[i].text));
    const char *keys = "P: the map with the points as a PNG; any other key: the map";
    width = std::max(width, strlen(keys));
    int16_t w = (int16_t)(8 * width + 20), h = (int16_t)(10 * n + 52);
    int16_t x0 = (int16_t)std::max(0, (ScrMaxX - w) / 2);
    int16_t y0 = (int16_t)std::max(0, (ScrMaxY - h) / 2);
    HideMousePointerIfUsed();
    DrawScreenBox3D(x0, y0, (int16_t)(x0 + w), (int16_t)(y0 + h));
    SetColor(WHITE);
    DrawScreenText((int16_t)(x0 + 10), (int16_t)(y0 + 8), "Vanilla limits");
    for (int i = 0; i < n; i++) {
        SetColor(lines[i].over ? LIGHTRED : BLACK);
        DrawScreenText((int16_t)(x0 + 10), (int16_t)(y0 + 24 + 10 * i), "%s",
                       lines[i].text);
    }
    SetColor(YELLOW);
    DrawScreenText((int16_t)(x0 + 10), (int16_t)(y0 + h - 14), "%s", keys);
    ShowMousePointerIfUsed();
    if (toupper(KEY_ASCII(SysKeyRead())) != 'P')
        return;
    char level[16], name[80];
    LevelName(level, sizeof level, episode, mission);
    /* Eight letters at most before the dot: MAP01LIM.PNG. */
    snprintf(name, sizeof name, "%sLIM.PNG", level);
    InputFileName(-1, -1, "Name of the picture file:", 79, name);
    if (name[0] != '\0')
        PrintMap(KIND_SECTOR, name);
}

int CheckVanillaLimits(int16_t episode, int16_t mission, int16_t mode, int16_t grid)
{
    ForgetLimits();
    const char *why = nullptr;
    if (!PrepareView(&why)) {
        Beep();
        Notify(-1, -1, "The views cannot be counted:", why ? why : "");
        return 0;
    }
    /* The map again, without the boxes the node builder left. */
    HideMousePointerIfUsed();
    DrawMap(mode, grid);
    ShowMousePointerIfUsed();
    MakeLimitPoints();
    SweepLimits(0, 1);
    ForgetView();
    HideMousePointerIfUsed();
    DrawMap(mode, grid);
    ShowMousePointerIfUsed();
    LogMessage(": Vanilla limits: %ld of %ld points swept\n", (long)Swept,
               (long)Points.size());
    ShowLimitsReport(episode, mission);
    return Swept > 0;
}

/* The swept points belong to the level as it is. */
static int ResultShown(void)
{
    return HaveResult && Swept > 0 && SweptGeneration == UndoGeneration();
}

int LimitsWorstView(int16_t *x, int16_t *y, uint32_t *angle)
{
    if (!ResultShown())
        return 0;
    /* The view most over its table, relatively; visplanes first. */
    int32_t best = -1;
    int bt = 0;
    for (int t = 0; t < NUM_VIEW_TABLES; t++) {
        int32_t p = WorstPoint(t);
        if (best < 0 || (long)Points[(size_t)p].count[t] * TableLimits[bt]
                            > (long)Points[(size_t)best].count[bt] * TableLimits[t]) {
            best = p;
            bt = t;
        }
    }
    *x = Points[(size_t)best].x;
    *y = Points[(size_t)best].y;
    *angle = LimitAngle(Points[(size_t)best].angle[bt]);
    return 1;
}

int LimitsViewNear(int16_t x, int16_t y, int16_t *px, int16_t *py, uint32_t *angle)
{
    if (!LimitsWorstView(px, py, angle))
        return 0;
    auto near = [&](int16_t ax, int16_t ay) {
        return std::abs(ax - x) <= LIMIT_STEP / 2 && std::abs(ay - y) <= LIMIT_STEP / 2;
    };
    if (near(*px, *py))
        return 1;
    int32_t best = -1;
    long bestd = 0;
    for (int32_t n = 0; n < Swept; n++) {
        const LimitPoint &p = Points[(size_t)n];
        if (!near(p.x, p.y))
            continue;
        long d = (long)(p.x - x) * (p.x - x) + (long)(p.y - y) * (p.y - y);
        if (best < 0 || d < bestd) {
            best = n;
            bestd = d;
        }
    }
    if (best < 0)
        return 0;
    *px = Points[(size_t)best].x;
    *py = Points[(size_t)best].y;
    *angle = LimitAngle(Points[(size_t)best].angle[VIEW_VISPLANES]);
    return 1;
}

void DrawLimitsOverlay(void)
{
    if (!ResultShown())
        return;
    /* Squares half the spacing wide, 1 to 5 pixels. */
    int half = std::max(0, std::min(2, LIMIT_STEP / Scale / 4));
    for (int32_t n = 0; n < Swept; n++) {
        const LimitPoint &p = Points[(size_t)n];
        int sx = ScreenX(p.x), sy = ScreenY(p.y);
        if (sx < -half || sy < -half || sx > ScrMaxX + half || sy > ScrMaxY + half)
            continue;
        int v = p.count[VIEW_VISPLANES];
        SetColor(v > TableLimits[VIEW_VISPLANES] ? LIGHTRED
                 : v >= VISPLANES_WARN            ? YELLOW
                                                  : LIGHTGREEN);
        DrawScreenBox((int16_t)(sx - half), (int16_t)(sy - half), (int16_t)(sx + half),
                      (int16_t)(sy + half));
    }
    int16_t wx, wy;
    uint32_t wa;
    if (LimitsWorstView(&wx, &wy, &wa)) {
        SetColor(WHITE);
        DrawMapCircle(wx, wy, (int16_t)(LIMIT_STEP / 2 + 2 * Scale));
    }
}

void ForgetLimits(void)
{
    Points.clear();
    Points.shrink_to_fit();
    Swept = 0;
    Stopped = 0;
    NoMemory = 0;
    HaveResult = 0;
}

LimitPoint *LimitPointsForTesting(int32_t *swept)
{
    if (swept)
        *swept = Swept;
    return Points.empty() ? nullptr : Points.data();
}
