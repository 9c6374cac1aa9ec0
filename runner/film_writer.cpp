// Each scenario's film: its frames drawn, encoded and written whole.
#include "runner/film_writer.h"

#include <sys/stat.h>

#include <algorithm>

#include "module/lcd_look.h"
#include "runner/giflib_calls.h"
#include "runner/run_reports.h"
#include "scenario/file_io.h"
#include "scenario/scenario_paths.h"

namespace {

constexpr uint64_t NS_PER_CENTISECOND = 10000000;
constexpr uint32_t CLOCK_COLOR = 0xFFE0401CU; /* stands out on either scheme's glass */
/* a glass's three colours lit, the cut's mark, the same three unlit */
enum : uint8_t { BACKGROUND, UNLIT, LIT, CLOCK, DARK_BACKGROUND, DARK_UNLIT, DARK_LIT };

/* The cut's mark, in the margin at the bottom right: a dial and its hands. */
constexpr const char* CLOCK_ICON[] = {
    "..###..",
    ".#...#.",
    "#..#..#",
    "#..##.#",
    "#.....#",
    ".#...#.",
    "..###..",
};
constexpr uint32_t CLOCK_SIZE = 7;

uint64_t Centiseconds(uint64_t ns)
{
    return (ns + NS_PER_CENTISECOND / 2) / NS_PER_CENTISECOND;
}

} // namespace

FilmWriter::FilmWriter(std::string folder, const RunGlass& glass)
    : m_folder(std::move(folder))
    , m_glass(glass)
    , m_cut([this](const FilmFrame& frame) { Shoot(frame); })
{
    const LcdLookColors colors = LcdLookColorsOf(glass.look.scheme);
    m_palette[BACKGROUND] = colors.background;
    m_palette[UNLIT] = colors.unlit;
    m_palette[LIT] = colors.lit;
    m_palette[CLOCK] = CLOCK_COLOR;
    const LcdLookColors dark = LcdLookColorsOf(glass.look.scheme, false);
    m_palette[DARK_BACKGROUND] = dark.background;
    m_palette[DARK_UNLIT] = dark.unlit;
    m_palette[DARK_LIT] = dark.lit;
    m_palette[DARK_LIT + 1] = dark.background; /* unused */
}

uint8_t FilmWriter::IndexOf(uint32_t color) const
{
    for (uint8_t i = 0; i < GifFilm::PALETTE_SIZE; ++i)
        if (m_palette[i] == color)
            return i;
    return BACKGROUND;
}

void FilmWriter::ScenarioStarted(const Scenario& scenario)
{
    (void)scenario;
    m_cut = FilmCut([this](const FilmFrame& frame) { Shoot(frame); });
    m_film.reset();
    m_filmNs = 0;
}

void FilmWriter::StepEnded(const Scenario& scenario, const StepEnd& end)
{
    (void)scenario;
    m_cut.StepEnded(end.ns);
}

void FilmWriter::PanelChanged(const Scenario& scenario, const PanelView& panel, uint64_t ns)
{
    (void)scenario;
    m_cut.Changed(panel, ns);
}

void FilmWriter::Shoot(const FilmFrame& frame)
{
    const PanelView& panel = frame.panel;
    uint64_t at = frame.ns;
    uint64_t left = frame.showNs;
    const uint64_t powerOnNs = BlinkPowerOnNs(panel, m_glass);
    const bool blinks = panel.glass && panel.cursorShown && panel.blink;
    while (left != 0) {
        /* A blinking cursor is the module's own doing, never a change of
           the panel: each of its phases is a picture. */
        const uint64_t phaseLeft = LCD_BLINK_PHASE_NS - (at - powerOnNs) % LCD_BLINK_PHASE_NS;
        const uint64_t part = blinks ? std::min(left, phaseLeft) : left;
        Picture(panel, at, frame.cut, part);
        at += part;
        left -= part;
    }
}

void FilmWriter::Picture(const PanelView& panel, uint64_t ns, bool cut, uint64_t showNs)
{
    const uint64_t start = m_filmNs;
    m_filmNs += showNs;
    const auto centiseconds = static_cast<uint32_t>(Centiseconds(m_filmNs) - Centiseconds(start));
    if (centiseconds == 0)
        return; /* a sliver of a phase: the next picture's rounding takes its time */
    if (!m_film) {
        m_width = GlassWidth(panel.cols);
        m_height = GlassHeight(panel.rows);
        m_film = std::make_unique<GifFilm>(m_width, m_height, m_palette);
    }
    RenderGlass(panel, m_glass, ns, m_argb);
    m_pixels.resize(size_t{m_width} * m_height);
    for (size_t i = 0; i < m_pixels.size(); ++i)
        m_pixels[i] = IndexOf(m_argb[i]);
    if (cut)
        for (uint32_t y = 0; y < CLOCK_SIZE; ++y)
            for (uint32_t x = 0; x < CLOCK_SIZE; ++x)
                if (CLOCK_ICON[y][x] == '#')
                    m_pixels[size_t{m_height - 1 - CLOCK_SIZE + y} * m_width + (m_width - 1 - CLOCK_SIZE + x)] = CLOCK;
    m_film->Add(m_pixels, centiseconds);
}

void FilmWriter::ScenarioEnded(const Scenario& scenario, const RunResult& result)
{
    m_stdinReadings += scenario.path == STDIN_NAME ? 1U : 0U;
    m_cut.Ended(result.ns);
    if (!m_film)
        return; /* refused before it showed anything */
    std::string gif;
    std::string error;
    const std::string path = ArtifactPathOf(m_folder, scenario.path, m_stdinReadings, ".gif");
    if (!m_film->Finish(gif, error)) {
        SayError("cannot make " + path + ": " + error);
        m_written = false;
    } else if (!WriteIntoFolder(path, gif, error)) {
        SayError(error);
        m_written = false;
    }
    m_film.reset();
}

bool FilmsCanBeMade(const std::string& folder, std::string& error)
{
    if (Giflib(error) == nullptr)
        return false;
    struct stat info { };
    if (stat(folder.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return true; /* a folder that cannot be made is said at the first film */
    error = "cannot write films into " + folder + ": not a folder";
    return false;
}
