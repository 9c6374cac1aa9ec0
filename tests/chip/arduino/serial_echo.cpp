// A serial echo: says "ready", then sends each line it gets back as
// "echo: LINE" and shows it on row 1 of a 16x2 behind a backpack at 0x27,
// row 0 "Serial echo". BAUD is the port's rate, 9600 unless built with
// another.
#include <Arduino.h>

#include "i2c_lcd.h"

#ifndef BAUD
#define BAUD 9600
#endif

I2cLcd lcd(0x27);

void setup()
{
    Serial.begin(BAUD);
    lcd.begin();
    lcd.print("Serial echo");
    Serial.println("ready");
}

void loop()
{
    if (!Serial.available())
        return;
    String line = Serial.readStringUntil('\n');
    line.trim(); // a terminal's "\r\n" as well as "\n"
    // Past column 16 the module's line runs on into row 0's memory.
    String shown = line.substring(0, 16);
    lcd.setCursor(0, 1);
    lcd.print(shown);
    for (uint8_t col = shown.length(); col < 16; ++col)
        lcd.print(' ');
    Serial.print("echo: ");
    Serial.println(line);
}
