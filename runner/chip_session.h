// The runner's end of the pipe to the chip host (brellix-simavr --chip), a
// process of its own: starting it, each command and its answer under the
// file's real-time deadline, and stopping it. The protocol is in
// tools/simavr/chip_protocol.h.
#ifndef BRELLIX_RUNNER_CHIP_SESSION_H
#define BRELLIX_RUNNER_CHIP_SESSION_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "lcd/lcd_panel.h"

/** How to start a chip host. */
struct ChipOptions {
    std::string host;   /* the chip host's path */
    std::string elf;    /* the firmware */
    std::string wiring; /* empty: the host's default */
    uint32_t mhz = 16;
    double timeout = 60; /* real seconds for the whole file */
};

/** The chip as the host last reported it. */
struct ChipStatus {
    uint64_t ns = 0; /* chip time */
    std::string state = "running";
    uint32_t resets = 0;
    uint32_t drops = 0; /* accesses the module dropped while busy */
    uint32_t dropKind = 0;
    uint32_t dropCode = 0;
    uint64_t dropNs = 0; /* when the first of them came */
};

/** What the module shows. */
struct ChipPanel {
    uint8_t cells[LCD_CELLS] = {};
    bool displayOn = false;
};

class ChipSession {
public:
    ChipSession() = default;
    ChipSession(const ChipSession&) = delete;
    ChipSession& operator=(const ChipSession&) = delete;
    ~ChipSession();

    /** Start the host and wait for it to be ready. */
    bool Start(const ChipOptions& options);
    /** Run ns of chip time, or until the panel changes when untilChange. */
    bool Run(uint64_t ns, bool untilChange);
    /** Hold (down) or let go of a key by its name. */
    bool Key(const char* name, bool down);
    bool ReadPanel(ChipPanel& panel);

    const ChipStatus& Status() const { return m_status; }
    /** Why the last call failed: the host ended, or could not start. */
    const std::string& Failure() const { return m_failure; }
    /** The last call failed at the deadline; the host has been stopped. */
    bool TimedOut() const { return m_timedOut; }

private:
    bool Ask(const std::string& command, std::string& reply);
    bool ReadLine(std::string& line);
    bool AskState(const std::string& command);
    void Stop();

    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_buffer; /* read past the last line */
    std::chrono::steady_clock::time_point m_deadline;
    ChipStatus m_status;
    std::string m_failure;
    bool m_timedOut = false;
};

#endif
