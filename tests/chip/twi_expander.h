/* One byte to a PCF8574 on the TWI at 100 kHz: start, its address, the
 * byte, stop. The test firmwares' backpack drivers write through it. */
#ifndef TWI_EXPANDER_H
#define TWI_EXPANDER_H

#include <avr/io.h>
#include <stdint.h>

static inline void TwiWait(void)
{
    while (!(TWCR & (1 << TWINT)))
        ;
}

static inline void TwiInit(void)
{
    TWSR = 0;
    TWBR = 72; /* 100 kHz at 16 MHz */
}

static inline void ExpanderWrite(uint8_t address, uint8_t value)
{
    TWCR = (1 << TWINT) | (1 << TWSTA) | (1 << TWEN);
    TwiWait();
    TWDR = (uint8_t)(address << 1);
    TWCR = (1 << TWINT) | (1 << TWEN);
    TwiWait();
    TWDR = value;
    TWCR = (1 << TWINT) | (1 << TWEN);
    TwiWait();
    TWCR = (1 << TWINT) | (1 << TWSTO) | (1 << TWEN);
}

#endif
