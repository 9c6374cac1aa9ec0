// Panel cells as scenario files write them. A cell holds a byte; a YAML
// string holds characters, so U+0000-U+00FF stand for the bytes 0-255
// ("\xE9", "é" and "\u00e9" are all the byte 0xE9).
#ifndef BRELLIX_SCENARIO_CELL_TEXT_H
#define BRELLIX_SCENARIO_CELL_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/** UTF-8 text (as the YAML reader delivers it) to cell bytes. On a character
    beyond U+00FF returns false and names it in `why`. */
bool CellsFromText(std::string_view utf8, std::string& cells, std::string& why);

/** The cells of a panel cols wide (16 unless said) as a one-line step, rows
    trimmed of trailing spaces: expect-lcd: ["Parameter2:", "       20"] */
std::string ExpectLcdStep(std::string_view cells, size_t cols = 16);

/** Cell bytes as a double-quoted YAML string: bytes outside 0x20-0x7E, the
    quote and the backslash escaped, so the text reads back as the same bytes. */
std::string QuoteCells(std::string_view cells);

/** UTF-8 text (a serial line, a name) as a double-quoted YAML string that
    reads back as the same bytes: the quote, the backslash and control
    characters escaped, UTF-8 characters as they are, any byte that is no
    part of one as \xNN (which reads back as that character, the best a
    YAML string can do). */
std::string QuoteText(std::string_view utf8);

/** UTF-8 text for one line of a terminal, fit for XML 1.0 and a YAML
    comment too: control bytes and bytes that are no UTF-8 character as
    \xNN; C1 controls, U+2028, U+2029, U+FEFF, U+FFFE and U+FFFF as \uNNNN;
    the rest as it is. */
std::string OneLine(std::string_view utf8);

/** Text from a file as a message quotes it: 'whole' when short, else its
    start, clearly cut, and its length, so a huge value stays a short line. */
std::string Quoted(std::string_view text);

/** Cells as QuoteCells writes them, cut the same way when long. */
std::string QuotedCells(std::string_view cells);

#endif
