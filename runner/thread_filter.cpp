// The filter as a search over the sorted call numbers: the kernel runs it
// once for every call number when the filter is set, to learn what it
// always allows, so a list it had to walk through would cost that many
// times its length: a tree of comparisons costs a few steps a call.
#include "runner/thread_filter.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr uint32_t ARCH = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t ARCH = AUDIT_ARCH_AARCH64;
#endif

struct Allowed {
    uint32_t number;
    bool pastStreams; /* only on descriptor 3 and up: never a standard stream */
};

#if defined(__x86_64__) || defined(__aarch64__)
std::vector<Allowed> AllowedCalls()
{
    std::vector<Allowed> calls
        = { {SYS_write, true},
              {SYS_writev, true},
              {SYS_pwrite64, true},
              {SYS_close, true},
              {SYS_read, false},
              {SYS_pread64, false},
              {SYS_readv, false},
              {SYS_lseek, false},
              {SYS_openat, false},
              {SYS_newfstatat, false},
              {SYS_fstat, false},
              {SYS_statx, false},
              {SYS_faccessat, false},
              {SYS_readlinkat, false},
              {SYS_getdents64, false},
              {SYS_mkdirat, false},
              {SYS_renameat, false},
              {SYS_renameat2, false},
              {SYS_unlinkat, false},
              {SYS_fsync, false},
              {SYS_fdatasync, false},
              {SYS_fchmod, false},
              {SYS_fcntl, false},
              {SYS_mmap, false},
              {SYS_mprotect, false},
              {SYS_munmap, false},
              {SYS_mremap, false},
              {SYS_brk, false},
              {SYS_madvise, false},
              {SYS_futex, false},
              {SYS_getrandom, false},
              {SYS_clock_gettime, false},
              {SYS_clock_nanosleep, false},
              {SYS_nanosleep, false},
              {SYS_sched_yield, false},
              {SYS_gettid, false},
              {SYS_getpid, false},
              {SYS_rt_sigreturn, false},
              {SYS_exit, false}, /* the thread's own end; the main thread tells a short one from a finished one */
#if defined(__x86_64__)
              {SYS_open, false},
              {SYS_stat, false},
              {SYS_lstat, false},
              {SYS_access, false},
              {SYS_readlink, false},
              {SYS_rename, false},
              {SYS_unlink, false},
              {SYS_mkdir, false},
#endif
          };
    std::sort(calls.begin(), calls.end(), [](const Allowed& a, const Allowed& b) { return a.number < b.number; });
    return calls;
}

using Program = std::vector<sock_filter>;

constexpr sock_filter Return(uint32_t action)
{
    return BPF_STMT(BPF_RET | BPF_K, action);
}

/* The calls allowed on any descriptor as a bitmap of 32-bit words, tested
   with a shift: a few instructions a call, whatever their number. */
Program Bitmap(const std::vector<Allowed>& calls)
{
    std::vector<uint32_t> words;
    for (const Allowed& call : calls) {
        if (call.pastStreams)
            continue;
        if (call.number / 32 >= words.size())
            words.resize(call.number / 32 + 1);
        words[call.number / 32] |= 1u << (call.number % 32);
    }
    Program program;
    /* X = the bit of the call in its word, A = its word's index */
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, static_cast<uint32_t>(words.size() * 32), 0, 1));
    program.push_back(Return(SECCOMP_RET_TRAP));
    program.push_back(BPF_STMT(BPF_MISC | BPF_TAX, 0));
    program.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, 31));
    program.push_back(BPF_STMT(BPF_MISC | BPF_TAX, 0)); /* X = nr % 32 */
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    program.push_back(BPF_STMT(BPF_ALU | BPF_RSH | BPF_K, 5)); /* A = nr / 32 */
    /* the word of A into A, then shifted right by X: bit 0 says */
    for (size_t word = 0; word < words.size(); ++word) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(word), 0, 2));
        program.push_back(BPF_STMT(BPF_LD | BPF_IMM, words[word]));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JA, static_cast<uint32_t>(3 * (words.size() - word - 1)), 0, 0));
    }
    program.push_back(BPF_STMT(BPF_ALU | BPF_RSH | BPF_X, 0));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, 1, 0, 1));
    program.push_back(Return(SECCOMP_RET_ALLOW));
    program.push_back(Return(SECCOMP_RET_TRAP));
    return program;
}

/* The calls on a descriptor, each allowed only past the standard streams. */
Program PastStreams(const std::vector<Allowed>& calls)
{
    Program program;
    for (const Allowed& call : calls) {
        if (!call.pastStreams)
            continue;
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call.number, 0, 4));
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 3, 0, 1));
        program.push_back(Return(SECCOMP_RET_ALLOW));
        program.push_back(Return(SECCOMP_RET_TRAP));
    }
    return program;
}
#endif

} // namespace

bool FilterThisThread()
{
#if defined(__x86_64__) || defined(__aarch64__)
    const std::vector<Allowed> calls = AllowedCalls();
    Program program = {
        /* A field that changes from call to call, read first, tells the
           kernel at once that no call is always allowed: it then skips
           trying the filter on every call number as the filter is set,
           which costs more than the few calls of a run. */
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, instruction_pointer)),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARCH, 1, 0),
        Return(SECCOMP_RET_TRAP),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const Program& part : {PastStreams(calls), Bitmap(calls)})
        program.insert(program.end(), part.begin(), part.end());
    sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
#else
    return false;
#endif
}
