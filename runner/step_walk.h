// Walks a scenario's steps on the virtual clock and hands what they do to a
// sink. Running a scenario and building its event list both go through
// here, so the two cannot disagree on when a tick falls.
#ifndef BRELLIX_RUNNER_STEP_WALK_H
#define BRELLIX_RUNNER_STEP_WALK_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lcd/lcd_panel.h"
#include "scenario.h"

class StepSink {
public:
    virtual ~StepSink() = default;
    /** A key press; false stops the walk. */
    virtual bool Key(uint8_t code) = 0;
    /** A blink tick with its phase (0 off, 1 on); false stops the walk. */
    virtual bool Tick(uint8_t phase) = 0;
    /** Whether the panel now shows what a wait step awaits. */
    virtual bool Matches(const Step& step) = 0;
    /** After the step's keys and ticks, at the clock's time in ms: checks
        and screenshots happen here. False stops the walk. */
    virtual bool StepDone(const Step& step, uint64_t now) = 0;
};

/** Whether cells (the panel's 32 bytes) hold what step compares: the whole
    panel for expect-lcd and wait-lcd, a run from (row, col) for the others.
    Inline, with a fixed size for the whole panel: a wait asks after every
    tick, and must cost little beside the tick itself. */
inline bool PanelMatches(const Scenario& scenario, const Step& step, const uint8_t* cells)
{
    const std::string_view expected = scenario.Bytes(step);
    if (step.kind == StepKind::ExpectLcd || step.kind == StepKind::WaitLcd)
        return std::memcmp(cells, expected.data(), LCD_CELLS) == 0;
    return std::memcmp(cells + size_t{step.row} * LCD_COLS + step.col, expected.data(), expected.size()) == 0;
}

/** Every step of scenario in order. A wait step passes the clock on tick by
    tick until the sink's Matches is true, checking first before any tick,
    or to its timeout; the sink's StepDone then sees where it stopped. Returns the index of the step at which
    the sink stopped the walk, or the number of steps when none did. */
size_t WalkSteps(const Scenario& scenario, StepSink& sink);

/** Where WalkSteps notes the index of the step it enters, and the number of
    steps once it is past the last, for another process to read should this
    one never finish; null (the default) for nowhere. */
void NoteStepsIn(std::atomic<uint32_t>* step);

#endif
