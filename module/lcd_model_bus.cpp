// LcdBus over the model: pins become DrivePins calls at the model clock.
#include "lcd_model_bus.h"

namespace {

// Connects the driver's three bus callbacks to an in-memory controller: a pin change is applied at
// the current model time and its result kept for a later read, while a wait just adds to that
// time.
void SetPins(void* ctx, uint8_t pins)
{
    LcdModelBus* model = static_cast<LcdModelBus*>(ctx);
    model->pins = pins;
    model->readBack = model->controller.DrivePins((pins & LCD_PIN_RS) != 0, (pins & LCD_PIN_RW) != 0,
        (pins & LCD_PIN_E) != 0, static_cast<uint8_t>(pins & LCD_PIN_DATA), model->nowNs);
}

uint8_t ReadData(void* ctx)
{
    return static_cast<uint8_t>(static_cast<LcdModelBus*>(ctx)->readBack & LCD_PIN_DATA);
}

void WaitNs(void* ctx, uint32_t ns)
{
    static_cast<LcdModelBus*>(ctx)->nowNs += ns;
}

} // namespace

void LcdModelBusInit(LcdModelBus* model, LcdRomTable rom)
{
    model->nowNs = 0;
    model->pins = 0;
    model->readBack = 0;
    model->controller.PowerOn(rom, 0);
    model->bus.setPins = &SetPins;
    model->bus.readData = &ReadData;
    model->bus.waitNs = &WaitNs;
    // Points into this same struct, so a copy's bus would still drive the original.
    model->bus.ctx = model;
}
