// The chip's UART0 as the board's serial port: what the firmware sends, at
// whatever baud rate it set, kept until the host reports it; what is
// written to it, fed to the UART's receiver as fast as its FIFO takes it,
// which passes it on to the firmware a byte time apart. libsimavr's own
// console printing and its real-time sleep while a firmware polls for input
// are turned off: the output is the runner's, and time is the chip's.
#ifndef BRELLIX_TOOLS_SIMAVR_BOARD_SERIAL_H
#define BRELLIX_TOOLS_SIMAVR_BOARD_SERIAL_H

#include <stdint.h>

#include <deque>
#include <string>

#include <sim_avr.h>

class BoardSerial {
public:
    void Attach(avr_t* avr);
    /** Bytes for the firmware to receive. */
    void Write(const std::string& bytes);
    /** What the firmware sent since the last call. */
    std::string Take();
    /** How many bytes the firmware has sent in all: a wait ends when it grows. */
    uint64_t SentCount() const { return m_sentCount; }

private:
    static void OnOutput(struct avr_irq_t* irq, uint32_t value, void* param);
    static void OnXon(struct avr_irq_t* irq, uint32_t value, void* param);
    static void OnXoff(struct avr_irq_t* irq, uint32_t value, void* param);
    void Feed();

    avr_irq_t* m_input = nullptr;
    std::string m_sent;
    uint64_t m_sentCount = 0;
    std::deque<uint8_t> m_pending;
    bool m_full = false; /* the receiver's FIFO said it is full */
};

#endif
