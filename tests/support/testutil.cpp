/*
 * testutil.cpp -- helpers shared by every test program.
 */
#include "support/testutil.h"
#include "platform/platform_testing.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#ifndef ZAL_EXE
#define ZAL_EXE "build/zal"
#endif
#ifndef FREEDOOM2_WAD
#define FREEDOOM2_WAD "/usr/share/games/doom/freedoom2.wad"
#endif
#ifndef FREEDOOM_WAD
#define FREEDOOM_WAD "/usr/share/games/doom/freedoom1.wad"
#endif

/* Test programs draw on the headless screen unless the run says otherwise. */
static const int headless_by_default = setenv("ZAL_DISPLAY", "headless", 0);

RunResult RunZal(const std::vector<std::string> &args, const std::string &input,
                 const std::string &cwd, const std::vector<std::string> &env,
                 int timeout_sec)
{
    // The status stays -1 when the pipes cannot be made, a value no finished run can give.
    RunResult r{-1, "", ""};
    // An existing folder makes this fail harmlessly; a folder that cannot be entered shows up as
    // exit status 126 from the child.
    mkdir(cwd.c_str(), 0755);
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err))
        return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The originals go once 0, 1 and 2 are copies of them. A write end of the input pipe left
        // open here would keep the child from ever seeing the end of its own input.
        close(in[0]); close(in[1]); close(out[0]); close(out[1]);
        close(err[0]); close(err[1]);
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        // Set before the caller's entries, so that an entry for the same variable replaces it.
        // putenv keeps the pointer it is given, hence the copies.
        setenv("ZAL_DISPLAY", "headless", 1);
        for (const std::string &e : env)
            putenv(strdup(e.c_str()));
        std::vector<char *> argv;
        argv.push_back(strdup(ZAL_EXE));
        for (const std::string &a : args)
            argv.push_back(strdup(a.c_str()));
        argv.push_back(nullptr);
        execv(ZAL_EXE, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers
        // inherited from the test program.
        _exit(127);
    }
    // The parent must drop the child's ends: with its own copies of the write ends open, the reads
    // below would never report end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A child that ends without reading all its input makes the write below fail instead of
    // killing the test program. The setting stays in force after the run.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    // With nothing to send, the child sees end of file at once; -1 marks the input as closed from
    // here on.
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    time_t start = time(nullptr);
    bool out_open = true, err_open = true;
    // The loop lasts until both outputs reach end of file, whether or not all the input was taken.
    while (out_open || err_open) {
        struct pollfd fds[3];
        int n = 0;
        // Slots are handed out anew each round, as closed pipes drop out: once standard output has
        // ended, standard error moves from slot 1 to slot 0. An index of -1 means not polled.
        int iout = -1, ierr = -1, iin = -1;
        if (out_open) { fds[n] = {out[0], POLLIN, 0}; iout = n++; }
        if (err_open) { fds[n] = {err[0], POLLIN, 0}; ierr = n++; }
        if (in[1] >= 0) { fds[n] = {in[1], POLLOUT, 0}; iin = n++; }
        // The wait is cut to 200 ms so that the time limit is tested even while the child is
        // silent.
        int pr = poll(fds, n, 200);
        if (time(nullptr) - start > timeout_sec) {
            kill(pid, SIGKILL);
            break;
        }
        if (pr <= 0)
            continue;
        char buf[65536];
        // A hang-up is read too, since output may still be waiting in the pipe; only a read that
        // returns nothing closes it.
        if (iout >= 0 && (fds[iout].revents & (POLLIN | POLLHUP))) {
            ssize_t k = read(out[0], buf, sizeof buf);
            if (k > 0) r.out.append(buf, k); else out_open = false;
        }
        if (ierr >= 0 && (fds[ierr].revents & (POLLIN | POLLHUP))) {
            ssize_t k = read(err[0], buf, sizeof buf);
            if (k > 0) r.err.append(buf, k); else err_open = false;
        }
        if (iin >= 0 && (fds[iin].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t k = write(in[1], input.data() + written, input.size() - written);
            // A write may take only part of the input; the next round goes on from here.
            if (k > 0) written += k;
            if (k <= 0 || written >= input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0)
        close(in[1]);
    close(out[0]);
    close(err[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    // A child killed at the time limit by SIGKILL, signal 9, gives 137; what it printed before
    // that stays in the result.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

/*
 * Scratch folders are removed when the test program ends.  Only the process
 * that made them removes them: death tests fork, and their children exit
 * through the program's own exit path while the parent still needs them.
 */
static std::vector<std::string> scratch_dirs;
static pid_t scratch_owner;

// Returning 0 keeps nftw walking, so one file that cannot be removed does not stop the rest.
static int RemoveOne(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

static void RemoveScratchDirs(void)
{
    if (getpid() != scratch_owner)
        return;
    // FTW_DEPTH visits a folder after its contents, since remove fails on a folder that is not
    // empty; FTW_PHYS keeps the walk from following symbolic links out of the scratch folder.
    for (const std::string &d : scratch_dirs)
        nftw(d.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::string MakeTempDir(const char *tag)
{
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zaltest-" + tag + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkdtemp writes the final name into the buffer. When it fails, the shared folder returned is
    // not recorded, so it is not deleted at exit.
    if (!mkdtemp(buf.data()))
        return "/tmp";
    // The first folder fixes the owner and registers the clean-up once for all later ones.
    if (scratch_dirs.empty()) {
        scratch_owner = getpid();
        atexit(RemoveScratchDirs);
    }
    scratch_dirs.push_back(buf.data());
    return std::string(buf.data());
}

uint64_t FileHash(const std::string &path)
{
    std::string bytes = ReadFileBytes(path);
    // A missing file reads as empty, so its hash is this starting value.
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

std::vector<std::string> NamesStarting(const std::string &dir,
                                       const std::string &prefix)
{
    std::vector<std::string> found;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                found.push_back(e->d_name);
        closedir(d);
    }
    return found;
}

std::string ReadFileBytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), (std::streamsize)bytes.size());
}

bool FileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string Le16(int v)
{
    // Only the low 16 bits are kept: 0x12345 becomes the bytes 45 23, and -1 becomes FF FF.
    std::string s(2, '\0');
    s[0] = (char)(v & 0xFF);
    s[1] = (char)((v >> 8) & 0xFF);
    return s;
}

std::string Le32(int32_t v)
{
    uint32_t u = (uint32_t)v;
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[i] = (char)((u >> (8 * i)) & 0xFF);
    return s;
}

std::string Name8(const std::string &name)
{
    // Longer names are cut and shorter ones padded with zero bytes; a name of exactly eight has no
    // terminator.
    std::string s = name.substr(0, 8);
    s.resize(8, '\0');
    return s;
}

std::string BuildWad(const char *magic, const std::vector<Lump> &lumps)
{
    std::string data, dir;
    // Data starts after the 12-byte header. Lumps of 3 and 5 bytes get offsets 12 and 15, and the
    // directory starts at 20.
    int32_t pos = 12;
    for (const Lump &l : lumps) {
        dir += Le32(pos) + Le32((int32_t)l.data.size()) + Name8(l.name);
        data += l.data;
        pos += (int32_t)l.data.size();
    }
    return std::string(magic, 4) + Le32((int32_t)lumps.size()) + Le32(pos) + data + dir;
}

const char *FreedoomWad(void)
{
    return FREEDOOM_WAD;
}

const char *Freedoom2Wad(void)
{
    return FREEDOOM2_WAD;
}

/* ---- appended: WAD directories and prompt replies ---- */

static int32_t ReadLe32(const std::string &b, size_t at)
{
    // The caller must have checked that four bytes follow; the unsigned casts keep bytes above 127
    // from spreading their sign.
    uint32_t u = 0;
    for (int i = 0; i < 4; i++)
        u |= (uint32_t)(unsigned char)b[at + i] << (8 * i);
    return (int32_t)u;
}

std::string WadMagic(const std::string &bytes)
{
    return bytes.size() >= 4 ? bytes.substr(0, 4) : std::string();
}

std::vector<WadDirEntry> ReadWadDirectory(const std::string &bytes)
{
    std::vector<WadDirEntry> dir;
    if (bytes.size() < 12)
        return dir;
    int32_t count = ReadLe32(bytes, 4);
    int32_t at = ReadLe32(bytes, 8);
    // The whole directory must fit, 16 bytes an entry: two entries at offset 20 need 52 bytes.
    // Otherwise the list is empty, not partial.
    if (count < 0 || at < 0 || (size_t)at + 16ull * count > bytes.size())
        return dir;
    for (int32_t i = 0; i < count; i++) {
        size_t p = (size_t)at + 16u * i;
        WadDirEntry e;
        e.offset = ReadLe32(bytes, p);
        e.size = ReadLe32(bytes, p + 4);
        std::string name = bytes.substr(p + 8, 8);
        e.name = name.substr(0, name.find('\0'));
        dir.push_back(e);
    }
    return dir;
}

std::string WadEntryData(const std::string &bytes, const WadDirEntry &e)
{
    // An offset past the end would make substr throw; a size that runs past the end is merely cut
    // short.
    if (e.offset < 0 || e.size < 0 || (size_t)e.offset > bytes.size())
        return std::string();
    return bytes.substr((size_t)e.offset, (size_t)e.size);
}

std::string WadEntryNamed(const std::string &bytes, const std::string &name)
{
    for (const WadDirEntry &e : ReadWadDirectory(bytes))
        if (e.name == name)
            return WadEntryData(bytes, e);
    return std::string();
}

std::vector<std::string> PromptReplies(const std::string &out)
{
    // Output "Hi", line end, prompt, line end, "ok", two line ends, prompt gives three parts:
    // "Hi", "ok" with one line end, and an empty last part.
    static const std::string prompt = "[? for help]> ";
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        size_t next = out.find(prompt, pos);
        if (next == std::string::npos) {
            parts.push_back(out.substr(pos));
            break;
        }
        /* The prompt begins with a line end of its own. */
        std::string part = out.substr(pos, next - pos);
        if (!part.empty() && part.back() == '\n')
            part.pop_back();
        parts.push_back(part);
        pos = next + prompt.size();
        if (pos < out.size() && out[pos] == '\n')
            pos++;
    }
    return parts;
}

void ForgetTones(void)
{
    SysToneLogClear();
}

int BeepsHeard(void)
{
    int beeps = 0, freq = 0, msec = 0;
    for (int i = 0; i < SysToneLogCount(); i++)
        if (SysToneLogAt(i, &freq, &msec) && freq == 640 && msec == 100)
            beeps++;
    return beeps;
}

std::string TonesHeard(void)
{
    std::string all;
    int freq = 0, msec = 0;
    for (int i = 0; i < SysToneLogCount(); i++) {
        if (!SysToneLogAt(i, &freq, &msec))
            continue;
        if (!all.empty())
            all += ' ';
        all += std::to_string(freq) + "/" + std::to_string(msec);
    }
    return all;
}

void MessagesToStderr(void)
{
    setenv("ZAL_DISPLAY", "headless", 1);
    // Text still buffered must leave before descriptor 1 is redirected, or it would come out on
    // standard error.
    fflush(stdout);
    dup2(2, 1);
}
