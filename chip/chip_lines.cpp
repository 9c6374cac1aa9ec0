// The chip host's state and panel lines taken apart word by word: every
// number checked against its type, every word against its length, so no
// line, however it came, reads past its end or wraps a count.
#include "chip/chip_lines.h"

#include <cstring>
#include <string_view>

namespace {

/* The line's words between single spaces: exactly count of them, none
   empty. */
bool SplitWords(std::string_view line, std::string_view* words, size_t count)
{
    for (size_t i = 0; i + 1 < count; ++i) {
        const size_t end = line.find(' ');
        if (end == std::string_view::npos || end == 0)
            return false;
        words[i] = line.substr(0, end);
        line.remove_prefix(end + 1);
    }
    words[count - 1] = line;
    return !line.empty() && line.find(' ') == std::string_view::npos;
}

/* A decimal number of digits alone, at most max. */
bool ReadDecimal(std::string_view word, uint64_t max, uint64_t& value)
{
    if (word.empty())
        return false;
    uint64_t number = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<uint64_t>(c - '0');
        if (digit > max || number > (max - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    value = number;
    return true;
}

bool ReadDecimal32(std::string_view word, uint32_t& value)
{
    uint64_t wide = 0;
    if (!ReadDecimal(word, UINT32_MAX, wide))
        return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

/* Two hex digits a byte, exactly count bytes. */
bool ReadHex(std::string_view text, uint8_t* out, size_t count)
{
    if (text.size() != 2 * count)
        return false;
    for (size_t i = 0; i < 2 * count; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                               : -1;
        if (digit < 0)
            return false;
        out[i / 2] = static_cast<uint8_t>(i % 2 == 0 ? digit << 4 : out[i / 2] | digit);
    }
    return true;
}

/* "COL,ROW,KIND" (KIND u, b or ub, COL and ROW on the glass) or "-" into
   controller. */
bool ReadCursor(std::string_view text, const LcdGeometry& geometry, PanelController& controller)
{
    controller.cursorShown = text != "-";
    controller.underline = false;
    controller.blink = false;
    if (!controller.cursorShown)
        return true;
    const size_t first = text.find(',');
    const size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    if (second == std::string_view::npos)
        return false;
    uint64_t col = 0;
    uint64_t row = 0;
    const std::string_view kind = text.substr(second + 1);
    if (!ReadDecimal(text.substr(0, first), geometry.cols - 1U, col)
        || !ReadDecimal(text.substr(first + 1, second - first - 1), geometry.rows - 1U, row)
        || (kind != "u" && kind != "b" && kind != "ub"))
        return false;
    controller.cursorCol = static_cast<uint8_t>(col);
    controller.cursorRow = static_cast<uint8_t>(row);
    controller.underline = kind.front() == 'u';
    controller.blink = kind.back() == 'b';
    return true;
}

/* DISPLAY CURSOR CGRAM into controller. */
bool ReadController(const std::string_view* words, const LcdGeometry& geometry, PanelController& controller)
{
    if ((words[0] != "on" && words[0] != "off") || !ReadCursor(words[1], geometry, controller)
        || !ReadHex(words[2], controller.cgram, LCD_CGRAM_SIZE))
        return false;
    controller.displayOn = words[0] == "on";
    return true;
}

} // namespace

bool ParseStateLine(const std::string& line, ChipStatus& status)
{
    std::string_view words[12];
    ChipStatus read;
    uint32_t kind = 0;
    if (!SplitWords(line, words, 12) || words[0] != "state" || !ReadDecimal(words[1], UINT64_MAX, read.ns)
        || !ReadDecimal32(words[3], read.resets) || !ReadDecimal32(words[4], read.drops)
        || !ReadDecimal32(words[5], read.dropKind) || !ReadDecimal32(words[6], read.dropCode)
        || !ReadDecimal(words[7], UINT64_MAX, read.dropNs) || !ReadDecimal32(words[8], read.timing.count)
        || !ReadDecimal32(words[9], kind) || kind > TimingFaults::HOLD || !ReadDecimal32(words[10], read.timing.ns)
        || !ReadDecimal(words[11], UINT64_MAX, read.timing.atNs))
        return false;
    read.timing.kind = static_cast<uint8_t>(kind);
    static const char* const STATES[] = {"running", "crashed", "asleep", "reset-loop", "halted"};
    for (const char* state : STATES)
        if (words[2] == state) {
            read.state = state;
            status = read;
            return true;
        }
    return false;
}

bool ParsePanelLine(const std::string& line, const LcdGeometry& geometry, PanelView& panel)
{
    const bool two = LcdGeometryControllers(geometry) == 2;
    std::string_view words[9];
    PanelView read;
    read.SetGeometry(geometry);
    read.glass = true;
    const size_t count = two ? 9 : 6;
    if (!SplitWords(line, words, count) || words[0] != "panel" || (words[1] != "lit" && words[1] != "dark")
        || !ReadHex(words[2], read.cells, LcdGeometryCells(geometry)) || !ReadController(words + 3, geometry, read)
        || (two && !ReadController(words + 6, geometry, read.second)))
        return false;
    read.lit = words[1] == "lit";
    panel = read;
    return true;
}

bool ParseSerialLine(const std::string& line, std::string& bytes)
{
    const std::string_view text = std::string_view(line).substr(line.compare(0, 7, "serial ") == 0 ? 7 : line.size());
    if (text.empty() || text.size() % 2 != 0)
        return false;
    std::string decoded(text.size() / 2, '\0');
    if (!ReadHex(text, reinterpret_cast<uint8_t*>(decoded.data()), decoded.size()))
        return false;
    bytes += decoded;
    return true;
}
