/*
 * rescue.cpp -- the level's unsaved work written out when the program
 * must end: a patch WAD of the level's marker and its ten entries, the
 * five the editor holds from memory and the five the node builder derives
 * left empty, so that it merges like any level and a later save rebuilds
 * them.
 *
 * This runs inside a fatal error (perhaps one of memory) and inside the
 * handler of a terminating signal, so it allocates nothing and makes only
 * calls that are safe there: open, read, write, rename, unlink.  Arrays
 * that are swapped out are copied from their temporary files.
 */
#include "level/levels.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "wad/wads.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

/* Output through a buffer on the stack. */
struct Sink {
    int      fd;
    uint8_t  buf[4096];
    size_t   used;
    int64_t  pos;
    int      failed;
};

void Drain(Sink *s)
{
    size_t done = 0;
    while (done < s->used && !s->failed) {
        ssize_t n = write(s->fd, s->buf + done, s->used - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            s->failed = 1;
        else
            done += (size_t)n;
    }
    s->used = 0;
}

void Put(Sink *s, const void *p, size_t n)
{
    const uint8_t *b = (const uint8_t *)p;
    while (n > 0) {
        if (s->used == sizeof s->buf)
            Drain(s);
        size_t piece = sizeof s->buf - s->used < n ? sizeof s->buf - s->used : n;
        memcpy(s->buf + s->used, b, piece);
        s->used += piece;
        s->pos += (int64_t)piece;
        b += piece;
        n -= piece;
    }
}

void Put32(Sink *s, int32_t v)
{
    uint8_t b[4];
    PutLe32(b, v);
    Put(s, b, 4);
}

/* One record in the file's byte order, field by field. */
void PutRecord(Sink *s, const LevelArray &a, const uint8_t *rec)
{
    uint8_t b[32];
    EncodeLevelRecord(a, b, rec);
    Put(s, b, a.record_size);
}

/* Reads exactly n bytes; 0 on success. */
int ReadFully(int fd, uint8_t *p, size_t n)
{
    while (n > 0) {
        ssize_t got = read(fd, p, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        p += got;
        n -= (size_t)got;
    }
    return 0;
}

/* One array's records, from memory or from its swap file; 0 on success. */
int PutArray(Sink *s, const LevelArray &a)
{
    int16_t count = *a.count;
    if (count <= 0)
        return 0;
    const uint8_t *mem = (const uint8_t *)LevelArrayData(a);
    if (mem != nullptr) {
        for (int16_t i = 0; i < count; i++)
            PutRecord(s, a, mem + (size_t)i * a.record_size);
        return 0;
    }
    const char *swap = GetSwapFileName(a.kind);
    if (swap == nullptr)
        return -1;
    int fd = open(swap, O_RDONLY);
    if (fd < 0)
        return -1;
    uint8_t rec[32];
    int result = 0;
    for (int16_t i = 0; i < count && result == 0; i++) {
        if (ReadFully(fd, rec, a.record_size) != 0)
            result = -1;
        else
            PutRecord(s, a, rec);
    }
    close(fd);
    return result;
}

const LevelArray *ArrayOf(const char *entry)
{
    for (const LevelArray &a : LevelArrays)
        if (strcmp(a.entry, entry) == 0)
            return &a;
    return nullptr;
}

/* The entries the last rescue could not read whole, for its message. */
char Lost[64];

void NoteLost(const char *entry)
{
    size_t n = strlen(Lost);
    for (const char *p = n ? ", " : ""; *p && n + 1 < sizeof Lost; p++)
        Lost[n++] = *p;
    for (const char *p = entry; *p && n + 1 < sizeof Lost; p++)
        Lost[n++] = *p;
    Lost[n] = '\0';
}

/*
 * The whole file to an open descriptor; 0 on success.  An array that
 * cannot be read whole keeps the records that could be, and the others
 * are written all the same: what reaches the file is saved.
 */
int WriteLevel(int fd)
{
    Lost[0] = '\0';
    Sink s;
    s.fd = fd;
    s.used = 0;
    s.pos = 0;
    s.failed = 0;
    int32_t offset[LEVEL_ENTRIES], size[LEVEL_ENTRIES];

    /* The five from memory, the derived ones empty. */
    Put(&s, "PWAD", 4);
    Put32(&s, LEVEL_ENTRIES + 1);
    Put32(&s, 0);                       /* the directory's offset, below */
    for (int e = 0; e < LEVEL_ENTRIES; e++) {
        offset[e] = (int32_t)s.pos;
        const LevelArray *a = ArrayOf(LevelEntryNames[e]);
        if (a != nullptr && PutArray(&s, *a) != 0)
            NoteLost(a->entry);
        size[e] = (int32_t)(s.pos - offset[e]);
    }
    int32_t diroffset = (int32_t)s.pos;
    Put32(&s, 12);
    Put32(&s, 0);
    Put(&s, Level->entry.name, 8);
    for (int e = 0; e < LEVEL_ENTRIES; e++) {
        char name[8] = {};
        memcpy(name, LevelEntryNames[e], strlen(LevelEntryNames[e]));
        Put32(&s, offset[e]);
        Put32(&s, size[e]);
        Put(&s, name, 8);
    }
    Drain(&s);
    if (s.failed)
        return -1;
    uint8_t b[4];
    PutLe32(b, diroffset);
    if (pwrite(fd, b, 4, 8) != 4)
        return -1;
    return 0;
}

/* dst := a + b, cut to size; no allocation. */
void Join(char *dst, size_t size, const char *a, const char *b)
{
    size_t n = 0;
    for (const char *p = a; *p && n + 1 < size; p++)
        dst[n++] = *p;
    for (const char *p = b; *p && n + 1 < size; p++)
        dst[n++] = *p;
    dst[n] = '\0';
}

/* The level's name as a file name: its letters and digits. */
void LevelFileName(char out[9])
{
    size_t n = 0;
    for (size_t i = 0; i < 8 && Level->entry.name[i]; i++) {
        char c = Level->entry.name[i];
        int plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9');
        out[n++] = plain ? c : '_';
    }
    if (n == 0)
        out[n++] = 'L';
    out[n] = '\0';
}

/* "-N" for N above 0, else nothing. */
void Number(char out[8], int n)
{
    if (n == 0) {
        out[0] = '\0';
        return;
    }
    char digits[6];
    int d = 0;
    while (n > 0 && d < 5) {
        digits[d++] = (char)('0' + n % 10);
        n /= 10;
    }
    out[0] = '-';
    for (int i = 0; i < d; i++)
        out[1 + i] = digits[d - 1 - i];
    out[1 + d] = '\0';
}

char RescuedPath[4096];

void Say(const char *a, const char *b = "", const char *c = "",
         const char *d = "", const char *e = "")
{
    const char *parts[] = { a, b, c, d, e };
    for (const char *p : parts) {
        size_t n = strlen(p);
        while (n > 0) {
            ssize_t w = write(STDOUT_FILENO, p, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return;
            p += w;
            n -= (size_t)w;
        }
    }
}

} // namespace

void RescueLevelOnExit(void)
{
    if (Level == nullptr || !MadeChanges)
        return;
    char level[9];
    LevelFileName(level);
    const char *path = RescueUnsavedLevel();
    if (path == nullptr) {
        Say("The unsaved changes to ", level, " could not be written to any folder.\n");
        return;
    }
    Say("The unsaved changes to ", level, " were written to \"", path, "\"");
    Say(" (start ZAL with -file ", path, " to go on with them).\n");
    if (Lost[0] != '\0')
        Say("(", Lost, " could not be read back whole: the file holds what could be.)\n");
}

int WriteRescueFile(const char *path)
{
    if (Level == nullptr || path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    char temp[4096];
    Join(temp, sizeof temp, path, ".$$$");
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return -1;
    int result = WriteLevel(fd);
    if (close(fd) != 0)
        result = -1;
    if (result == 0 && rename(temp, path) != 0)
        result = -1;
    if (result != 0) {
        int saved = errno;
        unlink(temp);
        errno = saved;
    }
    return result;
}

const char *RescueUnsavedLevel(void)
{
    if (Level == nullptr || !MadeChanges)
        return nullptr;
    char level[9];
    LevelFileName(level);
    const char *home = getenv("HOME");
    const char *tmp = getenv("TMPDIR");
    const char *folders[3] = { "", home, tmp != nullptr && *tmp ? tmp : "/tmp" };
    for (const char *folder : folders) {
        if (folder == nullptr)
            continue;
        char base[4096];
        Join(base, sizeof base, folder, *folder ? "/" : "");
        for (int n = 0; n < 1000; n++) {
            char num[8], name[32];
            Number(num, n);
            Join(name, sizeof name, level, num);
            char file[4096];
            Join(file, sizeof file, name, ".SAV");
            Join(RescuedPath, sizeof RescuedPath, base, file);
            /* Never over a file: an older rescue may be the only copy. */
            int fd = open(RescuedPath, O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                break;                  /* this folder takes no file */
            }
            int result = WriteLevel(fd);
            if (close(fd) != 0)
                result = -1;
            if (result == 0)
                return RescuedPath;
            unlink(RescuedPath);
            break;
        }
    }
    return nullptr;
}
