// Cell bytes to and from scenario text.
#include "cell_text.h"

#include <cstdio>

bool CellsFromText(std::string_view utf8, std::string& cells, std::string& why)
{
    cells.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        /* The YAML reader has checked the encoding, so only the length of a
           sequence matters here. */
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3Fu);
        if (code > 0xFF) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
            why = "'" + std::string(utf8.substr(i, length)) + "' (" + hex
                + ") is not a panel character: cells hold the bytes 0-255, written \\x00-\\xFF";
            return false;
        }
        cells.push_back(static_cast<char>(code));
        i += length;
    }
    return true;
}

namespace {

std::string_view TrimRight(std::string_view cells)
{
    while (!cells.empty() && cells.back() == ' ')
        cells.remove_suffix(1);
    return cells;
}

} // namespace

std::string ExpectLcdStep(std::string_view cells)
{
    constexpr size_t ROW = 16;
    return "expect-lcd: [" + QuoteCells(TrimRight(cells.substr(0, ROW))) + ", "
        + QuoteCells(TrimRight(cells.substr(ROW, ROW))) + "]";
}

std::string QuoteCells(std::string_view cells)
{
    std::string out = "\"";
    for (char c : cells) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte <= 0x7E) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out + "\"";
}

std::string OneLine(std::string_view utf8)
{
    std::string out;
    for (char c : utf8) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}
