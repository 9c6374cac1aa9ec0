// The guard of an in-process run: the firmware runs in a thread of its own,
// behind a seccomp filter of that thread alone that lets through only what
// running a scenario needs (memory, files beyond the standard streams, the
// clock) and traps everything else, while the main thread, which no
// firmware code ever runs on, keeps the real-time budget. Anything unusual
// (an exit, a signal, a fork or exec, a change to the process's folder,
// mask or streams, output on stdout or stderr, a crash, the budget passed)
// ends the thread, and the main thread starts the runner again isolated by
// execve, where the file runs in a forked child and is reported as any
// file is. A fork per file costs more than the rest of a short run; the
// restart costs only a run that went wrong or did something unusual.
#include "runner/fast_start.h"

#include "runner/thread_filter.h"

#include <pthread.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

extern char** environ;

namespace {

constexpr char ISOLATED[] = "BRELLIX_RUN_ISOLATED";
constexpr char ISOLATED_SETTING[] = "BRELLIX_RUN_ISOLATED=1";
/* Real time a file may take in-process before it runs again in a child. */
constexpr double BUDGET_SECONDS = 2.0;
/* The firmware thread's stack: as large as a main thread's usually is. */
constexpr size_t THREAD_STACK = size_t{8} << 20;

/* The synchronous signals of a crash, which reach the thread that caused
   them; every other signal is for the main thread. */
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

char** s_argv = nullptr;
/* environ and ISOLATED_SETTING, made before the run; never destroyed, as a
   firmware's exit() runs the destructors before its exit is trapped. */
std::vector<char*>& s_isolatedEnv = *new std::vector<char*>;
std::atomic<bool> s_troubled{false}; /* the firmware thread met trouble and ended */
std::atomic<bool> s_ran{false};      /* the run is over: the thread's own end passes the filter no other way */
thread_local bool t_firmwareThread = false;

struct GuardedRun {
    const Scenario* scenario;
    const RunOptions* options;
    RunResult result;
    std::atomic<bool> done{false};
    bool unguarded = false; /* no filter could be set: nothing ran */
};

/* The run went wrong or did something unusual: the same command again,
   isolated. */
[[noreturn]] void Restart()
{
    execve("/proc/self/exe", s_argv, s_isolatedEnv.data());
    static constexpr char MESSAGE[] = "the runner could not start itself again to isolate a failing firmware\n";
    const ssize_t ignored = write(STDERR_FILENO, MESSAGE, sizeof MESSAGE - 1);
    (void)ignored;
    _exit(2);
}

/* In the firmware thread: end it at once, whatever it was doing, for the
   main thread to restart the runner. On any other thread, the default. */
void OnTrouble(int signal)
{
    if (t_firmwareThread) {
        if (!s_ran.load())
            s_troubled.store(true);
        syscall(SYS_exit, 0); /* the thread only; its locks die with the process at the restart */
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
}

bool UnderATool()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true; /* their own threads and handlers must run as they are */
#else
    const char* preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr; /* valgrind */
#endif
}

void* FirmwareThread(void* argument)
{
    auto* run = static_cast<GuardedRun*>(argument);
    t_firmwareThread = true;
    /* Signals from outside are the main thread's to take. */
    sigset_t outside;
    sigfillset(&outside);
    for (const int signal : CRASH_SIGNALS)
        sigdelset(&outside, signal);
    pthread_sigmask(SIG_SETMASK, &outside, nullptr);
    static char alternateStack[64 * 1024]; /* the handlers run even on an overflowed stack */
    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    if (sigaltstack(&stack, nullptr) != 0 || !FilterThisThread()) {
        run->unguarded = true;
        return nullptr;
    }
    run->result = RunScenario(*run->scenario, *run->options);
    run->done.store(true);
    s_ran.store(true);
    /* Straight out, past the C library's own end of a thread, whose calls
       the filter would trap only to end it the same way. */
    syscall(SYS_exit, 0);
    return nullptr;
}

timespec Deadline(double seconds)
{
    timespec deadline = {};
    clock_gettime(CLOCK_REALTIME, &deadline); /* pthread_timedjoin_np's clock */
    const auto whole = static_cast<time_t>(seconds);
    deadline.tv_sec += whole;
    deadline.tv_nsec += static_cast<long>((seconds - static_cast<double>(whole)) * 1e9);
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

} // namespace

void PrepareFastStart(char** argv)
{
    s_argv = argv;
}

bool MayRunInProcess(size_t fileCount, const std::string& path, bool plainRun)
{
    return fileCount == 1 && path != "-" && plainRun && std::getenv(ISOLATED) == nullptr && !UnderATool();
}

bool RunScenarioInProcess(const Scenario& scenario, const RunOptions& options, RunResult& result)
{
    s_isolatedEnv.clear();
    for (char** setting = environ; *setting != nullptr; ++setting)
        s_isolatedEnv.push_back(*setting);
    s_isolatedEnv.push_back(const_cast<char*>(ISOLATED_SETTING));
    s_isolatedEnv.push_back(nullptr);
    for (const int signal : CRASH_SIGNALS) {
        struct sigaction action = {};
        action.sa_handler = OnTrouble;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK | SA_NODEFER;
        sigaction(signal, &action, nullptr);
    }
    /* Whatever stdout holds now is the runner's: after the run, anything
       more in its buffer is the firmware's. */
    std::fflush(stdout);
    GuardedRun run;
    run.scenario = &scenario;
    run.options = &options;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, THREAD_STACK);

    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, FirmwareThread, &run) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        return false;
    const timespec deadline = Deadline(options.timeout < BUDGET_SECONDS ? options.timeout : BUDGET_SECONDS);
    if (pthread_timedjoin_np(thread, nullptr, &deadline) != 0)
        Restart(); /* still running at the budget: execve ends the thread too */
    if (run.unguarded)
        return false;
    if (!run.done.load() || s_troubled.load() || __fpending(stdout) != 0 || __fpending(stderr) != 0)
        Restart();
    result = std::move(run.result);
    return true;
}
