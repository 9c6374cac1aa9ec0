// UART0's bytes in and out through libsimavr's irqs.
#include "board_serial.h"

#include <avr_uart.h>
#include <sim_irq.h>

void BoardSerial::Attach(avr_t* avr)
{
    uint32_t flags = 0;
    if (avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags) != 0)
        return; /* no UART0 */
    flags &= ~static_cast<uint32_t>(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
    avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), OnOutput, this);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XON), OnXon, this);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XOFF), OnXoff, this);
    m_input = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
}

void BoardSerial::Write(const std::string& bytes)
{
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    Feed();
}

std::string BoardSerial::Take()
{
    std::string sent;
    sent.swap(m_sent);
    return sent;
}

void BoardSerial::Feed()
{
    /* Raising a byte can say XOFF at once: the FIFO is full. */
    while (m_input != nullptr && !m_full && !m_pending.empty()) {
        const uint8_t byte = m_pending.front();
        m_pending.pop_front();
        avr_raise_irq(m_input, byte);
    }
}

void BoardSerial::OnOutput(struct avr_irq_t* irq, uint32_t value, void* param)
{
    (void)irq;
    auto* serial = static_cast<BoardSerial*>(param);
    serial->m_sent.push_back(static_cast<char>(value & 0xFF));
    ++serial->m_sentCount;
}

void BoardSerial::OnXon(struct avr_irq_t* irq, uint32_t value, void* param)
{
    (void)irq;
    (void)value;
    auto* serial = static_cast<BoardSerial*>(param);
    serial->m_full = false;
    serial->Feed();
}

void BoardSerial::OnXoff(struct avr_irq_t* irq, uint32_t value, void* param)
{
    (void)irq;
    (void)value;
    static_cast<BoardSerial*>(param)->m_full = true;
}
