// A scenario as read from its file: a name and a list of steps, every value
// already checked, so running it cannot meet a bad value half-way.
#ifndef BRELLIX_RUNNER_SCENARIO_H
#define BRELLIX_RUNNER_SCENARIO_H

#include <cstdint>
#include <string>
#include <vector>

enum class StepKind : uint8_t {
    Press,      /* bytes: the key codes, pressed in order */
    Delay,      /* amount: milliseconds; source: the text as written */
    Tick,       /* amount: how many ticks */
    ExpectLcd,  /* bytes: the 32 expected cells */
    ExpectText, /* bytes: the expected cells from (row, col) on */
    Screenshot, /* source: the image path as written; compare or save */
};

struct Step {
    StepKind kind;
    uint8_t row = 0;
    uint8_t col = 0;
    bool compare = false; /* take-screenshot: compare-with, not save-to */
    uint32_t line = 0;    /* of the command, 1-based */
    uint32_t column = 0;
    uint64_t amount = 0;
    std::string bytes;
    std::string source;
    std::string name; /* optional name of the step */
};

struct Scenario {
    std::string path; /* as named on the command line */
    std::string name;
    std::vector<Step> steps;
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

/** Parse and check a scenario from its text. On a fault returns false and
    fills fault; scenario is then unspecified. */
bool ParseScenario(const std::string& text, Scenario& scenario, ScenarioFault& fault);
/** Read the file at path and ParseScenario it. */
bool LoadScenario(const std::string& path, Scenario& scenario, ScenarioFault& fault);

/** Key name ("ok", ...) of a key code, or nullptr. */
const char* KeyName(uint8_t code);

#endif
