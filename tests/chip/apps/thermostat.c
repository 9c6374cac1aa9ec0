/* A thermostat: a temperature sensor of 10 mV a degree on A1 (ADC1,
 * against AVcc), a 16x2 on an I2C backpack. Row 0 "Temp: 25.0C", row 1
 * "Heat: on" below 20.0 C and "Heat: off" from it on; the heater's relay
 * on D13 follows. Read twice a second, as a sensor is. */
#include <avr/io.h>

#include "lcd_i2c.h"

static uint16_t ReadAdc1(void)
{
    ADMUX = (1 << REFS0) | 1; /* AVcc, ADC1 */
    ADCSRA |= 1 << ADSC;
    while (ADCSRA & (1 << ADSC))
        ;
    return ADC;
}

int main(void)
{
    ADCSRA = (1 << ADEN) | (1 << ADPS2) | (1 << ADPS1) | (1 << ADPS0);
    DDRB |= 1 << PB5;
    LcdInit();
    for (;;) {
        /* tenths of a degree: 5000 mV / 1024 steps, 10 mV a degree */
        const int16_t tenths = (int16_t)(((uint32_t)ReadAdc1() * 5000u * 10u / 1024u + 5u) / 10u);
        char text[17] = "Temp: ";
        LcdNumber(tenths / 10, text + 6);
        uint8_t at = 6;
        while (text[at])
            ++at;
        text[at++] = '.';
        text[at++] = (char)('0' + tenths % 10);
        text[at++] = 'C';
        text[at] = '\0';
        LcdLine(0, 0, text);
        const uint8_t heat = tenths < 200;
        LcdLine(1, 0, heat ? "Heat: on" : "Heat: off");
        if (heat)
            PORTB |= 1 << PB5;
        else
            PORTB &= (uint8_t) ~(1 << PB5);
        _delay_ms(500);
    }
}
