/* brellix-simavr MCU IMAGE
 * Runs an AVR board image under simavr and copies every byte the image
 * sends on UART0 to standard output, unchanged. The run ends when the image
 * sleeps with interrupts off (its way of saying it is done): exit status 0.
 * A crash, or no end within the cycle limit, is exit status 1; bad
 * arguments or an image that cannot be loaded, 2 (the ELF is read by our
 * own loader, firmware_image.h: its flash and EEPROM, never a file it
 * names). On standard error: the stack high-water mark, read from the stack
 * pointer after every instruction (a stack that reached .data or .bss fails
 * the run too).
 *
 * brellix-simavr --chip FILE.elf ...: hosts a chip firmware for the runner
 * instead (chip_host.cpp). */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_io.h>
#include <sim_irq.h>

#include "firmware_image.h"

enum {
    CLOCK_HZ = 16000000,
};
/* Ten seconds of the chip's time (about one on the host): a board image's
   run takes a few million cycles, well under a second. */
static const avr_cycle_count_t kCycleLimit = (avr_cycle_count_t)10 * CLOCK_HZ;

static int s_writeFailed;

static void OnUartByte(struct avr_irq_t* irq, uint32_t value, void* param)
{
    (void)irq;
    (void)param;
    if (putchar((int)(value & 0xFF)) == EOF)
        s_writeFailed = 1;
}

/* simavr's own messages would mix with nothing on stdout, but errors are
   worth keeping: only those reach standard error. */
static void Log(avr_t* avr, const int level, const char* format, va_list args)
{
    (void)avr;
    if (level <= LOG_ERROR)
        vfprintf(stderr, format, args);
}

int ChipHostMain(int argc, char** argv);

static uint16_t StackPointer(const avr_t* avr)
{
    return (uint16_t)(avr->data[R_SPL] | (avr->data[R_SPH] << 8));
}

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "--chip") == 0)
        return ChipHostMain(argc, argv);
    if (argc != 3) {
        fprintf(stderr, "usage: %s MCU IMAGE.elf\n", argv[0]);
        return 2;
    }
    const char* mcu = argv[1];
    const char* image = argv[2];
    avr_global_logger_set(Log);

    avr_t* avr = avr_make_mcu_by_name(mcu);
    if (avr == NULL) {
        fprintf(stderr, "%s: simavr knows no chip '%s'\n", argv[0], mcu);
        return 2;
    }
    /* The image's flash and EEPROM alone: nothing in the ELF opens a file. */
    elf_firmware_t firmware;
    if (LoadFirmwareImage(argv[0], image, avr, mcu, &firmware) != 0)
        return 2;
    avr_init(avr);
    firmware.frequency = CLOCK_HZ;
    avr_load_firmware(avr, &firmware);
    const unsigned ramTaken = firmware.datasize + firmware.bsssize; /* .data, .bss and .noinit */
    FreeFirmwareImage(&firmware);

    /* Bytes as they are, not simavr's line-by-line echo on the console. */
    uint32_t flags = 0;
    avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), OnUartByte, NULL);

    uint16_t lowest = StackPointer(avr);
    int state = cpu_Running;
    while (state != cpu_Done && state != cpu_Crashed && avr->cycle < kCycleLimit) {
        state = avr_run(avr);
        const uint16_t sp = StackPointer(avr);
        if (sp < lowest)
            lowest = sp;
    }
    fflush(stdout);

    if (state == cpu_Crashed) {
        fprintf(stderr, "%s: %s crashed after %llu cycles\n", argv[0], image, (unsigned long long)avr->cycle);
        return 1;
    }
    if (state != cpu_Done) {
        fprintf(stderr, "%s: %s did not finish within %llu cycles\n", argv[0], image, (unsigned long long)kCycleLimit);
        return 1;
    }
    if (s_writeFailed || ferror(stdout)) {
        fprintf(stderr, "%s: cannot write the image's output\n", argv[0]);
        return 1;
    }
    /* The stack grows down from the top of RAM towards .data and .bss. */
    const unsigned used = (unsigned)(avr->ramend - lowest);
    const unsigned room = (unsigned)(avr->ramend - avr->ioend) - ramTaken;
    fprintf(stderr, "stack high-water mark: %u of %u bytes, in a run of %llu cycles\n", used, room,
        (unsigned long long)avr->cycle);
    if (used > room) {
        fprintf(stderr, "%s: the stack ran into .data and .bss\n", argv[0]);
        return 1;
    }
    return 0;
}
