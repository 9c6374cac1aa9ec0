// Bad scenario files: each must be refused as a whole with one error line
// that names the file, the line and column, and what is wrong.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scenario/scenario.h"

namespace {

struct BadScenario {
    const char* label;
    const char* yaml;
    const char* error; /* the exact line brellix-run prints */
};

#define HEAD "name: x\nversion: 1\nsteps:\n"

const BadScenario BAD_SCENARIOS[] = {
    {"YamlSyntax", HEAD "  - press: [ok\n",
        "bad.yaml:5:1: YAML syntax error: did not find expected ',' or ']' (while parsing a flow sequence at line 4)"},
    {"TabIndent", HEAD "\t- press: ok\n",
        "bad.yaml:4:1: YAML syntax error: found character that cannot start any token (while scanning for the next "
        "token at line 4)"},
    {"InvalidUtf8", HEAD "  - delay: 1\xff\n", "bad.yaml:4:13: YAML syntax error: invalid leading UTF-8 octet"},
    {"EmptyFile", "", "bad.yaml:1:1: the file is empty: a scenario needs name, version and steps"},
    {"NotAMap", "- press: ok\n", "bad.yaml:1:1: a scenario is a map of name, version, author and steps, not a list"},
    {"MissingName", "version: 1\nsteps: []\n", "bad.yaml:1:1: missing key 'name'"},
    {"MissingVersion", "name: x\nsteps: []\n", "bad.yaml:1:1: missing key 'version'"},
    {"MissingSteps", "name: x\nversion: 1\n", "bad.yaml:1:1: missing key 'steps'"},
    {"UnknownTopLevelKey", "name: x\nversion: 1\ntitle: y\nsteps: []\n",
        "bad.yaml:3:1: unknown key 'title': a scenario has name, version, author and steps"},
    {"DuplicateKey", "name: x\nname: y\n", "bad.yaml:2:1: duplicate key 'name'"},
    {"NameNotAString", "name: [a]\n", "bad.yaml:1:7: name must be a string, not a list"},
    {"NameEmpty", "name:\nversion: 1\n", "bad.yaml:1:6: name must be a string, not an empty value"},
    {"VersionTwo", "name: x\nversion: 2\nsteps: []\n", "bad.yaml:2:10: version must be 1, not '2'"},
    {"VersionFloat", "name: x\nversion: 1.0\nsteps: []\n", "bad.yaml:2:10: version must be 1, not '1.0'"},
    {"StepsNotAList", "name: x\nversion: 1\nsteps: press\n", "bad.yaml:3:8: steps must be a list, not 'press'"},
    {"StepNotAMap", HEAD "  - press\n",
        "bad.yaml:4:5: a step is a map with one command, such as 'press: ok', not 'press'"},
    {"UnknownCommand", HEAD "  - click: ok\n",
        "bad.yaml:4:5: unknown command 'click': use press, hold, delay, tick, expect-lcd, expect-text, wait-lcd, "
        "wait-text, take-screenshot, expect-backlight, expect-no-drops, type, turn, set-voltage, wait-serial, "
        "expect-serial, write-serial or expect-pin"},
    {"HoldNotAMap", HEAD "  - hold: ok\n",
        "bad.yaml:4:11: hold needs a map of key and for, such as {key: ok, for: 2s}, not 'ok'"},
    {"HoldWithoutFor", HEAD "  - hold: {key: ok}\n", "bad.yaml:4:11: hold needs key and for; 'for' is missing"},
    {"HoldUnknownKey", HEAD "  - hold: {key: enter, for: 1s}\n",
        "bad.yaml:4:17: unknown key 'enter': hold takes ok, cancel, plus, minus or switch"},
    {"HoldForNothing", HEAD "  - hold: {key: ok, for: 0ms}\n", "bad.yaml:4:26: for must be more than 0, not '0ms'"},
    {"HoldKeyTwice", HEAD "  - hold: {key: [ok, ok], for: 1s}\n", "bad.yaml:4:22: hold names 'ok' twice"},
    /* a chip's board alone has a serial port, encoders, analog inputs and pins */
    {"SerialOnTheEngine", HEAD "  - wait-serial: ready\n",
        "bad.yaml:4:5: wait-serial goes with a chip firmware (--avr): the engine firmware has no serial port"},
    {"TurnOnTheEngine", HEAD "  - turn: 3\n",
        "bad.yaml:4:5: turn goes with a chip firmware (--avr): the engine firmware has no encoder"},
    {"PinOnTheEngine", HEAD "  - expect-pin: {pin: 13, value: high}\n",
        "bad.yaml:4:5: expect-pin goes with a chip firmware (--avr): the engine firmware has no pins"},
    {"TwoCommands", HEAD "  - press: ok\n    delay: 5ms\n",
        "bad.yaml:5:5: a step has one command, but this one has 'press' and 'delay'"},
    {"NoCommand", HEAD "  - name: only a name\n",
        "bad.yaml:4:5: a step needs a command: press, hold, delay, tick, expect-lcd, expect-text, wait-lcd, "
        "wait-text, take-screenshot, expect-backlight, expect-no-drops, type, turn, set-voltage, wait-serial, "
        "expect-serial, write-serial or expect-pin"},
    {"UnknownKeyName", HEAD "  - press: enter\n",
        "bad.yaml:4:12: unknown key 'enter': press takes ok, cancel, plus, minus or switch"},
    {"UnknownKeyNameInList", HEAD "  - press: [ok, OK]\n",
        "bad.yaml:4:17: unknown key 'OK': press takes ok, cancel, plus, minus or switch"},
    {"KeyNameBeginningWithAKeysName", HEAD "  - press: okay\n",
        "bad.yaml:4:12: unknown key 'okay': press takes ok, cancel, plus, minus or switch"},
    {"KeyNameCutShortOfAShieldLabel", HEAD "  - press: [ok, sel]\n",
        "bad.yaml:4:17: unknown key 'sel': press takes ok, cancel, plus, minus or switch"},
    {"PressNothing", HEAD "  - press: []\n", "bad.yaml:4:12: press needs at least one key"},
    {"DelayWithoutUnit", HEAD "  - delay: 600\n",
        "bad.yaml:4:12: delay '600' has no unit: write ms, s, min or h after the number"},
    {"DelayBelowZero", HEAD "  - delay: -5ms\n", "bad.yaml:4:12: delay must not be below zero: '-5ms'"},
    {"DelayUnknownUnit", HEAD "  - delay: 5sec\n",
        "bad.yaml:4:12: delay '5sec' has an unknown unit 'sec': use ms, s, min or h"},
    {"DelayNotWholeMs", HEAD "  - delay: 0.0005s\n",
        "bad.yaml:4:12: delay '0.0005s' is not a whole number of milliseconds"},
    {"DelayNoNumber", HEAD "  - delay: ms\n",
        "bad.yaml:4:12: delay must be a number with a unit (ms, s, min or h), not 'ms'"},
    {"DelayTooLong", HEAD "  - delay: 5124095576030432h\n",
        "bad.yaml:4:12: delay '5124095576030432h' is too long for the clock's 64-bit milliseconds"},
    {"DelayPastTheTimeBound", HEAD "  - delay: 18446744073709551615ms\n",
        "bad.yaml:4:12: delay '18446744073709551615ms' takes the scenario past 366 days of virtual time, the most a "
        "scenario may run"},
    {"TickPastTheTimeBound", HEAD "  - tick: 61489146912365172\n",
        "bad.yaml:4:11: tick '61489146912365172' takes the scenario past 366 days of virtual time, the most a "
        "scenario may run"},
    {"StepsAddUpPastTheTimeBound", HEAD "  - delay: 8784h\n  - delay: 0ms\n  - tick: 1\n",
        "bad.yaml:6:11: tick '1' takes the scenario past 366 days of virtual time, the most a scenario may run"},
    {"TickZero", HEAD "  - tick: 0\n", "bad.yaml:4:11: tick needs a count of at least 1, not '0'"},
    {"TickNegative", HEAD "  - tick: -1\n", "bad.yaml:4:11: tick needs a count of at least 1, not '-1'"},
    {"ExpectLcdOneRow", HEAD "  - expect-lcd: [\"Menu00\"]\n",
        "bad.yaml:4:17: expect-lcd needs two strings, row 0 then row 1, but has 1"},
    {"ExpectLcdThreeRows", HEAD "  - expect-lcd: [a, b, c]\n",
        "bad.yaml:4:24: expect-lcd has more than two rows: the panel has 2"},
    {"ExpectLcdRowTooLong", HEAD "  - expect-lcd:\n      - \"\"\n      - \"12345678901234567\"\n",
        "bad.yaml:6:9: row 1 \"12345678901234567\" is 17 characters long; a 16x2 module has 16 columns"},
    {"NotAPanelCharacter", HEAD "  - expect-lcd: [\"\\u4e2d\", \"\"]\n",
        "bad.yaml:4:18: '\xe4\xb8\xad' (U+4E2D) is not a panel character: cells hold the bytes 0-255, written "
        "\\x00-\\xFF"},
    {"RowOutOfRange", HEAD "  - expect-text: {row: 2, col: 0, text: a}\n",
        "bad.yaml:4:24: row must be 0 or 1, not '2'"},
    {"ColOutOfRange", HEAD "  - expect-text: {row: 0, col: 16, text: a}\n",
        "bad.yaml:4:32: col must be 0 to 15, not '16'"},
    {"TextPastTheEnd", HEAD "  - expect-text: {row: 1, col: 15, text: ab}\n",
        "bad.yaml:4:42: text \"ab\" at col 15 runs past column 15 (col + length must be at most 16)"},
    {"TextTooLong", HEAD "  - expect-text: {row: 1, col: 0, text: \"12345678901234567\"}\n",
        "bad.yaml:4:41: text \"12345678901234567\" is 17 characters long; a 16x2 module has 16 columns"},
    {"TextEmpty", HEAD "  - expect-text: {row: 1, col: 0, text: \"\"}\n",
        "bad.yaml:4:41: text is empty: there is nothing to expect"},
    {"TextMissing", HEAD "  - expect-text: {row: 1, col: 0}\n",
        "bad.yaml:4:18: expect-text needs row, col and text; 'text' is missing"},
    {"ExpectTextUnknownKey", HEAD "  - expect-text: {row: 1, column: 0, text: a}\n",
        "bad.yaml:4:27: unknown key 'column' in expect-text: use row, col and text"},
    {"ScreenshotBoth", HEAD "  - take-screenshot: {save-to: a.png, compare-with: b.png}\n",
        "bad.yaml:4:39: take-screenshot takes one of save-to and compare-with, not both"},
    {"ScreenshotNeither", HEAD "  - take-screenshot: {}\n",
        "bad.yaml:4:22: take-screenshot needs save-to or compare-with"},
    {"ScreenshotNotPng", HEAD "  - take-screenshot: {save-to: shot.jpg}\n",
        "bad.yaml:4:32: save-to must name a .png file, not 'shot.jpg'"},
    {"NulInSavePath", HEAD "  - take-screenshot: {save-to: \"notes.txt\\0.png\"}\n",
        "bad.yaml:4:32: save-to holds a NUL byte, which no file name can: 'notes.txt\\x00.png'"},
    {"NulInComparePath", HEAD "  - take-screenshot: {compare-with: \"g.png\\0.png\"}\n",
        "bad.yaml:4:37: compare-with holds a NUL byte, which no file name can: 'g.png\\x00.png'"},
    {"EscapeSequenceInKey", "\"\\e]0;owned\\a\\e[2J\": 1\n",
        "bad.yaml:1:1: unknown key '\\x1B]0;owned\\x07\\x1B[2J': a scenario has name, version, author and steps"},
    {"NulInKeyDoesNotCutTheLine", "\"a\\0b\": 1\n",
        "bad.yaml:1:1: unknown key 'a\\x00b': a scenario has name, version, author and steps"},
    {"C1ControlInKey", "\"\\x9B2J\": 1\n",
        "bad.yaml:1:1: unknown key '\\u009B2J': a scenario has name, version, author and steps"},
    {"LongValueCutOnACharacter",
        "name: x\nversion: "
        "\"\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9\\x"
        "E9\\xE9\\xE9\\xE9\"\n",
        "bad.yaml:2:10: version must be 1, not '"
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
        "\xA9\xC3\xA9\xC3\xA9'... (cut; 50 bytes)"},
    {"LongKeyCutShort",
        "name: x\nversion: 1\nkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk: 1\n",
        "bad.yaml:3:1: unknown key 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk'... (cut; 78 bytes): a scenario has name, "
        "version, author and steps"},
    {"LongRowCutShort", HEAD "  - expect-lcd: [\"0123456789012345678901234567890123456789\", \"\"]\n",
        "bad.yaml:4:18: row 0 \"012345678901234567890123\"... (cut; 40 characters) is 40 characters long; a "
        "16x2 module has 16 columns"},
    {"WaitLcdNoTimeout", HEAD "  - wait-lcd: {lcd: [a, b]}\n",
        "bad.yaml:4:15: wait-lcd needs lcd and timeout; 'timeout' is missing"},
    {"WaitTextNoTimeout", HEAD "  - wait-text: {row: 0, col: 0, text: a}\n",
        "bad.yaml:4:16: wait-text needs row, col, text and timeout; 'timeout' is missing"},
    {"WaitZeroTimeout", HEAD "  - wait-lcd: {lcd: [a, b], timeout: 0ms}\n",
        "bad.yaml:4:38: timeout must be more than 0, not '0ms'"},
    {"WaitTimeoutNoUnit", HEAD "  - wait-text: {row: 0, col: 0, text: a, timeout: 5}\n",
        "bad.yaml:4:51: timeout '5' has no unit: write ms, s, min or h after the number"},
    {"WaitPastTimeBound", HEAD "  - delay: 8000h\n  - wait-lcd: {lcd: [a, b], timeout: 800h}\n",
        "bad.yaml:5:38: timeout '800h' takes the scenario past 366 days of virtual time, the most a scenario may run"},
    {"WaitLcdOneRow", HEAD "  - wait-lcd: {lcd: [a], timeout: 1s}\n",
        "bad.yaml:4:21: lcd needs two strings, row 0 then row 1, but has 1"},
    {"WaitLcdUnknownKey", HEAD "  - wait-lcd: {rows: [a, b], timeout: 1s}\n",
        "bad.yaml:4:16: unknown key 'rows' in wait-lcd: use lcd and timeout"},
    {"CrOnlyLineEnds", "name: x\rversion: 1\rsteps:\r  - delay: 1\xff\r",
        "bad.yaml:4:13: YAML syntax error: invalid leading UTF-8 octet"},
    {"CrLfLineEnds", "name: x\r\nversion: 1\r\nsteps:\r\n  - delay: 1\xff\r\n",
        "bad.yaml:4:13: YAML syntax error: invalid leading UTF-8 octet"},
    {"Alias", "name: &n x\nversion: 1\nsteps:\n  - press: *n\n",
        "bad.yaml:4:12: aliases (*n) are not supported in scenarios: write the value out"},
    {"SecondDocument", HEAD "  - press: ok\n---\nname: y\n",
        "bad.yaml:5:1: a second YAML document: a scenario file holds one scenario"},
};

void PrintTo(const BadScenario& bad, std::ostream* out)
{
    *out << bad.label;
}

class BadScenarioTest : public testing::TestWithParam<BadScenario> { };

TEST_P(BadScenarioTest, IsRefusedWithItsErrorLine)
{
    Scenario scenario;
    ScenarioFault fault;
    ASSERT_FALSE(ParseScenario(GetParam().yaml, scenario, fault));
    EXPECT_EQ(FormatFault("bad.yaml", fault), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Table, BadScenarioTest, testing::ValuesIn(BAD_SCENARIOS),
    [](const testing::TestParamInfo<BadScenario>& param) { return param.param.label; });

/* A module of another size: its rows and columns bound what a step expects,
   and the messages name the size. */
TEST(BadScenarioOfASize, IsRefusedNamingTheSize)
{
    const struct {
        const char* size;
        const char* yaml;
        const char* error;
    } cases[] = {
        {"20x4", HEAD "  - expect-lcd: [a, b, c, d, e]\n",
            "bad.yaml:4:30: expect-lcd has more than 4 rows: a 20x4 module has 4"},
        {"20x4", HEAD "  - expect-lcd: [a, b]\n",
            "bad.yaml:4:17: expect-lcd needs 4 strings, rows 0 to 3 of a 20x4 module, but has 2"},
        {"20x4", HEAD "  - expect-lcd: [\"123456789012345678901\", b, c, d]\n",
            "bad.yaml:4:18: row 0 \"123456789012345678901\" is 21 characters long; a 20x4 module has 20 columns"},
        {"20x4", HEAD "  - expect-text: {row: 4, col: 0, text: a}\n", "bad.yaml:4:24: row must be 0 to 3, not '4'"},
        {"20x4", HEAD "  - expect-text: {row: 0, col: 20, text: a}\n", "bad.yaml:4:32: col must be 0 to 19, not '20'"},
        {"20x4", HEAD "  - expect-text: {row: 3, col: 19, text: ab}\n",
            "bad.yaml:4:42: text \"ab\" at col 19 runs past column 19 (col + length must be at most 20)"},
        {"16x1", HEAD "  - expect-lcd: [a, b]\n", "bad.yaml:4:21: expect-lcd has more than 1 row: a 16x1 module has 1"},
        {"16x1", HEAD "  - expect-text: {row: 1, col: 0, text: a}\n", "bad.yaml:4:24: row must be 0, not '1'"},
        {"40x4", HEAD "  - wait-lcd: {lcd: [a], timeout: 1s}\n",
            "bad.yaml:4:21: lcd needs 4 strings, rows 0 to 3 of a 40x4 module, but has 1"},
        {"16x2", HEAD "  - expect-backlight: dim\n", "bad.yaml:4:23: expect-backlight is on or off, not 'dim'"},
        {"16x2", HEAD "  - expect-no-drops: [x]\n", "bad.yaml:4:22: expect-no-drops takes nothing or true, not a list"},
    };
    for (const auto& c : cases) {
        LcdGeometry geometry{};
        ASSERT_TRUE(ParseLcdGeometry(c.size, &geometry));
        Scenario scenario;
        ScenarioFault fault;
        EXPECT_FALSE(ParseScenario(c.yaml, scenario, fault, geometry)) << c.yaml;
        EXPECT_EQ(FormatFault("bad.yaml", fault), c.error) << c.yaml;
    }
}

TEST(BadScenarioOfASize, RowsArePaddedToTheModulesColumns)
{
    LcdGeometry geometry{};
    ASSERT_TRUE(ParseLcdGeometry("20x4", &geometry));
    Scenario scenario;
    ScenarioFault fault;
    ASSERT_TRUE(ParseScenario(HEAD "  - expect-lcd: [a, b, c, \"12345678901234567890\"]\n", scenario, fault, geometry))
        << fault.message;
    const std::string_view cells = scenario.Bytes(scenario.steps[0]);
    ASSERT_EQ(cells.size(), 80u);
    EXPECT_EQ(cells.substr(0, 20), "a                   ");
    EXPECT_EQ(cells.substr(60), "12345678901234567890");
}

} // namespace
