/*
 * process.cpp -- running another program (a game engine) while ZAL waits,
 * with the window out of its way.
 *
 * The program is started directly, never through a shell, so that no
 * file name in its arguments can be taken for a command.
 */
#include "platform/sys_local.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

/* Where Debian and its kin put games, often off the PATH. */
static const char GamesFolder[] = "/usr/games/";

int SysRunProgram(const char *program, const char *const *argv, char *err,
                  size_t errsize)
{
    if (program == nullptr || *program == '\0') {
        snprintf(err, errsize, "no program named");
        return -1;
    }
    if (SysFileRefused(nullptr)) {
        snprintf(err, errsize, "no program is run in a confined run");
        return -1;
    }
    std::vector<char *> args;
    for (const char *const *a = argv; a && *a; a++)
        args.push_back(const_cast<char *>(*a));
    args.push_back(nullptr);
    /* Built before the fork: the child may only exec and write. */
    std::string fallback;
    if (strchr(program, '/') == nullptr)
        fallback = std::string(GamesFolder) + program;

    /* The child tells through this pipe why it could not exec; a pipe
       closed without a word means the exec happened. */
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        snprintf(err, errsize, "%s", strerror(errno));
        return -1;
    }
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        int e = errno;
        close(fds[0]);
        close(fds[1]);
        snprintf(err, errsize, "%s", strerror(e));
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        /* The file-size signal ZAL ignores is the game's to take. */
        signal(SIGXFSZ, SIG_DFL);
        execvp(program, args.data());
        int e = errno;
        if (e == ENOENT && !fallback.empty()) {
            execv(fallback.c_str(), args.data());
            if (errno != ENOENT)
                e = errno;
        }
        ssize_t w = write(fds[1], &e, sizeof e);
        (void)w;
        _exit(127);
    }
    close(fds[1]);
    const SysBackend *be = SysBackendOf();
    be->WindowShown(0);
    int childerr = 0;
    ssize_t n;
    do {
        n = read(fds[0], &childerr, sizeof childerr);
    } while (n < 0 && errno == EINTR);
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        ;
    be->WindowShown(1);
    if (n == (ssize_t)sizeof childerr) {
        snprintf(err, errsize, "%s", strerror(childerr));
        return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}
