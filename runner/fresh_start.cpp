// A fork per scenario file: cheaper than a new process (nothing is loaded or
// linked again) and the only way to reset a firmware's statics that the
// runner knows nothing about. The child's result is its exit status; what
// else it hands back comes through a pipe.
#include "fresh_start.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cell_text.h"
#include "file_io.h"

namespace {

/* What a child exits with when it could not send its output. */
constexpr int UNSENT = 127;

/* In a child: its end of the pipe, for ParentPipe. */
int s_parentPipe = -1;

} // namespace

int InFreshChild(const std::function<int(std::string&)>& body, std::string& out, std::string& failure)
{
    /* Whatever is buffered would otherwise be written twice, once by each;
       and a stdout that has failed here is said to have failed from here. */
    std::fflush(stdout);
    StopIfStdoutFailed();
    std::fflush(stderr);
    int fds[2];
    if (pipe(fds) != 0) {
        failure = std::string("cannot start a fresh device: ") + std::strerror(errno);
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        failure = std::string("cannot start a fresh device: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        s_parentPipe = fds[1];
        ReportStdoutFailureAsStatus();
        std::string bytes;
        const int status = body(bytes);
        if (std::fflush(stdout) != 0)
            ExitStdoutFailed(errno);
        std::fflush(stderr);
        const bool sent = WriteAll(fds[1], bytes);
        _exit(sent ? status : UNSENT); /* no exit handlers: they are the parent's */
    }
    close(fds[1]);
    /* Read before waiting: a long output fills the pipe, and the child waits
       for it to be read. */
    std::string unread;
    const bool read = ReadToEnd(fds[0], out, unread, UINT64_MAX);
    const int readError = errno;
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            failure = std::string("lost the device running it: ") + std::strerror(errno);
            return -1;
        }
    }
    if (WIFSIGNALED(status)) {
        failure = "the device stopped on signal " + std::to_string(WTERMSIG(status)) + " ("
            + strsignal(WTERMSIG(status)) + ")";
        return -1;
    }
    if (WEXITSTATUS(status) >= STDOUT_FAILED_STATUS)
        ExitStdoutFailed(WEXITSTATUS(status) - STDOUT_FAILED_STATUS); /* the child's stdout is this one */
    if (!read || WEXITSTATUS(status) == UNSENT) {
        failure = std::string("lost what the device reported: ") + std::strerror(read ? EPIPE : readError);
        return -1;
    }
    return WEXITSTATUS(status);
}

int ParentPipe()
{
    return s_parentPipe;
}

/* The child streams the trace a step at a time, then sends the report and
   its length (8 bytes, native order) last: a device that dies on the way
   has sent what it traced, and no length. */
RunResult RunScenarioFresh(const Scenario& scenario, const RunOptions& options)
{
    std::string bytes;
    std::string failure;
    const int status = InFreshChild(
        [&scenario, &options](std::string& out) {
            RunOptions childOptions = options;
            if (options.traceText != nullptr) {
                childOptions.traceText = nullptr;
                childOptions.traceFd = ParentPipe();
            }
            const RunResult result = RunScenario(scenario, childOptions);
            const uint64_t length = result.report.size();
            out = result.report;
            out.append(reinterpret_cast<const char*>(&length), sizeof length);
            return static_cast<int>(result.outcome);
        },
        bytes, failure);
    uint64_t length = 0;
    if (status >= 0 && bytes.size() >= sizeof length)
        std::memcpy(&length, bytes.data() + bytes.size() - sizeof length, sizeof length);
    if (status >= 0
        && (status > static_cast<int>(RunOutcome::Broken) || bytes.size() < sizeof length
            || length > bytes.size() - sizeof length))
        failure = "the device stopped with status " + std::to_string(status);
    if (!failure.empty()) {
        if (options.traceText != nullptr)
            *options.traceText += bytes; /* all the device traced before it stopped */
        return {RunOutcome::Broken, OneLine(scenario.path) + ": " + failure + "\n"};
    }
    const size_t traced = bytes.size() - sizeof length - length;
    if (options.traceText != nullptr)
        options.traceText->append(bytes, 0, traced);
    return {static_cast<RunOutcome>(status), bytes.substr(traced, length)};
}
