/* QEMU's microbit board: an nRF51 with a Cortex-M0 core, 256 KB of flash at
   0 and 16 KB of RAM. */
MEMORY
{
    FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 256K
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 16K
}
STACK_SIZE = 2K;

INCLUDE sections.ld
