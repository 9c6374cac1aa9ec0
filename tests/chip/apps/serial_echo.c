/* A serial echo: UART0 at 9600 baud says "ready", then each line it gets
 * comes back as "echo: LINE" and stands on row 1 of a 16x2 on an I2C
 * backpack, row 0 "Serial echo". */
#include <avr/io.h>

#include "lcd_i2c.h"

#define BAUD 9600

static void Put(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = (uint8_t)c;
}

static void Say(const char* text)
{
    while (*text)
        Put(*text++);
}

int main(void)
{
    UBRR0 = (uint16_t)(F_CPU / 16 / BAUD - 1);
    UCSR0B = (1 << RXEN0) | (1 << TXEN0);
    UCSR0C = (1 << UCSZ01) | (1 << UCSZ00);
    LcdInit();
    LcdLine(0, 0, "Serial echo");
    Say("ready\r\n");

    char line[17];
    uint8_t length = 0;
    for (;;) {
        if (!(UCSR0A & (1 << RXC0)))
            continue;
        const char c = (char)UDR0;
        if (c == '\r')
            continue;
        if (c != '\n') {
            if (length < sizeof line - 1)
                line[length++] = c;
            continue;
        }
        line[length] = '\0';
        length = 0;
        Say("echo: ");
        Say(line);
        Say("\r\n");
        LcdLine(1, 0, line);
    }
}
