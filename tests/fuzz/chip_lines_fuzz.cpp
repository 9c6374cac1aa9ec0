// Fuzzes the chip host's answers as the hosts read them (chip/chip_lines.h):
// a host that misbehaves writes anything. Each input is one line, cut at its
// first newline as the session cuts them. A line taken must say the same
// when written back the way the host writes it, and parse to the same again;
// a line refused leaves the struct as it was.
#include <stddef.h>
#include <stdint.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "chip/chip_lines.h"

namespace {

void Require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::string StateLine(const ChipStatus& s)
{
    char line[160];
    std::snprintf(line, sizeof line, "state %" PRIu64 " %s %" PRIu32 " %" PRIu32 " %" PRIu32 " %" PRIu32 " %" PRIu64,
        s.ns, s.state.c_str(), s.resets, s.drops, s.dropKind, s.dropCode, s.dropNs);
    return line;
}

std::string PanelLine(const ChipPanel& panel)
{
    std::string line = std::string("panel ") + (panel.displayOn ? "on " : "off ");
    if (panel.cursorShown)
        line += std::to_string(panel.cursorCol) + "," + std::to_string(panel.cursorRow) + ","
            + (panel.underline ? "u" : "") + (panel.blink ? "b" : "") + " ";
    else
        line += "- ";
    char hex[3];
    for (const uint8_t cell : panel.cells) {
        std::snprintf(hex, sizeof hex, "%02x", cell);
        line += hex;
    }
    line += ' ';
    for (const uint8_t byte : panel.cgram) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        line += hex;
    }
    return line;
}

bool SameStatus(const ChipStatus& a, const ChipStatus& b)
{
    return a.ns == b.ns && a.state == b.state && a.resets == b.resets && a.drops == b.drops && a.dropKind == b.dropKind
        && a.dropCode == b.dropCode && a.dropNs == b.dropNs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\n'));

    ChipStatus status;
    status.ns = 12345;
    if (ParseStateLine(line, status)) {
        ChipStatus again;
        Require(ParseStateLine(StateLine(status), again) && SameStatus(status, again));
    } else {
        Require(status.ns == 12345 && status.state == "running");
    }

    ChipPanel panel;
    panel.cells[0] = 0xA5;
    if (ParsePanelLine(line, panel)) {
        Require(!panel.cursorShown || (panel.cursorCol < LCD_MODULE_COLS && panel.cursorRow < LCD_MODULE_ROWS));
        Require(!panel.cursorShown || panel.underline || panel.blink);
        ChipPanel again;
        Require(ParsePanelLine(PanelLine(panel), again) && again == panel);
    } else {
        Require(panel.cells[0] == 0xA5 && !panel.cursorShown);
    }
    return 0;
}
