// The instruction set, the two RAMs behind the shared address counter, and
// the busy flag.
#include "lcd_controller.h"

static const uint8_t kNoCell = LCD_DDRAM_SIZE;
static const uint8_t kSecondLine = 0x40;

uint8_t LcdController::DdramIndex(uint8_t address) const
{
    if (!m_twoLines)
        return address < LCD_DDRAM_SIZE ? address : kNoCell;
    const uint8_t column = address & 0x3F;
    if (column >= LCD_LINE_WIDTH)
        return kNoCell;
    return (address & kSecondLine) != 0 ? static_cast<uint8_t>(LCD_LINE_WIDTH + column) : column;
}

void LcdController::PowerOn(LcdRomTable rom, uint64_t nowNs)
{
    for (uint8_t i = 0; i < LCD_DDRAM_SIZE; ++i)
        m_ddram[i] = 0x20;
    for (uint8_t i = 0; i < LCD_CGRAM_SIZE; ++i)
        m_cgram[i] = 0;
    m_address = 0;
    m_addressCgram = false;
    m_dataRegister = 0x20;
    m_shift = 0;
    m_increment = true;
    m_shiftOnWrite = false;
    m_displayOn = false;
    m_cursorOn = false;
    m_blinkOn = false;
    m_eightBit = true;
    m_twoLines = false;
    m_tallFont = false;
    m_lowNibbleNext = false;
    m_e = false;
    m_busByte = 0;
    m_powerOnNs = nowNs;
    m_busyUntilNs = nowNs + LCD_POWER_ON_BUSY_NS;
    m_rom = rom;
    m_drops.count = 0;
    m_drops.kind = LCD_ACCESS_INSTRUCTION;
    m_drops.code = 0;
    m_drops.timeNs = 0;
}

void LcdController::DropBusy(uint8_t kind, uint8_t code, uint64_t nowNs)
{
    if (m_drops.count == 0) {
        m_drops.kind = kind;
        m_drops.code = code;
        m_drops.timeNs = nowNs;
    }
    if (m_drops.count != 0xFFFFFFFFUL)
        ++m_drops.count;
}

uint8_t LcdController::RamAtAddress() const
{
    if (m_addressCgram)
        return m_cgram[m_address & 0x3F];
    const uint8_t index = DdramIndex(m_address);
    return index == kNoCell ? 0x20 : m_ddram[index];
}

void LcdController::StepAddress(bool increment)
{
    if (m_addressCgram) {
        m_address = static_cast<uint8_t>((increment ? m_address + 1 : m_address - 1) & 0x3F);
        return;
    }
    /* The counter runs through each line's 40 cells and jumps the gap. */
    const uint8_t last = m_twoLines ? 0x67 : 0x4F;
    if (increment) {
        if (m_twoLines && m_address == 0x27)
            m_address = kSecondLine;
        else if (m_address == last)
            m_address = 0;
        else
            m_address = static_cast<uint8_t>((m_address + 1) & 0x7F);
    } else {
        if (m_twoLines && m_address == kSecondLine)
            m_address = 0x27;
        else if (m_address == 0)
            m_address = last;
        else
            m_address = static_cast<uint8_t>(m_address - 1);
    }
}

void LcdController::ShiftDisplay(bool left)
{
    const uint8_t width = m_twoLines ? LCD_LINE_WIDTH : LCD_DDRAM_SIZE;
    if (left)
        m_shift = m_shift + 1 >= width ? 0 : static_cast<uint8_t>(m_shift + 1);
    else
        m_shift = m_shift == 0 ? static_cast<uint8_t>(width - 1) : static_cast<uint8_t>(m_shift - 1);
}

void LcdController::WriteInstruction(uint8_t code, uint64_t nowNs)
{
    if (IsBusy(nowNs)) {
        DropBusy(LCD_ACCESS_INSTRUCTION, code, nowNs);
        return;
    }
    uint32_t execNs = LCD_EXEC_NS;
    if ((code & 0x80) != 0) { /* set DDRAM address */
        m_address = code & 0x7F;
        m_addressCgram = false;
        m_dataRegister = RamAtAddress();
    } else if ((code & 0x40) != 0) { /* set CGRAM address */
        m_address = code & 0x3F;
        m_addressCgram = true;
        m_dataRegister = RamAtAddress();
    } else if ((code & 0x20) != 0) { /* function set */
        m_eightBit = (code & 0x10) != 0;
        m_twoLines = (code & 0x08) != 0;
        m_tallFont = (code & 0x04) != 0;
        if (m_twoLines && m_shift >= LCD_LINE_WIDTH)
            m_shift = static_cast<uint8_t>(m_shift - LCD_LINE_WIDTH);
    } else if ((code & 0x10) != 0) { /* cursor or display shift */
        const bool right = (code & 0x04) != 0;
        if ((code & 0x08) != 0) {
            ShiftDisplay(!right);
        } else {
            StepAddress(right);
            m_dataRegister = RamAtAddress(); /* a read may follow a cursor shift */
        }
    } else if ((code & 0x08) != 0) { /* display on/off control */
        m_displayOn = (code & 0x04) != 0;
        m_cursorOn = (code & 0x02) != 0;
        m_blinkOn = (code & 0x01) != 0;
    } else if ((code & 0x04) != 0) { /* entry mode set */
        m_increment = (code & 0x02) != 0;
        m_shiftOnWrite = (code & 0x01) != 0;
    } else if ((code & 0x02) != 0) { /* return home */
        m_address = 0;
        m_addressCgram = false;
        m_shift = 0;
        execNs = LCD_EXEC_HOME_NS;
    } else if (code == 0x01) { /* clear display */
        for (uint8_t i = 0; i < LCD_DDRAM_SIZE; ++i)
            m_ddram[i] = 0x20;
        m_address = 0;
        m_addressCgram = false;
        m_shift = 0;
        m_increment = true; /* S stays as it was */
        execNs = LCD_EXEC_HOME_NS;
    }
    m_busyUntilNs = nowNs + execNs;
}

void LcdController::WriteData(uint8_t data, uint64_t nowNs)
{
    if (IsBusy(nowNs)) {
        DropBusy(LCD_ACCESS_DATA_WRITE, data, nowNs);
        return;
    }
    if (m_addressCgram) {
        m_cgram[m_address & 0x3F] = data;
    } else {
        const uint8_t index = DdramIndex(m_address);
        if (index != kNoCell)
            m_ddram[index] = data;
        if (m_shiftOnWrite)
            ShiftDisplay(m_increment); /* the cursor seems to stay, the text moves */
    }
    StepAddress(m_increment);
    /* The write went through the data register: a read straight after a
       write returns this byte, not the RAM at the new address. */
    m_dataRegister = data;
    m_busyUntilNs = nowNs + LCD_EXEC_NS;
}

uint8_t LcdController::ReadStatus(uint64_t nowNs) const
{
    return static_cast<uint8_t>((IsBusy(nowNs) ? 0x80 : 0x00) | (m_address & 0x7F));
}

uint8_t LcdController::ReadData(uint64_t nowNs)
{
    if (IsBusy(nowNs)) {
        DropBusy(LCD_ACCESS_DATA_READ, 0, nowNs);
        return 0;
    }
    const uint8_t data = m_dataRegister;
    StepAddress(m_increment);
    m_dataRegister = RamAtAddress();
    m_busyUntilNs = nowNs + LCD_EXEC_NS;
    return data;
}
