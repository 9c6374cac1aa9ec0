// brellix-run's CI features against what they add to, each pair measured
// in alternation (A, B, A, B, ...) so that a busy moment on a shared
// machine falls on both sides alike; medians of the rounds:
//   --junit on a 100-file run          <= 1.05 x the same run without it
//   --report on a 1,000-file run       <= 1.5 x the same run without it
//   wait-lcd over 24 h of virtual time <= 2 x a `delay: 24h`
// The wait never matches, so it checks the panel after every one of the
// 288,000 ticks: the most a wait matching at the end of 24 h can cost.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scenario/scenario.h"
#include "scenario/scenario_run.h"

extern char** environ;

namespace {

constexpr int ROUNDS = 31;

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/* Median seconds of a and of b, run in alternation. */
std::pair<double, double> Alternate(const std::function<void()>& a, const std::function<void()>& b)
{
    std::vector<double> first;
    std::vector<double> second;
    a(); /* warm the caches for both */
    b();
    for (int i = 0; i < ROUNDS; ++i) {
        first.push_back(Seconds(a));
        second.push_back(Seconds(b));
    }
    return {Median(first), Median(second)};
}

void Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

/* A folder of count scenario files, a few steps each. */
std::string ScenarioFiles(int count)
{
    std::string folder = "/tmp/brellix_bench_" + std::to_string(count) + "_files";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        std::ofstream file(folder + "/s" + std::to_string(10000 + i) + ".yaml");
        file << "name: scenario " << i << "\nversion: 1\nsteps:\n  - press: [ok, plus, ok]\n"
             << "  - delay: 600ms\n  - expect-lcd: [\"Parameter2:\", \"       20\"]\n  - press: cancel\n";
    }
    return folder;
}

/* Median seconds of a quiet run of count files, and of the same run with
   option writing its report to target, in alternation. */
std::pair<double, double> WithOption(int count, const char* option, const std::string& target)
{
    const std::string folder = ScenarioFiles(count);
    const auto medians = Alternate(
        [&] {
            Spawn({BRELLIX_RUN, "-q", folder});
        },
        [&] {
            Spawn({BRELLIX_RUN, "-q", option, target, folder});
        });
    std::filesystem::remove_all(folder);
    std::filesystem::remove(target);
    return medians;
}

void PrintGoal(const char* what, const char* goal, double value, bool met)
{
    std::printf("| %s | %s | %.3f | %s |\n", what, goal, value, met ? "met" : "MISSED");
}

} // namespace

int main()
{
    std::printf("| brellix-run in CI | goal | measured | |\n|---|---|---:|---|\n");

    const auto [plain, junit] = WithOption(100, "--junit", "/tmp/brellix_bench_report.xml");
    PrintGoal("100-file run with --junit / without", "<= 1.05", junit / plain, junit / plain <= 1.05);
    /* Every step relayed from its file's child and drawn into the page. */
    const auto [bare, reported] = WithOption(1000, "--report", "/tmp/brellix_bench_report.html");
    PrintGoal("1,000-file run with --report / without", "<= 1.5", reported / bare, reported / bare <= 1.5);

    Scenario delay;
    Scenario wait;
    ScenarioFault fault;
    ParseScenario("name: d\nversion: 1\nsteps:\n  - press: [ok, ok]\n  - delay: 24h\n", delay, fault);
    ParseScenario("name: w\nversion: 1\nsteps:\n  - press: [ok, ok]\n"
                  "  - wait-lcd: {lcd: [never, shown], timeout: 24h}\n",
        wait, fault);
    const auto [delayed, waited]
        = Alternate([&] { RunScenario(delay, RunOptions{}); }, [&] { RunScenario(wait, RunOptions{}); });
    PrintGoal("wait-lcd over 24 h / delay: 24h", "<= 2", waited / delayed, waited / delayed <= 2);
    std::printf("(medians of %d alternating rounds: %.1f / %.1f ms, %.1f / %.1f ms, %.2f / %.2f ms)\n", ROUNDS,
        junit * 1e3, plain * 1e3, reported * 1e3, bare * 1e3, waited * 1e3, delayed * 1e3);
}
