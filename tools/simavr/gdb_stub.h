// avr-gdb's end of the chip host: a GDB remote-serial-protocol server on
// 127.0.0.1 only, never on every interface. It holds the chip while avr-gdb
// looks at it (from before the first instruction, at a breakpoint, a
// watched byte that changed, a single step done, a Ctrl-C) and lets it go
// on continue, detach or when the connection ends. avr-gdb's registers are
// r0-r31, SREG, SP (2 bytes) and PC (4 bytes, a byte address), little
// endian; its memory is the flash at 0, the data space at 0x800000 and the
// EEPROM at 0x810000. The chip's time is its cycles: a held chip's time
// stands still.
#ifndef BRELLIX_TOOLS_SIMAVR_GDB_STUB_H
#define BRELLIX_TOOLS_SIMAVR_GDB_STUB_H

#include <stdint.h>

#include <string>
#include <vector>

#include <sim_avr.h>

class GdbStub {
public:
    explicit GdbStub(avr_t* avr)
        : m_avr(avr)
    { }
    GdbStub(const GdbStub&) = delete;
    GdbStub& operator=(const GdbStub&) = delete;
    ~GdbStub();

    /** Listen on 127.0.0.1:port; false with why in error. */
    bool Listen(uint16_t port, std::string& error);
    /** Whether avr-gdb holds the chip, which must not run. */
    bool Holds() const { return m_held; }
    /** The descriptors to wait on beside the host's input, and what came on
        one of them, served without waiting. */
    void Descriptors(std::vector<int>& fds) const;
    void Serve();
    /** Wait until avr-gdb lets the chip run: at once when it does not hold it. */
    void WaitForRelease();

    /** Before each instruction: whether the chip must stop before it (a
        breakpoint, a step done, a watched byte changed, a Ctrl-C), said to
        avr-gdb as it happens. */
    bool StopsHere()
    {
        if (m_held)
            return true;
        return m_watching && Watch();
    }
    /** The chip stopped for good (crashed, asleep for ever, a reset loop):
        a continue waiting on it ends with signal. */
    void ChipEnded(uint8_t signal);

private:
    struct Watchpoint {
        uint32_t address; /* in the data space */
        uint32_t length;
        std::vector<uint8_t> last;
    };

    bool Watch();
    void Accept();
    void Close();
    bool Receive(bool wait);
    void Packet(const std::string& packet);
    void Reply(const std::string& text);
    void Halt(const std::string& reply);
    void Release(bool step);
    std::string Registers() const;
    bool Register(uint32_t number, std::string& hex) const;
    bool SetRegister(uint32_t number, const std::string& hex);
    uint8_t* Eeprom() const;
    bool ReadMemory(uint32_t address, uint32_t length, std::string& hex) const;
    bool WriteMemory(uint32_t address, const std::string& bytes);
    void Point(const std::string& packet, bool insert);
    bool Watching() const { return m_stepping || !m_breakpoints.empty() || !m_watchpoints.empty(); }

    avr_t* m_avr;
    int m_listener = -1;
    int m_connection = -1;
    std::string m_input;                 /* received, not yet a whole packet */
    bool m_held = true;                  /* from before the first instruction */
    bool m_stepping = false;             /* one instruction, then held again */
    bool m_fresh = false;                /* the first instruction after a release runs whatever is at it */
    bool m_watching = false;             /* StopsHere must look: a step, breakpoints, watchpoints or a connection */
    bool m_ended = false;                /* the chip stopped for good */
    uint32_t m_pollCountdown = 0;        /* instructions until the connection is looked at for a Ctrl-C */
    std::vector<uint32_t> m_breakpoints; /* byte addresses in flash */
    std::vector<Watchpoint> m_watchpoints;
};

#endif
