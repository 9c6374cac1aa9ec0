// The program of an AVR board image: replay the scenario built into the
// image against the device side and print the panel after each event on
// UART0, exactly as brellix-run prints it on the host. Then wait until the
// last byte has left the UART and sleep with interrupts off: the emulator
// takes that as the end of the run. avr-libc's start-up calls main with
// RAM ready.
#include <avr/io.h>

#include "lcd/lcd_flash.h"
#include "port/event_replay.h"

namespace {

/* The scenario's events, generated at build time and kept in flash; the
   trailing 0 only keeps the array non-empty for a scenario without events. */
const uint8_t kEvents[] LCD_FLASH = {
#include "events.inc"
    0};
const uint32_t kEventCount = sizeof kEvents - 1;

LcdPanel s_panel;

void UartWrite(const char* text, uint32_t len)
{
    for (; len != 0; --len, ++text) {
        while ((UCSR0A & _BV(UDRE0)) == 0) { } /* until the data register is free */
        UCSR0A = _BV(U2X0) | _BV(TXC0);        /* writing 1 clears "transmit complete" */
        UDR0 = static_cast<uint8_t>(*text);
    }
}

} // namespace

/* The replay prints text only: custom characters leave it unchanged. */
void LcdPanelDefineChar(LcdPanel* /*panel*/, uint8_t /*code*/, const uint8_t* /*rows*/)
{ }

int main()
{
    /* The fastest rate the UART offers: the emulator passes each byte on as
       it is written, whatever the rate. */
    UBRR0 = 0;
    UCSR0A = _BV(U2X0);
    UCSR0B = _BV(TXEN0);
    ReplayEvents(&s_panel, kEvents, kEventCount, UartWrite);

    while ((UCSR0A & _BV(TXC0)) == 0) { } /* the last byte has left */
    SMCR = _BV(SE);
    __asm__ volatile("cli\n\tsleep" ::: "memory");
    for (;;) { }
}
