// Text primitives over the character panel.
#include "lcd_text.h"

#include "lcd_panel.h"

void LcdPutChar(uint8_t col, uint8_t row, uint8_t ch)
{
    if (g_pLcdDlg != nullptr)
        g_pLcdDlg->SetLcdChar(col, row, ch);
}

void LcdPutString(uint8_t col, uint8_t row, const char* str)
{
    for (; *str != '\0'; ++str, ++col)
        LcdPutChar(col, row, static_cast<uint8_t>(*str));
}

#if defined(__AVR__)
void LcdPutString(uint8_t col, uint8_t row, const LcdFlashText* text)
{
    const uint8_t* byte = reinterpret_cast<const uint8_t*>(text);
    for (uint8_t ch = LcdFlashByte(byte); ch != '\0'; ch = LcdFlashByte(++byte), ++col)
        LcdPutChar(col, row, ch);
}
#endif

void LcdClear()
{
    for (uint8_t col = 0; col < LCD_COLS; ++col) {
        LcdPutChar(col, 0, ' ');
        LcdPutChar(col, 1, ' ');
    }
}

void LcdPutNum2(uint8_t col, uint8_t row, uint8_t value)
{
    /* Repeated subtraction instead of / and %: a Cortex-M0+ has no divider,
       and a division would pull libgcc's routines into the image. */
    while (value >= 100)
        value = static_cast<uint8_t>(value - 100);
    uint8_t tens = 0;
    while (value >= 10) {
        value = static_cast<uint8_t>(value - 10);
        ++tens;
    }
    LcdPutChar(col, row, static_cast<uint8_t>('0' + tens));
    LcdPutChar(static_cast<uint8_t>(col + 1), row, static_cast<uint8_t>('0' + value));
}
