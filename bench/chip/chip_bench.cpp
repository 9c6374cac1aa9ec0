// The chip host's goals, each against a baseline measured in the same run:
//   30 s of chip time of a busy-polling firmware (tests/chip/counter.c)
//     under the chip host               <= 1.5 x the same ELF in a bare
//                                          libsimavr loop that only decodes
//                                          the module's pins (bare_loop.c)
//     and so with --vcd, its pins traced  <= 1.5 x the bare loop
//   30 s of chip time of a firmware that sleeps between timer interrupts
//     (the demonstration's shield image, idle)   >= 100 x faster than real time
//   the chip host's peak resident memory        < 20 MiB
//   5 s of chip time of a clock whose driver writes one pin at a time
//     (pin_driver.c) on the Uno's pins 12, 11, 5, 4, 3, 2 under the chip
//     host                              <= 1.3 x the same firmware on the
//                                          keypad shield's pins; the bare
//                                          loop's ratio beside it shows
//                                          libsimavr's own cost there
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
#include <cstring>
#include <string>
#include <vector>

#include "chip/chip_wiring_file.h"
#include "timed_runs.h"

namespace {

constexpr double CHIP_SECONDS = 30;
constexpr double PINS_SECONDS = 5;

/* A file of commands that runs the chip for seconds; exits the benchmark if
   it cannot be written. */
std::string RunCommands(double seconds)
{
    char path[] = "/tmp/chip_bench_XXXXXX";
    const int fd = mkstemp(path);
    const std::string text = "run " + std::to_string(static_cast<long long>(seconds * 1e9)) + "\nquit\n";
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::fprintf(stderr, "chip_bench: cannot write %s\n", path);
        std::exit(1);
    }
    close(fd);
    return path;
}

/* The host instructions of argv under callgrind, which do not move with the
   machine's load; 0 when valgrind cannot be run. */
unsigned long long Instructions(const std::vector<std::string>& args, const char* input)
{
    char report[] = "/tmp/chip_bench_callgrind_XXXXXX";
    const int fd = mkstemp(report);
    if (fd < 0)
        return 0;
    close(fd);
    std::vector<std::string> valgrind = {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
    valgrind.insert(valgrind.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : valgrind)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, report, O_WRONLY | O_TRUNC, 0);
    pid_t pid = 0;
    unsigned long long count = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (FILE* text = std::fopen(report, "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, text) != nullptr)
                if (const char* at = std::strstr(line, "Collected :"))
                    count = std::strtoull(at + std::strlen("Collected :"), nullptr, 10);
            std::fclose(text);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    unlink(report);
    return count;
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
    std::string unoWiring;
    std::string error;
    ChipWiring wiring;
    if (!ResolveChipWiring(UNO_WIRING, unoWiring, wiring, error)) {
        std::fprintf(stderr, "chip_bench: %s\n", error.c_str());
        return 1;
    }
    const std::string commands = RunCommands(CHIP_SECONDS);
    const std::string pinsCommands = RunCommands(PINS_SECONDS);
    const std::string seconds = std::to_string(static_cast<int>(CHIP_SECONDS));
    const std::string pinsSeconds = std::to_string(static_cast<int>(PINS_SECONDS));
    const std::vector<std::string> busyHost = {CHIP_HOST, "--chip", BUSY_ELF};
    const std::vector<std::string> busyTraced = {CHIP_HOST, "--chip", BUSY_ELF, "--vcd", std::to_string(TRACE_FD)};
    const std::vector<std::string> busyBare = {BARE_LOOP, BUSY_ELF, seconds};
    const std::vector<std::string> sleepyHost = {CHIP_HOST, "--chip", SLEEPY_ELF};
    const std::vector<std::string> shieldPinsHost = {CHIP_HOST, "--chip", SHIELD_PINS_ELF};
    const std::vector<std::string> unoPinsHost = {CHIP_HOST, "--chip", UNO_PINS_ELF, "--wiring", unoWiring};
    const std::vector<std::string> shieldPinsBare = {BARE_LOOP, SHIELD_PINS_ELF, pinsSeconds};
    const std::vector<std::string> unoPinsBare = {BARE_LOOP, UNO_PINS_ELF, pinsSeconds};

    Series host;
    Series traced;
    Series bare;
    Series sleepy;
    Series shieldPins;
    Series unoPins;
    Series shieldPinsBareRun;
    Series unoPinsBareRun;
    for (int i = 0; i < rounds; ++i) {
        host.Add(Run(busyHost, commands.c_str()));
        bare.Add(Run(busyBare, "/dev/null"));
        traced.Add(Run(busyTraced, commands.c_str()));
        sleepy.Add(Run(sleepyHost, commands.c_str()));
        shieldPins.Add(Run(shieldPinsHost, pinsCommands.c_str()));
        unoPins.Add(Run(unoPinsHost, pinsCommands.c_str()));
        shieldPinsBareRun.Add(Run(shieldPinsBare, "/dev/null"));
        unoPinsBareRun.Add(Run(unoPinsBare, "/dev/null"));
    }
    unlink(commands.c_str());
    unlink(pinsCommands.c_str());

    const double wallRatio = Median(host.wall) / Median(bare.wall);
    const double cpuRatio = Median(host.cpu) / Median(bare.cpu);
    const double tracedRatio = Median(traced.cpu) / Median(bare.cpu);
    const double sleepyWall = CHIP_SECONDS / Median(sleepy.wall);
    const double sleepyCpu = CHIP_SECONDS / Median(sleepy.cpu);
    const double peakMiB = static_cast<double>(std::max(host.peakKiB, sleepy.peakKiB)) / 1024;
    const double pinsRatio = Median(unoPins.cpu) / Median(shieldPins.cpu);
    const double pinsBareRatio = Median(unoPinsBareRun.cpu) / Median(shieldPinsBareRun.cpu);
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
    std::printf("| a driver of one pin at a time on the Uno's pins 12/11/5/4/3/2 under the chip host <= 1.3 x the same "
                "firmware on the shield's pins (%.0f s of chip time) | %.2f x CPU (%.2f s against %.2f s); the bare "
                "loop: %.2f x (%.2f s against %.2f s) | %s |\n",
        PINS_SECONDS, pinsRatio, Median(unoPins.cpu), Median(shieldPins.cpu), pinsBareRatio, Median(unoPinsBareRun.cpu),
        Median(shieldPinsBareRun.cpu), Verdict(pinsRatio <= 1.3));

    /* The same comparison in instructions, for half a second of chip time. */
    const std::string second = RunCommands(0.5);
    const unsigned long long unoIr = Instructions(unoPinsHost, second.c_str());
    const unsigned long long shieldIr = Instructions(shieldPinsHost, second.c_str());
    const unsigned long long unoBareIr = Instructions({BARE_LOOP, UNO_PINS_ELF, "0.5"}, "/dev/null");
    const unsigned long long shieldBareIr = Instructions({BARE_LOOP, SHIELD_PINS_ELF, "0.5"}, "/dev/null");
    unlink(second.c_str());
    if (unoIr != 0 && shieldIr != 0 && unoBareIr != 0 && shieldBareIr != 0)
        std::printf("\nInstructions for 0.5 s of chip time of the one-pin-at-a-time driver (callgrind, repeatable): "
                    "the Uno's pins / the shield's under the chip host %.2f x (%llu against %llu), in the bare loop "
                    "%.2f x (%llu against %llu)\n",
            static_cast<double>(unoIr) / static_cast<double>(shieldIr), unoIr, shieldIr,
            static_cast<double>(unoBareIr) / static_cast<double>(shieldBareIr), unoBareIr, shieldBareIr);
    return 0;
}
