// A fork per scenario file: cheaper than a new process (nothing is loaded or
// linked again) and the only way to reset a firmware's statics that the
// runner knows nothing about. The child sends what it hands back through a
// pipe and ends it with a trailer: its result, or that its stdout failed.
// Its exit status is only ever checked to be 0, since a firmware may exit()
// with any status.
#include "runner/fresh_start.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "scenario/cell_text.h"
#include "scenario/file_io.h"
#include "scenario/step_walk.h"

namespace {

/* The last bytes a child sends: a value, a mark no stream of a firmware's
   trace ends with by chance, and what the value is. What comes before the
   trailer is what the child streamed and what its body handed back. */
struct Trailer {
    int32_t value; /* the body's result, or the errno of a failed stdout */
    char mark[7];
    char tag;
};
constexpr char TRAILER_MARK[7] = {'\0', 'b', 'r', 'x', 'e', 'n', 'd'};
constexpr char RESULT_TAG = 'R';
constexpr char STDOUT_FAILED_TAG = 'O';
constexpr uint32_t POWER_ON = UINT32_MAX; /* the step note before the first step: MenuSetup's time */

int s_parentFd = -1;               /* in a child: the pipe to the runner */
volatile sig_atomic_t s_child = 0; /* in the runner: the child running now, 0 for none */

using Clock = std::chrono::steady_clock;

/* The step a child is in, where its runner can read it after stopping it:
   mapped once, before the first fork, and shared by every child. */
std::atomic<uint32_t>* StepNote()
{
    static std::atomic<uint32_t>* const note = []() -> std::atomic<uint32_t>* {
        void* shared
            = mmap(nullptr, sizeof(std::atomic<uint32_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return shared == MAP_FAILED ? nullptr : new (shared) std::atomic<uint32_t>(POWER_ON);
    }();
    return note;
}

bool SendTrailer(int fd, int32_t value, char tag)
{
    Trailer trailer = {value, {}, tag};
    std::memcpy(trailer.mark, TRAILER_MARK, sizeof trailer.mark);
    return WriteAll(fd, {reinterpret_cast<const char*>(&trailer), sizeof trailer});
}

/* The trailer bytes ends with, if they end with one. */
bool TakeTrailer(std::string& bytes, Trailer& trailer)
{
    if (bytes.size() < sizeof trailer)
        return false;
    std::memcpy(&trailer, bytes.data() + bytes.size() - sizeof trailer, sizeof trailer);
    if (std::memcmp(trailer.mark, TRAILER_MARK, sizeof trailer.mark) != 0
        || (trailer.tag != RESULT_TAG && trailer.tag != STDOUT_FAILED_TAG))
        return false;
    bytes.resize(bytes.size() - sizeof trailer);
    return true;
}

void SendStdoutFailure(int error)
{
    SendTrailer(s_parentFd, error, STDOUT_FAILED_TAG);
    _exit(0);
}

/* The runner ended by a signal: its child's group first, then itself, by
   the same signal (the handler is reset as it is entered). */
void EndWithChild(int signal)
{
    const pid_t child = s_child;
    if (child > 0)
        kill(-child, SIGKILL);
    raise(signal);
}

void EndChildOnSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action = {};
        if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
            continue; /* ignored, by nohup say: so it stays */
        action = {};
        action.sa_handler = EndWithChild;
        sigemptyset(&action.sa_mask);
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        sigaction(signal, &action, nullptr);
    }
}

[[noreturn]] void RunChild(pid_t runner, int fd, const std::function<int(std::string&)>& body)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL); /* a runner killed outright takes its child too */
    if (getppid() != runner)
        _exit(1); /* it ended before the line above */
    setpgid(0, 0);
    s_parentFd = fd;
    ReportStdoutFailureTo(SendStdoutFailure);
    NoteStepsIn(StepNote());
    std::string bytes;
    const int32_t status = body(bytes);
    if (std::fflush(stdout) != 0)
        ExitStdoutFailed(errno);
    std::fflush(stderr);
    const bool sent = WriteAll(fd, bytes) && SendTrailer(fd, status, RESULT_TAG);
    _exit(sent ? 0 : 1); /* no exit handlers: they are the parent's */
}

enum class Ended { Closed, TimedOut, Failed };

/* What fd holds, to its end or to the deadline. */
Ended ReadUntil(int fd, std::string& bytes, Clock::time_point deadline)
{
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Ended::TimedOut;
        pollfd watch = {fd, POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR)
            return Ended::Failed;
        if (ready <= 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            return Ended::Closed;
        if (got < 0 && errno != EINTR)
            return Ended::Failed;
        if (got > 0)
            bytes.append(buffer, static_cast<size_t>(got));
    }
}

/* "a.yaml:7: press "its name" did not end within 0.5s (--timeout); the
   device was stopped", as a failed step is named; MenuSetup before the
   first step. */
std::string TimeoutLine(const Scenario& scenario, const std::atomic<uint32_t>* note, double timeout)
{
    char limit[128];
    std::snprintf(limit, sizeof limit, " did not end within %gs (--timeout); the device was stopped", timeout);
    const std::string path = OneLine(scenario.path);
    const uint32_t index = note != nullptr ? note->load(std::memory_order_relaxed) : POWER_ON;
    if (index == POWER_ON)
        return path + ": MenuSetup" + limit;
    if (index >= scenario.steps.size())
        return path + ": the run after its last step" + limit;
    const Step& step = scenario.steps[index];
    std::string line = path + ":" + std::to_string(step.line) + ": " + CommandOf(step.kind);
    if (!scenario.Name(step).empty())
        line += " \"" + OneLine(scenario.Name(step)) + "\"";
    return line + limit;
}

} // namespace

int InFreshChild(const Scenario& scenario, double timeout, const std::function<int(std::string&)>& body,
    std::string& out, std::string& failure)
{
    const std::string path = OneLine(scenario.path);
    /* Whatever is buffered would otherwise be written twice, once by each;
       and a stdout that has failed here is said to have failed from here. */
    std::fflush(stdout);
    StopIfStdoutFailed();
    std::fflush(stderr);
    EndChildOnSignals();
    std::atomic<uint32_t>* const note = StepNote();
    if (note != nullptr)
        note->store(POWER_ON, std::memory_order_relaxed);
    const Clock::time_point deadline
        = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    int fds[2];
    if (pipe(fds) != 0) {
        failure = path + ": cannot start a fresh device: " + std::strerror(errno);
        return -1;
    }
    const pid_t runner = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        failure = path + ": cannot start a fresh device: " + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        RunChild(runner, fds[1], body);
    }
    setpgid(pid, pid); /* as the child does: whichever runs first */
    s_child = pid;
    close(fds[1]);
    /* Read before waiting: a long output fills the pipe, and the child waits
       for it to be read. */
    std::string bytes;
    const Ended ended = ReadUntil(fds[0], bytes, deadline);
    const int readError = errno;
    close(fds[0]);
    if (ended != Ended::Closed) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL); /* should its group not be made yet */
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            s_child = 0;
            failure = path + ": lost the device running it: " + std::strerror(errno);
            return -1;
        }
    }
    s_child = 0;
    Trailer trailer = {};
    const bool endedWell = TakeTrailer(bytes, trailer);
    if (endedWell && trailer.tag == STDOUT_FAILED_TAG)
        ExitStdoutFailed(trailer.value); /* the child's stdout is this one */
    out = std::move(bytes);              /* all of it, even from a child that stopped dead */
    if (ended == Ended::TimedOut)
        failure = TimeoutLine(scenario, note, timeout);
    else if (WIFSIGNALED(status))
        failure = path + ": the device stopped on signal " + std::to_string(WTERMSIG(status)) + " ("
            + strsignal(WTERMSIG(status)) + ")";
    else if (ended == Ended::Failed)
        failure = path + ": lost what the device reported: " + std::strerror(readError);
    else if (WEXITSTATUS(status) != 0 || !endedWell || trailer.tag != RESULT_TAG)
        failure
            = path + ": the device exited with status " + std::to_string(WEXITSTATUS(status)) + " before the run ended";
    if (!failure.empty())
        return ended == Ended::TimedOut ? CHILD_TIMED_OUT : CHILD_LOST;
    return trailer.value;
}

int ParentPipe()
{
    return s_parentFd;
}

/* The child streams the trace a step at a time, then sends the report and
   its length (8 bytes, native order) last: a device that dies on the way
   has sent what it traced, and no length. */
RunResult RunScenarioFresh(const Scenario& scenario, const RunOptions& options)
{
    std::string bytes;
    std::string failure;
    const int status = InFreshChild(
        scenario, options.timeout,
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
        failure = OneLine(scenario.path) + ": the device stopped with status " + std::to_string(status);
    if (!failure.empty()) {
        if (options.traceText != nullptr)
            *options.traceText += bytes; /* all the device traced before it stopped */
        return {RunOutcome::Broken, failure + "\n", true, status == CHILD_TIMED_OUT};
    }
    const size_t traced = bytes.size() - sizeof length - length;
    if (options.traceText != nullptr)
        options.traceText->append(bytes, 0, traced);
    return {static_cast<RunOutcome>(status), bytes.substr(traced, length)};
}
