// The wirings: a keypad shield (module on PB0/PB1/PD4-PD7, keys on one ADC
// ladder) and a PCF8574 backpack on TWI with five buttons to ground on
// PD2-PD6.
#include "chip_board.h"

#include <string.h>

#include <avr_adc.h>
#include <avr_ioport.h>
#include <avr_twi.h>
#include <sim_irq.h>

namespace {

/* The shield's ladder, in mV at ADC0 with each key alone held; none, 5 V. */
constexpr uint32_t LADDER_MV[CHIP_KEY_COUNT] = {500, 1250, 0, 3100, 2000};
constexpr uint32_t LADDER_NONE_MV = 5000;
/* The buttons of an I2C wiring: PD2-PD6 in key order. */
constexpr uint8_t BUTTON_SHIFT = 2;
constexpr uint8_t BUTTON_MASK = 0x1F << BUTTON_SHIFT;

struct KeyName {
    const char* name;
    const char* alias; /* the shield's label */
    ChipKey key;
};
constexpr KeyName KEY_NAMES[] = {
    {"plus", "up", CHIP_KEY_PLUS},
    {"minus", "down", CHIP_KEY_MINUS},
    {"switch", "right", CHIP_KEY_SWITCH},
    {"ok", "select", CHIP_KEY_OK},
    {"cancel", "left", CHIP_KEY_CANCEL},
};

} // namespace

bool ChipKeyOf(const char* name, ChipKey& key)
{
    for (const KeyName& known : KEY_NAMES)
        if (strcmp(name, known.name) == 0 || strcmp(name, known.alias) == 0) {
            key = known.key;
            return true;
        }
    return false;
}

bool ChipBoard::Attach(avr_t* avr, const char* wiring, uint32_t mhz)
{
    m_avr = avr;
    m_mhz = mhz;
    if (strcmp(wiring, "keypad-shield") == 0) {
        m_i2c = false;
    } else if (strcmp(wiring, "i2c-0x27") == 0 || strcmp(wiring, "i2c-0x3f") == 0) {
        m_i2c = true;
        m_address = wiring[6] == '2' ? 0x27 : 0x3F;
    } else {
        return false;
    }
    m_lcd.PowerOn(nullptr, 0); /* codes only: the host draws nothing */
    if (m_i2c) {
        avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_OUTPUT), OnTwi, this);
        m_twiInput = avr_io_getirq(avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_INPUT);
    } else {
        avr_irq_register_notify(
            avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('B'), IOPORT_IRQ_PIN_ALL), OnPortChange, this);
        avr_irq_register_notify(
            avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ('D'), IOPORT_IRQ_PIN_ALL), OnPortChange, this);
    }
    UpdateKeys();
    return true;
}

uint64_t ChipBoard::NowNs() const
{
    return Cycles() * 1000 / m_mhz;
}

void ChipBoard::SetKey(ChipKey key, bool down)
{
    m_keys[key] = down;
    UpdateKeys();
}

void ChipBoard::UpdateKeys()
{
    if (!m_i2c) {
        /* Two keys at once: the one lower on the ladder wins, as on the shield. */
        uint32_t mv = LADDER_NONE_MV;
        for (uint8_t k = 0; k < CHIP_KEY_COUNT; ++k)
            if (m_keys[k] && LADDER_MV[k] < mv)
                mv = LADDER_MV[k];
        avr_raise_irq(avr_io_getirq(m_avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0), mv);
        return;
    }
    /* The external level, not only the pin: simavr puts a pulled-up input
       back high whenever the firmware writes its port, unless the pin has
       an external level. */
    uint8_t levels = BUTTON_MASK;
    for (uint8_t k = 0; k < CHIP_KEY_COUNT; ++k)
        if (m_keys[k])
            levels = static_cast<uint8_t>(levels & ~(1u << (BUTTON_SHIFT + k)));
    avr_ioport_external_t external = {};
    external.name = 'D';
    external.mask = BUTTON_MASK;
    external.value = levels;
    avr_ioctl(m_avr, AVR_IOCTL_IOPORT_SET_EXTERNAL('D'), &external);
    for (uint8_t k = 0; k < CHIP_KEY_COUNT; ++k)
        avr_raise_irq(avr_io_getirq(m_avr, AVR_IOCTL_IOPORT_GETIRQ('D'), BUTTON_SHIFT + k), m_keys[k] ? 0 : 1);
}

void ChipBoard::DriveModule(bool rs, bool rw, bool e, uint8_t data)
{
    ++m_busChanges;
    m_moduleOut = m_lcd.DrivePins(rs, rw, e, data, NowNs());
}

void ChipBoard::OnPortChange(struct avr_irq_t* irq, uint32_t value, void* param)
{
    auto* board = static_cast<ChipBoard*>(param);
    const avr_irq_t* portB = avr_io_getirq(board->m_avr, AVR_IOCTL_IOPORT_GETIRQ('B'), IOPORT_IRQ_PIN_ALL);
    (irq == portB ? board->m_portB : board->m_portD) = static_cast<uint8_t>(value);
    /* RW is tied low on the shield: the firmware can only wait, never ask. */
    board->DriveModule((board->m_portB & 0x01) != 0, false, (board->m_portB & 0x02) != 0, board->m_portD & 0xF0);
}

void ChipBoard::BackpackWrite(uint8_t latch)
{
    m_latch = latch;
    DriveModule((latch & 0x01) != 0, (latch & 0x02) != 0, (latch & 0x04) != 0, latch & 0xF0);
}

uint8_t ChipBoard::BackpackRead()
{
    /* Quasi-bidirectional pins: one written high reads what the module
       pulls it to while it drives D7-D4. */
    const bool driving = (m_latch & 0x02) != 0 && (m_latch & 0x04) != 0;
    if (!driving)
        return m_latch;
    return static_cast<uint8_t>((m_latch & 0x0F) | (m_latch & m_moduleOut & 0xF0));
}

void ChipBoard::OnTwi(struct avr_irq_t* irq, uint32_t value, void* param)
{
    (void)irq;
    auto* board = static_cast<ChipBoard*>(param);
    avr_twi_msg_irq_t message;
    message.u.v = value;
    const uint8_t condition = message.u.twi.msg;
    if (condition & TWI_COND_STOP)
        board->m_selected = false;
    if (condition & TWI_COND_START) {
        board->m_selected = (message.u.twi.addr >> 1) == board->m_address;
        if (board->m_selected)
            avr_raise_irq(board->m_twiInput, avr_twi_irq_msg(TWI_COND_ACK, board->m_address, 1));
    }
    if (!board->m_selected)
        return;
    if (condition & TWI_COND_WRITE) {
        avr_raise_irq(board->m_twiInput, avr_twi_irq_msg(TWI_COND_ACK, board->m_address, 1));
        board->BackpackWrite(message.u.twi.data);
    }
    if (condition & TWI_COND_READ)
        avr_raise_irq(board->m_twiInput, avr_twi_irq_msg(TWI_COND_READ, board->m_address, board->BackpackRead()));
}
