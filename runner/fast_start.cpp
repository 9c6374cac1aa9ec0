// The guard of an in-process run: a seccomp filter that turns every
// exit_group not marked as the runner's own into SIGSYS, handlers for the
// signals of a crash and for a real-time budget, and a restart by execve,
// which is safe in a signal handler. A fork per file costs more than the
// rest of a short run; the restart costs only a run that went wrong.
#include "runner/fast_start.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

constexpr char ISOLATED[] = "BRELLIX_RUN_ISOLATED";
constexpr char ISOLATED_SETTING[] = "BRELLIX_RUN_ISOLATED=1";
/* Real time a file may take in-process before it runs again in a child. */
constexpr double BUDGET_SECONDS = 2.0;
/* The second argument of the runner's own exit_group: a firmware's exit
   leaves whatever happens to be in that register, never this. */
constexpr uint64_t OWN_EXIT = 0x6272786578697421ULL; /* "brxexit!" */

#if defined(__x86_64__)
#define BRELLIX_GUARD_ARCH AUDIT_ARCH_X86_64
long ExitStatusIn(const ucontext_t* context)
{
    return static_cast<long>(context->uc_mcontext.gregs[REG_RDI]);
}
#elif defined(__aarch64__)
#define BRELLIX_GUARD_ARCH AUDIT_ARCH_AARCH64
long ExitStatusIn(const ucontext_t* context)
{
    return static_cast<long>(context->uc_mcontext.regs[0]);
}
#endif

constexpr int TROUBLE_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGALRM};

char** s_argv = nullptr;
/* environ and ISOLATED_SETTING, made before the run; never destroyed, as a
   firmware's exit() runs the destructors before its exit is trapped. */
std::vector<char*>& s_isolatedEnv = *new std::vector<char*>;
volatile sig_atomic_t s_guarding = 0;                 /* the firmware is running under the guard */
bool s_guarded = false;                               /* a run was guarded: the filter is in place */
struct sigaction s_saved[std::size(TROUBLE_SIGNALS)]; /* to undo the handlers if no filter comes */

[[noreturn]] void ExitPassingTheFilter(long status)
{
    syscall(SYS_exit_group, status, OWN_EXIT);
    _exit(static_cast<int>(status)); /* not reached: the filter lets it through */
}

void SetBudget(double seconds)
{
    itimerval timer = {};
    timer.it_value.tv_sec = static_cast<time_t>(seconds);
    timer.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(timer.it_value.tv_sec)) * 1e6);
    setitimer(ITIMER_REAL, &timer, nullptr);
}

/* The run went wrong: the same command again, isolated. A timer and the
   signal mask outlive execve, so the budget is stopped here and the new
   image unblocks the signal it was started from. */
[[noreturn]] void Restart()
{
    SetBudget(0);
    execve("/proc/self/exe", s_argv, s_isolatedEnv.data());
    static constexpr char MESSAGE[] = "the runner could not start itself again to isolate a failing firmware\n";
    const ssize_t ignored = write(STDERR_FILENO, MESSAGE, sizeof MESSAGE - 1);
    (void)ignored;
    ExitPassingTheFilter(2);
}

void OnExitTrapped(int signal, siginfo_t* info, void* context)
{
    if (info->si_syscall != SYS_exit_group) { /* another filter's, not ours */
        ::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    if (s_guarding != 0)
        Restart();
#ifdef BRELLIX_GUARD_ARCH
    ExitPassingTheFilter(ExitStatusIn(static_cast<const ucontext_t*>(context)));
#else
    (void)context;
#endif
}

void OnTrouble(int signal)
{
    if (s_guarding != 0)
        Restart();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void PassExitsThrough()
{
    struct sigaction action = {};
    action.sa_sigaction = OnExitTrapped;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSYS, &action, nullptr);
}

bool UnderATool()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true; /* their own exit handling must run */
#else
    const char* preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr; /* valgrind */
#endif
}

#ifdef BRELLIX_GUARD_ARCH
bool InstallExitFilter()
{
    const auto low = static_cast<uint32_t>(OWN_EXIT);
    const auto high = static_cast<uint32_t>(OWN_EXIT >> 32);
    const uint32_t arg1 = offsetof(seccomp_data, args) + sizeof(uint64_t); /* little-endian: low half first */
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, BRELLIX_GUARD_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg1),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, low, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg1 + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, high, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter = {static_cast<unsigned short>(std::size(program)), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}
#else
bool InstallExitFilter()
{
    return false;
}
#endif

} // namespace

void PrepareFastStart(char** argv)
{
    s_argv = argv;
    if (std::getenv(ISOLATED) == nullptr)
        return;
    PassExitsThrough(); /* the filter came with the restart */
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGSYS);
    for (const int signal : TROUBLE_SIGNALS)
        sigaddset(&handled, signal);
    sigprocmask(SIG_UNBLOCK, &handled, nullptr);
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

    static char alternateStack[64 * 1024]; /* the handlers run even on an overflowed stack */
    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    if (sigaltstack(&stack, nullptr) != 0)
        return false;
    PassExitsThrough();
    for (size_t i = 0; i < std::size(TROUBLE_SIGNALS); ++i) {
        struct sigaction action = {};
        action.sa_handler = OnTrouble;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK | SA_NODEFER;
        sigaction(TROUBLE_SIGNALS[i], &action, &s_saved[i]);
    }
    if (!InstallExitFilter()) {
        for (size_t i = 0; i < std::size(TROUBLE_SIGNALS); ++i)
            sigaction(TROUBLE_SIGNALS[i], &s_saved[i], nullptr);
        return false;
    }
    s_guarding = 1;
    SetBudget(std::min(options.timeout, BUDGET_SECONDS));
    result = RunScenario(scenario, options);
    SetBudget(0);
    s_guarding = 0; /* the handlers stay: unguarded, they act as the defaults */
    s_guarded = true;
    return true;
}

int EndRun(int status)
{
    if (!s_guarded)
        return status;
    std::fflush(nullptr);
    ExitPassingTheFilter(status); /* one trap and handler fewer than exit() */
}
