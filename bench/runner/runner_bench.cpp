// brellix-run's speed goals, each as a ratio against a baseline measured in
// the same run, so the figures mean the same on a slow machine:
//   a 25-step scenario as a whole process   <= 1.35 x a bare C "hello" process
//                                              (in pairs, A B A B ..., the
//                                              median of the pairs' ratios)
//   virtual time over real time, delay: 24h >= 1,000,000 (288,000 ticks)
//   parsing and running 100,000 steps       >= 200,000 steps/s, shown beside
//                                              libyaml's bare event scan
//   1,000 one-step files in one invocation  <= 0.5 x 1,000 invocations of one
//   (each file still from power-on, in a process forked for it)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <yaml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "scenario/scenario.h"
#include "scenario/scenario_run.h"

extern char** environ;

namespace {

/* Steps that leave the main menu as they found it, so any number of them
   passes: keys, both kinds of clock step, both kinds of expectation. */
std::string MenuSteps(int count)
{
    static const char* const CYCLE[] = {
        "  - press: plus\n",
        "  - expect-text: {row: 0, col: 5, text: Menu01}\n",
        "  - press: minus\n",
        "  - delay: 300ms\n",
        "  - expect-lcd: [\"     Menu00\", \"ok        cancel\"]\n",
        "  - tick: 1\n",
    };
    std::string text = "name: bench\nversion: 1\nsteps:\n  - press: ok\n";
    for (int i = 1; i < count; ++i)
        text += CYCLE[(i - 1) % 6];
    return text;
}

/* Runs argv to its end with stdout on /dev/null; false if it failed. */
bool SpawnOnce(benchmark::State& state, const char* const argv[])
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) {
        state.SkipWithError("cannot start the process");
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("the process failed");
        return false;
    }
    return true;
}

void SpawnAndWait(benchmark::State& state, const char* const argv[])
{
    for ([[maybe_unused]] auto _ : state)
        if (!SpawnOnce(state, argv))
            break;
}

/* 1,000 one-step scenario files, removed again when it goes. */
struct OneStepFiles {
    std::vector<std::string> paths;

    OneStepFiles()
    {
        for (int i = 0; i < 1000; ++i) {
            paths.push_back("/tmp/brellix_bench_one_step_" + std::to_string(i) + ".yaml");
            std::ofstream(paths.back()) << "name: one step\nversion: 1\nsteps:\n  - press: ok\n";
        }
    }
    ~OneStepFiles()
    {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
    OneStepFiles(const OneStepFiles&) = delete;
    OneStepFiles& operator=(const OneStepFiles&) = delete;
};

void OneStepFilesOneInvocation(benchmark::State& state)
{
    const OneStepFiles files;
    std::vector<const char*> argv{BRELLIX_RUN};
    for (const std::string& path : files.paths)
        argv.push_back(path.c_str());
    argv.push_back(nullptr);
    SpawnAndWait(state, argv.data());
}
BENCHMARK(OneStepFilesOneInvocation)->UseRealTime()->Unit(benchmark::kMillisecond);

void OneStepFilesSeparateInvocations(benchmark::State& state)
{
    const OneStepFiles files;
    for ([[maybe_unused]] auto _ : state) {
        for (const std::string& path : files.paths) {
            const char* const argv[] = {BRELLIX_RUN, path.c_str(), nullptr};
            if (!SpawnOnce(state, argv))
                return;
        }
    }
}
BENCHMARK(OneStepFilesSeparateInvocations)->UseRealTime()->Unit(benchmark::kMillisecond);

void Delay24h(benchmark::State& state)
{
    Scenario scenario;
    ScenarioFault fault;
    ParseScenario("name: day\nversion: 1\nsteps:\n  - press: [ok, ok]\n  - delay: 24h\n", scenario, fault);
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(RunScenario(scenario, RunOptions{}).outcome);
}
BENCHMARK(Delay24h)->UseRealTime()->Unit(benchmark::kMillisecond);

void ParseAndRun100kSteps(benchmark::State& state)
{
    const std::string text = MenuSteps(100'000);
    for ([[maybe_unused]] auto _ : state) {
        Scenario scenario;
        ScenarioFault fault;
        if (!ParseScenario(text, scenario, fault)
            || RunScenario(scenario, RunOptions{}).outcome != RunOutcome::Passed) {
            state.SkipWithError("the scenario does not pass");
            break;
        }
    }
    state.counters["steps/s"] = benchmark::Counter(100'000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ParseAndRun100kSteps)->UseRealTime()->Unit(benchmark::kMillisecond);

void LibyamlEventScan100kSteps(benchmark::State& state)
{
    const std::string text = MenuSteps(100'000);
    for ([[maybe_unused]] auto _ : state) {
        yaml_parser_t parser;
        yaml_parser_initialize(&parser);
        yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        yaml_event_t event;
        bool more = true;
        while (more && yaml_parser_parse(&parser, &event) != 0) {
            more = event.type != YAML_STREAM_END_EVENT;
            yaml_event_delete(&event);
        }
        yaml_parser_delete(&parser);
    }
    state.counters["steps/s"] = benchmark::Counter(100'000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(LibyamlEventScan100kSteps)->UseRealTime()->Unit(benchmark::kMillisecond);

/* Wall and CPU seconds of one process run to its end, stdout on /dev/null;
   negative if it could not start or failed. */
struct ProcessCost {
    double wall = -1;
    double cpu = -1;
};

ProcessCost SpawnTimed(const char* const argv[])
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (!started || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const auto seconds
        = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
        seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/* a against b, run in turn (a, b, a, b, ...) so that a busy moment on a
   shared machine falls on both alike: the median of the pairs' ratios of
   wall time and of CPU time, and the median wall times. Zeros on failure. */
struct PairedRatio {
    double wall = 0;
    double cpu = 0;
    double aWall = 0;
    double bWall = 0;
};

PairedRatio Paired(const char* const a[], const char* const b[], int rounds)
{
    SpawnTimed(a); /* warm the caches for both */
    SpawnTimed(b);
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> aWall;
    std::vector<double> bWall;
    for (int i = 0; i < rounds; ++i) {
        const ProcessCost x = SpawnTimed(a);
        const ProcessCost y = SpawnTimed(b);
        if (x.wall < 0 || y.wall < 0)
            return {};
        wall.push_back(x.wall / y.wall);
        if (y.cpu > 0) /* the kernel counts CPU time in ticks: a quick run may show none */
            cpu.push_back(x.cpu / y.cpu);
        aWall.push_back(x.wall);
        bWall.push_back(y.wall);
    }
    return {Median(wall), cpu.empty() ? 0 : Median(cpu), Median(aWall), Median(bWall)};
}

/* Keeps each benchmark's real seconds per iteration for the ratios. */
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular)
    { }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            /* With --benchmark_repetitions the median stands for the rest. */
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median))
                continue;
            seconds[run.run_name.function_name]
                = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds;
};

void PrintGoal(const char* what, const char* goal, double value, bool met)
{
    const char* verdict = *goal == '\0' ? "" : met ? "met" : "MISSED";
    std::printf("| %s | %s | %.2f | %s |\n", what, goal, value, verdict);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& s = reporter.seconds;
    std::printf("\n| brellix-run | goal | measured | |\n|---|---|---:|---|\n");
    {
        const std::string path = "/tmp/brellix_bench_25_steps.yaml";
        std::ofstream(path) << MenuSteps(25);
        const char* const run[] = {BRELLIX_RUN, path.c_str(), nullptr};
        const char* const hello[] = {HELLO_PROGRAM, nullptr};
        const PairedRatio paired = Paired(run, hello, 201);
        std::remove(path.c_str());
        PrintGoal("25-step scenario process / C hello process (paired, wall)", "<= 1.35", paired.wall,
            paired.wall > 0 && paired.wall <= 1.35);
        PrintGoal("the same in CPU time", "", paired.cpu, true); /* for scale */
        PrintGoal("the scenario process, median wall ms", "", 1e3 * paired.aWall, true);
        PrintGoal("the C hello process, median wall ms", "", 1e3 * paired.bWall, true);
    }
    if (s.count("OneStepFilesOneInvocation") != 0 && s.count("OneStepFilesSeparateInvocations") != 0) {
        const double ratio = s["OneStepFilesOneInvocation"] / s["OneStepFilesSeparateInvocations"];
        PrintGoal("1,000 one-step files in one invocation / in 1,000", "<= 0.5", ratio, ratio <= 0.5);
    }
    if (s.count("Delay24h") != 0) {
        const double ratio = 86'400.0 / s["Delay24h"];
        PrintGoal("virtual time / real time, `delay: 24h`", ">= 1000000", ratio, ratio >= 1e6);
    }
    if (s.count("ParseAndRun100kSteps") != 0) {
        const double rate = 100'000.0 / s["ParseAndRun100kSteps"];
        PrintGoal("steps parsed and run per second", ">= 200000", rate, rate >= 200'000);
        if (s.count("LibyamlEventScan100kSteps") != 0)
            PrintGoal("that rate / libyaml's bare event scan rate", "",
                s["LibyamlEventScan100kSteps"] / s["ParseAndRun100kSteps"], true); /* for scale */
    }
}
