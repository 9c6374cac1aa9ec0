// Cell bytes to and from scenario text.
#include "scenario/cell_text.h"

#include <cstdio>

// Converts between panel cell bytes and the text of scenario files and messages. CellsFromText
// decodes each character to its code point and keeps it as one byte; QuoteCells goes the other
// way, and ExpectLcdStep and QuotedCells build on it. OneLine and QuoteText walk UTF-8 with
// Utf8SequenceLength, which decides whether a whole character is copied or a single byte escaped.
// On a character past U+00FF CellsFromText stops, leaving in cells what came before it.
bool CellsFromText(std::string_view utf8, std::string& cells, std::string& why)
{
    cells.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        /* The YAML reader has checked the encoding, so only the length of a
           sequence matters here. */
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves just the payload bits of the lead: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9, 0xC3 gives 3, and 3 << 6 | 0x29 is 0xE9.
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
    // Only the space 0x20 is trimmed, so a blank row ends up empty and is written as "".
    while (!cells.empty() && cells.back() == ' ')
        cells.remove_suffix(1);
    return cells;
}

} // namespace

std::string ExpectLcdStep(std::string_view cells, size_t cols)
{
    std::string step = "expect-lcd: [";
    // cols must not be 0, or at would never advance. 32 cells at 16 a row give two strings; substr
    // shortens a last row that is not full, and no cells at all give an empty list.
    for (size_t at = 0; at < cells.size(); at += cols)
        step += (at == 0 ? "" : ", ") + QuoteCells(TrimRight(cells.substr(at, cols)));
    return step + "]";
}

std::string QuoteCells(std::string_view cells)
{
    std::string out = "\"";
    for (char c : cells) {
        // char may be signed: without the cast 0xE9 would be negative, and would be sign-extended
        // when passed to the %02X below.
        const auto byte = static_cast<uint8_t>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte <= 0x7E) {
            out += c;
        } else {
            // Exactly a backslash, an x, two digits and the terminator. The digits are always two,
            // so a following cell such as 'A' is not read as part of the escape.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out + "\"";
}

namespace {

/* The length of the well-formed UTF-8 sequence at the start of text, or 0. */
size_t Utf8SequenceLength(std::string_view text)
{
    // text must not be empty. A lead of 0x80-0xBF is a continuation byte, 0xC0 and 0xC1 could only
    // start overlong forms, and 0xF5 upwards would pass U+10FFFF; all give 0.
    const auto lead = static_cast<uint8_t>(text[0]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<uint8_t>(text[k]) & 0xC0) != 0x80)
            return 0;
    /* No overlong forms, surrogates or code points past U+10FFFF. */
    const auto second = static_cast<uint8_t>(text[1 % length]);
    // For a one-byte sequence 1 % length is 0, so second is the lead again and none of these cases
    // match. ED A0 80, which would be the surrogate U+D800, is refused here.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

/* The code point of a well-formed three-byte sequence. */
unsigned ThreeByteCode(std::string_view text)
{
    // E2 80 A8 gives 0x2000 | 0 | 0x28, that is U+2028.
    return (static_cast<uint8_t>(text[0]) & 0x0Fu) << 12 | (static_cast<uint8_t>(text[1]) & 0x3Fu) << 6
        | (static_cast<uint8_t>(text[2]) & 0x3Fu);
}

void AppendHex(std::string& out, const char* format, unsigned value)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, format, value);
    out += hex;
}

} // namespace

std::string OneLine(std::string_view utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<uint8_t>(utf8[i]);
        const size_t length = Utf8SequenceLength(utf8.substr(i));
        // A malformed sequence is escaped one byte at a time, so the scan picks up again at the
        // next byte: a truncated E2 80 becomes \xE2\x80. A newline becomes \x0A, which keeps the
        // result on one line.
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            AppendHex(out, "\\x%02X", byte); /* a control byte, or one that is no character */
            ++i;
        } else if (byte == 0xC2 && static_cast<uint8_t>(utf8[i + 1]) < 0xA0) {
            // After the lead 0xC2 the second byte equals the code point: C2 85 is U+0085. The
            // length check has already shown that this byte exists.
            AppendHex(out, "\\u%04X", static_cast<uint8_t>(utf8[i + 1])); /* C1 controls, U+0080-U+009F */
            i += 2;
        } else if (const unsigned code = length == 3 ? ThreeByteCode(utf8.substr(i)) : 0;
                   code == 0x2028 || code == 0x2029 || code == 0xFEFF || code >= 0xFFFE) {
            /* line breaks to YAML, the byte-order mark, and two that are no
               characters at all: XML and YAML refuse them */
            AppendHex(out, "\\u%04X", code);
            i += 3;
        } else {
            // One-, two- and four-byte characters reach the test above with code 0, so they are
            // copied here.
            out.append(utf8.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string Quoted(std::string_view text)
{
    constexpr size_t SHOWN = 32;
    // Up to 40 bytes are shown whole; 41 are cut to at most 32.
    if (text.size() <= SHOWN + 8)
        return "'" + std::string(text) + "'";
    size_t cut = SHOWN;
    // text[cut] is the first byte left out. If a two-byte character lies on bytes 31 and 32, cut
    // moves back to 31 and the character is dropped whole.
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
        --cut; /* never half a character */
    return "'" + std::string(text.substr(0, cut)) + "'... (cut; " + std::to_string(text.size()) + " bytes)";
}

std::string QuotedCells(std::string_view cells)
{
    constexpr size_t SHOWN = 24;
    // A cell is one byte, so the cut needs no search for a character boundary. The limit counts
    // cells, not the escapes they may grow into.
    if (cells.size() <= SHOWN + 8)
        return QuoteCells(cells);
    return QuoteCells(cells.substr(0, SHOWN)) + "... (cut; " + std::to_string(cells.size()) + " characters)";
}

std::string QuoteText(std::string_view utf8)
{
    std::string out = "\"";
    for (size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<uint8_t>(utf8[i]);
        const size_t length = Utf8SequenceLength(utf8.substr(i));
        // Comparing a single byte is enough: i stands at the start of a sequence, and no byte of a
        // multi-byte character is below 0x80.
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
            ++i;
        } else if (byte == '\n') {
            // The newline and the tab are taken before the control bytes below, which would write
            // them as \x0A and \x09.
            out += "\\n";
            ++i;
        } else if (byte == '\t') {
            out += "\\t";
            ++i;
        } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
            AppendHex(out, "\\x%02X", byte);
            ++i;
        } else if (byte == 0xC2 && static_cast<uint8_t>(utf8[i + 1]) < 0xA0) {
            AppendHex(out, "\\u%04X", static_cast<uint8_t>(utf8[i + 1]));
            i += 2;
        } else {
            out.append(utf8.substr(i, length));
            i += length;
        }
    }
    return out + "\"";
}
