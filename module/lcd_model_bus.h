// The host's side of LcdBus: the driver's pins go to an LcdController, and a
// wait only advances a model clock kept beside it, so a host pays no real
// time for the module's. Includes only <stdint.h> and the module's headers.
#ifndef BRELLIX_MODULE_LCD_MODEL_BUS_H
#define BRELLIX_MODULE_LCD_MODEL_BUS_H

#include <stdint.h>

#include "lcd_controller.h"
#include "lcd_driver.h"

struct LcdModelBus {
    LcdController controller;
    uint64_t nowNs;   /* the model clock: the sum of the driver's waits */
    uint8_t pins;     /* the LCD_PIN_* bits last set */
    uint8_t readBack; /* what the controller drove on D7-D0 at the last change */
    LcdBus bus;       /* bus.ctx is this LcdModelBus */
};

/** Clock at 0, all pins low, the controller powered on with rom, and bus
    pointing at this model; hand &model->bus to LcdDriverStart. */
void LcdModelBusInit(LcdModelBus* model, LcdRomTable rom);

#endif
