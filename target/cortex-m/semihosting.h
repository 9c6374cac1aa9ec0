// Semihosting: the program asks the debugger or emulator attached to the
// core to do I/O for it, by executing BKPT 0xAB with an operation number in
// r0 and a pointer to its arguments in r1. Header only, so an image that
// never calls it carries none of it. Includes only <stdint.h>.
#ifndef BRELLIX_TARGET_SEMIHOSTING_H
#define BRELLIX_TARGET_SEMIHOSTING_H

#include <stdint.h>

enum : uint32_t {
    SYS_OPEN = 0x01,
    SYS_WRITE = 0x05,
    SYS_EXIT = 0x18,
    /* SYS_OPEN modes; on the console ":tt", "w" is standard output and "a"
       standard error. */
    SEMIHOST_MODE_W = 4,
    SEMIHOST_MODE_A = 8,
    /* SYS_EXIT reasons: the first ends the emulator with status 0, any
       other with status 1. On ARMv6-M and ARMv7-M the reason goes in r1
       itself, not in a parameter block. */
    ADP_STOPPED_APPLICATION_EXIT = 0x20026,
    ADP_STOPPED_RUNTIME_ERROR = 0x20023,
};

/** One semihosting operation; returns what the host put in r0. */
inline uint32_t SemihostCall(uint32_t op, uint32_t arg)
{
    register uint32_t r0 __asm__("r0") = op;
    register uint32_t r1 __asm__("r1") = arg;
    __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    return r0;
}

/** Open the host's console for writing: standard output, or standard error
    with `errors`. Returns the handle, or 0xFFFFFFFF if the host refused. */
inline uint32_t SemihostOpenConsole(bool errors)
{
    static const char kConsole[] = ":tt";
    const uint32_t args[3]
        = {reinterpret_cast<uint32_t>(kConsole), errors ? SEMIHOST_MODE_A : SEMIHOST_MODE_W, sizeof kConsole - 1};
    return SemihostCall(SYS_OPEN, reinterpret_cast<uint32_t>(args));
}

/** Write len bytes to handle; true when the host took all of them. */
inline bool SemihostWrite(uint32_t handle, const char* text, uint32_t len)
{
    const uint32_t args[3] = {handle, reinterpret_cast<uint32_t>(text), len};
    return SemihostCall(SYS_WRITE, reinterpret_cast<uint32_t>(args)) == 0; /* bytes not written */
}

/** Stop the emulator: exit status 0 when `ok`, 1 otherwise. */
[[noreturn]] inline void SemihostExit(bool ok)
{
    SemihostCall(SYS_EXIT, ok ? ADP_STOPPED_APPLICATION_EXIT : ADP_STOPPED_RUNTIME_ERROR);
    for (;;) { } /* should the host carry on regardless, stay here */
}

#endif
