// A suite of chip files side by side against one by one: 32 copies of the
// counter's scenario (tests/chip/counter.yaml) on its firmware, each in a
// chip host of its own, with brellix-run -j 8 and with -j 1, in alternation
// (A, B, A, B, ...), medians of the rounds' wall times. The goal: at least
// 5 x on a machine of 8 cores or more, at least 1.7 x on 2.
// Usage: jobs_bench [ROUNDS]   (3 by default)
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "timed_runs.h"

namespace {

constexpr int FILES = 32;
constexpr int JOBS = 8;

/* Wall seconds of brellix-run with jobs on the folder; exits the benchmark
   if it does not pass. */
double RunSuite(const std::string& folder, int jobs)
{
    return Run({BRELLIX_RUN, "-j" + std::to_string(jobs), "-q", "--avr", COUNTER_ELF, folder}, "/dev/null").wall;
}

int Cores()
{
    cpu_set_t cores;
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char folder[] = "/tmp/jobs_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::fprintf(stderr, "jobs_bench: cannot make a folder\n");
        return 1;
    }
    std::ostringstream scenario;
    scenario << std::ifstream(COUNTER_SCENARIO).rdbuf();
    for (int i = 0; i < FILES; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/counter_%02d.yaml", i);
        std::ofstream(std::string(folder) + name) << scenario.str();
    }
    std::vector<double> alone;
    std::vector<double> together;
    for (int i = 0; i < rounds; ++i) {
        alone.push_back(RunSuite(folder, 1));
        together.push_back(RunSuite(folder, JOBS));
    }
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());

    const int cores = Cores();
    const double ratio = Median(alone) / Median(together);
    const double goal = cores >= 8 ? 5.0 : cores >= 2 ? 1.7 : 0;
    std::printf("Chip files side by side, %d copies of the counter's scenario, medians of %d alternating rounds, "
                "%d cores:\n\n",
        FILES, rounds, cores);
    std::printf("| goal | measured | |\n|---|---|---|\n");
    std::printf("| -j %d at least %.1f x as fast as -j 1 on %d cores | %.2f x (%.2f s against %.2f s) | %s |\n", JOBS,
        goal, cores, ratio, Median(together), Median(alone),
        goal == 0           ? "no goal on one core"
            : ratio >= goal ? "met"
                            : "missed");
    return 0;
}
