// brellix-run against firmwares that misbehave (tests/firmware/): one that
// never returns, exits or aborts must end as an error for its file, with
// the closing count and the JUnit report whole, whether it runs alone or
// among others; a runner ended by a signal leaves no device behind. Also
// the options that bound and select a run: --timeout and -k.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"

namespace {

/* The misbehaving firmware's panel, for a file that passes beside them. */
constexpr char PASSES[] = "name: Fine\nversion: 1\nsteps:\n  - expect-text: {row: 0, col: 0, text: misbehaving}\n";

std::string Pressing(const std::string& key)
{
    return "name: Presses " + key + "\nversion: 1\nsteps:\n  - tick: 1\n  - press: " + key + "\n    name: the fault\n";
}

bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

/* A line as an XML attribute holds it: no newline, quotes escaped. */
std::string Attribute(const std::string& line)
{
    std::string text;
    for (const char c : line.substr(0, line.find('\n')))
        text += c == '"' ? std::string("&quot;") : std::string(1, c);
    return text;
}

TEST_F(Cli, AFirmwareNeverDecidesHowTheRunEnds)
{
    const struct {
        const char* key;
        const char* message;
    } cases[] = {
        {"ok", "f.yaml:5: press \"the fault\" did not end within 1s (--timeout); the device was stopped\n"},
        {"plus", "f.yaml: the device exited with status 0 before the run ended\n"},
        {"minus", "f.yaml: the device exited with status 255 before the run ended\n"},
        {"cancel", "f.yaml: the device stopped on signal 6 (Aborted)\n"},
        {"switch", "f.yaml: the device exited with status 0 before the run ended\n"},
    };
    Write("fine.yaml", PASSES);
    for (const auto& c : cases) {
        Write("f.yaml", Pressing(c.key));
        const Result alone = Run("--timeout 1 --junit alone.xml f.yaml");
        EXPECT_EQ(alone.status, 2) << c.key;
        EXPECT_EQ(alone.out, c.message + std::string("ERROR Presses ") + c.key + "\n0 passed, 0 failed, 1 error\n");
        EXPECT_TRUE(Holds(Slurp(m_dir + "/alone.xml"), "tests=\"1\" failures=\"0\" errors=\"1\"")) << c.key;

        /* the file after it runs as if nothing had happened */
        const Result among = Run("--timeout 1 --junit among.xml f.yaml fine.yaml");
        EXPECT_EQ(among.status, 2) << c.key;
        EXPECT_EQ(among.out,
            c.message + std::string("ERROR Presses ") + c.key + "\nPASS Fine\n1 passed, 0 failed, 1 error\n");
        const std::string report = Slurp(m_dir + "/among.xml");
        EXPECT_TRUE(Holds(report, "tests=\"2\" failures=\"0\" errors=\"1\"")) << c.key << report;
        EXPECT_TRUE(Holds(report, "<error message=\"" + Attribute(c.message) + "\"")) << c.key << report;
    }
}

TEST_F(Cli, AnEndlessMenuSetupIsStoppedInEveryFile)
{
    Write("a.yaml", PASSES);
    Write("b.yaml", PASSES);
    const Result result = Shell("\"" ENDLESS_SETUP_RUN "\" --timeout 0.25 --junit j.xml a.yaml b.yaml");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out,
        "a.yaml: MenuSetup did not end within 0.25s (--timeout); the device was stopped\nERROR Fine\n"
        "b.yaml: MenuSetup did not end within 0.25s (--timeout); the device was stopped\nERROR Fine\n"
        "0 passed, 0 failed, 2 errors\n");
    EXPECT_TRUE(Holds(Slurp(m_dir + "/j.xml"), "tests=\"2\" failures=\"0\" errors=\"2\""));

    /* the event list runs the firmware too, and stops it the same way */
    for (const char* mode : {"--emit-events", "--replay"}) {
        const Result events = Shell(std::string("\"" ENDLESS_SETUP_RUN "\" --timeout 0.25 ") + mode + " a.yaml");
        EXPECT_EQ(events.status, 2) << mode;
        EXPECT_EQ(events.out, "") << mode;
        EXPECT_EQ(events.err, "a.yaml: MenuSetup did not end within 0.25s (--timeout); the device was stopped\n")
            << mode;
    }
}

/* The runner ended from outside, while its device spins: the device's whole
   group goes with it, whether the runner could act (a handled signal) or
   not (SIGKILL: the child asked to die with its parent). */
TEST_F(Cli, AnEndedRunnerLeavesNoDeviceBehind)
{
    Write("f.yaml", Pressing("ok"));
    for (const char* signal : {"TERM", "HUP", "KILL"}) {
        const Result result = Shell(std::string("\"$RUN\" --timeout 30 f.yaml & runner=$!\n"
                                                "for i in $(seq 200); do child=$(pgrep -P $runner) && break; "
                                                "sleep 0.02; done\n"
                                                "sleep 0.1; kill -")
            + signal
            + " $runner; wait $runner; echo \"runner $?\"\n"
              "for i in $(seq 100); do ps -o stat= -p $child | grep -qv Z || break; sleep 0.02; done\n"
              "ps -o stat= -p $child | grep -qv Z && echo \"device left: $child\"; exit 0\n");
        const int number = std::string(signal) == "TERM" ? 15 : std::string(signal) == "HUP" ? 1 : 9;
        EXPECT_EQ(result.out, "runner " + std::to_string(128 + number) + "\n") << signal << result.err;
    }
}

TEST_F(Cli, TimeoutTakesSecondsAboveZero)
{
    Write("fine.yaml", PASSES);
    for (const char* good : {"--timeout 5.25", "--timeout=10.", "--timeout 60", "--timeout 86400"})
        EXPECT_EQ(Run(std::string(good) + " fine.yaml").out, "PASS Fine\n1 passed, 0 failed\n") << good;
    for (const char* bad : {"0", "0.0", "-1", "abc", "1e3", "1.2.3", ".", "86401", "inf"}) {
        const Result result = Run(std::string("--timeout=") + bad + " fine.yaml");
        EXPECT_EQ(result.status, 2) << bad;
        EXPECT_EQ(result.out, "") << bad;
        EXPECT_EQ(result.err,
            std::string("misbehaving-run: --timeout takes seconds, more than 0 and at most 86400 (such as 60 or 0.5), "
                        "not '")
                + bad + "'\nTry 'misbehaving-run --help'.\n")
            << bad;
    }
}

TEST_F(Cli, SelectingNoScenarioIsAnError)
{
    Write("a.yaml", PASSES);
    Write("b.yaml", PASSES);
    const Result result = Run("-k nothing a.yaml b.yaml");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "0 passed, 0 failed, 2 deselected\n");
    EXPECT_EQ(result.err, "misbehaving-run: -k 'nothing' selects no scenario\n");
}

} // namespace
