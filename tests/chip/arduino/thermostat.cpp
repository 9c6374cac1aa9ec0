// A thermostat: a 10 mV per degree sensor on A1, read four times a second;
// the heater's relay on D13 is on below 20 degrees. Temperature and heater
// on a 16x2 behind a backpack at 0x27.
#include <Arduino.h>

#include "i2c_lcd.h"

const uint8_t PIN_SENSOR = A1;
const uint8_t PIN_HEATER = 13;
const float SETPOINT = 20.0;
const unsigned long READ_MS = 250;

I2cLcd lcd(0x27);

void setup()
{
    pinMode(PIN_HEATER, OUTPUT);
    lcd.begin();
}

void loop()
{
    static unsigned long lastRead = 0;
    static bool first = true;
    if (!first && millis() - lastRead < READ_MS)
        return;
    first = false;
    lastRead = millis();

    float celsius = analogRead(PIN_SENSOR) * (500.0 / 1023.0); // 5 V reference
    bool heating = celsius < SETPOINT;
    digitalWrite(PIN_HEATER, heating ? HIGH : LOW);

    lcd.setCursor(0, 0);
    lcd.print("Temp: ");
    lcd.print(celsius, 1);
    lcd.print("C    ");
    lcd.setCursor(0, 1);
    lcd.print(heating ? "Heat: on " : "Heat: off");
}
