// Start-up of a Cortex-M image: what the reset handler provides to the
// image's own program, and what it expects from it.
#ifndef BRELLIX_TARGET_STARTUP_H
#define BRELLIX_TARGET_STARTUP_H

#include <stdint.h>

/** The image's program, entered once RAM is ready; it never returns. */
[[noreturn]] void BoardMain();

/** Bytes of the stack that have been written since reset: the depth the
    program reached. The whole stack when it overflowed. */
uint32_t StackHighWater();
/** Bytes set aside for the stack by the linker script. */
uint32_t StackSize();

#endif
