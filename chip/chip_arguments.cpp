// The chip options' rules.
#include "chip/chip_arguments.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "chip/chip_protocol.h"
#include "chip/chip_wiring_file.h"

bool CheckChipArguments(const ChipArguments& arguments, ChipChoices& choices, std::string& error)
{
    uint32_t& mhz = choices.mhz;
    mhz = CHIP_DEFAULT_MHZ;
    if (arguments.avr.empty()) {
        if (!arguments.gdb.empty()) {
            error = "--gdb goes with --avr FILE.elf: avr-gdb debugs a chip firmware";
            return false;
        }
        if (!arguments.wiring.empty() || !arguments.mhz.empty() || !arguments.mcu.empty()) {
            const char* option = !arguments.wiring.empty() ? "--wiring" : !arguments.mhz.empty() ? "--mhz" : "--mcu";
            error = option + std::string(" goes with --avr FILE.elf");
            return false;
        }
        if (!arguments.size.empty()) {
            error = "--size goes with --avr FILE.elf: an engine firmware's panel is 16x2";
            return false;
        }
        return true;
    }
    if (!arguments.size.empty()) {
        if (!ParseLcdGeometry(arguments.size.c_str(), &choices.size)) {
            error = "--size takes one of " + std::string(g_lcdGeometryNames) + ", not '" + arguments.size + "'";
            return false;
        }
        choices.sized = true;
    }
    if (!arguments.look.empty() && arguments.look != "module") {
        error = "--avr shows the chip's module in the module look, not --look " + arguments.look;
        return false;
    }
    if (!arguments.wiring.empty() && !CheckWiringName(arguments.wiring, error))
        return false;
    if (!arguments.mcu.empty()) {
        choices.mcu = ChipMcuOf(arguments.mcu.c_str());
        if (choices.mcu == CHIP_NONE) {
            char names[CHIP_WIRING_LINE_MAX];
            ChipMcuNames(names, sizeof names);
            error = "--mcu takes one of the chips " + std::string(names) + ", not '" + arguments.mcu + "'";
            return false;
        }
    }
    if (!arguments.gdb.empty()) {
        const std::string& port = arguments.gdb;
        const bool digits = port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
        const unsigned long value = digits ? std::stoul(port) : 0;
        if (value < 1 || value > 65535) {
            error = "--gdb takes the TCP port avr-gdb attaches on, 1-65535, not '" + port + "'";
            return false;
        }
        choices.gdbPort = static_cast<uint16_t>(value);
    }
    if (arguments.mhz.empty())
        return true;
    const std::string& text = arguments.mhz;
    const bool digits = text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
    const uint32_t value = digits ? static_cast<uint32_t>(std::stoul(text)) : 0;
    if (value < CHIP_MHZ_MIN || value > CHIP_MHZ_MAX) {
        error = "--mhz takes the chip's clock in MHz, " + std::to_string(CHIP_MHZ_MIN) + " to "
            + std::to_string(CHIP_MHZ_MAX) + ", not '" + text + "'";
        return false;
    }
    mhz = value;
    choices.clocked = true;
    return true;
}

bool GdbPortFree(uint16_t port, std::string& error)
{
    /* As the chip host will listen: on the loopback address only. */
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = probe >= 0 && setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0
        && bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(probe, 1) == 0;
    if (!free)
        error = "--gdb: cannot listen for avr-gdb on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    if (probe >= 0)
        close(probe);
    return free;
}
