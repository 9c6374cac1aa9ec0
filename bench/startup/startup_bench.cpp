// startup_bench PROBE RUNS NAME=PROGRAM...: starts each program RUNS times,
// alternating between them, with PROBE preloaded, and prints the median
// time from fork to first complete paint and the median peak resident
// memory of each, and the ratios of the others to the first.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The two vectors grow together, one entry per successful run, so equal indexes belong to the same
// start.
struct Program {
    std::string name;
    std::string path;
    std::vector<double> paintMs;
    std::vector<double> peakMiB;
};

// CLOCK_MONOTONIC is shared by all processes, so the probe's reading in the child can be
// subtracted from one taken here.
long long NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Sorts its own copy, leaving the caller's run order alone. The input must not be empty; main
// ensures that by refusing RUNS below 1. For 40, 10, 30, 20 the result is (20 + 30) / 2 = 25.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/** One start of program; false (with a message) if it never painted. */
bool RunOnce(Program& program, const std::string& probe)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // Read before fork, so process creation, exec and library loading all count towards the paint
    // time.
    const long long start = NowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 3);
        const int quiet = open("/dev/null", O_WRONLY); /* Qt's start-up chatter */
        dup2(quiet, 2);
        setenv("BRELLIX_PROBE_FD", "3", 1);
        setenv("LD_PRELOAD", probe.c_str(), 1);
        // Returns only on failure; _exit then ends the child without flushing stdio buffers copied
        // from the parent.
        execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a child that exits without reporting ends the pipe: read
    // gives 0 at once instead of poll waiting out its 20 s.
    close(fds[1]);
    pollfd wait{fds[0], POLLIN, 0};
    char line[64] = {};
    ssize_t got = 0;
    if (poll(&wait, 1, 20000) == 1)
        got = read(fds[0], line, sizeof line - 1);
    close(fds[0]);
    // Must come before wait4, which would otherwise block for as long as a silent program keeps
    // running.
    if (got <= 0)
        kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    // Reaps the child and yields the usage of this one run, not a maximum over all earlier
    // children.
    wait4(pid, &status, 0, &usage);
    if (got <= 0) {
        std::fprintf(
            stderr, "startup_bench: %s did not paint within 20 s; run it by hand to see why\n", program.path.c_str());
        return false;
    }
    // Nanoseconds to milliseconds: a difference of 84500000 is stored as 84.5.
    program.paintMs.push_back(double(std::atoll(line) - start) / 1e6);
    program.peakMiB.push_back(double(usage.ru_maxrss) / 1024.0);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PROBE RUNS NAME=PROGRAM...\n", argv[0]);
        return 2;
    }
    const std::string probe = argv[1];
    const int runs = std::atoi(argv[2]);
    std::vector<Program> programs;
    for (int i = 3; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        // A RUNS that is not a number becomes 0 in atoi and is refused here too.
        if (eq == nullptr || runs < 1) {
            std::fprintf(stderr, "usage: %s PROBE RUNS NAME=PROGRAM...\n", argv[0]);
            return 2;
        }
        Program program;
        program.name.assign(argv[i], size_t(eq - argv[i]));
        program.path = eq + 1;
        programs.push_back(program);
    }
    // Interleaving the programs spreads any drift in the machine's load over all of them.
    for (int run = 0; run < runs; ++run)
        for (Program& program : programs)
            if (!RunOnce(program, probe))
                return 1;

    const Program& base = programs.front();
    std::printf("%-14s %12s %10s %14s %10s\n", "program", "paint ms", "x base", "peak RSS MiB", "x base");
    for (const Program& p : programs)
        std::printf("%-14s %12.1f %10.2f %14.1f %10.2f\n", p.name.c_str(), Median(p.paintMs),
            Median(p.paintMs) / Median(base.paintMs), Median(p.peakMiB), Median(p.peakMiB) / Median(base.peakMiB));
    return 0;
}
