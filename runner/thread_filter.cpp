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

/* A few calls in turn, the number loaded; ends in the trap. */
Program Leaf(const std::vector<Allowed>& calls, size_t from, size_t to)
{
    Program leaf;
    for (size_t i = from; i < to; ++i) {
        if (calls[i].pastStreams) {
            leaf.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i].number, 0, 4));
            leaf.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)));
            leaf.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 3, 0, 1));
            leaf.push_back(Return(SECCOMP_RET_ALLOW));
            leaf.push_back(Return(SECCOMP_RET_TRAP));
        } else {
            leaf.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i].number, 0, 1));
            leaf.push_back(Return(SECCOMP_RET_ALLOW));
        }
    }
    leaf.push_back(Return(SECCOMP_RET_TRAP));
    return leaf;
}

/* calls [from, to) as a tree: at or above the middle number the block right
   after, else the one after that. Every block is short enough for a jump. */
Program Tree(const std::vector<Allowed>& calls, size_t from, size_t to)
{
    if (to - from <= 4)
        return Leaf(calls, from, to);
    const size_t middle = from + (to - from) / 2;
    const Program high = Tree(calls, middle, to);
    const Program low = Tree(calls, from, middle);
    Program tree;
    tree.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, calls[middle].number, 0, static_cast<uint8_t>(high.size())));
    tree.insert(tree.end(), high.begin(), high.end());
    tree.insert(tree.end(), low.begin(), low.end());
    return tree;
}
#endif

} // namespace

bool FilterThisThread()
{
#if defined(__x86_64__) || defined(__aarch64__)
    const std::vector<Allowed> calls = AllowedCalls();
    Program program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARCH, 1, 0),
        Return(SECCOMP_RET_TRAP),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    const Program tree = Tree(calls, 0, calls.size());
    program.insert(program.end(), tree.begin(), tree.end());
    sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
#else
    return false;
#endif
}
