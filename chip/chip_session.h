// The hosts' end of the pipe to the chip host (brellix-simavr --chip), a
// process of its own: finding it and checking the ELF, starting it, each
// command and its answer under a real-time deadline, and stopping it; what
// its panel line says, turned into a controller the module look draws. The
// runner and the window both use it. The protocol is in
// chip/chip_protocol.h.
#ifndef BRELLIX_CHIP_CHIP_SESSION_H
#define BRELLIX_CHIP_CHIP_SESSION_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "chip/chip_lines.h"
#include "module/lcd_controller.h"

/** How to start a chip host. */
struct ChipOptions {
    std::string host;   /* the chip host's path */
    std::string elf;    /* the firmware */
    std::string wiring; /* empty: the host's default */
    uint32_t mhz = 16;
    double timeout = 60;                     /* real seconds until the deadline (Allow moves it) */
    LcdGeometry display = LCD_GEOMETRY_16X2; /* the module's size, over the wiring's */
    bool strict = false;                     /* the host stops at the bus's first fault */
    uint16_t gdbPort = 0;                    /* avr-gdb attaches on 127.0.0.1:gdbPort; then no deadline */
    bool pinTrace = false;                   /* the host dumps the wired signals' changes (PinTrace) */
};

/** What stopped the chip, with its time ("the firmware crashed at
    t=0.322797s"); empty while it runs. */
std::string ChipStopText(const ChipStatus& status);

/** The chip host the environment's BRELLIX_SIMAVR names, else the one
    beside the running executable or in the install's lib/brellix/; error
    says where it was looked for. */
bool FindChipHost(std::string& path, std::string& error);

class ChipSession {
public:
    ChipSession() = default;
    ChipSession(const ChipSession&) = delete;
    ChipSession& operator=(const ChipSession&) = delete;
    ~ChipSession();

    /** Start the host and wait for it to be ready. */
    bool Start(const ChipOptions& options);
    /** Move the deadline to seconds from now (a window's session lasts as
        long as the window; each command must still be answered). */
    void Allow(double seconds);
    /** Run ns of chip time, or until the panel changes when untilChange. */
    bool Run(uint64_t ns, bool untilChange);
    /** Wait for avr-gdb to let go of a chip it holds (Status().Held()). */
    bool Resume();
    /** Hold (down) or let go of a key by its name (or a keypad legend). */
    bool Key(const std::string& name, bool down);
    /** One transition of an encoder's quadrature. */
    bool Turn(const std::string& encoder, bool clockwise);
    /** The voltage on an analog input. */
    bool SetVoltage(const std::string& input, uint16_t mv);
    /** Bytes for the firmware's serial port. */
    bool WriteSerial(std::string_view bytes);
    /** A pin's state: 0 low, 1 high, 2 an input. */
    bool ReadPin(const std::string& pin, uint8_t& level);
    /** Everything the firmware sent on its serial port so far. */
    const std::string& SerialOutput() const { return m_serial; }
    /** What the module shows, a glass of the session's size. */
    bool ReadPanel(PanelView& panel);
    /** With pinTrace: the VCD of the wired signals so far, whole up to the
        last answer and ending at its time; false with why in error. */
    bool PinTrace(std::string& vcd, std::string& error) const;
    /** The module's size the host was started with. */
    const LcdGeometry& Display() const { return m_display; }

    const ChipStatus& Status() const { return m_status; }
    /** Why the last call failed: the host ended, or could not start. */
    const std::string& Failure() const { return m_failure; }
    /** The last call failed at the deadline; the host has been stopped. */
    bool TimedOut() const { return m_timedOut; }

private:
    bool Ask(const std::string& command, std::string& reply);
    bool ReadLine(std::string& line);
    bool AskState(const std::string& command);
    /** A reply the session cannot read: the host is stopped. */
    bool Misheard(const std::string& reply, const std::string& command);
    void Stop();

    pid_t m_pid = -1;
    int m_fd = -1;
    int m_traceFd = -1;   /* an unnamed file in memory that the host writes the trace into */
    std::string m_buffer; /* read past the last line */
    std::chrono::steady_clock::time_point m_deadline;
    bool m_debugged = false; /* under avr-gdb: no deadline, however long it holds the chip */
    ChipStatus m_status;
    LcdGeometry m_display = LCD_GEOMETRY_16X2;
    std::string m_failure;
    bool m_timedOut = false;
    std::string m_serial;
};

#endif
