// Fuzzes the chip host's answers as the hosts read them (chip/chip_lines.h):
// a host that misbehaves writes anything. Each input is a module's size (its
// first byte picks one) and one line, cut at its first newline as the
// session cuts them. A line taken must say the same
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
    std::snprintf(line, sizeof line,
        "state %" PRIu64 " %s %" PRIu32 " %" PRIu32 " %" PRIu32 " %" PRIu32 " %" PRIu64 " %" PRIu32 " %u %" PRIu32
        " %" PRIu64,
        s.ns, s.state.c_str(), s.resets, s.drops, s.dropKind, s.dropCode, s.dropNs, s.timing.count, s.timing.kind,
        s.timing.ns, s.timing.atNs);
    return line;
}

const char* const SIZES[] = {"8x1", "16x1-split", "16x2", "20x4", "40x2", "40x4"};

void AddHex(std::string& line, const uint8_t* bytes, size_t count)
{
    char hex[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        line += hex;
    }
}

std::string PanelLine(const PanelView& panel)
{
    std::string line = std::string("panel ") + (panel.lit ? "lit " : "dark ");
    AddHex(line, panel.cells, panel.CellCount());
    for (uint8_t c = 0; c < LcdGeometryControllers(panel.Geometry()); ++c) {
        const PanelController& controller = panel.Controller(c);
        line += controller.displayOn ? " on " : " off ";
        if (controller.cursorShown)
            line += std::to_string(controller.cursorCol) + "," + std::to_string(controller.cursorRow) + ","
                + (controller.underline ? "u" : "") + (controller.blink ? "b" : "") + " ";
        else
            line += "- ";
        AddHex(line, controller.cgram, sizeof controller.cgram);
    }
    return line;
}

bool SameStatus(const ChipStatus& a, const ChipStatus& b)
{
    return a.ns == b.ns && a.state == b.state && a.resets == b.resets && a.drops == b.drops && a.dropKind == b.dropKind
        && a.dropCode == b.dropCode && a.dropNs == b.dropNs && a.timing.count == b.timing.count
        && a.timing.kind == b.timing.kind && a.timing.ns == b.timing.ns && a.timing.atNs == b.timing.atNs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    LcdGeometry geometry{};
    ParseLcdGeometry(SIZES[data[0] % (sizeof SIZES / sizeof SIZES[0])], &geometry);
    std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    line = line.substr(0, line.find('\n'));

    ChipStatus status;
    status.ns = 12345;
    if (ParseStateLine(line, status)) {
        ChipStatus again;
        Require(ParseStateLine(StateLine(status), again) && SameStatus(status, again));
    } else {
        Require(status.ns == 12345 && status.state == "running");
    }

    PanelView panel;
    panel.cells[0] = 0xA5;
    if (ParsePanelLine(line, geometry, panel)) {
        for (uint8_t c = 0; c < 2; ++c) {
            const PanelController& controller = panel.Controller(c);
            Require(!controller.cursorShown
                || (controller.cursorCol < geometry.cols && controller.cursorRow < geometry.rows));
            Require(!controller.cursorShown || controller.underline || controller.blink);
        }
        PanelView again;
        Require(ParsePanelLine(PanelLine(panel), geometry, again) && again == panel);
    } else {
        Require(panel.cells[0] == 0xA5 && !panel.cursorShown);
    }
    return 0;
}
