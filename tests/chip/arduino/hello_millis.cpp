// Hello, world on a 16x2 on the pins of the common wiring (RS 12, E 11,
// D4-D7 on 5, 4, 3, 2, RW to ground), driven by digitalWrite in 4-bit
// mode; row 1 counts the seconds since reset from millis().
#include <Arduino.h>

const uint8_t PIN_RS = 12;
const uint8_t PIN_E = 11;
const uint8_t PIN_DATA[4] = {5, 4, 3, 2}; // D4-D7

void pulseEnable()
{
    digitalWrite(PIN_E, LOW);
    delayMicroseconds(1);
    digitalWrite(PIN_E, HIGH);
    delayMicroseconds(1); // E high at least 450 ns
    digitalWrite(PIN_E, LOW);
    delayMicroseconds(100); // most instructions take 37 us
}

void write4(uint8_t nibble)
{
    for (uint8_t i = 0; i < 4; ++i)
        digitalWrite(PIN_DATA[i], (nibble >> i) & 1);
    pulseEnable();
}

void send(uint8_t value, uint8_t rs)
{
    digitalWrite(PIN_RS, rs);
    write4(value >> 4);
    write4(value & 0x0F);
}

void lcdPrint(const char* text)
{
    while (*text)
        send(*text++, HIGH);
}

void setup()
{
    pinMode(PIN_RS, OUTPUT);
    pinMode(PIN_E, OUTPUT);
    for (uint8_t i = 0; i < 4; ++i)
        pinMode(PIN_DATA[i], OUTPUT);
    delay(50); // the module's own power-on reset
    digitalWrite(PIN_RS, LOW);
    // Three times 8-bit mode whatever state it is in, then 4-bit.
    write4(0x3);
    delayMicroseconds(4500);
    write4(0x3);
    delayMicroseconds(4500);
    write4(0x3);
    delayMicroseconds(150);
    write4(0x2);
    send(0x28, LOW); // 4 bits, two lines
    send(0x0C, LOW); // display on
    send(0x01, LOW); // clear
    delayMicroseconds(2000);
    send(0x06, LOW); // left to right
    lcdPrint("hello, world!");
}

void loop()
{
    char seconds[11];
    ultoa(millis() / 1000, seconds, 10);
    send(0x80 | 0x40, LOW); // row 1, column 0
    lcdPrint(seconds);
}
