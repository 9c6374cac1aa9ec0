// The chip host's goals, each against a baseline measured in the same run:
//   30 s of chip time of a busy-polling firmware (tests/chip/counter.c)
//     under the chip host               <= 1.5 x the same ELF in a bare
//                                          libsimavr loop that only decodes
//                                          the module's pins (bare_loop.c)
//     and so with --vcd, its pins traced  <= 1.5 x the bare loop
//   30 s of chip time of a firmware that sleeps between timer interrupts
//     (the demonstration's shield image, idle)   >= 100 x faster than real time
//   the chip host's peak resident memory        < 20 MiB
// The two programs run in alternation (A, B, A, B, ...), medians of the
// rounds; times are each process's own, from start to exit, and its CPU
// time and peak memory come from wait4.
// Usage: chip_bench [ROUNDS]   (3 by default; a busy round takes seconds)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double CHIP_SECONDS = 30;

struct Cost {
    double wall = 0;  /* seconds, start to exit */
    double cpu = 0;   /* user + system seconds */
    long peakKiB = 0; /* ru_maxrss */
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

constexpr int TRACE_FD = 3; /* --vcd's descriptor, on /dev/null */

/* Runs argv with stdin from input (a file), stdout and descriptor TRACE_FD
   on /dev/null; exits the benchmark if it fails. */
Cost Run(const std::vector<std::string>& args, const char* input)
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
        std::fprintf(stderr, "chip_bench: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    Cost cost;
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "chip_bench: %s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    cost.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    cost.peakKiB = usage.ru_maxrss;
    return cost;
}

struct Series {
    std::vector<double> wall;
    std::vector<double> cpu;
    long peakKiB = 0;

    void Add(const Cost& cost)
    {
        wall.push_back(cost.wall);
        cpu.push_back(cost.cpu);
        peakKiB = std::max(peakKiB, cost.peakKiB);
    }
};

const char* Verdict(bool met)
{
    return met ? "met" : "missed";
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char commands[] = "/tmp/chip_bench_XXXXXX";
    const int fd = mkstemp(commands);
    const std::string text = "run " + std::to_string(static_cast<long long>(CHIP_SECONDS * 1e9)) + "\nquit\n";
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::fprintf(stderr, "chip_bench: cannot write %s\n", commands);
        return 1;
    }
    close(fd);
    const std::string seconds = std::to_string(static_cast<int>(CHIP_SECONDS));
    const std::vector<std::string> busyHost = {CHIP_HOST, "--chip", BUSY_ELF};
    const std::vector<std::string> busyTraced = {CHIP_HOST, "--chip", BUSY_ELF, "--vcd", std::to_string(TRACE_FD)};
    const std::vector<std::string> busyBare = {BARE_LOOP, BUSY_ELF, seconds};
    const std::vector<std::string> sleepyHost = {CHIP_HOST, "--chip", SLEEPY_ELF};

    Series host;
    Series traced;
    Series bare;
    Series sleepy;
    for (int i = 0; i < rounds; ++i) {
        host.Add(Run(busyHost, commands));
        bare.Add(Run(busyBare, "/dev/null"));
        traced.Add(Run(busyTraced, commands));
        sleepy.Add(Run(sleepyHost, commands));
    }
    unlink(commands);

    const double wallRatio = Median(host.wall) / Median(bare.wall);
    const double cpuRatio = Median(host.cpu) / Median(bare.cpu);
    const double tracedRatio = Median(traced.cpu) / Median(bare.cpu);
    const double sleepyWall = CHIP_SECONDS / Median(sleepy.wall);
    const double sleepyCpu = CHIP_SECONDS / Median(sleepy.cpu);
    const double peakMiB = static_cast<double>(std::max(host.peakKiB, sleepy.peakKiB)) / 1024;
    std::printf(
        "Chip host, %.0f s of chip time at 16 MHz, medians of %d alternating rounds:\n\n", CHIP_SECONDS, rounds);
    std::printf("| goal | measured | |\n|---|---|---|\n");
    std::printf("| busy-polling firmware under the chip host <= 1.5 x the bare libsimavr loop | %.2f x CPU "
                "(%.2f s against %.2f s), %.2f x wall (%.2f s against %.2f s) | %s |\n",
        cpuRatio, Median(host.cpu), Median(bare.cpu), wallRatio, Median(host.wall), Median(bare.wall),
        Verdict(cpuRatio <= 1.5));
    std::printf("| the same with --vcd, its pins traced, <= 1.5 x the bare loop | %.2f x CPU (%.2f s) | %s |\n",
        tracedRatio, Median(traced.cpu), Verdict(tracedRatio <= 1.5));
    std::printf("| a firmware asleep between timer interrupts >= 100 x real time | %.0f x (%.3f s wall), %.0f x on "
                "CPU time (%.3f s) | %s |\n",
        sleepyWall, Median(sleepy.wall), sleepyCpu, Median(sleepy.cpu), Verdict(sleepyWall >= 100));
    std::printf("| the chip host's peak memory < 20 MiB | %.1f MiB (the bare loop: %.1f MiB) | %s |\n", peakMiB,
        static_cast<double>(bare.peakKiB) / 1024, Verdict(peakMiB < 20));
    return 0;
}
