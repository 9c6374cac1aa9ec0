/* QEMU's mps2-an385 board: a Cortex-M3 with 4 MB of code SRAM at 0, used
   here as flash, and 4 MB of data SRAM. */
MEMORY
{
    FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 4M
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 4M
}
STACK_SIZE = 2K;

INCLUDE sections.ld
