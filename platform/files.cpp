/*
 * files.cpp -- opening, creating, renaming and removing files, and unique
 * temporary files.
 *
 * ZAL comes from a system whose file names ignore letter case, and its
 * prompt upper-cases every line.  So an existing file that cannot be opened
 * under the name as given is looked for again with each path component
 * matched ignoring case; files that ZAL creates keep their name as given
 * (only the folders on the way are matched).  '\' separates components
 * just as '/' does.
 */
#include "platform/platform.h"
#include "platform/sys_local.h"
#include "platform/platform_testing.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

/*
 * A file that reaches the size limit the user set makes the write fail
 * (EFBIG), which every writer reports, rather than end the program in the
 * middle of a save with nothing rescued and a partial file left.  Children
 * get the default back (SysRunProgram).
 */
[[maybe_unused]] static const bool FileSizeSignalIgnored =
    (signal(SIGXFSZ, SIG_IGN), true);

static std::string ConfinedTo;
static int Confined;

void SysConfineFiles(const char *folder)
{
    Confined = folder != nullptr;
    ConfinedTo = folder != nullptr ? folder : "";
}

int SysFileRefused(const char *name)
{
    if (!Confined)
        return 0;
    if (name == nullptr)
        return 1;
    std::string p = name;
    for (char &c : p)
        if (c == '\\')
            c = '/';
    if (p.find("..") != std::string::npos)
        return 1;
    if (p.find('/') == std::string::npos)
        return 0;
    return !(ConfinedTo.size() > 0 && p.size() > ConfinedTo.size()
             && p.compare(0, ConfinedTo.size(), ConfinedTo) == 0
             && p[ConfinedTo.size()] == '/');
}

static std::string Slashes(const char *name)
{
    std::string p = name;
    for (char &c : p)
        if (c == '\\')
            c = '/';
    return p;
}

static int PathExists(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

/*
 * The entry of folder dir whose name equals comp ignoring case; of several
 * such, the first in byte order, so that the choice does not depend on the
 * order in which the folder lists them.
 */
static int MatchComponent(const std::string &dir, const std::string &comp,
                          std::string *found)
{
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr)
        return 0;
    int ok = 0;
    while (struct dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, comp.c_str()) != 0)
            continue;
        if (!ok || strcmp(e->d_name, found->c_str()) < 0)
            *found = e->d_name;
        ok = 1;
    }
    closedir(d);
    return ok;
}

/*
 * Finds the real path for name, matching components that do not exist as
 * given ignoring case.  With keeplast the last component is kept as given
 * (a file about to be created).  Returns 0 when some folder, or the file
 * itself, cannot be found.
 */
static int ResolvePath(const std::string &path, int keeplast, std::string *out)
{
    std::string base = (!path.empty() && path[0] == '/') ? "/" : "";
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        std::string comp = path.substr(pos, slash - pos);
        int last = (slash >= path.size());
        pos = slash + 1;
        if (comp.empty()) {
            if (last)
                break;
            continue;
        }
        std::string sep = last ? "" : "/";
        if (comp == "." || comp == ".." || (last && keeplast)
            || PathExists(base + comp)) {
            base += comp + sep;
            continue;
        }
        std::string match;
        if (!MatchComponent(base, comp, &match))
            return 0;
        base += match + sep;
    }
    *out = base;
    return 1;
}

/* The name of an existing file with letter case resolved, or "" if none. */
static std::string ExistingPath(const char *name)
{
    std::string p = Slashes(name);
    if (PathExists(p))
        return p;
    std::string r;
    if (ResolvePath(p, 0, &r) && PathExists(r))
        return r;
    return "";
}

/* The name under which a new file is created: folders resolved. */
static std::string CreatePath(const char *name)
{
    std::string p = Slashes(name);
    size_t slash = p.rfind('/');
    if (slash == std::string::npos || slash == 0 || PathExists(p.substr(0, slash)))
        return p;
    std::string r;
    if (ResolvePath(p, 1, &r))
        return r;
    return p;
}

/*
 * A folder opens for reading on Linux, but it is no file ZAL can read:
 * refuse it, so that a folder is a file that does not exist.
 */
static FILE *NoFolder(FILE *f)
{
    struct stat st;
    if (f != nullptr && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

FILE *SysFileOpen(const char *name, const char *mode)
{
    std::string p = Slashes(name);
    FILE *f = fopen(p.c_str(), mode);
    if (f != nullptr || (errno != ENOENT && errno != ENOTDIR))
        return NoFolder(f);
    std::string r = ExistingPath(name);
    if (r.empty() || r == p) {
        errno = ENOENT;
        return nullptr;
    }
    return NoFolder(fopen(r.c_str(), mode));
}

FILE *SysFileCreate(const char *name, const char *mode)
{
    if (SysFileRefused(name)) {
        errno = EACCES;
        return nullptr;
    }
    /* A text mode letter ('t') means nothing on Linux. */
    std::string m;
    for (const char *c = mode; *c; c++)
        if (*c != 't')
            m += *c;
    return fopen(CreatePath(name).c_str(), m.c_str());
}

/*
 * The files made beside a target and not yet renamed into place, by the
 * path they were made under: a signal or an exit on the way removes them.
 * Plain arrays, so that the signal handler reads them without allocating.
 */
enum { MAX_UNFINISHED = 4, UNFINISHED_PATH = 4096 };
static char Unfinished[MAX_UNFINISHED][UNFINISHED_PATH];

void SysRemoveUnfinishedFiles(void)
{
    for (char *path : Unfinished)
        if (path[0] != '\0') {
            unlink(path);
            path[0] = '\0';
        }
}

/* Signals are held by the caller. */
static int Remember(const std::string &path)
{
    static bool at_exit = false;
    if (!at_exit) {
        atexit(SysRemoveUnfinishedFiles);
        at_exit = true;
    }
    if (path.size() + 1 > UNFINISHED_PATH)
        return 0;
    for (char *slot : Unfinished)
        if (slot[0] == '\0') {
            memcpy(slot, path.c_str(), path.size() + 1);
            return 1;
        }
    return 0;
}

static void Forget(const std::string &path)
{
    for (char *slot : Unfinished)
        if (slot[0] != '\0' && path == slot)
            slot[0] = '\0';
}

/* The template mkstemp makes a unique name from, in path's folder. */
static std::string UniqueBeside(const std::string &path)
{
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? "" : path.substr(0, slash + 1))
           + ".zal-XXXXXX";
}

FILE *SysFileCreateBeside(const char *name, char *tmpname, size_t size)
{
    if (SysFileRefused(name))
        return nullptr;
    std::string p = CreatePath(name);
    std::string tmpl = UniqueBeside(p);
    if (tmpl.size() + 1 > size)
        return nullptr;
    /* Recorded before a signal can see the file. */
    SysHoldTerminatingSignals(1);
    int fd = mkstemp(tmpl.data());
    if (fd < 0 || !Remember(tmpl)) {
        if (fd >= 0) {
            close(fd);
            unlink(tmpl.c_str());
        }
        SysHoldTerminatingSignals(0);
        return nullptr;
    }
    SysHoldTerminatingSignals(0);
    /* mkstemp makes the file private; give it the mode a created file has. */
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE *f = fdopen(fd, "wb");
    if (f == nullptr) {
        close(fd);
        SysHoldTerminatingSignals(1);
        unlink(tmpl.c_str());
        Forget(tmpl);
        SysHoldTerminatingSignals(0);
        return nullptr;
    }
    memcpy(tmpname, tmpl.c_str(), tmpl.size() + 1);
    return f;
}

int SysFileStartWriteBack(FILE *stream)
{
    if (fflush(stream) != 0)
        return 0;
#ifdef __linux__
    /* Only a hint: where it is refused, the rename writes it all. */
    (void)sync_file_range(fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return 1;
}

/* The renames a test asked to fail (SysFileFailRenameTo). */
struct FailingRename {
    std::string path;
    int passes;
};
static std::vector<FailingRename> FailingRenames;

void SysFileFailRenameTo(const char *name, int passes)
{
    if (name == nullptr)
        FailingRenames.clear();
    else
        FailingRenames.push_back({ CreatePath(name), passes });
}

static int RenameMeantToFail(const std::string &dst)
{
    for (size_t i = 0; i < FailingRenames.size(); i++)
        if (FailingRenames[i].path == dst) {
            if (FailingRenames[i].passes-- > 0)
                return 0;
            FailingRenames.erase(FailingRenames.begin() + (long)i);
            return 1;
        }
    return 0;
}

int SysFileRename(const char *from, const char *to)
{
    if (SysFileRefused(from) || SysFileRefused(to))
        return -1;
    std::string src = ExistingPath(from);
    if (src.empty())
        return -1;
    std::string dst = CreatePath(to);
    if (RenameMeantToFail(dst))
        return -1;
    SysHoldTerminatingSignals(1);
    int ok = rename(src.c_str(), dst.c_str()) == 0;
    if (ok) {
        Forget(src);
        Forget(from);
    }
    SysHoldTerminatingSignals(0);
    return ok ? 0 : -1;
}

int SysFileRemove(const char *name)
{
    if (SysFileRefused(name))
        return -1;
    std::string p = ExistingPath(name);
    if (p.empty())
        return -1;
    SysHoldTerminatingSignals(1);
    int ok = remove(p.c_str()) == 0;
    if (ok)
        Forget(p);
    SysHoldTerminatingSignals(0);
    return ok ? 0 : -1;
}

int SysFileMoveAside(const char *name, char *aside, size_t size)
{
    if (SysFileRefused(name))
        return -1;
    std::string p = CreatePath(name);
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    std::string tmpl = UniqueBeside(p);
    if (tmpl.size() + 1 > size)
        return -1;
    /* The placeholder that reserves the unique name never outlives the
       call, and the user's file under that name is never one the clean-up
       at the end removes (not even a stale entry of the same name): no
       signal comes between. */
    SysHoldTerminatingSignals(1);
    int fd = mkstemp(tmpl.data());
    int ok = fd >= 0;
    if (ok) {
        close(fd);
        ok = rename(p.c_str(), tmpl.c_str()) == 0;
        if (!ok)
            unlink(tmpl.c_str());
        else
            Forget(tmpl);
    }
    SysHoldTerminatingSignals(0);
    if (!ok)
        return -1;
    memcpy(aside, tmpl.c_str(), tmpl.size() + 1);
    return 0;
}

int SysFileFind(const char *name, char *found, size_t size)
{
    std::string p = ExistingPath(name);
    if (p.empty() || p.size() + 1 > size)
        return 0;
    memcpy(found, p.c_str(), p.size() + 1);
    return 1;
}

const char *SysFileMapRead(const char *name, size_t *size)
{
    static const char nothing[1] = "";
    *size = 0;
    std::string p = ExistingPath(name);
    if (p.empty())
        return nullptr;
    int fd = open(p.c_str(), O_RDONLY);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    if (st.st_size == 0) {
        close(fd);
        return nothing;
    }
    void *map = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return nullptr;
    *size = (size_t)st.st_size;
    return (const char *)map;
}

void SysFileUnmap(const char *data, size_t size)
{
    if (data != nullptr && size > 0)
        munmap((void *)data, size);
}

int SysFileSame(const char *name, FILE *stream)
{
    if (stream == nullptr)
        return 0;
    std::string p = ExistingPath(name);
    struct stat a, b;
    if (p.empty() || stat(p.c_str(), &a) != 0 || fstat(fileno(stream), &b) != 0)
        return 0;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FILE *SysTempFile(const char *prefix, char *name, size_t size)
{
    /* Built in the caller's buffer: this runs inside a refused allocation,
       and a failure must name the path it tried. */
    if (size == 0)
        return nullptr;
    const char *dir = getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0')
        dir = "/tmp";
    size_t dirlen = strlen(dir);
    while (dirlen > 1 && dir[dirlen - 1] == '/')
        dirlen--;
    int n = snprintf(name, size, "%.*s/%sXXXXXX", (int)dirlen, dir, prefix);
    if (n < 0 || (size_t)n >= size)
        return nullptr;
    int fd = mkstemp(name);
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, "w+b");
    if (f == nullptr) {
        close(fd);
        unlink(name);
        return nullptr;
    }
    return f;
}
