// Constant text and tables kept in flash. Where flash lies outside the data
// address space (AVR), a plain const table or string literal would be copied
// into RAM at start-up; LCD_FLASH keeps a table in program memory, LCD_TEXT a
// string literal, and LcdFlashByte reads them back. Elsewhere they are plain
// const data read plainly, and compile to exactly the code they replace.
// Keyed on the compiler's own __AVR__; includes only <stdint.h>.
#ifndef BRELLIX_LCD_FLASH_H
#define BRELLIX_LCD_FLASH_H

#include <stdint.h>

/** On a table's definition: `const uint8_t kSteps[] LCD_FLASH = {...};`. */
#if defined(__AVR__)
#define LCD_FLASH __attribute__((__progmem__))
#else
#define LCD_FLASH
#endif

/** Text in flash: a distinct type, so it cannot be read as a RAM string by
    mistake. Never defined, only pointed at. */
struct LcdFlashText;

/** A glyph's 8 dot rows in flash, for LcdDefineChar: a distinct type, like
    LcdFlashText. Never defined, only pointed at. */
struct LcdFlashGlyph;

/** One byte of an LCD_FLASH table. */
inline uint8_t LcdFlashByte(const uint8_t* p)
{
#if defined(__AVR__)
    uint8_t byte;
    __asm__("lpm %0, Z" : "=r"(byte) : "z"(p)); /* load from program memory */
    return byte;
#else
    return *p;
#endif
}

/** A zero-terminated char array of an LCD_FLASH table, as flash text. */
inline const LcdFlashText* LcdFlashTextOf(const char* text)
{
    return reinterpret_cast<const LcdFlashText*>(text);
}

/** A row of 8 bytes of an LCD_FLASH table, as a flash glyph. */
inline const LcdFlashGlyph* LcdFlashGlyphOf(const uint8_t* rows)
{
    return reinterpret_cast<const LcdFlashGlyph*>(rows);
}

/** A string literal kept in flash, for LcdPutString:
    `LcdPutString(5, 0, LCD_TEXT("Menu"));`. Inside functions only: on AVR
    it defines the literal's array where it stands. */
#if defined(__AVR__)
#define LCD_TEXT(literal)                                                                                              \
    (__extension__({                                                                                                   \
        static const char lcdText_[] LCD_FLASH = literal;                                                              \
        LcdFlashTextOf(lcdText_);                                                                                      \
    }))
#else
#define LCD_TEXT(literal) LcdFlashTextOf(literal)
#endif

/** Eight dot rows kept in flash, for LcdDefineChar:
    `LcdDefineChar(0, LCD_GLYPH(0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10));`.
    Inside functions only, as LCD_TEXT. */
#define LCD_GLYPH(...)                                                                                                 \
    (__extension__({                                                                                                   \
        static const uint8_t lcdGlyph_[8] LCD_FLASH = {__VA_ARGS__};                                                   \
        LcdFlashGlyphOf(lcdGlyph_);                                                                                    \
    }))

#endif
