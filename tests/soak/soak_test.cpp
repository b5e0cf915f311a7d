/*
 * soak_test.cpp -- long editing sessions of random commands on Freedoom's
 * levels: modes, marks, box selections, drags, copies, inserts, deletes,
 * the misc. operations (splits, merges, rotations, doors, lifts ...),
 * standard objects, the checks with their repairs, zoom and scrolling,
 * all through the editor's own keys and mouse.  Before every key the
 * script hands over, every count and cross-reference of the level must be
 * sound; the session ends in a save with a rebuild that the game plays.
 *
 * The seeds are fixed, so a failure replays exactly.  ZAL_SOAK_COMMANDS
 * (commands per level) and ZAL_SOAK_LEVELS (names, blank-separated) make
 * the long run of "make soak"; ZAL_SOAK_SEED shifts every level's seed; ZAL_SOAK_SCRIPT=P
 * keeps each level's script as P.<level>, for replaying it with ZAL_EVENTS.
 */
#include "save/savecheck.h"
#include "editor/editor.h"
#include "platform/platform_testing.h"
#include "support/doomplay.h"

#include <random>
#include <sstream>
#include <unistd.h>

namespace {

/* The first fault the checks before each key found, and how many keys. */
std::string FirstFault;
long KeysChecked;
long RepairAtKey = -1;          /* the key before which the level is mended */
int16_t StartX, StartY;         /* the level's Player 1 start as loaded */
bool HaveStart;

std::string Faults()
{
    std::ostringstream f;
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
    const struct { const char *name; int16_t count; const void *array; } kinds[] = {
        { "Things", NumThings, Things }, { "LineDefs", NumLineDefs, LineDefs },
        { "SideDefs", NumSideDefs, SideDefs }, { "Vertices", NumVertexes, Vertexes },
        { "Sectors", NumSectors, Sectors } };
    for (const auto &k : kinds)
        if (k.count < 0 || (k.count > 0 && k.array == nullptr))
            f << k.name << ": count " << k.count << " without its array\n";
    std::vector<int> sideuse(NumSideDefs > 0 ? NumSideDefs : 0);
    for (int l = 0; l < NumLineDefs; l++) {
        const LineDef &ld = LineDefs[l];
        if (ld.start_vertex < 0 || ld.start_vertex >= NumVertexes
            || ld.end_vertex < 0 || ld.end_vertex >= NumVertexes)
            f << "LineDef " << l << " has Vertices " << ld.start_vertex << ", "
              << ld.end_vertex << " of " << NumVertexes << "\n";
        for (int sd : { ld.first_sidedef, ld.second_sidedef }) {
            if (sd < -1 || sd >= NumSideDefs)
                f << "LineDef " << l << " has SideDef " << sd << " of "
                  << NumSideDefs << "\n";
            else if (sd >= 0 && ++sideuse[sd] > 1)
                f << "SideDef " << sd << " is used twice (LineDef " << l << ")\n";
        }
    }
    for (int s = 0; s < NumSideDefs; s++)
        if (SideDefs[s].sector < 0 || SideDefs[s].sector >= NumSectors)
            f << "SideDef " << s << " has Sector " << SideDefs[s].sector
              << " of " << NumSectors << "\n";
    return f.str();
}

/*
 * What a user mends before playing, with the editor's own operations:
 * random edits leave what no engine loads (LineDefs whose only side is the
 * second one, or none; the two-sided flag without a second side; more than
 * 64 scrolling walls) and what
 * the node builder refuses (LineDefs of no length).
 */
void MendForTheGame(void)
{
    SelectionList flip = nullptr, drop = nullptr;
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        LineDef &ld = LineDefs[l];
        const Vertex &a = Vertexes[ld.start_vertex], &b = Vertexes[ld.end_vertex];
        if (a.x == b.x && a.y == b.y)
            SelectObject(&drop, l);
        else if (ld.first_sidedef < 0)
            SelectObject(ld.second_sidedef >= 0 ? &flip : &drop, l);
    }
    if (flip != nullptr)
        FlipLineDefs(flip, 1);
    /* No engine starts a level without Player 1: random deletes may take
       the last one, so it goes back where the level had it. */
    ObjectsNeeded(KIND_THING, 0);
    bool start = false;
    for (int16_t t = 0; t < NumThings; t++)
        start = start || Things[t].type == 1;
    if (!start && HaveStart) {
        InsertObject(KIND_THING, -1, StartX, StartY);
        ObjectsNeeded(KIND_THING, 0);
        Thing &p1 = Things[NumThings - 1];
        p1.type = 1;
        p1.angle = 90;
        p1.flags = 7;
    }
    ForgetSelection(&flip);
    if (drop != nullptr)
        DeleteObjects(KIND_LINEDEF, &drop);
    /* Copies multiply scrolling walls past the 64 the game takes. */
    ObjectsNeeded(KIND_LINEDEF, 0);
    int scrolling = 0;
    for (int16_t l = 0; l < NumLineDefs; l++) {
        if (LineDefs[l].second_sidedef < 0)
            LineDefs[l].flags &= ~4;
        if (LineDefs[l].type == 48 && ++scrolling > 64)
            LineDefs[l].type = 0;
    }
    MadeChanges = MadeMapChanges = 1;
}

void CheckBeforeKey(void)
{
    KeysChecked++;
    if (Level == nullptr)
        return;
    if (KeysChecked == 1) {
        ObjectsNeeded(KIND_THING, 0);
        HaveStart = false;
        for (int16_t t = 0; t < NumThings && !HaveStart; t++)
            if (Things[t].type == 1) {
                StartX = Things[t].x;
                StartY = Things[t].y;
                HaveStart = true;
            }
    }
    if (FirstFault.empty()) {
        std::string f = Faults();
        if (!f.empty())
            FirstFault = "before key " + std::to_string(KeysChecked) + ":\n" + f;
    }
    if (KeysChecked == RepairAtKey)
        MendForTheGame();
}

/* Random commands as script lines. */
struct Session {
    std::mt19937 rng;
    std::string script;
    long commands = 0;
    long keys = 0;
    bool lastWasEsc = false;
    long mendkey = -1;

    explicit Session(unsigned seed) : rng(seed) {}

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    void Line(const std::string &l)
    {
        /* A Y right after an Esc would answer "quit without saving?". */
        if (lastWasEsc && (l == "key y" || l == "key Y" || l == "key q")) {
            script += "key i\nkey i\n";
            keys += 2;
        }
        script += l + "\n";
        lastWasEsc = l == "key Esc";
        keys += l.rfind("key ", 0) == 0;
    }
    void Key(const std::string &k) { Line("key " + k); }
    void Mouse(int x, int y, int b)
    {
        Line("mouse " + std::to_string(x) + " " + std::to_string(y) + " "
             + std::to_string(b));
    }
    /* The pointer left at a point for two passes, so it picks there. */
    void Point(int x, int y)
    {
        Mouse(x, y, 0);
        Mouse(x, y, 0);
    }
    void RandomPoint(int *x, int *y)
    {
        *x = Pick(30, 610);
        *y = Pick(40, 440);
        Point(*x, *y);
    }
    /* Leaves any dialog, then a harmless key for a quit question. */
    void Leave()
    {
        Key("Esc");
        Key("i");
        Key("i");
    }

    void Command()
    {
        commands++;
        int x, y;
        switch (Pick(0, 19)) {
        case 0: {                               /* mode */
            static const char *modes[] = { "t", "l", "v", "s", "Tab", "Shift+Tab" };
            Key(modes[Pick(0, 5)]);
            break;
        }
        case 1: case 2:                         /* mark */
            RandomPoint(&x, &y);
            Key("m");
            break;
        case 3: {                               /* box selection */
            x = Pick(30, 560);
            y = Pick(40, 400);
            Point(x, y);
            Mouse(x, y, 1);
            Mouse(x + Pick(10, 200), y + Pick(10, 150), 1);
            Mouse(x + Pick(10, 200), y + Pick(10, 150), 0);
            break;
        }
        case 4: case 5:                         /* drag */
            RandomPoint(&x, &y);
            Key("d");
            Mouse(x + Pick(-40, 40), y + Pick(-40, 40), 0);
            Mouse(x + Pick(-40, 40), y + Pick(-40, 40), 0);
            Key("d");
            break;
        case 6:                                 /* copy and drag */
            RandomPoint(&x, &y);
            Key("o");
            Mouse(x + Pick(-60, 60), y + Pick(-60, 60), 0);
            Key("d");
            break;
        case 7: case 8:                         /* insert */
            RandomPoint(&x, &y);
            Key("Ins");
            if (Pick(0, 3) == 0)
                Leave();
            break;
        case 9:                                 /* delete */
            RandomPoint(&x, &y);
            Key("Del");
            break;
        case 10: case 11: {                     /* misc. operations */
            RandomPoint(&x, &y);
            Key("m");
            Key("F8");
            Key(std::to_string(Pick(1, 7)));
            for (int i = Pick(0, 2); i > 0; i--)
                Key("Enter");
            Leave();
            break;
        }
        case 12:                                /* standard objects */
            RandomPoint(&x, &y);
            Key("F9");
            Key(std::to_string(Pick(1, 2)));
            Key("Enter");
            Key("Enter");
            Leave();
            break;
        case 13: {                              /* checks and repairs */
            Key("F10");
            Key(std::to_string(Pick(1, 6)));
            static const char *answers[] = { "y", "n", "Esc", "Enter" };
            for (int i = Pick(1, 4); i > 0; i--)
                Key(answers[Pick(0, 3)]);
            Leave();
            break;
        }
        case 14:                                /* view */
            {
                static const char *keys[] = { "+", "-", "g", "Shift+g", "h",
                                              "Up", "Down", "Left", "Right",
                                              "PgUp", "PgDn", "Home", "End",
                                              "space", "r" };
                Key(keys[Pick(0, 14)]);
            }
            break;
        case 15:                                /* next, previous object */
            Key(Pick(0, 1) ? "n" : "p");
            break;
        case 16:                                /* empty the selection */
            Key("c");
            break;
        case 17:                                /* the field editor, left */
            RandomPoint(&x, &y);
            Key("Enter");
            Leave();
            break;
        case 18:                                /* mark several, then act */
            for (int i = Pick(2, 4); i > 0; i--) {
                RandomPoint(&x, &y);
                Key("m");
            }
            Key(Pick(0, 1) ? "F8" : "Del");
            Key(std::to_string(Pick(1, 7)));
            Key("Enter");
            Leave();
            break;
        default:                                /* the pointer alone */
            RandomPoint(&x, &y);
            break;
        }
    }

    /* Out of every dialog, then F2 with the proposed name, the "Errors
       found" box if any, and out. */
    void SaveAndLeave()
    {
        for (int i = 0; i < 4; i++)
            Leave();
        Key("c");
        mendkey = keys;                 /* before the next key: the "c" done */
        Point(2, 2);
        Key("i");
        Key("i");
        Key("F2");
        Key("Enter");
        Key("Esc");
        Key("q");
        Key("Esc");
        Key("q");
        /* Should the save have been refused: out without it. */
        for (int i = 0; i < 3; i++) {
            script += "key Esc\nkey y\n";
            keys += 2;
        }
    }
};

long EnvNumber(const char *name, long fallback)
{
    const char *s = getenv(name);
    return s != nullptr && *s ? atol(s) : fallback;
}

std::vector<std::string> SoakLevels()
{
    const char *s = getenv("ZAL_SOAK_LEVELS");
    std::istringstream in(s != nullptr && *s ? s : "E1M1 E2M8");
    std::vector<std::string> levels;
    for (std::string l; in >> l;)
        levels.push_back(l);
    return levels;
}

TEST(Soak, RandomCommandsKeepTheLevelSoundAndItsSavePlays)
{
    long percommand = EnvNumber("ZAL_SOAK_COMMANDS", 1500);
    long total = 0, saves = 0, played = 0, refused = 0;
    char oldcwd[4096];
    ASSERT_NE(getcwd(oldcwd, sizeof oldcwd), nullptr);
    Quiet = Quieter = 1;
    Expert = 1;
    VideoMode = 0;
    InitialScale = 4;
    MainWad = FreedoomWad();
    OpenMainWad(FreedoomWad());
    SysOnScriptKey(CheckBeforeKey);
    for (const std::string &level : SoakLevels()) {
        /* Each level its own seed, whichever levels run with it. */
        unsigned seed = 0;
        for (char c : level)
            seed = seed * 131 + (unsigned char)c;
        seed += (unsigned)EnvNumber("ZAL_SOAK_SEED", 0);
        SCOPED_TRACE(level + " seed " + std::to_string(seed));
        std::string dir = MakeTempDir("soak");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        Session s(seed);
        /* A change first: an Esc that finds nothing to close then asks
           before leaving instead of leaving at once. */
        s.Key("t");
        s.Point(320, 240);
        s.Key("Ins");
        for (long i = 0; i < percommand; i++)
            s.Command();
        s.SaveAndLeave();
        if (const char *keep = getenv("ZAL_SOAK_SCRIPT"))
            WriteFileBytes(std::string(keep) + "." + level, s.script);
        FirstFault.clear();
        KeysChecked = 0;
        RepairAtKey = s.mendkey + 1;
        /* The log says why a save was refused. */
        std::string logname = dir + "/soak.log";
        Debug = 1;
        logfile = fopen(logname.c_str(), "w");
        SysEventsFromText(s.script.c_str());
        EditLevel((int16_t)(level[1] - '0'), (int16_t)(level[3] - '0'), 0);
        SysEventsFromText(nullptr);
        if (logfile != nullptr)
            fclose(logfile);
        logfile = nullptr;
        Debug = 0;
        total += s.commands;
        EXPECT_EQ(FirstFault, "");
        /* The editor took the whole script: nothing ended it early. */
        EXPECT_GE(KeysChecked, RepairAtKey) << "of " << s.keys << " keys";
        std::string saved = dir + "/" + level + ".WAD";
        if (!FileExists(saved)) {
            /* A level grown past what the format's 16-bit counts hold is
               refused, rightly; any other refusal is a fault. */
            std::string log = ReadFileBytes(logname);
            size_t at = log.find(": The level was not saved: ");
            ASSERT_NE(at, std::string::npos) << "the session's save is missing";
            std::string why = log.substr(at, log.find('\n', at) - at);
            EXPECT_NE(why.find("more than"), std::string::npos) << why;
            printf("soak: %s not saved, rightly%s\n", level.c_str(),
                   why.c_str() + 26);
            refused++;
            ASSERT_EQ(chdir(oldcwd), 0);
            continue;
        }
        saves++;
        RawWad w(saved);
        ASSERT_TRUE(IsOneLevelPwad(w, level));
        PlayResult p = PlayDemo(FreedoomWad(), saved,
                                BuildDemo(level[1] - '0', level[3] - '0',
                                          WanderingMoves()));
        if (p.available) {
            EXPECT_TRUE(p.timed) << p.output;
            played += p.timed;
        }
        ASSERT_EQ(chdir(oldcwd), 0);
    }
    SysOnScriptKey(nullptr);
    CloseWadFiles();
    printf("soak: %ld commands (%ld keys checked in the last level) on %zu "
           "levels, %ld saves, %ld refused for the format's limits, %ld "
           "played\n", total, KeysChecked, SoakLevels().size(), saves,
           refused, played);
}

} // namespace
