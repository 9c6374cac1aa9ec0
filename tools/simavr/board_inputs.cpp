// Keys, encoders, keypads and analog inputs as levels on the chip's pins and
// voltages on its ADC.
#include "board_inputs.h"

#include "pin_trace.h"

#include <string.h>

#include <avr_adc.h>
#include <avr_ioport.h>
#include <sim_irq.h>

namespace {

/* The quadrature's states along a clockwise turn, A (CLK) then B (DT):
   both high at rest, A falls first. */
constexpr uint8_t QUADRATURE[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};

struct PortState {
    uint8_t port = 0;
    uint8_t ddr = 0;
    bool known = false;
};

} // namespace

void BoardInputs::Attach(avr_t* avr, const ChipWiring& wiring)
{
    m_avr = avr;
    m_wiring = wiring;
    memset(m_drive, FREE, sizeof m_drive);
    memset(m_applied, FREE, sizeof m_applied);
    for (Watch& watch : m_watch)
        watch = Watch{};
    for (uint8_t p = 0; p < wiring.keypadCount; ++p) {
        const ChipKeypadWire& pad = wiring.keypads[p];
        for (uint8_t line = 0; line < pad.rowCount + pad.colCount; ++line) {
            const uint8_t pin = line < pad.rowCount ? pad.rows[line] : pad.cols[line - pad.rowCount];
            m_watch[pin / 8].inputs = this;
        }
    }
    for (uint8_t port = 0; port < CHIP_PORT_COUNT; ++port) {
        if (m_watch[port].inputs == nullptr)
            continue;
        const char letter = ChipPortLetter(port);
        avr_ioport_state_t state = {};
        avr_ioctl(avr, AVR_IOCTL_IOPORT_GETSTATE(letter), &state);
        m_watch[port].ddr = static_cast<uint8_t>(state.ddr);
        avr_irq_register_notify(
            avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(letter), IOPORT_IRQ_PIN_ALL), OnKeypadPins, &m_watch[port]);
        avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(letter), IOPORT_IRQ_DIRECTION_ALL),
            OnKeypadDirection, &m_watch[port]);
    }
    for (uint8_t a = 0; a < wiring.analogCount; ++a)
        avr_raise_irq(
            avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + wiring.analogs[a].adc), wiring.analogs[a].mv);
    UpdateLadders();
    UpdateKeys();
    UpdateKeypads();
    Apply();
}

bool BoardInputs::SetKey(uint8_t pressable, bool down)
{
    if (pressable < ChipPressableCount(m_wiring) && m_trace != nullptr)
        m_trace->Key(pressable, down);
    if (pressable < m_wiring.keyCount) {
        m_held[pressable] = down;
        if (m_wiring.keys[pressable].adc != CHIP_NONE)
            UpdateLadders();
        UpdateKeys();
        Apply();
        return true;
    }
    unsigned at = pressable - m_wiring.keyCount;
    for (uint8_t p = 0; p < m_wiring.keypadCount; ++p) {
        const ChipKeypadWire& pad = m_wiring.keypads[p];
        const unsigned keys = unsigned{pad.rowCount} * pad.colCount;
        if (at < keys) {
            m_padHeld[p][at / pad.colCount][at % pad.colCount] = down;
            UpdateKeypads();
            Apply();
            return true;
        }
        at -= keys;
    }
    return false;
}

bool BoardInputs::Turn(uint8_t encoder, bool clockwise)
{
    if (encoder >= m_wiring.encoderCount)
        return false;
    m_position[encoder] = static_cast<uint8_t>((m_position[encoder] + (clockwise ? 1 : 3)) % 4);
    if (m_trace != nullptr)
        m_trace->Encoder(encoder, QUADRATURE[m_position[encoder]][0] != 0, QUADRATURE[m_position[encoder]][1] != 0);
    UpdateKeys();
    Apply();
    return true;
}

bool BoardInputs::SetVoltage(uint8_t analog, uint16_t mv)
{
    if (analog >= m_wiring.analogCount)
        return false;
    m_wiring.analogs[analog].mv = mv;
    avr_raise_irq(avr_io_getirq(m_avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + m_wiring.analogs[analog].adc), mv);
    return true;
}

void BoardInputs::UpdateLadders()
{
    /* A ladder reads the lowest voltage of the keys held on it, as two
       keys at once do on a keypad shield; with none, the reference. */
    uint16_t ladder[CHIP_ADC_CHANNELS];
    bool laddered[CHIP_ADC_CHANNELS] = {};
    for (uint8_t k = 0; k < m_wiring.keyCount; ++k) {
        const ChipKeyWire& wire = m_wiring.keys[k];
        if (wire.adc == CHIP_NONE)
            continue;
        if (!laddered[wire.adc])
            ladder[wire.adc] = m_wiring.referenceMv;
        laddered[wire.adc] = true;
        if (m_held[k] && wire.mv < ladder[wire.adc])
            ladder[wire.adc] = wire.mv;
    }
    for (uint8_t channel = 0; channel < CHIP_ADC_CHANNELS; ++channel)
        if (laddered[channel])
            avr_raise_irq(avr_io_getirq(m_avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + channel), ladder[channel]);
}

void BoardInputs::UpdateKeys()
{
    for (uint8_t k = 0; k < m_wiring.keyCount; ++k) {
        const ChipKeyWire& wire = m_wiring.keys[k];
        if (wire.pin != CHIP_NONE)
            m_drive[wire.pin] = static_cast<int8_t>(m_held[k] == wire.activeHigh ? 1 : 0);
    }
    for (uint8_t e = 0; e < m_wiring.encoderCount; ++e) {
        const ChipEncoderWire& wire = m_wiring.encoders[e];
        m_drive[wire.a] = static_cast<int8_t>(QUADRATURE[m_position[e]][0]);
        m_drive[wire.b] = static_cast<int8_t>(QUADRATURE[m_position[e]][1]);
    }
}

void BoardInputs::UpdateKeypads()
{
    PortState states[CHIP_PORT_COUNT];
    const auto state = [&](uint8_t pin) -> const PortState& {
        PortState& port = states[pin / 8];
        if (!port.known) {
            avr_ioport_state_t read = {};
            avr_ioctl(m_avr, AVR_IOCTL_IOPORT_GETSTATE(ChipPortLetter(pin / 8)), &read);
            port.port = static_cast<uint8_t>(read.port);
            port.ddr = Ddr(pin / 8, static_cast<uint8_t>(read.ddr));
            port.known = true;
        }
        return port;
    };
    for (uint8_t p = 0; p < m_wiring.keypadCount; ++p) {
        const ChipKeypadWire& pad = m_wiring.keypads[p];
        const uint8_t count = static_cast<uint8_t>(pad.rowCount + pad.colCount);
        uint8_t pins[2 * CHIP_KEYPAD_LINES_MAX];
        uint8_t group[2 * CHIP_KEYPAD_LINES_MAX];
        for (uint8_t line = 0; line < count; ++line) {
            pins[line] = line < pad.rowCount ? pad.rows[line] : pad.cols[line - pad.rowCount];
            group[line] = line;
        }
        /* the lines that held keys join, each group named by its lowest line */
        const auto root = [&](uint8_t line) {
            while (group[line] != line)
                line = group[line];
            return line;
        };
        for (uint8_t r = 0; r < pad.rowCount; ++r)
            for (uint8_t c = 0; c < pad.colCount; ++c)
                if (m_padHeld[p][r][c]) {
                    const uint8_t a = root(r);
                    const uint8_t b = root(static_cast<uint8_t>(pad.rowCount + c));
                    group[a > b ? a : b] = a > b ? b : a;
                }
        /* A group with a line the chip drives has the lowest level driven
           (low wins); else a pulled-up line holds it high; else it floats,
           read as low. */
        int8_t driven[2 * CHIP_KEYPAD_LINES_MAX];
        bool pulled[2 * CHIP_KEYPAD_LINES_MAX] = {};
        memset(driven, FREE, sizeof driven);
        for (uint8_t line = 0; line < count; ++line) {
            const PortState& port = state(pins[line]);
            const uint8_t bit = static_cast<uint8_t>(1u << (pins[line] % 8));
            const uint8_t g = root(line);
            if ((port.ddr & bit) != 0) {
                const int8_t level = (port.port & bit) != 0 ? 1 : 0;
                driven[g] = driven[g] == FREE ? level : static_cast<int8_t>(driven[g] & level);
            } else if ((port.port & bit) != 0) {
                pulled[g] = true;
            }
        }
        for (uint8_t line = 0; line < count; ++line) {
            const uint8_t bit = static_cast<uint8_t>(1u << (pins[line] % 8));
            const uint8_t g = root(line);
            if ((state(pins[line]).ddr & bit) != 0)
                m_drive[pins[line]] = FREE; /* the chip drives it itself */
            else
                m_drive[pins[line]] = driven[g] != FREE ? driven[g] : static_cast<int8_t>(pulled[g] ? 1 : 0);
        }
    }
}

void BoardInputs::Apply()
{
    m_applying = true;
    for (uint8_t port = 0; port < CHIP_PORT_COUNT; ++port) {
        uint8_t mask = 0;
        uint8_t value = 0;
        bool changed = false;
        for (uint8_t bit = 0; bit < 8; ++bit) {
            const uint8_t pin = static_cast<uint8_t>(port * 8 + bit);
            changed = changed || m_drive[pin] != m_applied[pin];
            if (m_drive[pin] != FREE) {
                mask = static_cast<uint8_t>(mask | (1u << bit));
                if (m_drive[pin] != 0)
                    value = static_cast<uint8_t>(value | (1u << bit));
            }
        }
        if (!changed)
            continue;
        const char letter = ChipPortLetter(port);
        /* The external level, not only the pin: simavr puts a pulled-up
           input back high whenever the firmware writes its port, unless the
           pin has an external level. */
        avr_ioport_external_t external = {};
        external.name = static_cast<unsigned char>(letter & 0x7F);
        external.mask = mask;
        external.value = value;
        avr_ioctl(m_avr, AVR_IOCTL_IOPORT_SET_EXTERNAL(letter), &external);
        avr_ioport_state_t state = {};
        avr_ioctl(m_avr, AVR_IOCTL_IOPORT_GETSTATE(letter), &state);
        const uint8_t ddr = Ddr(port, static_cast<uint8_t>(state.ddr));
        for (uint8_t bit = 0; bit < 8; ++bit) {
            const uint8_t pin = static_cast<uint8_t>(port * 8 + bit);
            if (m_drive[pin] != m_applied[pin] && m_drive[pin] != FREE && (ddr & (1u << bit)) == 0)
                avr_raise_irq(
                    avr_io_getirq(m_avr, AVR_IOCTL_IOPORT_GETIRQ(letter), bit), static_cast<uint32_t>(m_drive[pin]));
            m_applied[pin] = m_drive[pin];
        }
    }
    m_applying = false;
}

void BoardInputs::OnKeypadPins(struct avr_irq_t* irq, uint32_t value, void* param)
{
    (void)irq;
    (void)value;
    BoardInputs* inputs = static_cast<Watch*>(param)->inputs;
    if (inputs->m_applying)
        return;
    inputs->UpdateKeypads();
    inputs->Apply();
}

void BoardInputs::OnKeypadDirection(struct avr_irq_t* irq, uint32_t value, void* param)
{
    static_cast<Watch*>(param)->ddr = static_cast<uint8_t>(value);
    OnKeypadPins(irq, value, param);
}

uint8_t BoardInputs::Ddr(uint8_t port, uint8_t read) const
{
    return m_watch[port].inputs != nullptr ? m_watch[port].ddr : read;
}
