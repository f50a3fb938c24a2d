// size_limited BYTES [--ignore-sigxfsz] PROGRAM [ARGS...]
// Runs PROGRAM with no file allowed to grow past BYTES, as `ulimit -f` does.
// Without --ignore-sigxfsz the signal keeps its default action, as in a shell.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    int next = 1;
    if (argc < 3) {
        std::fprintf(stderr, "usage: size_limited BYTES [--ignore-sigxfsz] PROGRAM [ARGS...]\n");
        return 2;
    }
    rlimit limit{};
    limit.rlim_cur = std::strtoull(argv[next++], nullptr, 10);
    limit.rlim_max = limit.rlim_cur;
    if (std::strcmp(argv[next], "--ignore-sigxfsz") == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        ++next;
    } else {
        std::signal(SIGXFSZ, SIG_DFL);
    }
    if (next >= argc || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::perror("size_limited");
        return 2;
    }
    ::execv(argv[next], argv + next);
    std::perror(argv[next]);
    return 2;
}
