/* bench_chip_bare FILE.elf SECONDS [MHZ]
 * The chip host's baseline: an ATmega328P under libsimavr running FILE.elf
 * for SECONDS of chip time, in the plainest loop, with what any board must
 * do and nothing else: the keypad shield's ladder at "no key", sleep skipped
 * on the chip's clock, and a port callback that decodes the module's pins
 * (RS PB0, E PB1, D4-D7 PD4-PD7) into nibbles, with no controller behind
 * them. Prints the cycles run and the nibbles seen. A program of its own,
 * as everything linked with libsimavr is. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <avr_adc.h>
#include <avr_ioport.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_irq.h>

static uint8_t s_portB;
static uint8_t s_portD;
static uint8_t s_e;
static uint8_t s_nibble; /* the last one: RS in bit 0, D4-D7 in bits 4-7 */
static unsigned long s_nibbles;

static void OnPort(struct avr_irq_t* irq, uint32_t value, void* param)
{
    if (param == &s_portB)
        s_portB = (uint8_t)value;
    else
        s_portD = (uint8_t)value;
    (void)irq;
    const uint8_t e = s_portB & 0x02;
    if (s_e && !e) { /* E fell: the module takes RS and D4-D7 */
        s_nibble = (uint8_t)((s_portD & 0xF0) | (s_portB & 0x01));
        ++s_nibbles;
    }
    s_e = e;
}

static void Quiet(avr_t* avr, const int level, const char* format, va_list args)
{
    (void)avr;
    (void)level;
    (void)format;
    (void)args;
}

static void SkipSleep(avr_t* avr, avr_cycle_count_t howLong)
{
    (void)avr;
    (void)howLong;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s FILE.elf SECONDS [MHZ]\n", argv[0]);
        return 2;
    }
    const unsigned long mhz = argc > 3 ? strtoul(argv[3], NULL, 10) : 16;
    const avr_cycle_count_t target = (avr_cycle_count_t)(strtod(argv[2], NULL) * 1e6 * (double)mhz);
    avr_global_logger_set(Quiet);
    elf_firmware_t firmware;
    memset(&firmware, 0, sizeof firmware);
    if (elf_read_firmware(argv[1], &firmware) != 0) {
        fprintf(stderr, "%s: cannot load %s\n", argv[0], argv[1]);
        return 2;
    }
    avr_t* avr = avr_make_mcu_by_name("atmega328p");
    avr_init(avr);
    firmware.frequency = (uint32_t)(mhz * 1000000);
    avr_load_firmware(avr, &firmware);
    avr->sleep = SkipSleep;
    avr->vcc = avr->avcc = avr->aref = 5000;
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('B'), IOPORT_IRQ_PIN_ALL), OnPort, &s_portB);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('D'), IOPORT_IRQ_PIN_ALL), OnPort, &s_portD);
    avr_raise_irq(avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0), 5000);
    int state = cpu_Running;
    while (avr->cycle < target && state != cpu_Crashed && state != cpu_Done)
        state = avr_run(avr);
    printf("%llu cycles, %lu nibbles, the last %02x\n", (unsigned long long)avr->cycle, s_nibbles, s_nibble);
    return state == cpu_Crashed ? 1 : 0;
}
