#include "i2c_lcd.h"

#include <Wire.h>

namespace {
const uint8_t RS = 0x01;
const uint8_t E = 0x04;
const uint8_t BACKLIGHT = 0x08;
} // namespace

void I2cLcd::begin()
{
    Wire.begin();
    delay(50); // the module's own power-on reset
    expander(0);
    // Three times 8-bit mode whatever state it is in, then 4-bit.
    pulse(0x30);
    delayMicroseconds(4500);
    pulse(0x30);
    delayMicroseconds(4500);
    pulse(0x30);
    delayMicroseconds(150);
    pulse(0x20);
    command(0x28); // 4 bits, two lines, 5x8 dots
    command(0x0C); // display on, no cursor, no blink
    clear();
    command(0x06); // left to right, no shift
}

void I2cLcd::clear()
{
    command(0x01);
    delayMicroseconds(2000); // clear takes 1.52 ms, more than a write
}

void I2cLcd::setCursor(uint8_t col, uint8_t row)
{
    command(0x80 | (row ? 0x40 : 0x00) | col);
}

size_t I2cLcd::write(uint8_t character)
{
    send(character, RS);
    return 1;
}

void I2cLcd::command(uint8_t code)
{
    send(code, 0);
}

void I2cLcd::send(uint8_t value, uint8_t rs)
{
    pulse((value & 0xF0) | rs);
    pulse(((value << 4) & 0xF0) | rs);
}

// The nibble on P4-P7 is taken on E's falling edge; most instructions
// then take 37 us.
void I2cLcd::pulse(uint8_t bits)
{
    expander(bits | E);
    delayMicroseconds(1);
    expander(bits & ~E);
    delayMicroseconds(50);
}

void I2cLcd::expander(uint8_t bits)
{
    Wire.beginTransmission(m_address);
    Wire.write(bits | BACKLIGHT);
    Wire.endTransmission();
}
