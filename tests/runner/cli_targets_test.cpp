// What brellix-run writes and says: never over a device, a FIFO, a folder or
// a file the run reads; a report any XML parser takes whatever the names
// hold; one artifact per input; messages that cannot steer the terminal;
// and the program named as it was started.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cli_fixture.h"
#include "scenario/scenario_paths.h"
#include "scenario/scenario_run.h"

namespace {

// Readable but wrong about the panel, so a run of it ends with status 1, not 2, and leaves a
// failure to trace.
constexpr char FAILING[] = "name: Wrong\nversion: 1\nsteps:\n  - expect-lcd: [\"nothing\", \"\"]\n";

TEST_F(Cli, ReportTargetsThatMayNotBeReplacedAreRefusedBeforeAnythingRuns)
{
    // The compare-with step makes golden.png an input of the run although the command line never
    // names it. WELCOME ends inside its list of steps, so the line appended here is one more step.
    Write("s.yaml", std::string(WELCOME) + "  - take-screenshot: {compare-with: golden.png}\n");
    Write("golden.png", "an image\n");
    const struct {
        const char* setUp;
        const char* target;
        const char* why;
    } refused[] = {
        {"true", "/dev/null", "a device, not a regular file"},
        {"mkfifo fifo.xml", "fifo.xml", "a FIFO, not a regular file"},
        {"mkdir folder.xml", "folder.xml", "a folder, not a regular file"},
        {"true", "s.yaml", "it is a file this run reads"},
        {"true", "./golden.png", "it is a file this run reads"},
        {"ln -s s.yaml link.xml", "link.xml", "it is a file this run reads"},
        {"ln s.yaml hard.xml", "hard.xml", "it is a file this run reads"},
    };
    for (const char* report : {"--junit", "--report"}) {
        for (const auto& target : refused) {
            // The names are cleared first because mkfifo, mkdir and ln fail on one left by an
            // earlier row. The runner's status goes through a file, since the script's own exit
            // status is that of ls.
            const Result result = Shell(std::string("rm -rf fifo.xml folder.xml link.xml hard.xml && ") + target.setUp
                + " && timeout 10 \"$RUN\" " + report + " " + target.target
                + " s.yaml; echo $? >status; ls -l /dev/null >>status");
            const std::string status = Slurp(m_dir + "/status");
            // The runner's exit status, then the first letter of the ls line: "c" while /dev/null
            // is still a character device, "-" had a report replaced it with a regular file.
            EXPECT_EQ(status.substr(0, 3), "2\nc") << report << " " << target.target << ": " << status;
            EXPECT_EQ(result.err, std::string("brellix-run: cannot write ") + target.target + ": " + target.why + "\n");
            EXPECT_EQ(result.out, "") << "something ran before " << report << " " << target.target << " was refused";
        }
    }
    // Both links lead to s.yaml, so a report written through either of them would show here.
    EXPECT_EQ(Slurp(m_dir + "/s.yaml").substr(0, 13), "name: Welcome");
    EXPECT_EQ(Slurp(m_dir + "/golden.png"), "an image\n");
}

TEST_F(Cli, TwoReportsIntoOneFileAreRefusedBeforeAnythingRuns)
{
    Write("s.yaml", WELCOME);
    Write("r.xml", "old\n");
    // Two spellings of one file: comparing the arguments as text would miss it. The later option
    // is the one refused, under the name it was given.
    const Result result = Run("--junit r.xml --report ./r.xml s.yaml");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "brellix-run: cannot write ./r.xml: another report of this run goes there\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Slurp(m_dir + "/r.xml"), "old\n");
}

TEST_F(Cli, AReportThatCannotBeWrittenAtTheEndIsExitTwo)
{
    std::string files;
    // Eight test cases carry the report past the limit, while the count on stdout is only 19
    // bytes. XFSZ is ignored in the script because the signal would otherwise kill the runner at
    // the limit instead of letting the write fail.
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        Write(std::string(name) + ".yaml", WELCOME);
        files += std::string(" ") + name + ".yaml";
    }
    Write("r.xml", "old\n");
    /* a file size limit of 512 bytes: the report is larger, the count on
       stdout is not; the write fails as on a full disk */
    const Result result = Shell("trap \"\" XFSZ; ulimit -f 1 && \"$RUN\" -q --junit r.xml" + files);
    // Every scenario passed, so the 2 can only come from the report.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "8 passed, 0 failed\n");
    EXPECT_EQ(result.err, "brellix-run: cannot write r.xml: File too large\n");
    EXPECT_EQ(Slurp(m_dir + "/r.xml"), "old\n");
}

TEST_F(Cli, SaveToTargetsThatMayNotBeReplacedAreFaultsOfTheScenario)
{
    Shell("mkdir shot.png");
    Write("g.png", "golden\n");
    const struct {
        const char* steps;
        const char* error;
    } refused[] = {
        {"  - take-screenshot: {save-to: shot.png}\n",
            "s.yaml:4:5: cannot write ./shot.png: a folder, not a regular file"},
        {"  - take-screenshot: {compare-with: g.png}\n  - take-screenshot: {save-to: g.png}\n",
            "s.yaml:5:5: cannot write ./g.png: it is a file this run reads"},
    };
    for (const auto& scenario : refused) {
        Write("s.yaml", std::string("name: s\nversion: 1\nsteps:\n") + scenario.steps);
        const Result result = Run("./s.yaml");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, std::string(".") + "/" + scenario.error + "\n");
        // Unlike a refused report target, which leaves stdout empty, this counts as an error of
        // the one scenario and the run still prints its count.
        EXPECT_EQ(result.out, "0 passed, 0 failed, 1 error\n");
    }
    EXPECT_EQ(Slurp(m_dir + "/g.png"), "golden\n");
}

TEST_F(Cli, ReportIsValidXmlWhateverTheNamesHold)
{
    /* names with what XML 1.0 forbids, through YAML escapes and raw bytes in
       file names */
    Write("a.yaml",
        "name: \"bell\\a U+FFFE\\uFFFE U+FFFF\\uFFFF nel\\x85 ls\\u2028\"\nversion: 1\nsteps:\n"
        "  - expect-lcd: [\"nothing\", \"\"]\n");
    // A byte that is never valid in UTF-8, a control character, and the UTF-8 form of U+FFFE.
    Write("bad\xFF\x01\xEF\xBF\xBE.yaml", "name: x\n");
    // The glob passes the raw bytes to the runner without spelling them in the script.
    const Result result = Shell("\"$RUN\" --junit r.xml a.yaml bad*.yaml");
    EXPECT_EQ(result.status, 2);
    // Written as a file because Shell puts its script in single quotes, which the Python text
    // itself contains.
    Write("check.py",
        "import xml.dom.minidom as M\n"
        "d = M.parse('r.xml')\n"
        "for c in d.getElementsByTagName('testcase'): print(c.getAttribute('name'))\n");
    const Result parsed = Shell("/usr/bin/python3 check.py");
    // The parser raises on malformed XML and Python prints the traceback to stderr, so an empty
    // stderr means the report parsed.
    EXPECT_EQ(parsed.err, "");
    EXPECT_EQ(parsed.out,
        "bell\\x07 U+FFFE\\uFFFE U+FFFF\\uFFFF nel\\u0085 ls\\u2028\n"
        "bad\\xFF\\x01\\uFFFE.yaml\n");
}

TEST_F(Cli, ArtifactsOfDifferentInputsNeverMeet)
{
    Shell("mkdir -p d/sub __");
    Write("d/a.yaml", FAILING);
    // Differs from a.yaml only in its extension, so the trace's name has to keep the extension.
    Write("d/a.yml", std::string(FAILING) + "  # the other one\n");
    Write("__/x.yaml", FAILING);
    Write("x.yaml", std::string(FAILING) + "  # beside d\n");
    const Result result = Shell("cd d/sub && \"$RUN\" --artifacts ../../art ../a.yaml ../a.yml ../../x.yaml "
                                "../../__/x.yaml");
    EXPECT_EQ(result.status, 1);
    // A ".." becomes "_up", and a name that starts with an underscore gains one more ("__" becomes
    // "___"), so a real folder cannot pass for a replaced "..".
    const std::string traces[]
        = {"art/_up/a.yaml.trace", "art/_up/a.yml.trace", "art/_up/_up/x.yaml.trace", "art/_up/_up/___/x.yaml.trace"};
    for (const std::string& trace : traces)
        EXPECT_TRUE(Exists(trace)) << trace;

    /* every reading of stdin, any spelling of a path, lands on its own name */
    std::set<std::string> paths;
    // The set drops duplicates: 8 paths here, 2 readings of stdin and 1 file named "_stdin" make
    // 11 only if no two share a name.
    for (const char* path : {"../x", "__/x", "_up/x", "/x", "_root/x", "x", "_x", "__x"})
        paths.insert(ArtifactPath("art", path));
    for (size_t reading = 1; reading <= 2; ++reading)
        paths.insert(TraceArtifactPath("art", STDIN_NAME, reading));
    paths.insert(TraceArtifactPath("art", "_stdin", 1));
    EXPECT_EQ(paths.size(), 11u);
    EXPECT_EQ(TraceArtifactPath("art", STDIN_NAME, 2), "art/_stdin-2.trace");
}

TEST_F(Cli, AStoppedDeviceIsAnErrorWithItsPathEscapedAndWhatItTraced)
{
    /* a copy of the runner beside a screenshot module that kills the device */
    Shell("cp \"$RUN\" run && cp '" STOPPING_SHOT_MODULE "' brellix_screenshot.so");
    // ESC ]0; up to BEL is the sequence that sets a terminal's title; the newline would split a
    // message in two if printed raw.
    const std::string name = "esc\033]0;title\007\nnext.yaml";
    Write(name, "name: Shot\nversion: 1\nsteps:\n  - press: ok\n  - take-screenshot: {save-to: s.png}\n");
    const Result result = Shell("./run --trace-failed --junit r.xml esc*");
    EXPECT_EQ(result.status, 2);
    const std::string path = "esc\\x1B]0;title\\x07\\x0Anext.yaml";
    const std::string frame = "+----------------+\n|     Menu00     |\n|ok        cancel|\n+----------------+\n";
    // The step that killed the device is traced too, with the panel as it stood, before the error
    // line. The trace has to outlive the device for this.
    EXPECT_EQ(result.out,
        "t=0.000s press: ok\n" + frame + "t=0.000s take-screenshot: {save-to: s.png}\n" + frame + path
            + ": the device stopped on signal 9 (Killed)\nERROR Shot\n0 passed, 0 failed, 1 error\n");
    EXPECT_NE(Slurp(m_dir + "/r.xml").find("<error message=\"" + path + ": the device stopped on signal 9"),
        std::string::npos);
}

TEST_F(Cli, MessagesNameTheProgramAsItWasStarted)
{
    Write("w.yaml", WELCOME);
    // Only the name differs, the program is the same, so the expected texts must come from how it
    // was called, without the "./".
    Shell("ln -s \"$RUN\" fan-run");
    EXPECT_EQ(Shell("./fan-run --help").out.substr(0, 30), "Usage: fan-run [OPTIONS] PATH.");
    EXPECT_EQ(Shell("./fan-run --version").out.substr(0, 8), "fan-run ");
    EXPECT_EQ(Shell("./fan-run --colour").err, "fan-run: unknown option '--colour'\nTry 'fan-run --help'.\n");
    EXPECT_EQ(Shell("./fan-run w.yaml >/dev/full").err, "fan-run: cannot write the output: No space left on device\n");
    EXPECT_EQ(Shell("./fan-run --junit /dev/null w.yaml").err,
        "fan-run: cannot write /dev/null: a device, not a regular file\n");
    Shell("./fan-run --junit r.xml w.yaml");
    EXPECT_NE(Slurp(m_dir + "/r.xml").find("<testsuite name=\"fan-run\""), std::string::npos);
}

} // namespace
