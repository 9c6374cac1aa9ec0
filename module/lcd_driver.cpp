// The 4-bit driver: every access as nibbles on E's falling edge, and fixed
// waits after each byte rather than polling the busy flag, as the datasheet's
// timing table allows; a board with RW tied low can run it unchanged.
#include "lcd_driver.h"

namespace {

enum : uint8_t {
    INSTR_CLEAR = 0x01,
    INSTR_HOME = 0x02,
    INSTR_ENTRY_INCREMENT = 0x06,
    INSTR_DISPLAY_ON = 0x0C,
    INSTR_FUNCTION_4BIT_2LINE = 0x28,
    INSTR_SET_CGRAM = 0x40,
    INSTR_SET_DDRAM = 0x80,
    LINE_1_ADDRESS = 0x40,
};

enum : uint32_t {
    EXEC_NS = 37000UL,
    EXEC_HOME_NS = 1520000UL,
};

void Wait(const LcdBus* bus, uint32_t ns)
{
    bus->waitNs(bus->ctx, ns);
}

/* One E pulse with D7-D4 = nibble: the controller takes it as E falls. */
void WriteNibble(const LcdBus* bus, uint8_t rs, uint8_t nibble)
{
    const uint8_t pins = static_cast<uint8_t>(rs | (nibble << 4));
    bus->setPins(bus->ctx, static_cast<uint8_t>(pins | LCD_PIN_E));
    Wait(bus, LCD_DRIVER_E_HIGH_NS);
    bus->setPins(bus->ctx, pins);
    Wait(bus, LCD_DRIVER_E_LOW_NS);
}

void WriteByte(const LcdBus* bus, uint8_t rs, uint8_t byte, uint32_t execNs)
{
    WriteNibble(bus, rs, static_cast<uint8_t>(byte >> 4));
    WriteNibble(bus, rs, static_cast<uint8_t>(byte & 0x0F));
    Wait(bus, execNs);
}

} // namespace

void LcdDriverStart(LcdDriver* driver, const LcdBus* bus)
{
    driver->bus = bus;
    driver->addressKnown = false;
    bus->setPins(bus->ctx, 0);
    Wait(bus, LCD_DRIVER_POWER_UP_NS);
    /* 3, 3, 3 reach 8-bit mode from any state (see docs/module.md), 2 then
       switches to 4 bits with the next nibble a high one. */
    WriteNibble(bus, 0, 0x3);
    Wait(bus, LCD_DRIVER_START_FIRST_NS);
    WriteNibble(bus, 0, 0x3);
    Wait(bus, LCD_DRIVER_START_NEXT_NS);
    WriteNibble(bus, 0, 0x3);
    Wait(bus, EXEC_NS);
    WriteNibble(bus, 0, 0x2);
    Wait(bus, EXEC_NS);
    LcdDriverInstruction(driver, INSTR_FUNCTION_4BIT_2LINE);
    LcdDriverInstruction(driver, INSTR_DISPLAY_ON);
    LcdDriverInstruction(driver, INSTR_CLEAR);
    LcdDriverInstruction(driver, INSTR_ENTRY_INCREMENT);
}

void LcdDriverInstruction(LcdDriver* driver, uint8_t code)
{
    const bool slow = code == INSTR_CLEAR || (code & 0xFE) == INSTR_HOME;
    WriteByte(driver->bus, 0, code, slow ? EXEC_HOME_NS : EXEC_NS);
    if (slow) {
        driver->address = 0;
        driver->addressKnown = true;
    } else if ((code & INSTR_SET_DDRAM) != 0) {
        driver->address = static_cast<uint8_t>(code & 0x7F);
        driver->addressKnown = true;
    } else if ((code & 0xC0) == INSTR_SET_CGRAM || (code & 0xF0) == 0x10) {
        driver->addressKnown = false; /* on CGRAM, or moved by a cursor shift */
    }
}

void LcdDriverData(LcdDriver* driver, uint8_t data)
{
    WriteByte(driver->bus, LCD_PIN_RS, data, EXEC_NS);
    ++driver->address; /* entry mode 0x06: the counter increments */
}

void LcdDriverPutChar(LcdDriver* driver, uint8_t col, uint8_t row, uint8_t ch)
{
    const uint8_t address = static_cast<uint8_t>(((row & 1) != 0 ? LINE_1_ADDRESS : 0) | (col & 0x0F));
    if (!driver->addressKnown || driver->address != address)
        LcdDriverInstruction(driver, static_cast<uint8_t>(INSTR_SET_DDRAM | address));
    LcdDriverData(driver, ch);
}

void LcdDriverDefineChar(LcdDriver* driver, uint8_t code, const uint8_t rows[8])
{
    const bool wasKnown = driver->addressKnown;
    const uint8_t address = driver->address;
    LcdDriverInstruction(driver, static_cast<uint8_t>(INSTR_SET_CGRAM | ((code & 7) << 3)));
    for (uint8_t r = 0; r < 8; ++r)
        LcdDriverData(driver, static_cast<uint8_t>(rows[r] & 0x1F));
    LcdDriverInstruction(driver, static_cast<uint8_t>(INSTR_SET_DDRAM | (wasKnown ? address : 0)));
}
