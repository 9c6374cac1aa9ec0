// Panels into the report's words and text.
#include "runner/report_panels.h"

#include <algorithm>

#include "runner/junit_report.h"

namespace {

/* "3.1.ub": where the cursor is, its underline, its blink block lit now;
   "-" when it shows nothing. */
std::string CursorCode(const PanelView& panel, const RunGlass& glass, uint64_t ns)
{
    const bool block = BlinkBlockShown(panel, glass, ns);
    if (!panel.glass || !panel.displayOn || !panel.cursorShown || (!panel.underline && !block))
        return "-";
    return std::to_string(panel.cursorCol) + "." + std::to_string(panel.cursorRow) + "." + (panel.underline ? "u" : "")
        + (block ? "b" : "");
}

} // namespace

GlyphRams::GlyphRams()
{
    const PanelView blank;
    Of(blank);
}

size_t GlyphRams::Of(const PanelView& panel)
{
    const auto [at, added] = m_numbers.emplace(Hex(panel.cgram, sizeof panel.cgram), m_order.size());
    if (added)
        m_order.push_back(&at->first);
    return at->second;
}

std::string GlyphRams::Json() const
{
    std::string json = "[";
    for (const std::string* hex : m_order)
        json += (json.size() > 1 ? ",\"" : "\"") + *hex + "\"";
    return json + "]";
}

std::string PanelCanvas(const PanelView& panel, const RunGlass& glass, uint64_t ns, GlyphRams& glyphs,
    const std::vector<uint16_t>& differing)
{
    const uint32_t width = panel.glass ? GlassWidth(panel.cols)
                                       : 2 * CLASSIC_MARGIN_X + CLASSIC_PITCH_X * (panel.cols - 1U) + CLASSIC_BOX_WIDTH;
    const uint32_t height = panel.glass
        ? GlassHeight(panel.rows)
        : 2 * CLASSIC_MARGIN_Y + CLASSIC_PITCH_Y * (panel.rows - 1U) + CLASSIC_BOX_HEIGHT;
    /* Read by the page's script: cols rows look display cursor glyphs cells. */
    std::string html = "<canvas width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height)
        + "\" data-p=\"" + std::to_string(panel.cols) + " " + std::to_string(panel.rows)
        + (!panel.glass     ? " c "
                : panel.lit ? " m "
                            : " d ")
        + (panel.displayOn ? "1 " : "0 ") + CursorCode(panel, glass, ns) + " "
        + std::to_string(panel.glass ? glyphs.Of(panel) : 0) + " " + Hex(panel.cells, panel.CellCount()) + "\"";
    if (!differing.empty()) {
        html += " data-x=\"";
        for (size_t i = 0; i < differing.size(); ++i)
            html += (i == 0 ? "" : " ") + std::to_string(differing[i]);
        html += "\"";
    }
    return html + "></canvas>";
}

std::string CellRows(const PanelView& panel, const std::vector<uint16_t>& differing)
{
    std::string text;
    for (uint16_t row = 0; row < panel.rows; ++row) {
        for (uint16_t col = 0; col < panel.cols; ++col) {
            const auto cell = static_cast<uint16_t>(row * panel.cols + col);
            const uint8_t code = panel.cells[cell];
            const std::string shown = code < 0x20 || code > 0x7E ? "\u00B7" : MarkupText(std::string(1, char(code)));
            const bool marked = std::find(differing.begin(), differing.end(), cell) != differing.end();
            text += marked ? "<mark>" + shown + "</mark>" : shown;
        }
        text += '\n';
    }
    return text;
}

std::string DataUri(std::string_view type, std::string_view bytes)
{
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string uri = "data:" + std::string(type) + ";base64,";
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < left ? static_cast<uint8_t>(bytes[i + k]) : 0U);
        for (size_t k = 0; k < 4; ++k)
            uri += k <= left ? DIGITS[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return uri;
}

std::string Hex(const uint8_t* bytes, size_t size)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex(2 * size, '0');
    for (size_t i = 0; i < size; ++i) {
        hex[2 * i] = DIGITS[bytes[i] >> 4];
        hex[2 * i + 1] = DIGITS[bytes[i] & 0xF];
    }
    return hex;
}
