// Programs the chip benchmarks start and time: each one's wall time from
// start to exit, its own CPU time and peak memory from wait4; the median
// of a round's times.
#ifndef BRELLIX_BENCH_CHIP_TIMED_RUNS_H
#define BRELLIX_BENCH_CHIP_TIMED_RUNS_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Cost {
    double wall = 0;  /* seconds, start to exit */
    double cpu = 0;   /* user + system seconds */
    long peakKiB = 0; /* ru_maxrss */
};

constexpr int TRACE_FD = 3; /* the chip host's --vcd descriptor, on /dev/null */

/* Runs argv with stdin from input (a file), stdout and descriptor TRACE_FD
   on /dev/null; exits the benchmark if it fails. */
inline Cost Run(const std::vector<std::string>& args, const char* input)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, TRACE_FD, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "%s: cannot start %s\n", program_invocation_short_name, argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    Cost cost;
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s failed (status %d)\n", program_invocation_short_name, argv[0], status);
        std::exit(1);
    }
    cost.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    cost.peakKiB = usage.ru_maxrss;
    return cost;
}

#endif
