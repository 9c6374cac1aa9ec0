// What brellix-run reads and where its output goes: only regular files of
// bounded size are read, running out of memory is an error like any other,
// and output that cannot be written is never a success.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"

namespace {

TEST_F(Cli, OnlyRegularFilesOfBoundedSizeAreRead)
{
    const struct {
        const char* setUp;
        const char* file;
        const char* error;
    } refused[] = {
        {"mkfifo fifo.yaml", "fifo.yaml", "fifo.yaml: cannot read: a FIFO, not a regular file\n"},
        {"true", "/dev/zero", "/dev/zero: cannot read: a device, not a regular file\n"},
        {"ln -s /dev/urandom random.yaml", "random.yaml", "random.yaml: cannot read: a device, not a regular file\n"},
        {"mkdir folder.yaml", "folder.yaml", "brellix-run: folder.yaml: no scenario (*.yaml, *.yml) in this folder\n"},
        {"truncate -s 257M big.yaml", "big.yaml",
            "big.yaml: cannot read: larger than 256 MiB, the most brellix-run reads\n"},
    };
    for (const auto& file : refused) {
        /* timeout: a FIFO that is waited on must fail the test, not hang it */
        const Result result = Shell(std::string(file.setUp) + " && timeout 10 \"$RUN\" " + file.file);
        EXPECT_EQ(result.status, 2) << file.file;
        EXPECT_EQ(result.err, file.error);
        /* a folder is refused before anything runs, a file counted as an error */
        EXPECT_EQ(result.out, result.err.rfind("brellix-run:", 0) == 0 ? "" : "0 passed, 0 failed, 1 error\n");
    }
}

TEST_F(Cli, RunningOutOfMemoryIsAnErrorNotAnAbort)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any memory limit leaves";
#else
    /* 3,000,000 steps are within the size bound, and their 96 MB of step
       records not within 60 MB of address space. */
    const Result result = Shell("(printf \"name: m\\nversion: 1\\nsteps:\\n\"; yes \"  - tick: 1\" | head -n 3000000) "
                                ">many.yaml && ulimit -v 60000 && \"$RUN\" many.yaml");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "many.yaml: out of memory\n");
#endif
}

TEST_F(Cli, OutputThatCannotBeWrittenIsExitTwoWithOneLine)
{
    Write("long.yaml", "name: Long\nversion: 1\nsteps:\n  - delay: 24h\n  - press: ok\n");
    const struct {
        const char* label;
        const char* script;
        const char* reason;
    } sinks[] = {
        {"events to a full disk", "\"$RUN\" --emit-events long.yaml >/dev/full", "No space left on device"},
        {"trace to a full disk", "\"$RUN\" --trace long.yaml >/dev/full", "No space left on device"},
        {"PASS to a closed stdout", "\"$RUN\" long.yaml >&-", "Bad file descriptor"},
        /* each file in a child of its own: still one line, said once */
        {"several traces to a full disk", "\"$RUN\" --trace long.yaml long.yaml >/dev/full", "No space left on device"},
        {"several PASS to a closed stdout", "\"$RUN\" long.yaml long.yaml >&-", "Bad file descriptor"},
        /* The status comes through a file: the pipeline's own is head's. */
        {"replay into a closed pipe, SIGPIPE ignored",
            "trap \"\" PIPE; { \"$RUN\" --replay long.yaml; echo $? >status; } | head -c 1 >/dev/null; "
            "exit $(cat status)",
            "Broken pipe"},
    };
    for (const auto& sink : sinks) {
        const Result result = Shell(sink.script);
        EXPECT_EQ(result.status, 2) << sink.label;
        EXPECT_EQ(result.err, std::string("brellix-run: cannot write the output: ") + sink.reason + "\n") << sink.label;
    }
}

} // namespace
