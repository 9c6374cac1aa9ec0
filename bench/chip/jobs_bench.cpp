// A suite of chip files side by side against one by one: 32 copies of the
// counter's scenario (tests/chip/counter.yaml) on its firmware, each in a
// chip host of its own, with brellix-run -j 8 and with -j 1, in alternation
// (A, B, A, B, ...), medians of the rounds' wall times. The goal: at least
// 5 x on a machine of 8 cores or more, at least 1.7 x on 2.
// Usage: jobs_bench [ROUNDS]   (3 by default)
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int FILES = 32;
constexpr int JOBS = 8;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/* Wall seconds of brellix-run with jobs on the folder; exits the benchmark
   if it does not pass. */
double RunSuite(const std::string& folder, int jobs)
{
    const std::string jobsArg = "-j" + std::to_string(jobs);
    std::vector<std::string> args = {BRELLIX_RUN, jobsArg, "-q", "--avr", COUNTER_ELF, folder};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "jobs_bench: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "jobs_bench: brellix-run %s failed (status %d)\n", jobsArg.c_str(), status);
        std::exit(1);
    }
    return seconds;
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
