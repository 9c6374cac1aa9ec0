// The wiring's signals, their levels as they change, and the dump's text.
#include "pin_trace.h"

#include <errno.h>
#include <unistd.h>

#include <avr_ioport.h>
#include <sim_irq.h>

#include "chip_board.h"

namespace {

constexpr size_t FLUSH_BYTES = 1 << 16; /* a long run's changes reach the descriptor as they pile up */

char PortName(uint8_t port)
{
    // Turns a port's index into the letter simavr's port ioctl is keyed by.
    return ChipPortLetter(port);
}

/* One printable character per signal, as the format's identifiers are. */
char Identifier(size_t signal)
{
    // Index 0 is '!' and index 93 is '~', the last printable character, so a table of up to 94
    // signals keeps this one-character scheme valid.
    return static_cast<char>('!' + signal);
}

} // namespace

// The order of the entries matters: a signal's index here is also its index in the trace's levels
// and the source of its identifier in the dump.
std::vector<WiredSignal> WiredSignals(const ChipWiring& wiring)
{
    std::vector<WiredSignal> signals;
    for (uint8_t signal = 0; signal < CHIP_SIGNAL_COUNT; ++signal) {
        // On this bus a signal is listed only if one of the backpack's eight bits carries it;
        // otherwise only if it has a pin.
        if (wiring.bus == CHIP_BUS_I2C) {
            /* The chip's TWI moves whole bytes here, never edges on SDA and
               SCL: the backpack's outputs show what the module is given. */
            for (uint8_t bit = 0; bit < 8; ++bit)
                if (wiring.bits[bit] == signal)
                    signals.push_back({WiredSignal::EXPANDER, bit, ChipSignalName(signal)});
        } else if (wiring.pins[signal] != CHIP_NONE) {
            signals.push_back({WiredSignal::PIN, wiring.pins[signal], ChipSignalName(signal)});
        }
    }
    const uint8_t pressable = ChipPressableCount(wiring);
    for (uint8_t key = 0; key < pressable; ++key) {
        char name[CHIP_NAME_MAX];
        ChipPressableName(wiring, key, name);
        signals.push_back({WiredSignal::KEY, key, std::string("key_") + name});
    }
    // Two entries per encoder: encoder 1 gets where 2 for a and 3 for b, which Encoder() takes
    // apart again.
    for (uint8_t e = 0; e < wiring.encoderCount; ++e)
        for (uint8_t line = 0; line < 2; ++line)
            signals.push_back({WiredSignal::ENCODER, static_cast<uint8_t>(e * 2 + line),
                std::string(wiring.encoders[e].name) + (line == 0 ? "_a" : "_b")});
    return signals;
}

void PinTrace::Start(avr_t* avr, const ChipBoard& board, const ChipWiring& wiring, int fd)
{
    // Only the address is kept, and Stamp() reads the time through it, so the board must outlive
    // the trace's use.
    m_board = &board;
    m_fd = fd;
    m_signals = WiredSignals(wiring);
    m_text = "$version brellix-simavr $end\n$timescale 1ns $end\n$scope module board $end\n";
    for (size_t i = 0; i < m_signals.size(); ++i)
        m_text += std::string("$var wire 1 ") + Identifier(i) + " " + m_signals[i].name + " $end\n";
    // The #0 written here agrees with m_stampNs starting at 0, so a change at time 0 needs no
    // second time line.
    m_text += "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
    bool watched[CHIP_PORT_COUNT] = {};
    // A pin number is port * 8 + bit: pin 13 is bit 5 of port 1.
    for (const WiredSignal& signal : m_signals)
        if (signal.source == WiredSignal::PIN)
            watched[signal.where / 8] = true;
    for (uint8_t port = 0; port < CHIP_PORT_COUNT; ++port) {
        // Looked up for every port because the starting levels below are read from these too; only
        // ports with a wired pin get the callback.
        m_portIrqs[port] = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(PortName(port)), IOPORT_IRQ_PIN_ALL);
        if (watched[port] && m_portIrqs[port] != nullptr)
            avr_irq_register_notify(m_portIrqs[port], OnPort, this);
    }
    for (const WiredSignal& signal : m_signals) {
        /* At power-on: the pins as the chip's reset left them, the backpack's
           outputs high, no key held, each encoder at rest with a and b high. */
        const bool level = signal.source != WiredSignal::PIN
            || ((m_portIrqs[signal.where / 8]->value >> (signal.where % 8)) & 1u) != 0;
        // Pushed in table order, so the newest index is the signal's own; Level() relies on there
        // being one entry per signal.
        m_levels.push_back(level ? 1 : 0);
        m_text += std::string(level ? "1" : "0") + Identifier(m_levels.size() - 1) + "\n";
    }
    m_text += "$end\n";
}

// One call brings the whole port's value, so every wired pin on that port is offered to Level(),
// which drops those that did not change. With value 0x24, pin 10 (port 1, bit 2) reads 1.
void PinTrace::OnPort(struct avr_irq_t* irq, uint32_t value, void* param)
{
    auto* trace = static_cast<PinTrace*>(param);
    for (size_t i = 0; i < trace->m_signals.size(); ++i) {
        const WiredSignal& signal = trace->m_signals[i];
        if (signal.source == WiredSignal::PIN && trace->m_portIrqs[signal.where / 8] == irq)
            trace->Level(i, ((value >> (signal.where % 8)) & 1u) != 0);
    }
}

void PinTrace::Expander(uint8_t latch)
{
    for (size_t i = 0; i < m_signals.size(); ++i)
        if (m_signals[i].source == WiredSignal::EXPANDER)
            Level(i, ((latch >> m_signals[i].where) & 1u) != 0);
}

void PinTrace::Key(uint8_t key, bool down)
{
    // The line is low while the key is down, hence the inversion.
    for (size_t i = 0; i < m_signals.size(); ++i)
        if (m_signals[i].source == WiredSignal::KEY && m_signals[i].where == key)
            Level(i, !down);
}

void PinTrace::Encoder(uint8_t encoder, bool a, bool b)
{
    // For where 5, 5 / 2 picks encoder 2 and the odd remainder picks b.
    for (size_t i = 0; i < m_signals.size(); ++i)
        if (m_signals[i].source == WiredSignal::ENCODER && m_signals[i].where / 2 == encoder)
            Level(i, m_signals[i].where % 2 == 0 ? a : b);
}

void PinTrace::Stamp()
{
    const uint64_t now = m_board->NowNs();
    // Changes at the same chip time share one time line; a new one is written only once time has
    // moved.
    if (now != m_stampNs)
        m_text += "#" + std::to_string(now) + "\n";
    m_stampNs = now;
}

void PinTrace::Level(size_t signal, bool level)
{
    // A dump records changes only, so a repeated level leaves neither a time line nor a value.
    if (m_levels[signal] == (level ? 1 : 0))
        return;
    m_levels[signal] = level ? 1 : 0;
    // The time must precede the value in the text, since a value belongs to the last time line
    // before it.
    Stamp();
    m_text += level ? '1' : '0';
    m_text += Identifier(signal);
    m_text += '\n';
    if (m_text.size() >= FLUSH_BYTES)
        Flush();
}

void PinTrace::Flush()
{
    if (m_fd < 0)
        return;
    const char* at = m_text.data();
    size_t left = m_text.size();
    // A write may take only part of the text, so the loop goes on from where it stopped; an
    // interrupted one is simply tried again.
    while (left != 0 && !m_failed) {
        const ssize_t wrote = write(m_fd, at, left);
        if (wrote < 0 && errno == EINTR)
            continue;
        m_failed = wrote <= 0; /* the runner finds the dump cut short */
        if (wrote > 0) {
            at += wrote;
            left -= static_cast<size_t>(wrote);
        }
    }
    // Cleared after a failure too: m_failed stays set, later flushes write nothing, and the text
    // does not pile up while the chip runs on.
    m_text.clear();
}
