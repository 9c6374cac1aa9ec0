// A 16x2 module behind a PCF8574 backpack, driven over Wire: P0 RS, P1 RW,
// P2 E, P3 backlight, P4-P7 D4-D7. 4-bit writes with fixed waits, never a
// read, so RW stays low. A Print, so lcd.print() takes what Serial does.
#ifndef I2C_LCD_H
#define I2C_LCD_H

#include <Arduino.h>

class I2cLcd : public Print {
public:
    explicit I2cLcd(uint8_t address)
        : m_address(address)
    { }

    /** Wire started, the module in 4-bit mode, two lines, cleared, lit. */
    void begin();
    /** Everything blank, the cursor home. */
    void clear();
    /** The next character goes to col of row (0 or 1). */
    void setCursor(uint8_t col, uint8_t row);
    /** One character at the cursor, which moves right. */
    size_t write(uint8_t character) override;
    using Print::write;

private:
    void command(uint8_t code);
    void send(uint8_t value, uint8_t rs);
    void pulse(uint8_t bits);
    void expander(uint8_t bits);

    uint8_t m_address;
};

#endif
