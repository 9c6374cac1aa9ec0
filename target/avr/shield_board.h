// The board under a flashable image: how the module's pins are reached (the
// keypad shield's port pins, or a PCF8574 backpack on TWI) and how the five
// keys are read (the shield's ADC ladder, or buttons to ground). One file
// per board defines these; shield_main.cpp runs the engine on either.
// Includes the module's driver and avr-libc only.
#ifndef BRELLIX_TARGET_AVR_SHIELD_BOARD_H
#define BRELLIX_TARGET_AVR_SHIELD_BOARD_H

#include <stdint.h>

#include "module/lcd_driver.h"

/** Set up the pins (and the TWI or the ADC) with the backlight on; the
    module's bus, its waits those of ShieldWaitNs. */
const LcdBus* ShieldBoardInit();
/** The key held now, as a menu key code (KEY_OK ... KEY_SWITCH), 0 for
    none. Called every 10 ms, with interrupts on. */
uint8_t ShieldBoardKey();

/** Wait at least ns nanoseconds, busy, at the image's clock (F_CPU). */
void ShieldWaitNs(void* ctx, uint32_t ns);

#endif
