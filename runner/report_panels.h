// The report's panels: each as a few words its page script draws a canvas
// from (the cells, the glyph RAM by number, the cursor), the same panel as
// rows of text with the cells that differ marked, and images inline. A panel
// is kept as its cells rather than as a picture, so a run of thousands of
// steps makes a page of a few hundred kilobytes.
#ifndef BRELLIX_RUNNER_REPORT_PANELS_H
#define BRELLIX_RUNNER_REPORT_PANELS_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runner/run_glass.h"
#include "scenario/device.h"

/** The glyph RAMs the panels of a run showed, each once, by number; 0 is the
    all-blank one every panel without custom glyphs shares. */
class GlyphRams {
public:
    GlyphRams();
    /** The number of panel's glyph RAM, added when new. */
    size_t Of(const PanelView& panel);
    /** All of them in hex, in number order, as a JSON array. */
    std::string Json() const;

private:
    std::map<std::string, size_t> m_numbers;
    std::vector<const std::string*> m_order;
};

/** The classic look's drawing on the report's canvas: its cell boxes' place
    and size, at twice the window's scale so its text stays sharp. */
enum : uint32_t {
    CLASSIC_MARGIN_X = 10,
    CLASSIC_MARGIN_Y = 8,
    CLASSIC_PITCH_X = 20,
    CLASSIC_PITCH_Y = 40,
    CLASSIC_BOX_WIDTH = 16,
    CLASSIC_BOX_HEIGHT = 32,
};

/** A canvas that draws panel as the run showed it at device time ns, the
    cells at differing (indices into the cells) marked. */
std::string PanelCanvas(const PanelView& panel, const RunGlass& glass, uint64_t ns, GlyphRams& glyphs,
    const std::vector<uint16_t>& differing = {});

/** The cells as rows of text (bytes outside 0x20-0x7E as a middle dot), the
    cells at differing marked. */
std::string CellRows(const PanelView& panel, const std::vector<uint16_t>& differing = {});

/** Bytes as a data: URI of type. */
std::string DataUri(std::string_view type, std::string_view bytes);

/** Bytes as lower-case hex digits. */
std::string Hex(const uint8_t* bytes, size_t size);

#endif
