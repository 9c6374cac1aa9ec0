// The two character ROMs of the module, 5x8 dots per code as LcdRomTable
// wants them; codes 0x00-0x0F are CGRAM and blank here. Generated at build
// time from rom_a00.txt and rom_a02.txt. Kept in flash on AVR (LCD_FLASH):
// read them through LcdFlashByte. Includes only <stdint.h> and lcd_flash.h.
#ifndef BRELLIX_MODULE_LCD_ROM_H
#define BRELLIX_MODULE_LCD_ROM_H

#include <stdint.h>

#include "lcd/lcd_flash.h"

/** The Japanese standard font: ASCII with yen and arrows, katakana, Greek. */
extern const uint8_t g_lcdRomA00[256][8] LCD_FLASH;
/** The European standard font: ASCII, Latin-1 letters, Cyrillic, Greek. */
extern const uint8_t g_lcdRomA02[256][8] LCD_FLASH;

#endif
