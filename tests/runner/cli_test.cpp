// brellix-run as a user meets it: exit statuses, what goes to stdout and
// stderr, and that a bad file runs not at all while the others still run.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"

namespace {

// The same file given twice is run and counted twice, not merged into one scenario.
TEST_F(Cli, PassingScenariosExitZero)
{
    Write("a.yaml", WELCOME);
    const Result result = Run("a.yaml a.yaml");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "PASS Welcome\nPASS Welcome\n2 passed, 0 failed\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(Cli, FailedExpectLcdShowsBothPanelsAndStopsThatScenarioOnly)
{
    Write("fail.yaml",
        "name: Wrong menu\nversion: 1\nsteps:\n  - press: ok\n  - delay: 1.5s\n"
        "  - expect-lcd:\n      - \"     Menu01\"\n      - \"ok        cancel\"\n"
        "  - expect-lcd: [never, reached]\n");
    Write("pass.yaml", WELCOME);
    const Result result = Run("fail.yaml pass.yaml");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
        "fail.yaml:6: expect-lcd failed at t=1.500s\n"
        "expected            actual\n"
        "+----------------+  +----------------+\n"
        "|     Menu01     |  |     Menu00     |\n"
        "|ok        cancel|  |ok        cancel|\n"
        "+----------------+  +----------------+\n"
        "FAIL Wrong menu\n"
        "PASS Welcome\n"
        "1 passed, 1 failed\n");
}

// A byte without a printable form takes one column as a dot, so the frames stay aligned, and its
// value is listed below: r0c00=E9 is row 0, column 0, byte E9. The actual panel has no such byte
// and so gets no line.
TEST_F(Cli, BytesOutsideTextShowAsDotsNamedBelowTheFrames)
{
    Write("dots.yaml", "name: d\nversion: 1\nsteps:\n  - expect-lcd: [\"\\xE9  Welcome to\", \" Morvex Ver:1.3\"]\n");
    const Result result = Run("dots.yaml");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
        "dots.yaml:4: expect-lcd failed at t=0.000s\n"
        "expected            actual\n"
        "+----------------+  +----------------+\n"
        "|\u00b7  Welcome to   |  |   Welcome to   |\n"
        "| Morvex Ver:1.3 |  | Morvex Ver:1.3 |\n"
        "+----------------+  +----------------+\n"
        "expected: r0c00=E9\n"
        "FAIL d\n"
        "0 passed, 1 failed\n");
}

TEST_F(Cli, FailedExpectTextShowsBothTexts)
{
    // The expected text is 7 bytes long, the last one zero, so 7 are taken from the panel. From
    // column 1 of " Morvex Ver:1.3" that gives "Morvex" and a space. The zero byte is shown as an
    // escape, which keeps it apart from that space.
    Write("f.yaml", "name: t\nversion: 1\nsteps:\n  - expect-text: {row: 1, col: 1, text: \"Morvex\\x00\"}\n");
    const Result result = Run("f.yaml");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
        "f.yaml:4: expect-text failed at t=0.000s\n"
        "expected \"Morvex\\x00\" at row 1, col 1\n"
        "actual   \"Morvex \"\n"
        "FAIL t\n"
        "0 passed, 1 failed\n");
}

// The press before the faulty step is valid, and --trace would print it if it ran. Its absence
// shows that a file is checked to its end before its first step. The position 5:11 is that of the
// 0 itself, not of the step.
TEST_F(Cli, BadFileRunsNotAtAllAndTheOthersStillRun)
{
    Write("bad.yaml", "name: b\nversion: 1\nsteps:\n  - press: ok\n  - tick: 0\n");
    Write("pass.yaml", WELCOME);
    const Result result = Run("--trace bad.yaml pass.yaml");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "bad.yaml:5:11: tick needs a count of at least 1, not '0'\n");
    EXPECT_EQ(result.out.find("press: ok"), std::string::npos) << "the bad file ran";
    EXPECT_NE(result.out.find("PASS Welcome\n"), std::string::npos);
}

// A missing golden image is found while the scenario is checked, so it is reported on stderr with
// line and column like a mistake in the file, and not as a failed step. Both files count as
// errors, which makes the status 2.
TEST_F(Cli, UnreadableFileAndMissingGoldenImageAreBadFiles)
{
    Write("shot.yaml",
        "name: s\nversion: 1\nsteps:\n  - press: ok\n"
        "  - take-screenshot: {compare-with: golden/none.png}\n");
    const Result result = Run("missing.yaml shot.yaml");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
        "missing.yaml: cannot read: No such file or directory\n"
        "shot.yaml:5:5: no golden image golden/none.png (No such file or directory); "
        "take it once with save-to\n");
    EXPECT_EQ(result.out, "0 passed, 0 failed, 2 errors\n");
}

// A step is traced once it is done: the delay carries t=0.600s, the time at its end, with the
// panel as it is then. The press takes no time and so shows the same stamp. A step's name follows
// it after a #.
TEST_F(Cli, TraceShowsTimeStepAndFramedPanel)
{
    Write("t.yaml", "name: Trace\nversion: 1\nsteps:\n  - delay: 600ms\n    name: wait\n  - press: ok\n");
    const Result result = Run("--trace t.yaml");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
        "t=0.600s delay: 600ms  # wait\n"
        "+----------------+\n|   Welcome to   |\n| Morvex Ver:1.3 |\n+----------------+\n"
        "t=0.600s press: ok\n"
        "+----------------+\n|     Menu00     |\n|ok        cancel|\n+----------------+\n"
        "PASS Trace\n"
        "1 passed, 0 failed\n");
}

// Both modes turn a delay into whole ticks of 300 ms: 600ms gives two, 299ms gives none.
TEST_F(Cli, EventModesShareTheTickRuleAndRefuseBadFiles)
{
    // The two keys become 1 and 3, and the delay the two 128 entries. The expect-text step adds
    // nothing to the list.
    Write("e.yaml",
        "name: e\nversion: 1\nsteps:\n  - press: [ok, plus]\n  - delay: 600ms\n"
        "  - expect-text: {row: 0, col: 5, text: Menu01}\n");
    Write("empty.yaml", "name: e\nversion: 1\nsteps:\n  - delay: 299ms\n");
    Write("bad.yaml", "name: e\nversion: 1\nsteps:\n  - press: help\n");

    const Result emitted = Run("--emit-events e.yaml");
    EXPECT_EQ(emitted.status, 0);
    EXPECT_EQ(emitted.out, "1, 3, 128, 128,\n");
    // Without any event the output is empty, without even a line break.
    EXPECT_EQ(Run("--emit-events empty.yaml").out, "");

    const Result replay = Run("--replay e.yaml");
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.out.substr(0, 6), "start\n");
    EXPECT_NE(replay.out.find("key 3\n+----------------+\n|     Menu01     |\n"), std::string::npos);
    EXPECT_NE(replay.out.find("tick 0\n"), std::string::npos);
    EXPECT_EQ(replay.out.substr(replay.out.size() - 4), "end\n");

    // Neither mode may print part of a list for a file with a fault, so stdout must stay empty.
    // The position 4:12 is that of the word help.
    for (const char* mode : {"--replay", "--emit-events"}) {
        const Result bad = Run(std::string(mode) + " bad.yaml");
        EXPECT_EQ(bad.status, 2) << mode;
        EXPECT_EQ(bad.out, "") << mode;
        EXPECT_EQ(bad.err, "bad.yaml:4:12: unknown key 'help': press takes ok, cancel, plus, minus or switch\n");
    }
}

// None of the wrong command lines needs its files: a.yaml and b.yaml are not written here, yet the
// message is about the options, so these are checked before a file is opened.
TEST_F(Cli, CommandLine)
{
    const Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--emit-events FILE"), std::string::npos);
    EXPECT_NE(help.out.find("--look LOOK"), std::string::npos);
    EXPECT_EQ(Run("--version").out.rfind("brellix-run ", 0), 0u);
    // Some entries give a value as --option=value and some as the next argument, so both forms are
    // covered. With a.yaml --junit there is no next argument, which must be reported and not taken
    // as an empty value.
    const struct {
        const char* args;
        const char* error;
    } wrong[] = {
        {"", "brellix-run: no scenario PATH given\n"},
        {"--color=sometimes a.yaml", "brellix-run: --color takes auto, always or never, not 'sometimes'\n"},
        {"a.yaml --junit", "brellix-run: --junit needs a value\n"},
        {"--look=module --rom a01 a.yaml", "brellix-run: --rom takes a00|a02, not 'a01'\n"},
        {"--replay a.yaml -q", "brellix-run: --replay takes exactly one FILE and no other option but --timeout\n"},
        {"--fast a.yaml", "brellix-run: unknown option '--fast'\n"},
        {"--replay a.yaml b.yaml", "brellix-run: --replay takes exactly one FILE and no other option but --timeout\n"},
        {"--replay --emit-events a.yaml", "brellix-run: --replay and --emit-events do not go together\n"},
    };
    // Each message is followed by the hint at --help, and a wrong command line has the same status
    // 2 as a bad file.
    for (const auto& usage : wrong) {
        const Result result = Run(usage.args);
        EXPECT_EQ(result.status, 2) << usage.args;
        EXPECT_EQ(result.err, std::string(usage.error) + "Try 'brellix-run --help'.\n");
    }
}

} // namespace
