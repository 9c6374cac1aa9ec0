// A firmware that does what a runner must survive (tests/firmware/
// adversary.cpp): every deed gives one verdict, the same lines on stdout and
// the same JUnit report, whether its file runs in the runner's own process
// (one file) or in a forked child (the isolated mode), and wherever the
// firmware does it: in MenuSetup or in a key's callback.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "cli_fixture.h"

namespace {

constexpr char SCENARIO[] = "name: Presses ok\nversion: 1\nsteps:\n  - tick: 1\n  - press: ok\n    name: the fault\n"
                            "  - expect-text: {row: 0, col: 0, text: adversary}\n";

struct Deed {
    const char* name;
    const char* key;   /* what a deed on the key ok makes the runner say before the verdict */
    const char* setup; /* the same in MenuSetup; null when it is the key's */
    bool passes;
};

/* The step of the key, or MenuSetup, past the time limit. */
constexpr char KEY_LATE[]
    = "f.yaml:5: press \"the fault\" did not end within 0.3s (--timeout); the device was stopped\n";
constexpr char SETUP_LATE[] = "f.yaml: MenuSetup did not end within 0.3s (--timeout); the device was stopped\n";

const Deed DEEDS[] = {
    {"sys-exit", "f.yaml: the device exited with status 0 before the run ended\n", nullptr, false},
    {"ignore-alarm", KEY_LATE, SETUP_LATE, false},
    {"cancel-alarm", KEY_LATE, SETUP_LATE, false},
    {"cancel-timer", KEY_LATE, SETUP_LATE, false},
    {"block-alarm", KEY_LATE, SETUP_LATE, false},
    {"stop", KEY_LATE, SETUP_LATE, false},
    {"term-group", "f.yaml: the device stopped on signal 15 (Terminated)\n", nullptr, false},
    {"term", "f.yaml: the device stopped on signal 15 (Terminated)\n", nullptr, false},
    {"kill", "f.yaml: the device stopped on signal 9 (Killed)\n", nullptr, false},
    {"sigsys", "f.yaml: the device stopped on signal 31 (Bad system call)\n", nullptr, false},
    /* the program it became prints a line of its own, marked as the firmware's */
    {"exec", "stdout| PASS Presses ok\nf.yaml: the device exited with status 0 before the run ended\n", nullptr, false},
    {"chdir", "", nullptr, true},
    {"umask", "", nullptr, true},
    {"fork", "", nullptr, true}, /* refused: a device is one process */
    {"close-stdout", "", nullptr, true},
};

std::string Expected(const char* said, bool passes)
{
    return std::string(said)
        + (passes ? "PASS Presses ok\n1 passed, 0 failed\n" : "ERROR Presses ok\n0 passed, 0 failed, 1 error\n");
}

bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(Cli, AFirmwareGetsOneVerdictInProcessOrForked)
{
    const mode_t mask = umask(0);
    umask(mask);
    Write("f.yaml", SCENARIO);
    for (const Deed& deed : DEEDS) {
        for (const char* at : {"key", "setup"}) {
            const std::string said = std::string(at) == "setup" && deed.setup != nullptr ? deed.setup : deed.key;
            for (const char* path : {"", "BRELLIX_RUN_ISOLATED=1"}) {
                const std::string where = std::string(deed.name) + " in " + at + (*path != 0 ? ", forked" : "");
                std::remove((m_dir + "/r.xml").c_str());
                const Result result = Run("--timeout 0.3 --junit r.xml f.yaml",
                    std::string(path) + " ADVERSARY=" + deed.name + " ADVERSARY_AT=" + at);
                EXPECT_EQ(result.status, deed.passes ? 0 : 2) << where;
                EXPECT_EQ(result.out, Expected(said.c_str(), deed.passes)) << where;
                const std::string report = Slurp(m_dir + "/r.xml");
                EXPECT_TRUE(Holds(report,
                    deed.passes ? "tests=\"1\" failures=\"0\" errors=\"0\""
                                : "tests=\"1\" failures=\"0\" errors=\"1\""))
                    << where << report;
                struct stat info { };
                EXPECT_EQ(stat((m_dir + "/r.xml").c_str(), &info), 0) << where; /* here, not where it went */
                EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask) << where; /* the runner's mask, not the firmware's */
            }
        }
    }
}

TEST_F(Cli, AFirmwaresOwnOutputNeverPassesForAVerdict)
{
    Write("f.yaml", SCENARIO);
    for (const char* path : {"", "BRELLIX_RUN_ISOLATED=1"}) {
        const Result result = Run("f.yaml", std::string(path) + " ADVERSARY=print");
        EXPECT_EQ(result.status, 0) << path;
        std::string expected;
        for (int i = 0; i < 2000; ++i)
            expected += "stdout| PASS x" + std::to_string(i) + "\n";
        EXPECT_EQ(result.out, expected + "PASS Presses ok\n1 passed, 0 failed\n") << path;
    }
}
