// brellix-run -j: files run side by side, each still from power-on in a
// child of its own, and the run says byte for byte what it says with the
// files one by one (verdicts, failures, traces, the firmware's lines, its
// warnings on stderr, the count, JUnit, the artifacts, the exit status),
// whatever each file's firmware does; a runner ended by a signal takes every
// running device with it.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "cli_fixture.h"

namespace {

constexpr char PASSES[] = "name: Fine\nversion: 1\nsteps:\n  - expect-text: {row: 0, col: 0, text: misbehaving}\n";
constexpr char FAILS[]
    = "name: Wrong\nversion: 1\nsteps:\n  - tick: 2\n  - expect-text: {row: 0, col: 0, text: polite}\n";
constexpr char REFUSED[] = "name: Refused\nversion: 1\nsteps:\n  - bogus: 1\n";

std::string Pressing(const std::string& key)
{
    return "name: Presses " + key + "\nversion: 1\nsteps:\n  - tick: 1\n  - press: " + key + "\n    name: the fault\n";
}

/* What a run leaves: its exit status, stdout, stderr, the JUnit report with
   its times taken out, and every artifact with its bytes. */
struct Outcome {
    int status;
    std::string out;
    std::string err;
    std::string junit;
    std::string artifacts;
};

class Jobs : public Cli {
protected:
    Outcome RunWith(const std::string& runner, const std::string& jobs, const std::string& args,
        const std::string& environment = "")
    {
        std::system(("rm -rf '" + m_dir + "/out' '" + m_dir + "/r.xml'").c_str());
        const Result result = Shell(environment + " \"" + runner + "\" " + jobs + " " + args);
        const std::regex times(" time=\"[0-9.]+\"");
        const std::string junit = std::regex_replace(Slurp(m_dir + "/r.xml"), times, " time=\"T\"");
        const Result listing
            = Shell("if [ -d out ]; then find out -type f | sort | while read -r f; do echo \"== $f\"; cat \"$f\"; "
                    "done; fi");
        return {result.status, result.out, result.err, junit, listing.out};
    }

    /* The same files and options one by one, then four and then one per
       core at once: all three alike. */
    void ExpectSameSideBySide(const std::string& runner, const std::string& args, const std::string& environment = "")
    {
        const Outcome alone = RunWith(runner, "-j 1", args, environment);
        for (const char* jobs : {"-j 4", "-j"}) {
            const Outcome together = RunWith(runner, jobs, args, environment);
            EXPECT_EQ(together.status, alone.status) << jobs << " " << args;
            EXPECT_EQ(together.out, alone.out) << jobs << " " << args;
            EXPECT_EQ(together.err, alone.err) << jobs << " " << args;
            EXPECT_EQ(together.junit, alone.junit) << jobs << " " << args;
            EXPECT_EQ(together.artifacts, alone.artifacts) << jobs << " " << args;
        }
    }
};

TEST_F(Jobs, FilesSideBySideSayWhatOneByOneSays)
{
    /* a file that passes, fails, cannot be read, aborts, exits and hangs */
    Write("a_pass.yaml", PASSES);
    Write("b_fail.yaml", FAILS);
    Write("c_refused.yaml", REFUSED);
    Write("d_abort.yaml", Pressing("cancel"));
    Write("e_exit.yaml", Pressing("minus"));
    Write("f_hang.yaml", Pressing("ok"));
    Write("g_pass.yaml", PASSES);
    const std::string files = "a_pass.yaml b_fail.yaml c_refused.yaml d_abort.yaml e_exit.yaml f_hang.yaml g_pass.yaml";
    const char* const optionSets[] = {
        "",
        "--trace",
        "--trace-failed",
        "-q --junit r.xml",
        "--trace-failed --artifacts out --junit r.xml",
        "--film out",
        "-k ai",
        "-k nothing",
    };
    for (const char* options : optionSets)
        ExpectSameSideBySide(BRELLIX_RUN, std::string("--timeout 0.5 ") + options + " " + files);

    /* standard input among the files, read once, before anything runs */
    ExpectSameSideBySide(BRELLIX_RUN, std::string("--trace-failed - a_pass.yaml b_fail.yaml < b_fail.yaml"));
}

TEST_F(Jobs, AFirmwaresLinesAndWarningsStayWithItsFile)
{
    /* 2000 lines of the firmware's own on stdout, in a passing file and,
       traced again, in a failing one */
    Write("a_prints.yaml",
        "name: Prints\nversion: 1\nsteps:\n  - press: ok\n"
        "  - expect-text: {row: 0, col: 0, text: adversary}\n");
    Write("b_prints_fails.yaml",
        "name: Prints and fails\nversion: 1\nsteps:\n  - press: ok\n"
        "  - expect-text: {row: 0, col: 0, text: friend}\n");
    Write("c_quiet.yaml", "name: Quiet\nversion: 1\nsteps:\n  - expect-text: {row: 0, col: 0, text: adversary}\n");
    for (const char* options : {"", "--trace", "--trace-failed --artifacts out"})
        ExpectSameSideBySide(
            ADVERSARY_RUN, std::string(options) + " a_prints.yaml b_prints_fails.yaml c_quiet.yaml", "ADVERSARY=print");

    /* the device's warnings on stderr, each file's between its neighbours' */
    const std::string careless = Slurp(CARELESS_SCENARIO);
    Write("careless_1.yaml", careless);
    Write("careless_2.yaml", careless);
    Write("careless_3.yaml",
        "name: Careless and wrong\nversion: 1\nsteps:\n  - press: plus\n"
        "  - expect-text: {row: 0, col: 0, text: nothing}\n");
    ExpectSameSideBySide(CARELESS_RUN, "--trace-failed careless_1.yaml careless_3.yaml careless_2.yaml");
}

/* The runner ended from outside while four devices spin: every one of them
   goes with it, whether the runner could act (a handled signal) or not
   (SIGKILL: each child asked to die with its parent). */
TEST_F(Jobs, AnEndedRunnerTakesEveryRunningDevice)
{
    for (const char* name : {"a.yaml", "b.yaml", "c.yaml", "d.yaml", "e.yaml"})
        Write(name, Pressing("ok"));
    for (const char* signal : {"TERM", "HUP", "KILL"}) {
        const Result result = Shell(std::string("\"$RUN\" -j 4 --timeout 30 a.yaml b.yaml c.yaml d.yaml e.yaml & "
                                                "runner=$!\n"
                                                "for i in $(seq 200); do [ $(pgrep -c -P $runner) -ge 4 ] && break; "
                                                "sleep 0.02; done\n"
                                                "children=$(pgrep -d , -P $runner); echo \"devices $(pgrep -c -P "
                                                "$runner)\"\n"
                                                "sleep 0.1; kill -")
            + signal
            + " $runner; wait $runner; echo \"runner $?\"\n"
              "for i in $(seq 100); do ps -o stat= -p $children | grep -qv Z || break; sleep 0.02; done\n"
              "ps -o pid=,stat= -p $children | grep -v Z && echo \"devices left\"; exit 0\n");
        const int number = std::string(signal) == "TERM" ? 15 : std::string(signal) == "HUP" ? 1 : 9;
        EXPECT_EQ(result.out, "devices 4\nrunner " + std::to_string(128 + number) + "\n") << signal << result.err;
    }
}

} // namespace
