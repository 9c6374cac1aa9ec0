// A scenario as read from its file: a name and a list of steps, every value
// already checked, so running it cannot meet a bad value half-way.
#ifndef BRELLIX_SCENARIO_SCENARIO_H
#define BRELLIX_SCENARIO_SCENARIO_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "module/lcd_geometry.h"
#include "scenario/scenario_board.h"

enum class StepKind : uint8_t {
    Press,           /* bytes: the key codes, pressed in order */
    Hold,            /* bytes: the key codes, held together; amount: how long in ms */
    Delay,           /* amount: milliseconds; source: the text as written */
    Tick,            /* amount: how many ticks */
    ExpectLcd,       /* bytes: the 32 expected cells */
    ExpectText,      /* bytes: the expected cells from (row, col) on */
    Screenshot,      /* source: the image path as written; compare or save */
    WaitLcd,         /* bytes: the 32 awaited cells; amount: the timeout in ms */
    WaitText,        /* bytes: the awaited cells from (row, col) on; amount: the timeout */
    ExpectBacklight, /* amount: 1 on, 0 off */
    ExpectNoDrops,   /* nothing: no access dropped as busy, no timing fault so far */
    Type,            /* bytes: the key codes of the text's characters, pressed in order; source: none */
    Turn,            /* bytes: the encoder's index; amount: TurnAmount */
    SetVoltage,      /* bytes: the analog input's index; amount: millivolts */
    WaitSerial,      /* bytes: the awaited text; amount: the timeout in ms */
    ExpectSerial,    /* bytes: the expected text */
    WriteSerial,     /* bytes: what is sent */
    ExpectPin,       /* bytes: the pin as written; amount: PinLevel */
};

/** A pin as expect-pin checks it. */
enum PinLevel : uint8_t { PIN_LOW, PIN_HIGH, PIN_INPUT };

/** A turn's detents (negative: counter-clockwise) and how far apart they
    start, in one step's amount. */
inline uint64_t TurnAmount(int32_t detents, uint32_t everyMs)
{
    return uint64_t{everyMs} << 32 | static_cast<uint32_t>(detents);
}
inline int32_t TurnDetents(uint64_t amount)
{
    return static_cast<int32_t>(static_cast<uint32_t>(amount));
}
inline uint32_t TurnEveryMs(uint64_t amount)
{
    return static_cast<uint32_t>(amount >> 32);
}

/** Every step command with the name a scenario file writes it by, in the
    order the grammar lists them. */
struct StepCommand {
    StepKind kind;
    const char* name;
};
inline constexpr StepCommand STEP_COMMANDS[] = {
    {StepKind::Press, "press"},
    {StepKind::Hold, "hold"},
    {StepKind::Delay, "delay"},
    {StepKind::Tick, "tick"},
    {StepKind::ExpectLcd, "expect-lcd"},
    {StepKind::ExpectText, "expect-text"},
    {StepKind::WaitLcd, "wait-lcd"},
    {StepKind::WaitText, "wait-text"},
    {StepKind::Screenshot, "take-screenshot"},
    {StepKind::ExpectBacklight, "expect-backlight"},
    {StepKind::ExpectNoDrops, "expect-no-drops"},
    {StepKind::Type, "type"},
    {StepKind::Turn, "turn"},
    {StepKind::SetVoltage, "set-voltage"},
    {StepKind::WaitSerial, "wait-serial"},
    {StepKind::ExpectSerial, "expect-serial"},
    {StepKind::WriteSerial, "write-serial"},
    {StepKind::ExpectPin, "expect-pin"},
};

/** The step's command as its file writes it, as "expect-lcd". */
inline const char* CommandOf(StepKind kind)
{
    for (const StepCommand& command : STEP_COMMANDS)
        if (command.kind == kind)
            return command.name;
    return "step";
}

/** The step kind a command name stands for; false for no command. */
inline bool StepKindOf(std::string_view name, StepKind& kind)
{
    for (const StepCommand& command : STEP_COMMANDS) {
        if (name == command.name) {
            kind = command.kind;
            return true;
        }
    }
    return false;
}

/** A run of Scenario::texts. */
struct TextSpan {
    uint32_t at = 0;
    uint32_t size = 0;
};

/* A scenario may hold millions of steps, all read before the first runs, so
   a step keeps its texts in its scenario and is 32 bytes itself. */
struct Step {
    StepKind kind = StepKind::Press;
    uint8_t row = 0;
    uint8_t col = 0;
    bool compare = false; /* take-screenshot: compare-with, not save-to */
    uint32_t line = 0;    /* of the command, 1-based */
    uint32_t column = 0;
    uint32_t name = 0; /* 1-based in Scenario::stepNames; 0 for none */
    TextSpan text;     /* the bytes or the source, by kind */
    uint64_t amount = 0;
};
static_assert(sizeof(Step) == 32, "a step's texts belong in its scenario");

struct Scenario {
    std::string path; /* as named on the command line */
    std::string name;
    LcdGeometry geometry = LCD_GEOMETRY_16X2; /* the module it was read for: its rows and columns */
    ScenarioBoard board = EngineBoard();      /* the keys, encoders and inputs it was read for */
    std::vector<Step> steps;
    std::string texts; /* the steps' bytes and sources, end to end */
    std::vector<std::string> stepNames;

    /** The key codes or expected cells of a step. */
    std::string_view Bytes(const Step& step) const { return Text(step.text); }
    /** The text of a delay or the path of a screenshot, as written. */
    std::string_view Source(const Step& step) const { return Text(step.text); }
    /** A key code's name on the board; "?" for none. */
    std::string_view KeyName(uint8_t code) const
    {
        for (const BoardKey& key : board.keys)
            if (key.code == code)
                return key.name;
        return "?";
    }
    /** The step's optional name; empty for none. */
    std::string_view Name(const Step& step) const
    {
        return step.name == 0 ? std::string_view() : std::string_view(stepNames[step.name - 1]);
    }

private:
    std::string_view Text(TextSpan span) const { return {texts.data() + span.at, span.size}; }
};

/** Why a file is not a valid scenario, and where (1-based; 0 when the fault
    has no position, such as a file that cannot be read). */
struct ScenarioFault {
    uint32_t line = 0;
    uint32_t col = 0;
    std::string message;
};

/** "FILE:LINE:COL: message", or "FILE: message" without a position. */
std::string FormatFault(const std::string& path, const ScenarioFault& fault);

/** Parse and check a scenario from its text, for a device's board (its
    expectations are the module's rows and columns, its presses the board's
    keys). On a fault returns false and fills fault; scenario is then
    unspecified. */
bool ParseScenario(
    const std::string& text, Scenario& scenario, ScenarioFault& fault, const ScenarioBoard& board = EngineBoard());
/** The engine's board on a module of geometry. */
bool ParseScenario(const std::string& text, Scenario& scenario, ScenarioFault& fault, const LcdGeometry& geometry);
/** Read the file at path and ParseScenario it. */
bool LoadScenario(
    const std::string& path, Scenario& scenario, ScenarioFault& fault, const ScenarioBoard& board = EngineBoard());
bool LoadScenario(const std::string& path, Scenario& scenario, ScenarioFault& fault, const LcdGeometry& geometry);

/** Key name ("ok", ...) of one of the pad's key codes, or nullptr. */
const char* KeyName(uint8_t code);

#endif
