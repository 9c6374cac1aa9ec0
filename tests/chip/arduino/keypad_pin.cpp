// A code lock on a 4x4 membrane keypad: rows on D9-D6, columns on D5-D2,
// scanned a column at a time as the common keypad library does it (the
// column driven low, the rows read through their pull-ups, the column let
// go again). "1234" then '#' opens (D13 lit), '*' starts again; a 16x2
// behind a backpack at 0x27 shows a star for each digit.
#include <Arduino.h>

#include "i2c_lcd.h"

const uint8_t ROWS[4] = {9, 8, 7, 6};
const uint8_t COLS[4] = {5, 4, 3, 2};
const char KEYS[4][4] = {{'1', '2', '3', 'A'}, {'4', '5', '6', 'B'}, {'7', '8', '9', 'C'}, {'*', '0', '#', 'D'}};
const char CODE[] = "1234";
const uint8_t PIN_LOCK = 13;
const unsigned long SCAN_MS = 10; // bounces die down within it

I2cLcd lcd(0x27);
char entered[9];
uint8_t length = 0;
bool showingVerdict = false;

// The key held now, 0 for none.
char scan()
{
    for (uint8_t r = 0; r < 4; ++r)
        pinMode(ROWS[r], INPUT_PULLUP);
    char held = 0;
    for (uint8_t c = 0; c < 4; ++c) {
        pinMode(COLS[c], OUTPUT);
        digitalWrite(COLS[c], LOW);
        for (uint8_t r = 0; r < 4; ++r)
            if (digitalRead(ROWS[r]) == LOW)
                held = KEYS[r][c];
        digitalWrite(COLS[c], HIGH);
        pinMode(COLS[c], INPUT);
    }
    return held;
}

void prompt()
{
    lcd.clear();
    lcd.print("Enter PIN:");
    length = 0;
    showingVerdict = false;
}

void verdict()
{
    entered[length] = '\0';
    bool right = strcmp(entered, CODE) == 0;
    digitalWrite(PIN_LOCK, right ? HIGH : LOW);
    lcd.clear();
    lcd.print(right ? "Unlocked" : "Wrong PIN");
    showingVerdict = true;
}

void onKey(char key)
{
    if (showingVerdict)
        prompt();
    if (key == '#') {
        verdict();
    } else if (key == '*') {
        prompt();
    } else if (length < sizeof entered - 1) {
        entered[length++] = key;
        lcd.setCursor(length - 1, 1);
        lcd.print('*');
    }
}

void setup()
{
    pinMode(PIN_LOCK, OUTPUT);
    lcd.begin();
    prompt();
}

void loop()
{
    static unsigned long lastScan = 0;
    static char last = 0;
    if (millis() - lastScan < SCAN_MS)
        return;
    lastScan = millis();
    char key = scan();
    if (key && key != last)
        onKey(key);
    last = key;
}
