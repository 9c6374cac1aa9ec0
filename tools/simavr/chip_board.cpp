// The board a wiring describes: the module on parallel pins or behind a
// PCF8574 on TWI; its inputs and serial port in parts of their own.
#include "chip_board.h"

#include <string.h>

#include <avr_adc.h>
#include <avr_ioport.h>
#include <avr_twi.h>
#include <sim_irq.h>

namespace {

char PortName(uint8_t port)
{
    return ChipPortLetter(port);
}

} // namespace

void ChipBoard::Attach(avr_t* avr, const ChipWiring& wiring, uint32_t mhz)
{
    m_avr = avr;
    m_mhz = mhz;
    m_wiring = wiring;
    avr->vcc = avr->avcc = avr->aref = wiring.referenceMv; /* a ladder is read against AVcc */
    for (LcdController& lcd : m_lcd)
        lcd.PowerOn(nullptr, 0);                           /* on its own clock; codes only, nothing drawn */
    for (uint8_t port = 0; port < CHIP_PORT_COUNT; ++port) /* null for a port the chip lacks */
        m_portIrqs[port] = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(PortName(port)), IOPORT_IRQ_PIN_ALL);
    if (wiring.bus == CHIP_BUS_I2C) {
        avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_OUTPUT), OnTwi, this);
        m_twiInput = avr_io_getirq(avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_INPUT);
    } else {
        bool used[CHIP_PORT_COUNT] = {};
        for (const uint8_t pin : wiring.pins)
            if (pin != CHIP_NONE)
                used[pin / 8] = true;
        for (uint8_t port = 0; port < CHIP_PORT_COUNT; ++port)
            if (used[port] && m_portIrqs[port] != nullptr)
                avr_irq_register_notify(m_portIrqs[port], OnPortChange, this);
    }
    m_inputs.Attach(avr, wiring);
    m_serial.Attach(avr);
}

char ChipBoard::PinState(uint8_t pin) const
{
    avr_ioport_state_t state = {};
    if (pin >= CHIP_PIN_COUNT || avr_ioctl(m_avr, AVR_IOCTL_IOPORT_GETSTATE(PortName(pin / 8)), &state) != 0)
        return 'i';
    const uint8_t bit = static_cast<uint8_t>(1u << (pin % 8));
    if ((state.ddr & bit) == 0)
        return 'i';
    return (state.port & bit) != 0 ? 'h' : 'l';
}

uint64_t ChipBoard::NowNs() const
{
    return Cycles() * 1000 / m_mhz;
}

LcdBusyDrops ChipBoard::Drops() const
{
    const LcdBusyDrops& a = m_lcd[0].m_drops;
    const LcdBusyDrops& b = m_lcd[1].m_drops;
    LcdBusyDrops drops = b.count != 0 && (a.count == 0 || b.timeNs < a.timeNs) ? b : a;
    drops.count = a.count + b.count >= a.count ? a.count + b.count : 0xFFFFFFFFUL;
    drops.timeNs = drops.count == 0 ? 0 : drops.timeNs - MODULE_LEAD_NS;
    return drops;
}

LcdGlass ChipBoard::Glass() const
{
    const bool two = LcdGeometryControllers(m_wiring.display) == 2;
    return {m_wiring.display, {&m_lcd[0], two ? &m_lcd[1] : nullptr}, Lit()};
}

bool ChipBoard::Lit() const
{
    if (m_wiring.bus == CHIP_BUS_I2C) {
        for (uint8_t bit = 0; bit < 8; ++bit)
            if (m_wiring.bits[bit] == CHIP_LIGHT)
                return ((m_latch >> bit) & 1u) != 0;
        return true;
    }
    const uint8_t pin = m_wiring.pins[CHIP_LIGHT];
    if (pin == CHIP_NONE)
        return true;
    /* Only a pin driven low turns it off: an input, pulled up or not, leaves
       the backlight's own resistor to keep it on, as on a keypad shield. */
    avr_ioport_state_t state = {};
    if (avr_ioctl(m_avr, AVR_IOCTL_IOPORT_GETSTATE(PortName(pin / 8)), &state) != 0)
        return true;
    const uint8_t bit = static_cast<uint8_t>(1u << (pin % 8));
    return (state.ddr & bit) == 0 || (state.port & bit) != 0;
}

void ChipBoard::DriveModule(bool rs, bool rw, bool e, bool e2, uint8_t data)
{
    ++m_busChanges;
    const uint64_t ns = ModuleNs();
    /* the bits the module reads: D7-D4 of a 4-bit bus and a backpack's */
    const uint8_t read = m_wiring.bus == CHIP_BUS_8BIT ? data : static_cast<uint8_t>(data & 0xF0);
    m_timing.Sample(rs, rw, e, read, NowNs());
    m_moduleOut = m_lcd[0].DrivePins(rs, rw, e, data, ns);
    if (LcdGeometryControllers(m_wiring.display) == 2) {
        const uint8_t second = m_lcd[1].DrivePins(rs, rw, e2, data, ns);
        if (rw && e2)
            m_moduleOut = second;
    }
}

void ChipBoard::OnPortChange(struct avr_irq_t* irq, uint32_t value, void* param)
{
    auto* board = static_cast<ChipBoard*>(param);
    if (board->m_driving)
        return; /* the module's own answer on the data pins */
    for (uint8_t port = 0; port < CHIP_PORT_COUNT; ++port)
        if (irq == board->m_portIrqs[port])
            board->m_ports[port] = static_cast<uint8_t>(value);
    board->DriveParallel();
}

void ChipBoard::DriveParallel()
{
    const auto level = [this](uint8_t signal) {
        const uint8_t pin = m_wiring.pins[signal];
        return pin != CHIP_NONE && ((m_ports[pin / 8] >> (pin % 8)) & 1u) != 0;
    };
    uint8_t data = 0;
    for (uint8_t d = 0; d < 8; ++d)
        if (level(static_cast<uint8_t>(CHIP_D0 + d)))
            data = static_cast<uint8_t>(data | (1u << d));
    /* RW without a pin is tied low: the firmware can only wait, never ask. */
    const bool rw = level(CHIP_RW);
    const bool e = level(CHIP_E);
    const bool e2 = level(CHIP_E2);
    DriveModule(level(CHIP_RS), rw, e, e2, data);
    if (rw && (e || e2))
        ModuleOntoPins();
}

void ChipBoard::ModuleOntoPins()
{
    /* While RW and E are high the module drives its data lines: the chip
       reads them on the pins it made inputs. */
    m_driving = true;
    for (uint8_t d = 0; d < 8; ++d) {
        const uint8_t pin = m_wiring.pins[CHIP_D0 + d];
        if (pin != CHIP_NONE)
            avr_raise_irq(
                avr_io_getirq(m_avr, AVR_IOCTL_IOPORT_GETIRQ(PortName(pin / 8)), pin % 8), (m_moduleOut >> d) & 1u);
    }
    m_driving = false;
}

uint8_t ChipBoard::BackpackLevel(uint8_t signal) const
{
    for (uint8_t bit = 0; bit < 8; ++bit)
        if (m_wiring.bits[bit] == signal)
            return static_cast<uint8_t>((m_latch >> bit) & 1u);
    return 0;
}

void ChipBoard::BackpackWrite(uint8_t latch)
{
    m_latch = latch;
    if (m_trace != nullptr)
        m_trace->Expander(latch);
    uint8_t data = 0;
    for (uint8_t d = 4; d < 8; ++d)
        data = static_cast<uint8_t>(data | (BackpackLevel(static_cast<uint8_t>(CHIP_D0 + d)) << d));
    DriveModule(BackpackLevel(CHIP_RS) != 0, BackpackLevel(CHIP_RW) != 0, BackpackLevel(CHIP_E) != 0, false, data);
}

uint8_t ChipBoard::BackpackRead()
{
    /* Quasi-bidirectional pins: one written high reads what the module
       pulls it to while it drives D7-D4. */
    if (BackpackLevel(CHIP_RW) == 0 || BackpackLevel(CHIP_E) == 0)
        return m_latch;
    uint8_t read = m_latch;
    for (uint8_t bit = 0; bit < 8; ++bit) {
        const uint8_t signal = m_wiring.bits[bit];
        if (signal >= CHIP_D0 && signal <= CHIP_D7 && ((m_moduleOut >> (signal - CHIP_D0)) & 1u) == 0)
            read = static_cast<uint8_t>(read & ~(1u << bit));
    }
    return read;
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
        board->m_selected = (message.u.twi.addr >> 1) == board->m_wiring.address;
        if (board->m_selected)
            avr_raise_irq(board->m_twiInput, avr_twi_irq_msg(TWI_COND_ACK, board->m_wiring.address, 1));
    }
    if (!board->m_selected)
        return;
    if (condition & TWI_COND_WRITE) {
        avr_raise_irq(board->m_twiInput, avr_twi_irq_msg(TWI_COND_ACK, board->m_wiring.address, 1));
        board->BackpackWrite(message.u.twi.data);
    }
    if (condition & TWI_COND_READ)
        avr_raise_irq(
            board->m_twiInput, avr_twi_irq_msg(TWI_COND_READ, board->m_wiring.address, board->BackpackRead()));
}
