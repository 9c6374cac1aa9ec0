// brellix-run in a CI job: folders and stdin as paths, the closing count,
// selection, the JUnit report read back by an XML parser, artifacts, colour
// and the wait steps, on the host and in the event list alike.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"

namespace {

constexpr char FAILING[] = "name: Wrong menu\nversion: 1\nsteps:\n  - press: ok\n"
                           "  - expect-lcd: [\"     Menu01\", \"\"]\n    name: the next menu shows\n";

TEST_F(Cli, FoldersStdinAndTheClosingCount)
{
    Shell("mkdir -p d/sub empty && touch d/notes.txt");
    Write("d/sub/b.yml", WELCOME);
    Write("d/a.yaml", FAILING);
    Write("bad.yaml", "name: x\n");
    const Result result = Shell("cat d/sub/b.yml | \"$RUN\" d - bad.yaml");
    EXPECT_EQ(result.status, 2);
    /* sorted by path: d/a.yaml before d/sub/b.yml, then stdin */
    EXPECT_NE(result.out.find("FAIL Wrong menu\nPASS Welcome\nPASS Welcome\n2 passed, 1 failed, 1 error\n"),
        std::string::npos)
        << result.out;
    EXPECT_EQ(result.err, "bad.yaml:1:1: missing key 'version'\n");

    const Result empty = Run("empty d");
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "brellix-run: empty: no scenario (*.yaml, *.yml) in this folder\n");
    EXPECT_EQ(empty.out, "");

    Write("help.txt", "name: s\nversion: 1\nsteps:\n  - press: help\n");
    const Result fromStdin = Shell("\"$RUN\" - <help.txt");
    EXPECT_EQ(fromStdin.err, "<stdin>:4:12: unknown key 'help': press takes ok, cancel, plus, minus or switch\n");
}

TEST_F(Cli, SelectionQuietAndNamedFailures)
{
    Write("a.yaml", FAILING);
    Write("welcome.yaml", WELCOME);
    const Result quiet = Run("-q a.yaml welcome.yaml");
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(
        quiet.out.substr(0, quiet.out.find('\n')), "a.yaml:5: expect-lcd \"the next menu shows\" failed at t=0.000s");
    EXPECT_EQ(quiet.out.find("PASS"), std::string::npos);
    const std::string end = "FAIL Wrong menu\n1 passed, 1 failed\n";
    EXPECT_EQ(quiet.out.substr(quiet.out.size() - end.size()), end);

    /* by the scenario's name, or by its file's name */
    EXPECT_EQ(Run("-k Welcome a.yaml welcome.yaml").out, "PASS Welcome\n1 passed, 0 failed, 1 deselected\n");
    EXPECT_EQ(Run("-k welcome.y a.yaml welcome.yaml").out, "PASS Welcome\n1 passed, 0 failed, 1 deselected\n");
    EXPECT_EQ(Run("-k nothing a.yaml").out, "0 passed, 0 failed, 1 deselected\n");
    /* a scenario left out is not checked for its golden images either */
    Write("shot.yaml", "name: shot\nversion: 1\nsteps:\n  - take-screenshot: {compare-with: none.png}\n");
    const Result unselected = Run("-k Welcome welcome.yaml shot.yaml");
    EXPECT_EQ(unselected.status, 0);
    EXPECT_EQ(unselected.out, "PASS Welcome\n1 passed, 0 failed, 1 deselected\n");
}

TEST_F(Cli, JunitReportReadsBackAsXml)
{
    Shell("mkdir s");
    Write("s/a.yaml", FAILING);
    Write("s/w.yaml", WELCOME);
    Write("s/bad.yaml", "name: \"<&>\"\n");
    ASSERT_EQ(Run("--junit out/report.xml s").status, 1 + 1); /* the bad file wins: 2 */
    const char* check = R"(import sys, xml.etree.ElementTree as E
root = E.parse("out/report.xml").getroot()
suite = root.find("testsuite")
print(root.tag, suite.get("tests"), suite.get("failures"), suite.get("errors"))
for case in suite.findall("testcase"):
    kids = [k.tag for k in case]
    float(case.get("time"))
    print(case.get("classname"), case.get("name"), kids)
f = suite.find("testcase/failure")
print(f.get("message"))
print("|     Menu01     |  |     Menu00     |" in f.text)
)";
    Write("check.py", check);
    const Result parsed = Shell("/usr/bin/python3 check.py");
    EXPECT_EQ(parsed.err, "");
    EXPECT_EQ(parsed.out,
        "testsuites 3 1 1\n"
        "s.a Wrong menu ['failure']\n"
        "s.bad s/bad.yaml ['error']\n"
        "s.w Welcome []\n"
        "s/a.yaml:5: expect-lcd \"the next menu shows\" failed at t=0.000s\n"
        "True\n");

    /* an unwritable report is an error, and an old report stays whole */
    Shell("mkdir ro && echo old > ro/r.xml && chmod a-w ro");
    const Result unwritable = Run("--junit ro/r.xml s/w.yaml");
    Shell("chmod u+w ro");
    if (Slurp(m_dir + "/ro/r.xml") == "old\n") { /* root may write anywhere */
        EXPECT_EQ(unwritable.status, 2);
        EXPECT_NE(unwritable.err.find("ro/r.xml"), std::string::npos) << unwritable.err;
    }
}

TEST_F(Cli, TraceOfFailuresOnlyAndAsAnArtifact)
{
    Shell("mkdir s");
    Write("s/a.yaml", FAILING);
    Write("s/w.yaml", WELCOME);
    const Result result = Run("--trace-failed --artifacts art s");
    EXPECT_EQ(result.status, 1);
    const std::string trace = "t=0.000s press: ok\n"
                              "+----------------+\n|     Menu00     |\n|ok        cancel|\n+----------------+\n"
                              "t=0.000s expect-lcd: [\"     Menu01\", \"\"]  # the next menu shows\n"
                              "+----------------+\n|     Menu00     |\n|ok        cancel|\n+----------------+\n";
    EXPECT_EQ(result.out.substr(0, trace.size()), trace);
    EXPECT_EQ(result.out.find("Morvex"), std::string::npos) << "a passing scenario was traced";
    EXPECT_EQ(Slurp(m_dir + "/art/s/a.yaml.trace"), trace);
    EXPECT_FALSE(Exists("art/s/w.yaml.trace"));
}

TEST_F(Cli, ColourOnlyWhenAskedOrOnATerminal)
{
    Write("w.yaml", WELCOME);
    EXPECT_EQ(Run("w.yaml").out.substr(0, 4), "PASS"); /* not a terminal */
    EXPECT_EQ(Run("--color=always w.yaml", "NO_COLOR=1").out.substr(0, 14), "\033[32mPASS\033[0m ");
    EXPECT_EQ(Run("--color never w.yaml").out.substr(0, 4), "PASS");
    const Result terminal = Shell("script -qec '\"$RUN\" w.yaml' /dev/null; NO_COLOR=1 script -qec '\"$RUN\" w.yaml' "
                                  "/dev/null");
    if (terminal.status == 0) { /* script(1) gives it a terminal */
        EXPECT_EQ(terminal.out.substr(0, 9), "\033[32mPASS");
        EXPECT_NE(terminal.out.find("\nPASS Welcome"), std::string::npos) << terminal.out;
    }
}

TEST_F(Cli, WaitsStopAtTheFirstMatchAndTheEventListFollows)
{
    /* Parameter2 blanks its value on off-phase ticks: 20 shows at the
       second tick (0.600s); a wait for "21" that never comes takes its
       whole timeout. */
    const std::string head = "name: w\nversion: 1\nsteps:\n  - press: [ok, plus, ok]\n"
                             "  - wait-lcd: {lcd: [\"Parameter2:\", \"       20\"], timeout: 24h}\n"
                             "  - expect-lcd: [\"Parameter2:\", \"       20\"]\n"
                             "  - wait-text: {row: 1, col: 7, text: \"20\", timeout: 1ms}\n"
                             "  - tick: 1\n";
    Write("ok.yaml", head);
    Write("late.yaml",
        head
            + "  - wait-text: {row: 1, col: 7, text: \"21\", timeout: 700ms}\n    name: never\n"
              "  - press: cancel\n");
    const Result ok = Run("--trace ok.yaml");
    EXPECT_EQ(ok.status, 0);
    EXPECT_NE(
        ok.out.find("t=0.600s wait-lcd: {lcd: [\"Parameter2:\", \"       20\"], timeout: 24h}\n"), std::string::npos)
        << ok.out;
    EXPECT_NE(ok.out.find("t=0.600s wait-text: {row: 1, col: 7, text: \"20\", timeout: 1ms}\n"), std::string::npos);

    const Result late = Run("late.yaml");
    EXPECT_EQ(late.status, 1);
    EXPECT_EQ(late.out.substr(0, late.out.find('\n')),
        "late.yaml:9: wait-text \"never\" failed at t=1.600s after waiting 0.700s");
    EXPECT_NE(late.out.find("actual   \"  \"\n"), std::string::npos);
    /* the panel at the timeout is the off phase: the report also shows the
       distinct panels the wait saw, each at the time it first showed */
    const std::string seen = "seen while waiting (2 distinct panels):\n"
                             "t=0.900s            t=1.200s\n"
                             "+----------------+  +----------------+\n"
                             "|Parameter2:     |  |Parameter2:     |\n"
                             "|                |  |       20       |\n"
                             "+----------------+  +----------------+\n";
    EXPECT_NE(late.out.find(seen), std::string::npos) << late.out;

    /* the JUnit failure carries them too; an absolute path's classname
       starts with no dot */
    ASSERT_EQ(Run("--junit r.xml " + m_dir + "/late.yaml").status, 1);
    Write("check.py", R"(import xml.etree.ElementTree as E
case = E.parse("r.xml").getroot().find("testsuite/testcase")
print(case.get("classname")[0] != ".", case.get("classname").endswith(".late"))
print(case.find("failure").text.endswith(open("seen.txt").read()))
)");
    Write("seen.txt", seen);
    EXPECT_EQ(Shell("/usr/bin/python3 check.py").out, "True True\nTrue\n");

    /* keys 1 3 1, two ticks to the match, one tick, the two ticks of the
       700 ms a failed wait takes, then the key after it */
    EXPECT_EQ(Run("--emit-events late.yaml").out, "1, 3, 1, 128, 128, 128, 128, 128, 2,\n");
    const Result replay = Run("--replay late.yaml");
    EXPECT_EQ(replay.out.find("tick 0\n+----------------+\n|Parameter2:     |\n|       20"), std::string::npos);
    EXPECT_NE(replay.out.find("tick 1\n+----------------+\n|Parameter2:     |\n|       20"), std::string::npos);
}

} // namespace
