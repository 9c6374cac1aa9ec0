// The child's side and the parent's reading of it. The child speaks to its
// parent in messages on a pipe of its own (a tag, a length, the bytes), the
// last one its result; the firmware's stdout is a second pipe, read as
// lines; its stderr a third when the parent asks to hear it. The child's
// exit status is only ever checked to be 0, since a firmware may exit() with
// any status.
#include "runner/fresh_child.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "scenario/cell_text.h"
#include "scenario/file_io.h"
#include "scenario/step_checks.h"
#include "scenario/step_runner.h"

namespace {

constexpr char RESULT_TAG = 'R';          /* the last message: the body's status, then its bytes */
constexpr size_t DEVICE_LINE_MAX = 4096;  /* a longer line is cut into lines of this size */
constexpr uint32_t POWER_ON = UINT32_MAX; /* the step note before the first step: MenuSetup's time */

int s_parentFd = -1; /* in a child: the pipe to the runner */
/* In the runner: the children running now, 0 for a free place; read by the
   signal handler, so plain values written whole. */
volatile sig_atomic_t s_children[FRESH_CHILDREN_MAX] = {};

/* The runner ended by a signal: each child's group first, then itself, by
   the same signal (the handler is reset as it is entered). */
void EndWithChildren(int signal)
{
    for (const volatile sig_atomic_t& child : s_children)
        if (child > 0)
            kill(-child, SIGKILL);
    raise(signal);
}

void EndChildrenOnSignals()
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
        action.sa_handler = EndWithChildren;
        sigemptyset(&action.sa_mask);
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        sigaction(signal, &action, nullptr);
    }
}

void NoteChild(pid_t pid)
{
    for (volatile sig_atomic_t& child : s_children)
        if (child == 0) {
            child = pid;
            return;
        }
}

void ForgetChild(pid_t pid)
{
    for (volatile sig_atomic_t& child : s_children)
        if (child == pid)
            child = 0;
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

struct ChildEnds {
    int messages;
    int lines;
    int errors; /* -1: the runner's own stderr */
};

[[noreturn]] void RunChild(pid_t runner, const ChildEnds& ends, bool startsPrograms, std::atomic<uint32_t>* note,
    const std::function<int(std::string&)>& body)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL); /* a runner killed outright takes its child too */
    if (getppid() != runner)
        _exit(1); /* it ended before the line above */
    setpgid(0, 0);
    /* The firmware's stdout is its own pipe; nothing of the runner's goes
       there, so nothing the firmware prints can pass for the runner's. */
    if (dup2(ends.lines, STDOUT_FILENO) < 0 || (ends.errors >= 0 && dup2(ends.errors, STDERR_FILENO) < 0))
        _exit(1);
    close(ends.lines);
    if (ends.errors >= 0)
        close(ends.errors);
    setvbuf(stdout, nullptr, _IOLBF, 0); /* line by line, in step with the messages */
    if (!startsPrograms)
        RefuseNewProcesses();
    s_parentFd = ends.messages;
    NoteStepsIn(note);
    std::string bytes;
    const int32_t status = body(bytes);
    std::fflush(stdout);
    std::fflush(stderr);
    std::string result(reinterpret_cast<const char*>(&status), sizeof status);
    result += bytes;
    _exit(SendMessage(ends.messages, RESULT_TAG, result) ? 0 : 1); /* no exit handlers: they are the parent's */
}

} // namespace

bool SendToParent(char tag, std::string_view payload)
{
    std::fflush(stdout); /* the firmware's lines before it */
    return s_parentFd >= 0 && SendMessage(s_parentFd, tag, payload);
}

FreshChild::FreshChild(const Scenario& scenario, double timeout, bool startsPrograms, ChildHearing hearing)
    : m_scenario(scenario)
    , m_timeout(timeout)
    , m_startsPrograms(startsPrograms)
    , m_hearing(std::move(hearing))
{ }

FreshChild::~FreshChild()
{
    if (m_pid > 0) {
        std::string out;
        std::string failure;
        Kill();
        Finish(out, failure);
    }
    for (int& fd : m_fds)
        if (fd >= 0)
            close(fd);
    if (m_note != nullptr)
        munmap(m_note, sizeof *m_note);
}

bool FreshChild::Start(const std::function<int(std::string&)>& body)
{
    const std::string path = OneLine(m_scenario.path);
    /* Whatever is buffered would otherwise be written twice, once by each;
       and a stdout that has failed here is said to have failed from here. */
    std::fflush(stdout);
    StopIfStdoutFailed();
    std::fflush(stderr);
    EndChildrenOnSignals();
    /* The step the child is in, where the runner can read it after
       stopping it. */
    void* shared = mmap(nullptr, sizeof *m_note, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    m_note = shared == MAP_FAILED ? nullptr : new (shared) std::atomic<uint32_t>(POWER_ON);
    m_deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_timeout));
    int ends[PIPE_COUNT][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    bool piped = true;
    for (int pipe = 0; pipe < PIPE_COUNT && piped; ++pipe)
        if (pipe != PIPE_ERRORS || m_hearing.errors)
            piped = pipe2(ends[pipe], O_CLOEXEC) == 0;
    const int error = errno;
    const auto closeAll = [&ends]() {
        for (auto& pair : ends)
            for (const int fd : pair)
                if (fd >= 0)
                    close(fd);
    };
    if (!piped) {
        closeAll();
        m_failure = path + ": cannot start a fresh device: " + std::strerror(error);
        return false;
    }
    const pid_t runner = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        m_failure = path + ": cannot start a fresh device: " + std::strerror(errno);
        closeAll();
        return false;
    }
    if (pid == 0) {
        for (const auto& pair : ends)
            if (pair[0] >= 0)
                close(pair[0]);
        RunChild(runner, {ends[PIPE_MESSAGES][1], ends[PIPE_LINES][1], ends[PIPE_ERRORS][1]}, m_startsPrograms, m_note,
            body);
    }
    setpgid(pid, pid); /* as the child does: whichever runs first */
    m_pid = pid;
    NoteChild(pid);
    for (int pipe = 0; pipe < PIPE_COUNT; ++pipe) {
        m_fds[pipe] = ends[pipe][0];
        if (ends[pipe][1] >= 0)
            close(ends[pipe][1]);
    }
    return true;
}

bool FreshChild::Running()
{
    if (m_ended != Ended::Running)
        return false;
    if (m_fds[PIPE_ERRORS] < 0 && m_fds[PIPE_LINES] < 0 && m_fds[PIPE_MESSAGES] < 0) {
        m_ended = Ended::Closed;
        return false;
    }
    if (Clock::now() >= m_deadline) {
        m_ended = Ended::TimedOut;
        return false;
    }
    return true;
}

void FreshChild::Watch(std::vector<pollfd>& watch)
{
    for (int pipe = 0; pipe < PIPE_COUNT; ++pipe) {
        m_watchAt[pipe] = watch.size();
        if (m_fds[pipe] >= 0)
            watch.push_back({m_fds[pipe], POLLIN, 0});
    }
}

void FreshChild::Read(const std::vector<pollfd>& watch)
{
    /* stderr, then the firmware's lines, then the messages: what it wrote
       before a message reached its pipes before the message reached its
       own. */
    for (int pipe = 0; pipe < PIPE_COUNT && m_ended == Ended::Running; ++pipe) {
        const size_t at = m_watchAt[pipe];
        if (m_fds[pipe] >= 0 && at < watch.size() && watch[at].fd == m_fds[pipe]
            && (watch[at].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            ReadPipe(static_cast<Pipe>(pipe));
    }
}

void FreshChild::ReadPipe(Pipe pipe)
{
    char buffer[65536];
    const ssize_t got = read(m_fds[pipe], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
        return;
    if (got > 0) {
        const auto size = static_cast<size_t>(got);
        if (pipe == PIPE_ERRORS) {
            m_hearing.errors(std::string_view(buffer, size));
        } else if (pipe == PIPE_LINES) {
            AddLineBytes(buffer, size);
        } else {
            m_pending.append(buffer, size);
            TakeMessages();
        }
        return;
    }
    if (got < 0 && pipe == PIPE_MESSAGES) {
        Fail(errno);
        return;
    }
    if (pipe == PIPE_LINES)
        EndLines();
    close(m_fds[pipe]);
    m_fds[pipe] = -1;
}

void FreshChild::Fail(int error)
{
    m_readError = error;
    m_ended = Ended::Failed;
}

/* Lines out of what the pipe brings, each handed on once whole. */
void FreshChild::AddLineBytes(const char* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\n' || m_line.size() == DEVICE_LINE_MAX) {
            if (m_hearing.lines)
                m_hearing.lines(m_line);
            m_line.clear();
            if (bytes[i] == '\n')
                continue;
        }
        m_line += bytes[i];
    }
}

void FreshChild::EndLines()
{
    if (!m_line.empty() && m_hearing.lines)
        m_hearing.lines(m_line);
    m_line.clear();
}

/* Whole messages off the front of what was read, each to the hearing; the
   result's payload, once it came, kept. */
void FreshChild::TakeMessages()
{
    size_t at = 0;
    for (;;) {
        uint32_t size = 0;
        if (m_pending.size() - at < 1 + sizeof size)
            break;
        std::memcpy(&size, m_pending.data() + at + 1, sizeof size);
        if (m_pending.size() - at - 1 - sizeof size < size)
            break;
        const char tag = m_pending[at];
        const std::string_view payload(m_pending.data() + at + 1 + sizeof size, size);
        if (tag == RESULT_TAG) {
            m_result.assign(payload);
            m_resulted = true;
        } else if (m_hearing.messages) {
            m_hearing.messages(tag, payload);
        }
        at += 1 + sizeof size + size;
    }
    m_pending.erase(0, at);
}

/* "a.yaml:7: press "its name" did not end within 0.5s (--timeout); the
   device was stopped", as a failed step is named; MenuSetup before the
   first step. */
std::string FreshChild::TimeoutLine() const
{
    char limit[128];
    std::snprintf(limit, sizeof limit, " did not end within %gs (--timeout); the device was stopped", m_timeout);
    const std::string path = OneLine(m_scenario.path);
    const uint32_t index = m_note != nullptr ? m_note->load(std::memory_order_relaxed) : POWER_ON;
    if (index == POWER_ON)
        return path + ": MenuSetup" + limit;
    if (index >= m_scenario.steps.size())
        return path + ": the run after its last step" + limit;
    return StepPlace(m_scenario, m_scenario.steps[index]) + limit;
}

void FreshChild::Kill()
{
    kill(-m_pid, SIGKILL);
    kill(m_pid, SIGKILL); /* should its group not be made yet */
}

int FreshChild::Finish(std::string& out, std::string& failure)
{
    Running(); /* how it ended, if not yet seen */
    if (m_ended == Ended::Running)
        m_ended = Ended::Failed; /* given up while it still spoke */
    EndLines();
    for (int& fd : m_fds)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    const std::string path = OneLine(m_scenario.path);
    if (m_ended != Ended::Closed)
        Kill();
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR) {
            ForgetChild(m_pid);
            m_pid = -1;
            failure = path + ": lost the device running it: " + std::strerror(errno);
            return CHILD_LOST;
        }
    }
    ForgetChild(m_pid);
    m_pid = -1;
    int32_t value = 0;
    const bool endedWell = m_resulted && m_result.size() >= sizeof value;
    if (m_ended == Ended::TimedOut)
        failure = TimeoutLine();
    else if (WIFSIGNALED(status))
        failure = path + ": the device stopped on signal " + std::to_string(WTERMSIG(status)) + " ("
            + strsignal(WTERMSIG(status)) + ")";
    else if (m_ended == Ended::Failed)
        failure = path + ": lost what the device reported: " + std::strerror(m_readError);
    else if (WEXITSTATUS(status) != 0 || !endedWell)
        failure
            = path + ": the device exited with status " + std::to_string(WEXITSTATUS(status)) + " before the run ended";
    if (!failure.empty())
        return m_ended == Ended::TimedOut ? CHILD_TIMED_OUT : CHILD_LOST;
    std::memcpy(&value, m_result.data(), sizeof value);
    out = m_result.substr(sizeof value);
    return value;
}
