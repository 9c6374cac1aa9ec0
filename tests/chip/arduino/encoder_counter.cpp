// A rotary encoder counter: a KY-040's CLK on D2 and DT on D3, each on an
// interrupt at every change, decoded as a quadrature (four transitions a
// detent); its push on D4 resets the count. "Count: N" on a 16x2 behind a
// backpack at 0x27, each new count printed on Serial.
#include <Arduino.h>

#include "i2c_lcd.h"

const uint8_t PIN_CLK = 2;
const uint8_t PIN_DT = 3;
const uint8_t PIN_PUSH = 4;
const int8_t TRANSITIONS_PER_DETENT = 4;

I2cLcd lcd(0x27);
volatile long count = 0;
volatile int8_t travel = 0; // transitions since the last detent
volatile uint8_t phase = 0;

uint8_t readPhase()
{
    return (digitalRead(PIN_CLK) << 1) | digitalRead(PIN_DT);
}

void onTurn()
{
    // +1 for a clockwise transition (CLK changes before DT), -1 back, 0
    // for none or a bounce that skipped one.
    static const int8_t STEP[16] = {0, -1, 1, 0, 1, 0, 0, -1, -1, 0, 0, 1, 0, 1, -1, 0};
    uint8_t now = readPhase();
    travel += STEP[(phase << 2) | now];
    phase = now;
    if (travel >= TRANSITIONS_PER_DETENT) {
        ++count;
        travel = 0;
    } else if (travel <= -TRANSITIONS_PER_DETENT) {
        --count;
        travel = 0;
    }
}

void setup()
{
    Serial.begin(9600);
    pinMode(PIN_CLK, INPUT_PULLUP);
    pinMode(PIN_DT, INPUT_PULLUP);
    pinMode(PIN_PUSH, INPUT_PULLUP);
    lcd.begin();
    phase = readPhase();
    attachInterrupt(digitalPinToInterrupt(PIN_CLK), onTurn, CHANGE);
    attachInterrupt(digitalPinToInterrupt(PIN_DT), onTurn, CHANGE);
}

void loop()
{
    static long shown = -1;
    static bool wasPushed = false;

    bool pushed = digitalRead(PIN_PUSH) == LOW;
    if (pushed && !wasPushed) {
        noInterrupts();
        count = 0;
        travel = 0;
        interrupts();
    }
    wasPushed = pushed;

    noInterrupts();
    long now = count;
    interrupts();
    if (now != shown) {
        lcd.setCursor(0, 0);
        lcd.print("Count: ");
        lcd.print(now);
        lcd.print("    ");
        Serial.println(now);
        shown = now;
    }
}
