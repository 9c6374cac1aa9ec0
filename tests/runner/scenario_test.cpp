// The virtual clock, what good scenario values read as, and the event list
// that the board images replay.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "port/event_replay.h"
#include "scenario/event_list.h"
#include "scenario/scenario.h"
#include "scenario/scenario_run.h"
#include "scenario/step_checks.h"
#include "scenario/virtual_clock.h"

namespace {

constexpr uint8_t T = REPLAY_TICK;

std::vector<uint8_t> Phases(VirtualClock& clock, uint64_t delay)
{
    std::vector<uint8_t> phases;
    clock.Advance(delay, [&](uint8_t phase) {
        phases.push_back(phase);
        return true;
    });
    return phases;
}

TEST(VirtualClock, DelayDispatchesTicksInTheHalfOpenInterval)
{
    VirtualClock clock;
    EXPECT_EQ(Phases(clock, 299), std::vector<uint8_t>{});
    EXPECT_EQ(Phases(clock, 1), std::vector<uint8_t>{0}); /* lands on 300: dispatched */
    EXPECT_EQ(Phases(clock, 0), std::vector<uint8_t>{});  /* 300 again: not twice */
    EXPECT_EQ(Phases(clock, 900), (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_EQ(clock.Now(), 1200u);
}

TEST(VirtualClock, TicksMoveToTheNextTickTime)
{
    VirtualClock clock;
    Phases(clock, 450);
    std::vector<uint8_t> phases;
    clock.Ticks(3, [&](uint8_t phase) {
        phases.push_back(phase);
        return true;
    });
    EXPECT_EQ(phases, (std::vector<uint8_t>{1, 0, 1})); /* at 600, 900, 1200 */
    EXPECT_EQ(clock.Now(), 1200u);
}

TEST(VirtualClock, ADayIs288000Ticks)
{
    VirtualClock clock;
    uint64_t ticks = 0;
    clock.Advance(24ull * 3600 * 1000, [&](uint8_t) { return ++ticks, true; });
    EXPECT_EQ(ticks, 288'000u);
}

Scenario Parsed(const std::string& steps)
{
    Scenario scenario;
    ScenarioFault fault;
    EXPECT_TRUE(ParseScenario("name: x\nversion: 1\nsteps:\n" + steps, scenario, fault)) << fault.message;
    return scenario;
}

TEST(ScenarioValues, DelaysAreExactMilliseconds)
{
    const struct {
        const char* text;
        uint64_t ms;
    } delays[] = {{"0ms", 0}, {"600ms", 600}, {"1.5s", 1500}, {"0.001s", 1}, {"2min", 120'000}, {"24h", 86'400'000},
        {"0.0000025h", 9}, {"1.50000000s", 1500}};
    for (const auto& delay : delays) {
        const Scenario scenario = Parsed(std::string("  - delay: ") + delay.text + "\n");
        ASSERT_EQ(scenario.steps.size(), 1u);
        EXPECT_EQ(scenario.steps[0].amount, delay.ms) << delay.text;
    }
}

TEST(ScenarioValues, StringsReachEveryByteAndArePadded)
{
    const Scenario scenario = Parsed("  - expect-lcd: [\"\\x00\\xFF\\u00e9\", 'it''s \xc3\xa9']\n"
                                     "  - expect-text: {row: 1, col: 7, text: 20}\n");
    EXPECT_EQ(scenario.Bytes(scenario.steps[0]),
        std::string("\x00\xFF\xE9", 3) + std::string(13, ' ') + "it's \xE9" + std::string(10, ' '));
    EXPECT_EQ(scenario.Bytes(scenario.steps[1]), "20"); /* a plain number is read as its text */
    EXPECT_EQ(scenario.steps[1].line, 5u);
}

TEST(ScenarioValues, BlockAndFlowStylesReadAlike)
{
    const Scenario scenario = Parsed("  - press:\n      - plus\n      - ok\n"
                                     "  - expect-text:\n      row: 1\n      col: 0\n      text: a\n"
                                     "    name: block style\n");
    EXPECT_EQ(scenario.Bytes(scenario.steps[0]), "\x03\x01");
    EXPECT_EQ(scenario.Name(scenario.steps[1]), "block style");
}

/* Every kind of step, named and not, read in one file so that each step's
   texts must come back as its own and not a neighbour's. */
TEST(ScenarioValues, StepsReadBackInTheWordsOfTheirFile)
{
    const struct {
        const char* yaml;
        const char* described;
    } steps[] = {
        {"  - press: [plus, ok]\n    name: two keys\n", "press: [plus, ok]  # two keys"},
        {"  - press: switch\n", "press: switch"},
        {"  - delay: 1.50s\n", "delay: 1.50s"},
        {"  - name: \"a\\tb\"\n    tick: 3\n", "tick: 3  # a\\x09b"},
        {"  - expect-lcd: [\"  Menu00  \", \"ok\\x01\"]\n", "expect-lcd: [\"  Menu00\", \"ok\\x01\"]"},
        {"  - expect-text: {row: 1, col: 7, text: '2\"0'}\n    name: value\n",
            "expect-text: {row: 1, col: 7, text: \"2\\\"0\"}  # value"},
        {"  - take-screenshot: {compare-with: golden/p2.png}\n", "take-screenshot: {compare-with: golden/p2.png}"},
        {"  - take-screenshot: {save-to: \"out/\\x01.png\"}\n    name: shot\n",
            "take-screenshot: {save-to: out/\\x01.png}  # shot"},
        {"  - delay: 0ms\n", "delay: 0ms"},
        {"  - hold: {key: up, for: 2s}\n", "hold: {key: plus, for: 2.000s}"},
        {"  - press: [select, left, down, right]\n", "press: [ok, cancel, minus, switch]"},
    };
    std::string text;
    for (const auto& step : steps)
        text += step.yaml;
    const Scenario scenario = Parsed(text);
    ASSERT_EQ(scenario.steps.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(DescribeStep(scenario, scenario.steps[i]), steps[i].described) << steps[i].yaml;
}

TEST(EventList, KeysAndTheTicksThatDelaysAndTicksCross)
{
    const Scenario scenario = Parsed("  - press: [ok, plus]\n"
                                     "  - delay: 450ms\n" /* tick at 300 */
                                     "  - expect-text: {row: 0, col: 0, text: a}\n"
                                     "  - take-screenshot: {save-to: a.png}\n"
                                     "  - delay: 150ms\n" /* tick at 600 */
                                     "  - press: switch\n"
                                     "  - tick: 2\n"                       /* ticks at 900 and 1200 */
                                     "  - hold: {key: ok, for: 600ms}\n"); /* the key once; ticks at 1500, 1800 */
    std::vector<uint8_t> events;
    ScenarioFault fault;
    ASSERT_TRUE(BuildEventList(scenario, events, fault));
    EXPECT_EQ(events, (std::vector<uint8_t>{1, 3, T, T, 5, T, T, 1, T, T}));
}

TEST(EventList, ALongerListThanAReplayTakesIsAFaultAtItsStep)
{
    const Scenario scenario = Parsed("  - press: ok\n  - delay: 2000h\n");
    std::vector<uint8_t> events;
    ScenarioFault fault;
    EXPECT_FALSE(BuildEventList(scenario, events, fault));
    EXPECT_EQ(FormatFault("f.yaml", fault),
        "f.yaml:5:5: the event list grows past 16777216 events here, more than a replay takes");
}

/* events.inc is made at build time by brellix-run --emit-events from
   emit_events.yaml: it must compile as an initializer and hold the list. */
const uint8_t EMITTED[] = {
#include "events.inc"
};

TEST(EventList, EmittedInitializerCompilesAndHoldsTheList)
{
    Scenario scenario;
    ScenarioFault fault;
    ASSERT_TRUE(LoadScenario(EMIT_EVENTS_SCENARIO, scenario, fault)) << fault.message;
    std::vector<uint8_t> events;
    ASSERT_TRUE(BuildEventList(scenario, events, fault));
    EXPECT_EQ(std::vector<uint8_t>(std::begin(EMITTED), std::end(EMITTED)), events);
    EXPECT_GT(events.size(), 16u); /* more than one line of the initializer */
}

} // namespace
