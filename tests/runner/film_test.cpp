// --film: how long each panel shows (FilmCut), what the pictures hold, and
// the films a run writes, read back with giflib.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "film_fixture.h"
#include "runner/film_cut.h"
#include "runner/film_writer.h"

namespace {

constexpr uint64_t MS = 1000000;

/* One thing a scenario's run tells the cut. */
struct Event {
    enum Kind { CHANGE, STEP, END } kind;
    uint64_t ms;
    char panel = 0; /* a change: which panel, as its first cell */
};

struct CutCase {
    const char* what;
    std::vector<Event> events;
    std::string frames; /* each frame: its panel, how long it shows in ms, '*' where cut; ',' between */
};

std::string FramesOf(const std::vector<Event>& events)
{
    std::string frames;
    FilmCut cut([&frames](const FilmFrame& frame) {
        frames += (frames.empty() ? "" : ",") + std::string(1, static_cast<char>(frame.panel.cells[0]))
            + std::to_string(frame.showNs / MS) + (frame.cut ? "*" : "");
    });
    for (const Event& event : events) {
        PanelView panel;
        panel.cells[0] = static_cast<uint8_t>(event.panel);
        if (event.kind == Event::CHANGE)
            cut.Changed(panel, event.ms * MS);
        else if (event.kind == Event::STEP)
            cut.StepEnded(event.ms * MS);
        else
            cut.Ended(event.ms * MS);
    }
    return frames;
}

TEST(FilmCut, ShowsDeviceTimeWhereItCanBeFollowedAndCutsTheRest)
{
    using E = Event;
    const CutCase cases[] = {
        {"changes on the device's time, the last held to be seen",
            {{E::CHANGE, 0, 'a'}, {E::CHANGE, 300, 'b'}, {E::CHANGE, 900, 'c'}, {E::END, 1000}}, "a300,b600,c1500"},
        {"a panel shown for no time gets a beat",
            {{E::CHANGE, 0, 'a'}, {E::CHANGE, 0, 'b'}, {E::CHANGE, 600, 'c'}, {E::END, 2600}}, "a200,b600,c2000"},
        {"a burst closer than 20 ms shows as its last panel",
            {{E::CHANGE, 0, 'a'}, {E::CHANGE, 500, 'b'}, {E::CHANGE, 505, 'c'}, {E::CHANGE, 519, 'd'},
                {E::CHANGE, 800, 'e'}, {E::END, 3000}},
            "a500,d300,e2200"},
        {"a hold past 3 s is cut to 3 s",
            {{E::CHANGE, 0, 'a'}, {E::STEP, 10}, {E::STEP, 4000}, {E::CHANGE, 8000, 'b'}, {E::END, 8000}},
            "a3000*,b1500"},
        {"a step past 5 s shows its first 5 s, then its end marked",
            {{E::CHANGE, 0, 'a'}, {E::CHANGE, 2000, 'b'}, {E::CHANGE, 4000, 'c'}, {E::CHANGE, 6000, 'd'},
                {E::CHANGE, 8000, 'e'}, {E::STEP, 86400000}, {E::CHANGE, 86400000, 'f'}, {E::END, 86402000}},
            "a2000,b2000,c1000,e1000*,f2000"},
        {"a device lost on the way ends the film where it was",
            {{E::CHANGE, 0, 'a'}, {E::CHANGE, 700, 'b'}, {E::END, 0}}, "a700,b1500"},
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(FramesOf(c.events), c.frames) << c.what;
}

TEST(FilmCut, ADayOfBlinkingMakesAFewSecondsOfFilm)
{
    std::vector<Event> events{{Event::CHANGE, 0, 'a'}};
    for (uint64_t ms = 300; ms < 86400000; ms += 300)
        events.push_back({Event::CHANGE, ms, ms % 600 == 0 ? 'a' : 'b'});
    events.push_back({Event::END, 86400000});
    const std::string frames = FramesOf(events);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), ','), 17) << frames; /* 5 s of 300 ms, and the end */
    EXPECT_EQ(frames.substr(frames.rfind(',') + 1), "b1500*");
}

class FilmCli : public Cli {
protected:
    Film Read(const std::string& name)
    {
        Film film;
        EXPECT_TRUE(ReadFilm(m_dir + "/" + name, film)) << name;
        return film;
    }
};

TEST_F(FilmCli, EditParameter2AnimatesTheBlinkingValue)
{
    Shell("cp '" SCENARIOS "/edit_parameter2.yaml' .");
    ASSERT_EQ(Run("-q --film films edit_parameter2.yaml").status, 0);
    const Film film = Read("films/edit_parameter2.yaml.gif");
    const struct {
        PanelView panel;
        int centiseconds;
    } expected[] = {
        {PanelOf("     Menu00", "ok        cancel"), 20}, /* each key's panel for a beat */
        {PanelOf("     Menu01", "ok        cancel"), 20}, {PanelOf("Parameter2:", ""), 60},
        {PanelOf("Parameter2:", "       20"), 30}, /* the value blinks on the ticks */
        {PanelOf("Parameter2:", ""), 30}, {PanelOf("Parameter2:", "       21"), 20},
        {PanelOf("     Menu01", "ok        cancel"), 150}, /* held at the end */
    };
    ASSERT_EQ(film.frames.size(), 1 + std::size(expected)); /* after power-on's welcome */
    EXPECT_EQ(film.centiseconds[0], 20);
    EXPECT_TRUE(film.loops);
    EXPECT_EQ(film.width, LCD_LOOK_WIDTH);
    EXPECT_EQ(film.height, LCD_LOOK_HEIGHT);
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_TRUE(film.frames[i + 1] == LookOf(expected[i].panel)) << "frame " << i + 1;
        EXPECT_EQ(film.centiseconds[i + 1], expected[i].centiseconds) << "frame " << i + 1;
    }
}

TEST_F(FilmCli, ADayLongWaitMakesAShortSmallFilm)
{
    Write("day.yaml",
        "name: A day\nversion: 1\nsteps:\n  - press: [ok, plus, ok]\n"
        "  - wait-lcd: {lcd: [never, shown], timeout: 24h}\n");
    ASSERT_EQ(Run("-q --film films day.yaml").status, 1);
    const Film film = Read("films/day.yaml.gif");
    const int shown = std::accumulate(film.centiseconds.begin(), film.centiseconds.end(), 0);
    EXPECT_LT(film.frames.size(), 30u);
    EXPECT_LT(shown, 1200);
    EXPECT_LT(Slurp(m_dir + "/films/day.yaml.gif").size(), 20000u);
    /* the last frame is the wait's end, marked by the clock: orange in the
       bottom right margin, where a panel never draws */
    const std::vector<uint32_t>& last = film.frames.back();
    int marked = 0;
    for (uint32_t y = film.height - 8; y < film.height; ++y)
        for (uint32_t x = film.width - 8; x < film.width; ++x)
            marked += last[y * film.width + x] == 0xFFE0401CU ? 1 : 0;
    EXPECT_GT(marked, 10);
    EXPECT_TRUE(film.frames.front() != film.frames.back());
}

TEST_F(FilmCli, EachScenarioHasAFilmNamedAsItsArtifacts)
{
    Shell("mkdir -p d");
    Write("d/a.yaml", WELCOME);
    Write("w.yaml", WELCOME);
    const Result result = Shell("cd d && \"$RUN\" -q --film ../out a.yaml ../w.yaml - <a.yaml");
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* film : {"out/a.yaml.gif", "out/_up/w.yaml.gif", "out/_stdin.gif"})
        EXPECT_TRUE(Read(film).frames.size() == 1) << film; /* the welcome, all the run long */
}

TEST_F(FilmCli, AFilmFolderThatIsNoFolderIsRefusedBeforeAnythingRuns)
{
    Write("w.yaml", WELCOME);
    Write("taken", "a file\n");
    for (const char* folder : {"taken", "/dev/null"}) {
        const Result result = Run(std::string("--film ") + folder + " w.yaml");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string("brellix-run: cannot write films into ") + folder + ": not a folder\n");
    }
    EXPECT_EQ(Slurp(m_dir + "/taken"), "a file\n");
}

TEST(FilmWriter, AModulesBlinkingCursorShowsInItsPhases)
{
    /* The cursor's blink is the module's own: the panel never changes, yet
       the film alternates block and glyph, a phase (409.6 ms) each. */
    const std::string folder = testing::TempDir() + "brellix_film_blink";
    std::system(("rm -rf '" + folder + "'").c_str());
    Scenario scenario;
    scenario.path = "blink.yaml";
    PanelView panel = PanelOf("blink", "");
    panel.glass = true;
    panel.cursorShown = panel.blink = true;
    panel.cursorCol = 2;
    FilmWriter writer(folder, RunGlass{});
    writer.ScenarioStarted(scenario);
    writer.PanelChanged(scenario, panel, 0);
    RunResult result;
    result.ns = 1638400000; /* four phases */
    writer.ScenarioEnded(scenario, result);
    ASSERT_TRUE(writer.RunEnded());
    Film film;
    ASSERT_TRUE(ReadFilm(folder + "/blink.yaml.gif", film));
    ASSERT_EQ(film.frames.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(film.frames[i] == LookOf(panel, i * 409600000ULL)) << "phase " << i;
        EXPECT_EQ(film.centiseconds[i], 41) << "phase " << i; /* 40.96 cs, the rounding never drifting */
    }
    EXPECT_TRUE(film.frames[0] != film.frames[1]);
}

#ifdef COUNTER_ELF
TEST_F(FilmCli, AChipFirmwaresFilmShowsItsModule)
{
    Shell("cp '" COUNTER_SCENARIOS "/counter.yaml' '" COUNTER_SCENARIOS "/wrong.yaml' .");
    ASSERT_EQ(Run("-q --avr '" COUNTER_ELF "' --film films counter.yaml wrong.yaml").status, 1);
    const Film counter = Read("films/counter.yaml.gif");
    /* Each count the trace shows, in order, after the module's blank start */
    ASSERT_GT(counter.frames.size(), 10u);
    EXPECT_TRUE(counter.frames.front() == LookOf(PanelOf("", ""), 0, true));
    size_t at = 0;
    for (const char* count : {"0", "1", "2", "3", "2", "9", "0"}) {
        const Film& film = counter;
        bool found = false;
        for (; at < film.frames.size() && !found; ++at) {
            /* the arrow before the count is a custom glyph: compare the count's cell only */
            const std::vector<uint32_t> look = LookOf(PanelOf(std::string("Count: ") + count, ""), 0, true);
            found = true;
            for (uint32_t y = 8; y < 8 + LCD_LOOK_CELL_HEIGHT; ++y)
                for (uint32_t x = 8 + 7 * 24; x < 8 + 7 * 24 + LCD_LOOK_CELL_WIDTH; ++x)
                    found = found && film.frames[at][y * film.width + x] == look[y * film.width + x];
        }
        EXPECT_TRUE(found) << "count " << count;
    }
    EXPECT_EQ(Read("films/wrong.yaml.gif").frames.size(), 3u); /* blank, 0, 1 */
}

/* rows.c fills each row with its letter and then 1234567890...: the film
   ends on that glass, at its size, lit or dark as the backlight left it. */
TEST_F(FilmCli, AChipModuleOfAnySizeIsFilmedAsItsGlassShows)
{
    const struct {
        const char* elf;
        const char* wiring;
        const char* scenario;
        uint8_t cols, rows;
        bool lit;
    } cases[] = {
        {"rows_40x4", "rows_40x4", "40x4", 40, 4, true},
        {"rows_dark", "rows", "dark", 16, 2, false},
    };
    for (const auto& c : cases) {
        const std::string film = std::string("films/") + c.scenario + ".yaml.gif";
        Shell(std::string("cp '" COUNTER_SCENARIOS "/sizes/") + c.scenario + ".yaml' .");
        ASSERT_EQ(
            Run(std::string("-q --avr '" CHIP_ELVES "/") + c.elf + ".elf' --wiring '" COUNTER_SCENARIOS "/wirings/"
                + c.wiring + ".yaml' --film films " + c.scenario + ".yaml")
                .status,
            0)
            << c.elf;
        PanelView panel;
        panel.SetGeometry({c.cols, c.rows, false});
        panel.glass = true;
        panel.lit = c.lit;
        for (uint8_t row = 0; row < c.rows; ++row)
            for (uint8_t col = 0; col < c.cols; ++col)
                panel.cells[row * c.cols + col] = static_cast<uint8_t>(col == 0 ? 'A' + row : '0' + col % 10);
        const Film shown = Read(film);
        ASSERT_FALSE(shown.frames.empty()) << c.elf;
        EXPECT_EQ(shown.width, GlassWidth(c.cols)) << c.elf;
        EXPECT_EQ(shown.height, GlassHeight(c.rows)) << c.elf;
        const std::vector<uint32_t> look = LookOf(panel, 0, true);
        size_t differ = 0;
        for (size_t i = 0; i < look.size(); ++i)
            differ += shown.frames.back()[i] != look[i];
        EXPECT_EQ(differ, 0u) << c.elf << " first " << std::hex << look[0] << " " << shown.frames.back()[0];
    }
}
#endif

} // namespace
