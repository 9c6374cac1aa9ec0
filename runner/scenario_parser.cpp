// Scenario files through libyaml's event API: one pass and no document
// tree, so a file of 100,000 steps costs little more than libyaml's own
// scan. Each check reports the first fault with the position of the key or
// value that is wrong, and the whole file is read before anything runs.
#include "scenario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml.h>

#include <cerrno>

#include <algorithm>
#include <iterator>
#include <new>
#include <string_view>

#include "cell_text.h"
#include "duration.h"
#include "file_io.h"
#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "scenario_paths.h"
#include "virtual_clock.h"

namespace {

struct KeyCode {
    std::string_view name;
    uint8_t code;
};
constexpr KeyCode KEY_CODES[] = {
    {"ok", KEY_OK},
    {"cancel", KEY_CANCEL},
    {"plus", KEY_PLUS},
    {"minus", KEY_MINUS},
    {"switch", KEY_SWITCH},
    /* the labels of a keypad shield's keys */
    {"select", KEY_OK},
    {"left", KEY_CANCEL},
    {"up", KEY_PLUS},
    {"down", KEY_MINUS},
    {"right", KEY_SWITCH},
};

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

/* Leaves the parser at the first fault; caught in ParseScenario. */
struct FaultThrown {
    ScenarioFault fault;
};

[[noreturn]] void Fail(const yaml_mark_t& mark, std::string message)
{
    throw FaultThrown{
        {static_cast<uint32_t>(mark.line + 1), static_cast<uint32_t>(mark.column + 1), std::move(message)}};
}

[[noreturn]] void Fail(const yaml_event_t& event, std::string message)
{
    Fail(event.start_mark, std::move(message));
}

std::string_view Text(const yaml_event_t& event)
{
    return {reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length};
}

bool IsScalar(const yaml_event_t& event)
{
    return event.type == YAML_SCALAR_EVENT;
}

/* A plain scalar that YAML reads as null: `key:` with nothing, `~`, `null`. */
bool IsNull(const yaml_event_t& event)
{
    if (!IsScalar(event) || event.data.scalar.style != YAML_PLAIN_SCALAR_STYLE)
        return false;
    const std::string_view text = Text(event);
    return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

/* An anchor's name, quoted only when it has to be cut. */
std::string AnchorName(std::string_view name)
{
    return name.size() <= 40 ? std::string(name) : Quoted(name);
}

/* How a faulty value is named in a message. */
std::string Describe(const yaml_event_t& event)
{
    switch (event.type) {
    case YAML_SEQUENCE_START_EVENT:
        return "a list";
    case YAML_MAPPING_START_EVENT:
        return "a map";
    case YAML_SCALAR_EVENT:
        if (IsNull(event))
            return "an empty value";
        return Quoted(Text(event));
    default:
        return "nothing";
    }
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

/* The length of the line break at text[i], 0 for none, as libyaml counts
   lines: CR LF, CR, LF, NEL (U+0085), LS and PS (U+2028, U+2029). */
size_t BreakAt(const std::string& text, size_t i)
{
    const std::string_view rest = std::string_view(text).substr(i);
    if (rest.substr(0, 2) == "\r\n")
        return 2;
    if (rest[0] == '\r' || rest[0] == '\n')
        return 1;
    if (rest.substr(0, 2) == "\xC2\x85")
        return 2;
    if (rest.substr(0, 3) == "\xE2\x80\xA8" || rest.substr(0, 3) == "\xE2\x80\xA9")
        return 3;
    return 0;
}

/* The line and column of a byte offset, for faults of libyaml's reader,
   which gives only the offset. */
yaml_mark_t MarkAt(const std::string& text, size_t offset)
{
    yaml_mark_t mark{};
    for (size_t i = 0; i < offset && i < text.size();) {
        const size_t lineBreak = BreakAt(text, i);
        if (lineBreak != 0) {
            ++mark.line;
            mark.column = 0;
            i += lineBreak;
            continue;
        }
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80)
            ++mark.column;
        ++i;
    }
    return mark;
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

/* libyaml's event stream, one event at a time; the previous event is freed
   when the next is read. */
class EventReader {
public:
    explicit EventReader(const std::string& text)
        : m_text(&text)
    {
        yaml_parser_initialize(&m_parser);
        yaml_parser_set_input_string(&m_parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    /** From an open regular file, read a piece at a time: the file is never
        held whole. path is read again only to place a fault of the reader. */
    EventReader(int fd, const std::string& path)
        : m_path(&path)
        , m_fd(fd)
    {
        yaml_parser_initialize(&m_parser);
        yaml_parser_set_input(&m_parser, ReadPiece, this);
    }
    ~EventReader()
    {
        Release();
        yaml_parser_delete(&m_parser);
    }
    EventReader(const EventReader&) = delete;
    EventReader& operator=(const EventReader&) = delete;

    const yaml_event_t& Next()
    {
        Release();
        if (yaml_parser_parse(&m_parser, &m_event) == 0)
            FailSyntax();
        m_holding = true;
        if (m_event.type == YAML_ALIAS_EVENT)
            Fail(m_event,
                "aliases (*" + AnchorName(reinterpret_cast<const char*>(m_event.data.alias.anchor))
                    + ") are not supported in scenarios: write the value out");
        return m_event;
    }

private:
    void Release()
    {
        if (m_holding)
            yaml_event_delete(&m_event);
        m_holding = false;
    }

    [[noreturn]] void FailSyntax() const
    {
        if (m_parser.error == YAML_MEMORY_ERROR) /* of the run, not of the text: no position */
            throw FaultThrown{{0, 0, "out of memory"}};
        const std::string problem = m_parser.problem != nullptr ? m_parser.problem : "unreadable YAML";
        if (m_readFailure != nullptr)
            throw FaultThrown{{0, 0, m_readFailure}}; /* no position: the file, not its text */
        if (m_parser.error == YAML_READER_ERROR) {
            std::string text;
            std::string ignored; /* unreadable now: the fault is placed at the start */
            if (m_text == nullptr)
                ReadRegularFile(*m_path, text, ignored);
            Fail(MarkAt(m_text != nullptr ? *m_text : text, m_parser.problem_offset), "YAML syntax error: " + problem);
        }
        std::string message = "YAML syntax error: " + problem;
        if (m_parser.context != nullptr)
            message += " (" + std::string(m_parser.context) + " at line "
                + std::to_string(m_parser.context_mark.line + 1) + ")";
        Fail(m_parser.problem_mark, message);
    }

    static int ReadPiece(void* data, unsigned char* buffer, size_t size, size_t* got)
    {
        auto* self = static_cast<EventReader*>(data);
        ssize_t n = -1;
        do
            n = read(self->m_fd, buffer, size);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            self->m_readFailure = "cannot read the file";
            return 0;
        }
        self->m_read += static_cast<uint64_t>(n);
        if (self->m_read > FILE_SIZE_MAX) { /* it grew while being read */
            self->m_readFailure = "cannot read: it grew past 256 MiB while being read";
            return 0;
        }
        *got = static_cast<size_t>(n);
        return 1;
    }

    const std::string* m_text = nullptr;
    const std::string* m_path = nullptr;
    int m_fd = -1;
    uint64_t m_read = 0;
    const char* m_readFailure = nullptr;
    yaml_parser_t m_parser;
    yaml_event_t m_event{};
    bool m_holding = false;
};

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
                step.text = Keep(std::string(1, static_cast<char>(KeyCodeOf(value, "hold"))), value.start_mark);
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

    /* Two rows of cells, each padded to 16, into the step's text. */
    void ReadRows(Step& step, const char* what)
    {
        const yaml_event_t& list = m_events.Next();
        if (list.type != YAML_SEQUENCE_START_EVENT)
            Fail(list, what + std::string(" needs a list of two strings, row 0 then row 1, not ") + Describe(list));
        const yaml_mark_t start = list.start_mark;
        const size_t at = m_scenario.texts.size();
        int rows = 0;
        ForEachItem([&](const yaml_event_t& item) {
            if (rows == LCD_ROWS)
                Fail(item, what + std::string(" has more than two rows: the panel has 2"));
            ReadCells(item, rows == 0 ? "row 0" : "row 1");
            m_cells.resize(LCD_COLS, ' ');
            m_scenario.texts += m_cells;
            ++rows;
        });
        if (rows != LCD_ROWS)
            Fail(start, what + std::string(" needs two strings, row 0 then row 1, but has ") + std::to_string(rows));
        step.text = SpanSince(at, start);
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
                step.row = ReadSmallNumber(LCD_ROWS - 1, "row must be 0 or 1");
            } else if (word == "col") {
                Once(haveCol, at, word);
                step.col = ReadSmallNumber(LCD_COLS - 1, "col must be 0 to 15");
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
        if (step.col + m_cells.size() > LCD_COLS)
            Fail(textAt,
                "text " + QuotedCells(m_cells) + " at col " + std::to_string(step.col)
                    + " runs past column 15 (col + length must be at most 16)");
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
        if (m_cells.size() > LCD_COLS)
            Fail(value,
                what + (" " + QuotedCells(m_cells)) + " is " + std::to_string(m_cells.size())
                    + " characters long; the panel has 16 columns");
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

    static uint8_t KeyCodeOf(const yaml_event_t& value, const char* command = "press")
    {
        if (IsScalar(value))
            for (const KeyCode& key : KEY_CODES)
                if (key.name == Text(value))
                    return key.code;
        Fail(value, "unknown key " + Describe(value) + ": " + command + " takes ok, cancel, plus, minus or switch");
    }

    EventReader m_events;
    Scenario& m_scenario;
    std::string m_cells;  /* the last string of cells read, kept to save an allocation a step */
    VirtualClock m_clock; /* where each step leaves the clock, to refuse overflow */
};

} // namespace

std::string FormatFault(const std::string& path, const ScenarioFault& fault)
{
    /* Names and values come from the file: none may reach the terminal raw. */
    if (fault.line == 0)
        return OneLine(path + ": " + fault.message);
    return OneLine(path + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.col) + ": " + fault.message);
}

bool ParseScenario(const std::string& text, Scenario& scenario, ScenarioFault& fault)
{
    try {
        ScenarioReader(text, scenario).Read();
        return true;
    } catch (const FaultThrown& thrown) {
        fault = thrown.fault;
    } catch (const std::bad_alloc&) {
        fault = {0, 0, "out of memory"};
    }
    return false;
}

bool LoadScenario(const std::string& path, Scenario& scenario, ScenarioFault& fault)
{
    scenario.path = path == "-" ? STDIN_NAME : path;
    std::string text;
    std::string error;
    if (path != "-") {
        /* A regular file of bounded size is parsed as it is read; anything
           else is left to ReadRegularFile, which says what is wrong. */
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info { };
        if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
            && static_cast<uint64_t>(info.st_size) <= FILE_SIZE_MAX) {
            NoteInputFile(fd); /* never to be written over */
            bool parsed = false;
            try {
                ScenarioReader(fd, path, static_cast<uint64_t>(info.st_size), scenario).Read();
                parsed = true;
            } catch (const FaultThrown& thrown) {
                fault = thrown.fault;
            } catch (const std::bad_alloc&) {
                fault = {0, 0, "out of memory"};
            }
            close(fd);
            return parsed;
        }
        if (fd >= 0)
            close(fd);
    }
    if (path == "-" ? !ReadStandardInput(text, error, FILE_SIZE_MAX) : !ReadRegularFile(path, text, error)) {
        fault = {0, 0, error};
        return false;
    }
    return ParseScenario(text, scenario, fault);
}

const char* KeyName(uint8_t code)
{
    for (const KeyCode& key : KEY_CODES)
        if (key.code == code)
            return key.name.data();
    return nullptr;
}
