// A fork per scenario file: cheaper than a new process (nothing is loaded or
// linked again) and the only way to reset a firmware's statics that the
// runner knows nothing about. The child speaks to its parent in messages on
// a pipe of its own (a tag, a length, the bytes), the last one its result;
// the firmware's stdout is a second pipe, read as lines. The child's exit
// status is only ever checked to be 0, since a firmware may exit() with any
// status.
#include "runner/fresh_start.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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
#include <vector>

#include "scenario/cell_text.h"
#include "scenario/file_io.h"
#include "scenario/step_checks.h"
#include "scenario/step_runner.h"

namespace {

constexpr char RESULT_TAG = 'R';          /* the last message: the body's status, then its bytes */
constexpr char STEP_TAG = 'S';            /* a step ended */
constexpr char FAILED_TAG = 'F';          /* what a step checked did not hold */
constexpr char PANEL_TAG = 'P';           /* the panel changed */
constexpr char SEEN_TAG = 'W';            /* what a failed wait saw */
constexpr size_t DEVICE_LINE_MAX = 4096;  /* a longer line is cut into lines of this size */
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

/* Values into bytes and back, for the messages: the child is a fork of the
   parent, so both read the same layout. */
class Wire {
public:
    template <class T> void Put(const T& value) { m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void PutText(std::string_view text)
    {
        Put(static_cast<uint64_t>(text.size()));
        m_bytes.append(text);
    }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

class WireReader {
public:
    explicit WireReader(std::string_view bytes)
        : m_bytes(bytes)
    { }
    template <class T> bool Get(T& value)
    {
        if (m_bytes.size() - m_at < sizeof value)
            return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    bool GetText(std::string& text)
    {
        uint64_t size = 0;
        if (!Get(size) || size > m_bytes.size() - m_at)
            return false;
        text.assign(m_bytes.substr(m_at, size));
        m_at += size;
        return true;
    }

private:
    std::string_view m_bytes;
    size_t m_at = 0;
};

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

bool SendMessage(int fd, char tag, std::string_view payload)
{
    std::string frame(1, tag);
    const auto size = static_cast<uint32_t>(payload.size());
    frame.append(reinterpret_cast<const char*>(&size), sizeof size);
    frame.append(payload);
    return WriteAll(fd, frame);
}

/* A device is one process: a firmware's fork would run the rest of the
   scenario twice, and both would report. A copy of the process is refused
   (EPERM, as a system out of them would say); what shares its memory, a
   thread or a child that only starts another program (vfork, posix_spawn),
   never runs the scenario again and is left alone, as are the sanitizers'
   own helpers. */
void RefuseNewProcesses()
{
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    constexpr uint32_t arch = AUDIT_ARCH_X86_64;
#else
    constexpr uint32_t arch = AUDIT_ARCH_AARCH64;
#endif
    constexpr uint32_t refuse = SECCOMP_RET_ERRNO | EPERM;
#if defined(__x86_64__)
    constexpr uint8_t forks = 1; /* fork, between a clone of the memory and the end */
#else
    constexpr uint8_t forks = 0;
#endif
    sock_filter program[]
        = { BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
              BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
              BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
              BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
              /* clone3 hides its flags in memory: said to be missing, the C
                 library falls back to clone, whose flags can be read */
              BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1),
              BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
              BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 2),
              BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)),
              BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_VM, forks, forks + 1), /* the same memory: allowed */
#if defined(__x86_64__)
              BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fork, 1, 0),
#endif
              BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
              BPF_STMT(BPF_RET | BPF_K, refuse),
          };
    sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    /* Without it the child still runs, as it always could. */
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter);
#endif
}

[[noreturn]] void RunChild(pid_t runner, int fd, int stdoutFd, const std::function<int(std::string&)>& body)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL); /* a runner killed outright takes its child too */
    if (getppid() != runner)
        _exit(1); /* it ended before the line above */
    setpgid(0, 0);
    /* The firmware's stdout is its own pipe; nothing of the runner's goes
       there, so nothing the firmware prints can pass for the runner's. */
    if (dup2(stdoutFd, STDOUT_FILENO) < 0)
        _exit(1);
    close(stdoutFd);
    setvbuf(stdout, nullptr, _IOLBF, 0); /* line by line, in step with the messages */
    RefuseNewProcesses();
    s_parentFd = fd;
    NoteStepsIn(StepNote());
    std::string bytes;
    const int32_t status = body(bytes);
    std::fflush(stdout);
    std::fflush(stderr);
    std::string result(reinterpret_cast<const char*>(&status), sizeof status);
    result += bytes;
    _exit(SendMessage(fd, RESULT_TAG, result) ? 0 : 1); /* no exit handlers: they are the parent's */
}

/* Lines out of what a pipe brings, each handed on once whole. */
class LineSplitter {
public:
    explicit LineSplitter(const DeviceLines& lines)
        : m_lines(lines)
    { }
    void Add(const char* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            if (bytes[i] == '\n' || m_line.size() == DEVICE_LINE_MAX) {
                m_lines(m_line);
                m_line.clear();
                if (bytes[i] == '\n')
                    continue;
            }
            m_line += bytes[i];
        }
    }
    void End()
    {
        if (!m_line.empty())
            m_lines(m_line);
        m_line.clear();
    }

private:
    const DeviceLines& m_lines;
    std::string m_line;
};

/* Whole messages off the front of bytes, each to messages; the result's
   payload, once it came, into result. */
void TakeMessages(std::string& bytes, const ChildMessages& messages, std::string& result, bool& resulted)
{
    size_t at = 0;
    for (;;) {
        uint32_t size = 0;
        if (bytes.size() - at < 1 + sizeof size)
            break;
        std::memcpy(&size, bytes.data() + at + 1, sizeof size);
        if (bytes.size() - at - 1 - sizeof size < size)
            break;
        const char tag = bytes[at];
        const std::string_view payload(bytes.data() + at + 1 + sizeof size, size);
        if (tag == RESULT_TAG) {
            result.assign(payload);
            resulted = true;
        } else if (messages) {
            messages(tag, payload);
        }
        at += 1 + sizeof size + size;
    }
    bytes.erase(0, at);
}

enum class Ended { Closed, TimedOut, Failed };

/* What the child sends and prints, until both its pipes are closed (the
   child, or a program it became, has ended) or the deadline. */
Ended ReadChild(int fd, int stdoutFd, Clock::time_point deadline, const ChildMessages& messages, LineSplitter& lines,
    std::string& result, bool& resulted)
{
    char buffer[65536];
    std::string pending;
    bool stdoutOpen = true;
    bool messagesOpen = true;
    Ended ended = Ended::Closed;
    while (stdoutOpen || messagesOpen) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            ended = Ended::TimedOut;
            break;
        }
        pollfd watch[2] = {};
        nfds_t count = 0;
        if (stdoutOpen)
            watch[count++] = {stdoutFd, POLLIN, 0};
        if (messagesOpen)
            watch[count++] = {fd, POLLIN, 0};
        const int ready = poll(watch, count, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR) {
            ended = Ended::Failed;
            break;
        }
        if (ready <= 0)
            continue;
        /* The firmware's lines first: what it printed before a message
           reached its pipe before the message reached its own. */
        if (stdoutOpen && (watch[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t got = read(stdoutFd, buffer, sizeof buffer);
            if (got > 0)
                lines.Add(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EINTR)
                stdoutOpen = false;
        }
        const pollfd& message = watch[count - 1];
        if (!messagesOpen || (message.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) {
            messagesOpen = false;
        } else if (got < 0 && errno != EINTR) {
            ended = Ended::Failed;
            break;
        } else if (got > 0) {
            pending.append(buffer, static_cast<size_t>(got));
            TakeMessages(pending, messages, result, resulted);
        }
    }
    lines.End();
    return ended;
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
    return StepPlace(scenario, scenario.steps[index]) + limit;
}

/* Tells the parent of steps and the panel, as far as its observer asks. */
class RelayObserver : public RunObserver {
public:
    RelayObserver(bool steps, bool panels)
        : m_steps(steps)
        , m_panels(panels)
    { }
    bool WantsSteps() const override { return m_steps; }
    bool WantsPanels() const override { return m_panels; }
    void StepEnded(const Scenario& scenario, const StepEnd& end) override
    {
        (void)scenario;
        Wire wire;
        wire.Put(end.index);
        wire.Put(end.ns);
        wire.PutText(end.at);
        wire.Put(end.panel);
        SendToParent(STEP_TAG, wire.Bytes());
    }
    void StepFailed(const Scenario& scenario, uint32_t index, const std::string& failure) override
    {
        (void)scenario;
        Wire wire;
        wire.Put(index);
        wire.PutText(failure);
        SendToParent(FAILED_TAG, wire.Bytes());
    }
    void WaitFailed(const Scenario& scenario, uint32_t index, const std::vector<SeenPanel>& seen, bool more) override
    {
        (void)scenario;
        Wire wire;
        wire.Put(index);
        wire.Put(more);
        for (const SeenPanel& panel : seen) {
            wire.Put(panel.ns);
            wire.PutText(panel.at);
            wire.Put(panel.panel);
        }
        SendToParent(SEEN_TAG, wire.Bytes());
    }
    void PanelChanged(const Scenario& scenario, const PanelView& panel, uint64_t ns) override
    {
        (void)scenario;
        Wire wire;
        wire.Put(ns);
        wire.Put(panel);
        SendToParent(PANEL_TAG, wire.Bytes());
    }

private:
    bool m_steps;
    bool m_panels;
};

/* A relayed message to the parent's observer. */
void Relay(const Scenario& scenario, RunObserver& observer, char tag, std::string_view payload)
{
    WireReader reader(payload);
    if (tag == STEP_TAG) {
        StepEnd end;
        if (reader.Get(end.index) && reader.Get(end.ns) && reader.GetText(end.at) && reader.Get(end.panel)
            && end.index < scenario.steps.size())
            observer.StepEnded(scenario, end);
    } else if (tag == FAILED_TAG) {
        uint32_t index = 0;
        std::string failure;
        if (reader.Get(index) && reader.GetText(failure) && index < scenario.steps.size())
            observer.StepFailed(scenario, index, failure);
    } else if (tag == SEEN_TAG) {
        uint32_t index = 0;
        bool more = false;
        std::vector<SeenPanel> seen;
        SeenPanel panel;
        if (!reader.Get(index) || !reader.Get(more) || index >= scenario.steps.size())
            return;
        while (reader.Get(panel.ns) && reader.GetText(panel.at) && reader.Get(panel.panel))
            seen.push_back(panel);
        observer.WaitFailed(scenario, index, seen, more);
    } else if (tag == PANEL_TAG) {
        uint64_t ns = 0;
        PanelView panel;
        if (reader.Get(ns) && reader.Get(panel))
            observer.PanelChanged(scenario, panel, ns);
    }
}

} // namespace

void PrintDeviceLine(std::string_view line)
{
    const std::string text = DEVICE_STDOUT_MARK + OneLine(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    StopIfStdoutFailed();
}

bool SendToParent(char tag, std::string_view payload)
{
    std::fflush(stdout); /* the firmware's lines before it */
    return s_parentFd >= 0 && SendMessage(s_parentFd, tag, payload);
}

int InFreshChild(const Scenario& scenario, double timeout, const std::function<int(std::string&)>& body,
    std::string& out, std::string& failure, const ChildMessages& messages, const DeviceLines& lines)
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
    int outFds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failure = path + ": cannot start a fresh device: " + std::strerror(errno);
        return CHILD_LOST;
    }
    if (pipe2(outFds, O_CLOEXEC) != 0) {
        failure = path + ": cannot start a fresh device: " + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return CHILD_LOST;
    }
    const pid_t runner = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        failure = path + ": cannot start a fresh device: " + std::strerror(errno);
        for (const int fd : {fds[0], fds[1], outFds[0], outFds[1]})
            close(fd);
        return CHILD_LOST;
    }
    if (pid == 0) {
        close(fds[0]);
        close(outFds[0]);
        RunChild(runner, fds[1], outFds[1], body);
    }
    setpgid(pid, pid); /* as the child does: whichever runs first */
    s_child = pid;
    close(fds[1]);
    close(outFds[1]);
    /* Read before waiting: a long output fills the pipe, and the child waits
       for it to be read. */
    const DeviceLines print = lines ? lines : DeviceLines(PrintDeviceLine);
    LineSplitter splitter(print);
    std::string result;
    bool resulted = false;
    const Ended ended = ReadChild(fds[0], outFds[0], deadline, messages, splitter, result, resulted);
    const int readError = errno;
    close(fds[0]);
    close(outFds[0]);
    if (ended != Ended::Closed) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL); /* should its group not be made yet */
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            s_child = 0;
            failure = path + ": lost the device running it: " + std::strerror(errno);
            return CHILD_LOST;
        }
    }
    s_child = 0;
    int32_t value = 0;
    const bool endedWell = resulted && result.size() >= sizeof value;
    if (ended == Ended::TimedOut)
        failure = TimeoutLine(scenario, note, timeout);
    else if (WIFSIGNALED(status))
        failure = path + ": the device stopped on signal " + std::to_string(WTERMSIG(status)) + " ("
            + strsignal(WTERMSIG(status)) + ")";
    else if (ended == Ended::Failed)
        failure = path + ": lost what the device reported: " + std::strerror(readError);
    else if (WEXITSTATUS(status) != 0 || !endedWell)
        failure
            = path + ": the device exited with status " + std::to_string(WEXITSTATUS(status)) + " before the run ended";
    if (!failure.empty())
        return ended == Ended::TimedOut ? CHILD_TIMED_OUT : CHILD_LOST;
    std::memcpy(&value, result.data(), sizeof value);
    out = result.substr(sizeof value);
    return value;
}

RunResult RunScenarioFresh(
    const Scenario& scenario, const RunOptions& options, RunObserver& observer, const DeviceLines& lines)
{
    std::string bytes;
    std::string failure;
    const bool steps = observer.WantsSteps();
    const bool panels = observer.WantsPanels();
    const int status = InFreshChild(
        scenario, options.timeout,
        [&](std::string& out) {
            RelayObserver relay(steps, panels);
            const RunResult result = RunScenario(scenario, options, relay);
            Wire wire;
            wire.Put(static_cast<uint8_t>(result.outcome));
            wire.Put(result.ns);
            wire.PutText(result.at);
            wire.PutText(result.report);
            out = std::move(wire.Bytes());
            return static_cast<int>(result.outcome);
        },
        bytes, failure, [&](char tag, std::string_view payload) { Relay(scenario, observer, tag, payload); }, lines);
    RunResult result;
    uint8_t outcome = 0;
    WireReader reader(bytes);
    if (status >= 0
        && (status > static_cast<int>(RunOutcome::Broken) || !reader.Get(outcome) || outcome != status
            || !reader.Get(result.ns) || !reader.GetText(result.at) || !reader.GetText(result.report)))
        failure = OneLine(scenario.path) + ": the device stopped with status " + std::to_string(status);
    if (!failure.empty()) {
        RunResult lost;
        lost.outcome = RunOutcome::Broken;
        lost.report = failure + "\n";
        lost.deviceLost = true;
        lost.timedOut = status == CHILD_TIMED_OUT;
        return lost;
    }
    result.outcome = static_cast<RunOutcome>(outcome);
    return result;
}
