// Vector table and reset handler for ARMv6-M and ARMv7-M: prepare RAM, fill
// the stack with a pattern so its depth can be read back later, run the
// image's program. Any fault stops the emulator with a failure rather than
// hanging the run.
#include "target/cortex-m/startup.h"

#include "target/cortex-m/semihosting.h"

extern "C" {
/* Defined by the linker script. */
extern uint32_t __data_load[], __data_start[], __data_end[];
extern uint32_t __bss_start[], __bss_end[];
extern uint32_t __stack_bottom[], __stack_top[];

[[noreturn]] void Reset_Handler();
[[noreturn]] void Fault_Handler();
}

namespace {

const uint32_t STACK_PAINT = 0x5AC3A55Cu;

typedef void (*ExceptionHandler)();

/* The core loads the stack pointer from the first word and starts at the
   second; the other fourteen are the system exceptions. No interrupt is
   ever enabled, so the table stops there. */
struct VectorTable {
    uint32_t* initialStack;
    ExceptionHandler handlers[15];
};

__attribute__((section(".vectors"), used)) const VectorTable g_vectorTable = {
    __stack_top,
    {
        Reset_Handler, Fault_Handler,                      /* NMI */
        Fault_Handler,                                     /* HardFault */
        Fault_Handler,                                     /* MemManage */
        Fault_Handler,                                     /* BusFault */
        Fault_Handler,                                     /* UsageFault */
        nullptr, nullptr, nullptr, nullptr, Fault_Handler, /* SVCall */
        Fault_Handler,                                     /* DebugMonitor */
        nullptr, Fault_Handler,                            /* PendSV */
        Fault_Handler,                                     /* SysTick */
    },
};

} // namespace

void Reset_Handler()
{
    const uint32_t* from = __data_load;
    for (uint32_t* to = __data_start; to < __data_end; ++to, ++from)
        *to = *from;
    for (uint32_t* to = __bss_start; to < __bss_end; ++to)
        *to = 0;

    /* Everything below the stack pointer is still unused. */
    uint32_t* sp;
    __asm__ volatile("mov %0, sp" : "=r"(sp));
    for (uint32_t* word = __stack_bottom; word < sp; ++word)
        *word = STACK_PAINT;

    BoardMain();
}

void Fault_Handler()
{
    SemihostExit(false);
}

uint32_t StackHighWater()
{
    const uint32_t* word = __stack_bottom;
    while (word < __stack_top && *word == STACK_PAINT)
        ++word;
    return static_cast<uint32_t>(__stack_top - word) * sizeof(uint32_t);
}

uint32_t StackSize()
{
    return static_cast<uint32_t>(__stack_top - __stack_bottom) * sizeof(uint32_t);
}
