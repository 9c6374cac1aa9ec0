// The scenario grammar: a single pass over libyaml's events and no document
// tree, so a file of 100,000 steps costs little more than libyaml's own
// scan. Each check reports the first fault with the position of the key or
// value that is wrong, and the whole file is read before anything runs.
#include "scenario/scenario_grammar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string_view>

#include "lcd/lcd_panel.h"
#include "port/key_names.h"
#include "scenario/cell_text.h"
#include "scenario/duration.h"
#include "scenario/virtual_clock.h"
#include "scenario/yaml_reader.h"

namespace {

/* A wait-serial written as its text alone waits this long. */
constexpr uint64_t SERIAL_WAIT_MS = 10000;

/* Every accepted scenario must end, and soon enough to wait for. */
constexpr char PAST_TIME_BOUND[] = " takes the scenario past 366 days of virtual time, the most a scenario may run";
static_assert(VirtualClock::SCENARIO_MAX_MS == 366ull * 24 * 3600 * 1000, "the message names the bound");

/* "press, delay, ... or take-screenshot", for the errors that list them. */
std::string CommandList()
{
    std::string list;
    const size_t count = std::size(STEP_COMMANDS);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            list += i + 1 == count ? " or " : ", ";
        list += STEP_COMMANDS[i].name;
    }
    return list;
}

/* A whole number written in decimal digits; false if it is not one or does
   not fit. */
bool ReadNumber(std::string_view text, uint64_t& value)
{
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        if (__builtin_mul_overflow(value, 10u, &value)
            || __builtin_add_overflow(value, static_cast<uint64_t>(c - '0'), &value))
            return false;
    }
    return !text.empty();
}

/* No valid scenario in text has more steps than this: each step's command
   is followed by a ':', and a step takes at least 8 bytes ("tick: 1,"). */
size_t MostSteps(const std::string& text)
{
    const auto colons = static_cast<size_t>(std::count(text.begin(), text.end(), ':'));
    return std::min(colons, text.size() / 8 + 1);
}

/* Nor more bytes in Scenario::texts: a step's texts are no longer than the
   file writes them, but for expect-lcd's rows padded to 32 cells in all,
   which take at least 17 bytes ("expect-lcd: [a,b]"). */
size_t MostTextBytes(const std::string& text)
{
    return 2 * text.size();
}

/* Room asked for ahead is only a saving: a system that refuses it still
   parses the file. */
template <class List> void ReserveIfGranted(List& list, size_t size)
{
    try {
        list.reserve(size);
    } catch (const std::bad_alloc&) { }
}

class ScenarioReader {
public:
    ScenarioReader(int fd, const std::string& path, uint64_t size, Scenario& scenario)
        : m_events(fd, path)
        , m_scenario(scenario)
    {
        ReserveIfGranted(m_scenario.steps, static_cast<size_t>(size / 8 + 1));
        ReserveIfGranted(m_scenario.texts, static_cast<size_t>(2 * size));
    }

    ScenarioReader(const std::string& text, Scenario& scenario)
        : m_events(text)
        , m_scenario(scenario)
    {
        /* Room for all of it at once: lists that doubled as they grew would
           copy themselves and leave their old copies in the heap, a third
           more at the peak for a million steps. Room left over is never
           touched, so it costs address space, not memory. */
        ReserveIfGranted(m_scenario.steps, MostSteps(text));
        ReserveIfGranted(m_scenario.texts, MostTextBytes(text));
    }

    void Read()
    {
        m_events.Next(); /* stream start */
        const yaml_event_t& document = m_events.Next();
        if (document.type == YAML_STREAM_END_EVENT)
            Fail(document, "the file is empty: a scenario needs name, version and steps");
        const yaml_event_t& top = m_events.Next();
        if (top.type != YAML_MAPPING_START_EVENT)
            Fail(top, "a scenario is a map of name, version, author and steps, not " + Describe(top));
        ReadTopLevel(top.start_mark);
        m_events.Next(); /* document end */
        const yaml_event_t& after = m_events.Next();
        if (after.type != YAML_STREAM_END_EVENT)
            Fail(after, "a second YAML document: a scenario file holds one scenario");
    }

private:
    void ReadTopLevel(yaml_mark_t start)
    {
        bool haveName = false;
        bool haveVersion = false;
        bool haveAuthor = false;
        bool haveSteps = false;
        ForEachKey([&](const std::string& word, yaml_mark_t at) {
            if (word == "name") {
                Once(haveName, at, word);
                m_scenario.name = ReadString("name");
            } else if (word == "version") {
                Once(haveVersion, at, word);
                const yaml_event_t& value = m_events.Next();
                uint64_t version = 0;
                if (!IsScalar(value) || !ReadNumber(Text(value), version) || version != 1)
                    Fail(value, "version must be 1, not " + Describe(value));
            } else if (word == "author") {
                Once(haveAuthor, at, word);
                ReadString("author");
            } else if (word == "steps") {
                Once(haveSteps, at, word);
                ReadSteps();
            } else {
                Fail(at, "unknown key " + Quoted(word) + ": a scenario has name, version, author and steps");
            }
        });
        if (!haveName)
            Fail(start, "missing key 'name'");
        if (!haveVersion)
            Fail(start, "missing key 'version'");
        if (!haveSteps)
            Fail(start, "missing key 'steps'");
    }

    void ReadSteps()
    {
        const yaml_event_t& list = m_events.Next();
        if (list.type != YAML_SEQUENCE_START_EVENT)
            Fail(list, "steps must be a list, not " + Describe(list));
        ForEachItem([&](const yaml_event_t& item) {
            if (item.type != YAML_MAPPING_START_EVENT)
                Fail(item, "a step is a map with one command, such as 'press: ok', not " + Describe(item));
            ReadStep(item.start_mark);
        });
    }

    void ReadStep(yaml_mark_t start)
    {
        Step step{};
        std::string command;
        bool haveName = false;
        ForEachKey([&](const std::string& word, yaml_mark_t at) {
            if (word == "name") {
                Once(haveName, at, word);
                m_scenario.stepNames.push_back(ReadString("a step's name"));
                step.name = static_cast<uint32_t>(m_scenario.stepNames.size());
                return;
            }
            if (!command.empty())
                Fail(at, "a step has one command, but this one has '" + command + "' and " + Quoted(word));
            command = word;
            step.line = static_cast<uint32_t>(at.line + 1);
            step.column = static_cast<uint32_t>(at.column + 1);
            StepKind kind{};
            if (word == "set-control")
                Fail(at,
                    "set-control (a diagram part's control) is not taken: press or hold a key, turn an encoder, "
                    "set-voltage an input");
            if (!StepKindOf(word, kind))
                Fail(at, "unknown command " + Quoted(word) + ": use " + CommandList());
            switch (kind) {
            case StepKind::Press:
                ReadPress(step);
                break;
            case StepKind::Hold:
                ReadHold(step);
                break;
            case StepKind::Delay:
                ReadDelay(step);
                break;
            case StepKind::Tick:
                ReadTick(step);
                break;
            case StepKind::ExpectLcd:
                ReadExpectLcd(step);
                break;
            case StepKind::ExpectText:
                ReadExpectText(step);
                break;
            case StepKind::Screenshot:
                ReadScreenshot(step);
                break;
            case StepKind::WaitLcd:
                ReadWaitLcd(step);
                break;
            case StepKind::WaitText:
                ReadExpectText(step, true);
                break;
            case StepKind::ExpectBacklight:
                ReadExpectBacklight(step);
                break;
            case StepKind::ExpectNoDrops:
                ReadExpectNoDrops(step);
                break;
            case StepKind::Type:
                ReadType(step, at);
                break;
            case StepKind::Turn:
                ReadTurn(step, at);
                break;
            case StepKind::SetVoltage:
                ReadSetVoltage(step, at);
                break;
            case StepKind::WaitSerial:
            case StepKind::ExpectSerial:
                ReadSerialText(step, kind, at);
                break;
            case StepKind::WriteSerial:
                ReadWriteSerial(step, at);
                break;
            case StepKind::ExpectPin:
                ReadExpectPin(step, at);
                break;
            }
        });
        if (command.empty())
            Fail(start, "a step needs a command: " + CommandList());
        m_scenario.steps.push_back(step);
    }

    void ReadPress(Step& step)
    {
        step.kind = StepKind::Press;
        std::string& texts = m_scenario.texts;
        const size_t at = texts.size();
        const yaml_event_t& value = m_events.Next();
        const yaml_mark_t start = value.start_mark;
        if (value.type != YAML_SEQUENCE_START_EVENT) {
            texts.push_back(static_cast<char>(KeyCodeOf(value)));
        } else {
            ForEachItem([&](const yaml_event_t& item) { texts.push_back(static_cast<char>(KeyCodeOf(item))); });
            if (texts.size() == at)
                Fail(start, "press needs at least one key");
        }
        step.text = SpanSince(at, start);
    }

    /* hold: {key: ok, for: 2s} */
    void ReadHold(Step& step)
    {
        step.kind = StepKind::Hold;
        const yaml_event_t& map = m_events.Next();
        if (map.type != YAML_MAPPING_START_EVENT)
            Fail(map, "hold needs a map of key and for, such as {key: ok, for: 2s}, not " + Describe(map));
        const yaml_mark_t start = map.start_mark;
        bool haveKey = false;
        bool haveFor = false;
        ForEachKey([&](const std::string& word, yaml_mark_t at) {
            if (word == "key") {
                Once(haveKey, at, word);
                const yaml_event_t& value = m_events.Next();
                std::string codes;
                if (value.type != YAML_SEQUENCE_START_EVENT) {
                    codes.push_back(static_cast<char>(KeyCodeOf(value, "hold")));
                } else {
                    ForEachItem([&](const yaml_event_t& item) {
                        const char code = static_cast<char>(KeyCodeOf(item, "hold"));
                        if (codes.find(code) != std::string::npos)
                            Fail(item, "hold names " + Describe(item) + " twice");
                        codes.push_back(code);
                    });
                    if (codes.empty())
                        Fail(value, "hold needs at least one key");
                }
                step.text = Keep(codes, value.start_mark);
            } else if (word == "for") {
                Once(haveFor, at, word);
                const yaml_event_t& value = m_events.Next();
                std::string why;
                if (!IsScalar(value) || IsNull(value))
                    Fail(value, "for must be a number with a unit (ms, s, min or h), not " + Describe(value));
                if (!ParseDuration("for", Text(value), step.amount, why))
                    Fail(value, why);
                if (step.amount == 0)
                    Fail(value, "for must be more than 0, not " + Describe(value));
                if (!m_clock.CanAdvance(step.amount))
                    Fail(value, "hold for " + Describe(value) + PAST_TIME_BOUND);
            } else {
                Fail(at, "unknown key " + Quoted(word) + " in hold: use key and for");
            }
        });
        if (!haveKey)
            Fail(start, Missing("hold", "key and for", "key"));
        if (!haveFor)
            Fail(start, Missing("hold", "key and for", "for"));
        m_clock.SkipTo(m_clock.Now() + step.amount);
    }

    void ReadDelay(Step& step)
    {
        step.kind = StepKind::Delay;
        const yaml_event_t& value = m_events.Next();
        if (!IsScalar(value) || IsNull(value))
            Fail(value, "delay must be a number with a unit (ms, s, min or h), not " + Describe(value));
        std::string why;
        if (!ParseDuration("delay", Text(value), step.amount, why))
            Fail(value, why);
        if (!m_clock.CanAdvance(step.amount))
            Fail(value, "delay " + Describe(value) + PAST_TIME_BOUND);
        m_clock.SkipTo(m_clock.Now() + step.amount);
        step.text = Keep(Text(value), value.start_mark);
    }

    void ReadTick(Step& step)
    {
        step.kind = StepKind::Tick;
        const yaml_event_t& value = m_events.Next();
        if (!IsScalar(value) || !ReadNumber(Text(value), step.amount) || step.amount < 1)
            Fail(value, "tick needs a count of at least 1, not " + Describe(value));
        if (!m_clock.CanTick(step.amount))
            Fail(value, "tick " + Describe(value) + PAST_TIME_BOUND);
        m_clock.SkipTo(m_clock.TimeAfterTicks(step.amount));
    }

    void ReadExpectLcd(Step& step)
    {
        step.kind = StepKind::ExpectLcd;
        ReadRows(step, CommandOf(step.kind));
    }

    void ReadWaitLcd(Step& step)
    {
        step.kind = StepKind::WaitLcd;
        const yaml_event_t& map = m_events.Next();
        if (map.type != YAML_MAPPING_START_EVENT)
            Fail(map, "wait-lcd needs a map of lcd and timeout, not " + Describe(map));
        const yaml_mark_t start = map.start_mark;
        bool haveLcd = false;
        bool haveTimeout = false;
        ForEachKey([&](const std::string& word, yaml_mark_t at) {
            if (word == "lcd") {
                Once(haveLcd, at, word);
                ReadRows(step, "lcd");
            } else if (word == "timeout") {
                Once(haveTimeout, at, word);
                ReadTimeout(step);
            } else {
                Fail(at, "unknown key " + Quoted(word) + " in wait-lcd: use lcd and timeout");
            }
        });
        if (!haveLcd)
            Fail(start, "wait-lcd needs lcd and timeout; 'lcd' is missing");
        if (!haveTimeout)
            Fail(start, "wait-lcd needs lcd and timeout; 'timeout' is missing");
        m_clock.SkipTo(m_clock.Now() + step.amount);
    }

    /* "row must be 0 or 1", "row must be 0 to 3", "row must be 0". */
    std::string RowRule() const
    {
        const uint8_t rows = m_scenario.geometry.rows;
        if (rows == 1)
            return "row must be 0";
        if (rows == 2)
            return "row must be 0 or 1";
        return "row must be 0 to " + std::to_string(rows - 1);
    }

    /* A wait's timeout, a delay that must be positive; the clock moves past
       it once the whole step is read. */
    void ReadTimeout(Step& step)
    {
        const yaml_event_t& value = m_events.Next();
        if (!IsScalar(value) || IsNull(value))
            Fail(value, "timeout must be a number with a unit (ms, s, min or h), not " + Describe(value));
        std::string why;
        if (!ParseDuration("timeout", Text(value), step.amount, why))
            Fail(value, why);
        if (step.amount == 0)
            Fail(value, "timeout must be more than 0, not " + Describe(value));
        if (!m_clock.CanAdvance(step.amount))
            Fail(value, "timeout " + Describe(value) + PAST_TIME_BOUND);
    }

    /* The module's size for messages: "a 20x4 module". */
    std::string Module() const
    {
        char name[LCD_GEOMETRY_NAME_MAX];
        LcdGeometryName(m_scenario.geometry, name);
        return std::string("a ") + name + " module";
    }

    /* What a list of rows must hold: "two strings, row 0 then row 1" for the
       engine's 16x2, else "4 strings, rows 0 to 3 of a 20x4 module". */
    std::string RowsWanted() const
    {
        const uint8_t rows = m_scenario.geometry.rows;
        if (LcdGeometrySame(m_scenario.geometry, LCD_GEOMETRY_16X2))
            return "two strings, row 0 then row 1";
        if (rows == 1)
            return "one string, row 0 of " + Module();
        return std::to_string(rows) + " strings, rows 0 to " + std::to_string(rows - 1) + " of " + Module();
    }

    /* A row of cells per row of the module, each padded to its columns,
       into the step's text. */
    void ReadRows(Step& step, const char* what)
    {
        const LcdGeometry& geometry = m_scenario.geometry;
        const yaml_event_t& list = m_events.Next();
        if (list.type != YAML_SEQUENCE_START_EVENT)
            Fail(list, what + (" needs a list of " + RowsWanted() + ", not ") + Describe(list));
        const yaml_mark_t start = list.start_mark;
        const size_t at = m_scenario.texts.size();
        int rows = 0;
        ForEachItem([&](const yaml_event_t& item) {
            if (rows == geometry.rows)
                Fail(item,
                    LcdGeometrySame(geometry, LCD_GEOMETRY_16X2)
                        ? what + std::string(" has more than two rows: the panel has 2")
                        : what
                            + (" has more than " + std::to_string(geometry.rows) + " row"
                                + (geometry.rows == 1 ? "" : "s") + ": " + Module() + " has "
                                + std::to_string(geometry.rows)));
            ReadCells(item, ("row " + std::to_string(rows)).c_str());
            m_cells.resize(geometry.cols, ' ');
            m_scenario.texts += m_cells;
            ++rows;
        });
        if (rows != geometry.rows)
            Fail(start, what + (" needs " + RowsWanted() + ", but has ") + std::to_string(rows));
        step.text = SpanSince(at, start);
    }

    /* expect-backlight: on or off. */
    void ReadExpectBacklight(Step& step)
    {
        step.kind = StepKind::ExpectBacklight;
        const yaml_event_t& value = m_events.Next();
        const std::string text = IsScalar(value) ? std::string(Text(value)) : std::string();
        if (!IsScalar(value) || (text != "on" && text != "off"))
            Fail(value, "expect-backlight is on or off, not " + Describe(value));
        step.amount = text == "on" ? 1 : 0;
    }

    /* expect-no-drops: true (or nothing after it). */
    void ReadExpectNoDrops(Step& step)
    {
        step.kind = StepKind::ExpectNoDrops;
        const yaml_event_t& value = m_events.Next();
        if (!IsScalar(value) || !(IsNull(value) || Text(value) == "true"))
            Fail(value, "expect-no-drops takes nothing or true, not " + Describe(value));
    }

    /* "wait-text needs row, col, text and timeout; 'text' is missing" */
    static std::string Missing(const std::string& command, const std::string& keys, const char* word)
    {
        std::string message = command;
        message += " needs ";
        message += keys;
        message += "; '";
        message += word;
        message += "' is missing";
        return message;
    }

    /* expect-text, or wait-text with its timeout. */
    void ReadExpectText(Step& step, bool wait = false)
    {
        step.kind = wait ? StepKind::WaitText : StepKind::ExpectText;
        const std::string command = CommandOf(step.kind);
        const std::string keys = wait ? "row, col, text and timeout" : "row, col and text";
        const yaml_event_t& map = m_events.Next();
        if (map.type != YAML_MAPPING_START_EVENT)
            Fail(map, command + " needs a map of " + keys + ", not " + Describe(map));
        const yaml_mark_t start = map.start_mark;
        bool haveRow = false;
        bool haveCol = false;
        bool haveText = false;
        bool haveTimeout = !wait;
        yaml_mark_t textAt{};
        ForEachKey([&](const std::string& word, yaml_mark_t at) {
            if (word == "row") {
                Once(haveRow, at, word);
                step.row = ReadSmallNumber(static_cast<uint8_t>(m_scenario.geometry.rows - 1), RowRule().c_str());
            } else if (word == "col") {
                Once(haveCol, at, word);
                step.col = ReadSmallNumber(static_cast<uint8_t>(m_scenario.geometry.cols - 1),
                    ("col must be 0 to " + std::to_string(m_scenario.geometry.cols - 1)).c_str());
            } else if (word == "text") {
                Once(haveText, at, word);
                const yaml_event_t& value = m_events.Next();
                textAt = value.start_mark;
                ReadCells(value, "text");
                if (m_cells.empty())
                    Fail(value, "text is empty: there is nothing to expect");
            } else if (wait && word == "timeout") {
                Once(haveTimeout, at, word);
                ReadTimeout(step);
            } else {
                Fail(at, "unknown key " + Quoted(word) + " in " + command + ": use " + keys);
            }
        });
        for (const auto& [have, word] :
            {std::pair{haveRow, "row"}, {haveCol, "col"}, {haveText, "text"}, {haveTimeout, "timeout"}})
            if (!have)
                Fail(start, Missing(command, keys, word));
        const uint8_t cols = m_scenario.geometry.cols;
        if (step.col + m_cells.size() > cols)
            Fail(textAt,
                "text " + QuotedCells(m_cells) + " at col " + std::to_string(step.col) + " runs past column "
                    + std::to_string(cols - 1) + " (col + length must be at most " + std::to_string(cols) + ")");
        step.text = Keep(m_cells, textAt);
        if (wait)
            m_clock.SkipTo(m_clock.Now() + step.amount);
    }

    void ReadScreenshot(Step& step)
    {
        step.kind = StepKind::Screenshot;
        const yaml_event_t& map = m_events.Next();
        if (map.type != YAML_MAPPING_START_EVENT)
            Fail(map, "take-screenshot needs a map with save-to or compare-with, not " + Describe(map));
        const yaml_mark_t start = map.start_mark;
        std::string target;
        ForEachKey([&](const std::string& word, yaml_mark_t at) {
            if (word != "save-to" && word != "compare-with")
                Fail(at, "unknown key " + Quoted(word) + " in take-screenshot: use save-to or compare-with");
            if (word == target)
                Fail(at, "duplicate key " + Quoted(word));
            if (!target.empty())
                Fail(at, "take-screenshot takes one of save-to and compare-with, not both");
            target = word;
            step.compare = word == "compare-with";
            yaml_mark_t pathAt{};
            const std::string path = ReadString(word, &pathAt);
            if (path.size() < 5 || path.compare(path.size() - 4, 4, ".png") != 0)
                Fail(pathAt, word + " must name a .png file, not " + Quoted(path));
            /* The file system would end the name at the NUL, after the check
               above: "notes.txt\0.png" would be notes.txt. */
            if (path.find('\0') != std::string::npos)
                Fail(pathAt, word + " holds a NUL byte, which no file name can: " + Quoted(path));
            step.text = Keep(path, pathAt);
        });
        if (target.empty())
            Fail(start, "take-screenshot needs save-to or compare-with");
    }

    /* Helpers that read the next events. */

    /* The keys of the map whose start was just read, up to its end:
       onKey(word, where) reads each key's value. */
    template <class OnKey> void ForEachKey(OnKey onKey)
    {
        for (;;) {
            const yaml_event_t& key = m_events.Next();
            if (key.type == YAML_MAPPING_END_EVENT)
                return;
            onKey(KeyWord(key), key.start_mark);
        }
    }

    /* The items of the list whose start was just read: onItem(first event)
       reads each item. */
    template <class OnItem> void ForEachItem(OnItem onItem)
    {
        for (;;) {
            const yaml_event_t& item = m_events.Next();
            if (item.type == YAML_SEQUENCE_END_EVENT)
                return;
            onItem(item);
        }
    }

    std::string KeyWord(const yaml_event_t& key) const
    {
        if (!IsScalar(key))
            Fail(key, "a key must be a word, not " + Describe(key));
        return std::string(Text(key));
    }

    static void Once(bool& seen, yaml_mark_t at, const std::string& word)
    {
        if (seen)
            Fail(at, "duplicate key " + Quoted(word));
        seen = true;
    }

    std::string ReadString(const std::string& what, yaml_mark_t* at = nullptr)
    {
        const yaml_event_t& value = m_events.Next();
        if (at != nullptr)
            *at = value.start_mark;
        if (!IsScalar(value) || IsNull(value))
            Fail(value, what + " must be a string, not " + Describe(value));
        return std::string(Text(value));
    }

    uint8_t ReadSmallNumber(uint8_t max, const char* rule)
    {
        const yaml_event_t& value = m_events.Next();
        uint64_t number = 0;
        if (!IsScalar(value) || !ReadNumber(Text(value), number) || number > max)
            Fail(value, std::string(rule) + ", not " + Describe(value));
        return static_cast<uint8_t>(number);
    }

    /* Reads a string of cells into m_cells. */
    void ReadCells(const yaml_event_t& value, const char* what)
    {
        if (!IsScalar(value) || IsNull(value))
            Fail(value, what + std::string(" must be a string, not ") + Describe(value));
        std::string why;
        if (!CellsFromText(Text(value), m_cells, why))
            Fail(value, why);
        const uint8_t cols = m_scenario.geometry.cols;
        if (m_cells.size() > cols)
            Fail(value,
                what + (" " + QuotedCells(m_cells)) + " is " + std::to_string(m_cells.size()) + " characters long; "
                    + Module() + " has " + std::to_string(cols) + " columns");
    }

    /* Steps refer to their texts by 32-bit offsets. */
    TextSpan SpanSince(size_t at, const yaml_mark_t& mark) const
    {
        const size_t end = m_scenario.texts.size();
        if (end > UINT32_MAX)
            Fail(mark, "the scenario is too large: its steps' texts pass 4 GiB");
        return {static_cast<uint32_t>(at), static_cast<uint32_t>(end - at)};
    }

    TextSpan Keep(std::string_view text, const yaml_mark_t& mark)
    {
        const size_t at = m_scenario.texts.size();
        m_scenario.texts += text;
        return SpanSince(at, mark);
    }

    uint8_t KeyCodeOf(const yaml_event_t& value, const char* command = "press") const
    {
        if (IsScalar(value))
            if (const BoardKey* key = m_scenario.board.Key(Text(value)))
                return key->code; /* by its name or its other name (a keypad shield's label) */
        Fail(value, "unknown key " + Describe(value) + ": " + command + " takes " + m_scenario.board.KeyList());
    }

    /* Steps only a chip's board can take. */
    void RequireChip(const yaml_mark_t& at, const char* command, const char* what) const
    {
        if (!m_scenario.board.chip)
            Fail(at,
                std::string(command) + " goes with a chip firmware (--avr): " + m_scenario.board.owner
                    + " firmware has no " + what);
        if (std::string_view(what) == "serial port" && !m_scenario.board.noSerial.empty())
            Fail(at, std::string(command) + ": " + m_scenario.board.noSerial);
    }

    /* type: "1234#": each character a key, a keypad's legend. */
    void ReadType(Step& step, const yaml_mark_t& at)
    {
        step.kind = StepKind::Type;
        RequireChip(at, "type", "keypad");
        const yaml_event_t& value = m_events.Next();
        if (!IsScalar(value) || IsNull(value) || Text(value).empty())
            Fail(value, "type needs the keys' characters, as \"1234#\", not " + Describe(value));
        std::string codes;
        for (const char c : Text(value)) {
            const BoardKey* key = m_scenario.board.Key(std::string_view(&c, 1));
            if (key == nullptr)
                Fail(value,
                    "type " + Describe(value) + ": no key of the wiring has the legend " + Quoted(std::string(1, c)));
            codes.push_back(static_cast<char>(key->code));
        }
        step.text = Keep(codes, value.start_mark);
    }

    /* turn: 3, or {encoder: knob, detents: -1, every: 50ms} */
    void ReadTurn(Step& step, const yaml_mark_t& at)
    {
        step.kind = StepKind::Turn;
        RequireChip(at, "turn", "encoder");
        const std::vector<BoardEncoder>& encoders = m_scenario.board.encoders;
        if (encoders.empty())
            Fail(at, "turn needs an encoder, and the wiring has none (encoders: in its wiring file)");
        const yaml_event_t& value = m_events.Next();
        int64_t detents = 0;
        uint64_t every = 50;
        size_t encoder = 0;
        const auto readDetents = [&](const yaml_event_t& number) {
            const std::string text = IsScalar(number) ? std::string(Text(number)) : std::string();
            const bool negative = !text.empty() && text[0] == '-';
            uint64_t magnitude = 0;
            if (!ReadNumber(
                    std::string_view(text).substr(negative || (!text.empty() && text[0] == '+') ? 1 : 0), magnitude)
                || magnitude == 0 || magnitude > 100000)
                Fail(number,
                    "detents is a whole number of detents, 1 to 100000 either way (negative: "
                    "counter-clockwise), not "
                        + Describe(number));
            detents = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        };
        if (value.type != YAML_MAPPING_START_EVENT) {
            if (encoders.size() != 1)
                Fail(value,
                    "turn needs {encoder: NAME, detents: N}: the wiring has " + std::to_string(encoders.size())
                        + " encoders");
            readDetents(value);
        } else {
            const yaml_mark_t start = value.start_mark;
            bool haveEncoder = false;
            bool haveDetents = false;
            bool haveEvery = false;
            ForEachKey([&](const std::string& word, yaml_mark_t key) {
                if (word == "encoder") {
                    Once(haveEncoder, key, word);
                    yaml_mark_t nameAt{};
                    const std::string name = ReadString("encoder", &nameAt);
                    encoder = encoders.size();
                    for (size_t e = 0; e < encoders.size(); ++e)
                        if (encoders[e].name == name)
                            encoder = e;
                    if (encoder == encoders.size())
                        Fail(nameAt, "the wiring has no encoder " + Quoted(name));
                } else if (word == "detents") {
                    Once(haveDetents, key, word);
                    readDetents(m_events.Next());
                } else if (word == "every") {
                    Once(haveEvery, key, word);
                    const yaml_event_t& duration = m_events.Next();
                    std::string why;
                    if (!IsScalar(duration) || !ParseDuration("every", Text(duration), every, why))
                        Fail(duration, why.empty() ? "every is a duration, as 50ms, not " + Describe(duration) : why);
                    if (every == 0 || every > 60000)
                        Fail(duration, "every is 1ms to 60s between detents, not " + Describe(duration));
                } else {
                    Fail(key, "unknown key " + Quoted(word) + " in turn: use encoder, detents and every");
                }
            });
            if (!haveDetents)
                Fail(start, Missing("turn", "encoder and detents", "detents"));
            if (!haveEncoder && encoders.size() != 1)
                Fail(start, Missing("turn", "encoder and detents", "encoder"));
        }
        const uint64_t takes = static_cast<uint64_t>(detents < 0 ? -detents : detents) * every;
        if (!m_clock.CanAdvance(takes))
            Fail(value, "turn" + std::string(PAST_TIME_BOUND));
        m_clock.SkipTo(m_clock.Now() + takes);
        step.amount = TurnAmount(static_cast<int32_t>(detents), static_cast<uint32_t>(every));
        step.text = Keep(std::string(1, static_cast<char>(encoder)), value.start_mark);
    }

    /* set-voltage: {input: temp, volts: 1.2} */
    void ReadSetVoltage(Step& step, const yaml_mark_t& at)
    {
        step.kind = StepKind::SetVoltage;
        RequireChip(at, "set-voltage", "analog input");
        const std::vector<std::string>& inputs = m_scenario.board.analogs;
        const yaml_event_t& map = m_events.Next();
        if (map.type != YAML_MAPPING_START_EVENT)
            Fail(map,
                "set-voltage needs a map of input and volts, such as {input: temp, volts: 1.2}, not " + Describe(map));
        const yaml_mark_t start = map.start_mark;
        bool haveInput = false;
        bool haveVolts = false;
        size_t input = 0;
        ForEachKey([&](const std::string& word, yaml_mark_t key) {
            if (word == "input") {
                Once(haveInput, key, word);
                yaml_mark_t nameAt{};
                const std::string name = ReadString("input", &nameAt);
                input = static_cast<size_t>(std::find(inputs.begin(), inputs.end(), name) - inputs.begin());
                if (input == inputs.size())
                    Fail(nameAt,
                        "the wiring has no analog input " + Quoted(name)
                            + (inputs.empty() ? " (analog: in its wiring file)" : ""));
            } else if (word == "volts") {
                Once(haveVolts, key, word);
                step.amount = Millivolts(m_events.Next(), "volts is 0 to 5.5");
            } else {
                Fail(key, "unknown key " + Quoted(word) + " in set-voltage: use input and volts");
            }
        });
        if (!haveInput)
            Fail(start, Missing("set-voltage", "input and volts", "input"));
        if (!haveVolts)
            Fail(start, Missing("set-voltage", "input and volts", "volts"));
        step.text = Keep(std::string(1, static_cast<char>(input)), start);
    }

    /* wait-serial: "ready", or {text: "ready", timeout: 2s}; expect-serial: "x" */
    void ReadSerialText(Step& step, StepKind kind, const yaml_mark_t& at)
    {
        step.kind = kind;
        const bool wait = kind == StepKind::WaitSerial;
        const char* command = CommandOf(kind);
        RequireChip(at, command, "serial port");
        const yaml_event_t& value = m_events.Next();
        std::string text;
        yaml_mark_t textAt = value.start_mark;
        step.amount = SERIAL_WAIT_MS;
        if (wait && value.type == YAML_MAPPING_START_EVENT) {
            const yaml_mark_t start = value.start_mark;
            bool haveText = false;
            bool haveTimeout = false;
            ForEachKey([&](const std::string& word, yaml_mark_t key) {
                if (word == "text") {
                    Once(haveText, key, word);
                    text = ReadString("text", &textAt);
                } else if (word == "timeout") {
                    Once(haveTimeout, key, word);
                    ReadTimeout(step);
                } else {
                    Fail(key, "unknown key " + Quoted(word) + " in wait-serial: use text and timeout");
                }
            });
            if (!haveText)
                Fail(start, Missing("wait-serial", "text and timeout", "text"));
        } else {
            if (!IsScalar(value) || IsNull(value))
                Fail(value,
                    std::string(command) + " needs the text, as \"ready\"" + (wait ? " or {text, timeout}" : "")
                        + ", not " + Describe(value));
            text = Text(value);
        }
        if (text.empty())
            Fail(textAt, std::string(command) + "'s text is empty: there is nothing to await");
        if (wait) {
            if (!m_clock.CanAdvance(step.amount))
                Fail(textAt, "wait-serial" + std::string(PAST_TIME_BOUND));
            m_clock.SkipTo(m_clock.Now() + step.amount);
        }
        step.text = Keep(text, textAt);
    }

    /* write-serial: "hello\n" */
    void ReadWriteSerial(Step& step, const yaml_mark_t& at)
    {
        step.kind = StepKind::WriteSerial;
        RequireChip(at, "write-serial", "serial port");
        const yaml_event_t& value = m_events.Next();
        if (!IsScalar(value) || IsNull(value) || Text(value).empty())
            Fail(value, "write-serial needs the bytes to send, as \"hello\\n\", not " + Describe(value));
        step.text = Keep(Text(value), value.start_mark);
    }

    /* expect-pin: {pin: 13, value: high} */
    void ReadExpectPin(Step& step, const yaml_mark_t& at)
    {
        step.kind = StepKind::ExpectPin;
        RequireChip(at, "expect-pin", "pins");
        const yaml_event_t& map = m_events.Next();
        if (map.type != YAML_MAPPING_START_EVENT)
            Fail(map, "expect-pin needs a map of pin and value, such as {pin: 13, value: high}, not " + Describe(map));
        const yaml_mark_t start = map.start_mark;
        bool havePin = false;
        bool haveValue = false;
        bool havePart = false;
        ForEachKey([&](const std::string& word, yaml_mark_t key) {
            if (word == "part-id") {
                /* The online simulator's form: the pin is the board's. */
                Once(havePart, key, word);
                yaml_mark_t partAt{};
                const std::string part = ReadString("part-id", &partAt);
                const std::string& board = m_scenario.board.partId;
                if (board.empty())
                    Fail(partAt,
                        "part-id names a part of a diagram.json (--wiring FILE.json): the pin is the chip's, "
                        "leave part-id out");
                if (part != board)
                    Fail(partAt, "part-id " + Quoted(part) + ": expect-pin checks the board's pins, '" + board + "'");
            } else if (word == "pin") {
                Once(havePin, key, word);
                yaml_mark_t pinAt{};
                const std::string pin = ReadString("pin", &pinAt);
                const std::string why = m_scenario.board.checkPin ? m_scenario.board.checkPin(pin) : std::string();
                if (!why.empty())
                    Fail(pinAt, why);
                step.text = Keep(pin, pinAt);
            } else if (word == "value") {
                Once(haveValue, key, word);
                const yaml_event_t& value = m_events.Next();
                const std::string text = IsScalar(value) ? std::string(Text(value)) : std::string();
                if (text == "low" || text == "0")
                    step.amount = PIN_LOW;
                else if (text == "high" || text == "1")
                    step.amount = PIN_HIGH;
                else if (text == "input")
                    step.amount = PIN_INPUT;
                else
                    Fail(value, "value is low, high or input (a pin the chip does not drive), not " + Describe(value));
            } else {
                Fail(key, "unknown key " + Quoted(word) + " in expect-pin: use pin and value (and part-id, the board)");
            }
        });
        if (!havePin)
            Fail(start, Missing("expect-pin", "pin and value", "pin"));
        if (!haveValue)
            Fail(start, Missing("expect-pin", "pin and value", "value"));
    }

    EventReader m_events;
    Scenario& m_scenario;
    std::string m_cells;  /* the last string of cells read, kept to save an allocation a step */
    VirtualClock m_clock; /* where each step leaves the clock, to refuse overflow */
};

} // namespace

void ReadScenarioText(const std::string& text, Scenario& scenario)
{
    ScenarioReader(text, scenario).Read();
}

void ReadScenarioFile(int fd, const std::string& path, uint64_t size, Scenario& scenario)
{
    ScenarioReader(fd, path, size, scenario).Read();
}

const char* KeyName(uint8_t code)
{
    for (const PadKey& key : PAD_KEYS)
        if (key.code == code)
            return key.name;
    return nullptr;
}
