// Steps to keys, stretches of time and checks.
#include "scenario/step_runner.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "module/lcd_look.h"
#include "scenario/cell_text.h"
#include "scenario/duration.h"

namespace {

// Device time is in nanoseconds while step amounts and reports are in milliseconds. Dividing by
// this drops the fraction, so 1,999,999 ns is reported as 0.001s.
constexpr uint64_t NS_PER_MS = 1000000;

// Null until NoteStepsIn sets it, and then no index is stored. One pointer serves the whole
// process, so it shows the place of whichever runner stored last.
std::atomic<uint32_t>* s_stepNote = nullptr;

// DropText indexes this by the kind of the drop, so the order must stay that of the kind values 0,
// 1 and 2.
const char* const ACCESS_NAMES[] = {"instruction", "data write", "data read"};

/* "instruction 0x80 at t=0.056176s arrived while the module was busy and
   was dropped (3 dropped in all)" */
std::string DropText(const LcdBusyDrops& drops)
{
    // A kind outside the table falls back to entry 0, which keeps the index in bounds. Kind 2, the
    // data read, is printed without a code.
    const uint8_t kind = drops.kind < 3 ? drops.kind : 0;
    char code[8];
    std::snprintf(code, sizeof code, " 0x%02X", drops.code);
    std::string text = std::string(ACCESS_NAMES[kind]) + (kind == 2 ? std::string() : std::string(code))
        + " at t=" + FormatChipTime(drops.timeNs) + " arrived while the module was busy and was dropped";
    // A count of 1 is the drop just described, so the total is added from 2 on.
    if (drops.count > 1)
        text += " (" + std::to_string(drops.count) + " dropped in all)";
    return text;
}

/* "E high for 125 ns at t=0.051234s; the module needs 230 ns", and what a
   setup or hold time too short says. */
std::string TimingText(const TimingFaults& faults)
{
    std::string text;
    const std::string at = " at t=" + FormatChipTime(faults.atNs) + "; the module needs ";
    switch (faults.kind) {
    case TimingFaults::E_SHORT:
        text = "E high for " + std::to_string(faults.ns) + " ns" + at + std::to_string(LCD_E_PULSE_MIN_NS) + " ns";
        break;
    case TimingFaults::SETUP:
        text = "data changed " + std::to_string(faults.ns) + " ns before E fell" + at
            + std::to_string(LCD_DATA_SETUP_MIN_NS) + " ns";
        break;
    // Takes each kind other than the two above, so a new kind of fault needs its own case or it
    // will read as a hold time.
    default:
        text = "data changed " + std::to_string(faults.ns) + " ns after E fell" + at
            + std::to_string(LCD_DATA_HOLD_MIN_NS) + " ns";
        break;
    }
    if (faults.count > 1)
        text += " (" + std::to_string(faults.count) + " timing faults in all)";
    return text;
}

} // namespace

// The runner stores through this pointer at the start of each step and when the run finishes, so
// the target must outlive the runs. Null turns the note off.
void NoteStepsIn(std::atomic<uint32_t>* step)
{
    s_stepNote = step;
}

// The observer is asked once here what it wants. The answers are kept for the whole run, so a
// later change of mind goes unnoticed.
StepRunner::StepRunner(
    const Scenario& scenario, Device& device, RunObserver& observer, const StepRunnerOptions& options)
    : m_scenario(scenario)
    , m_device(device)
    , m_observer(observer)
    , m_options(options)
    , m_wantsSteps(observer.WantsSteps())
    , m_wantsPanels(observer.WantsPanels())
{ }

// Turns a length of time into an Ask with an absolute end. When the observer wants panels, a plain
// stretch is asked for change by change instead: m_watching and m_runTo make Next ask again until
// the end is reached. Callers set the phase that follows before they call this, since Next enters
// it once the stretch is over.
StepRunner::Ask StepRunner::RunFor(uint64_t ns, bool untilChange)
{
    const uint64_t to = m_device.Now() + ns;
    if (!untilChange && m_wantsPanels) {
        /* Change by change, so the panel's observers see each. */
        m_watching = true;
        m_runTo = to;
        untilChange = true;
    }
    return {false, untilChange, to};
}

// Tells the observer of the panel if it differs from the last one told. m_toldPanel makes the
// first panel count as new even if it equals the initial m_lastPanel.
void StepRunner::Watch()
{
    if (!m_wantsPanels)
        return;
    const PanelView& panel = m_device.Panel();
    if (m_toldPanel && panel == m_lastPanel)
        return;
    m_lastPanel = panel;
    m_toldPanel = true;
    m_observer.PanelChanged(m_scenario, panel, m_device.Now());
}

// Takes in what the device did, after a stretch of time and after each successful key, turn,
// voltage or serial action. A false ok means the device is lost and ends the run. Otherwise the
// faults are looked at first, then new serial output and the panel go to the observer.
void StepRunner::Ran(bool ok)
{
    // The last step may already have ended, and then there is no step to blame or name.
    if (m_index >= m_scenario.steps.size())
        return;
    const Step& step = m_scenario.steps[m_index];
    if (!ok) {
        Lose(step);
        return;
    }
    const LcdBusyDrops* drops = m_device.Drops();
    if (drops != nullptr && drops->count != 0 && m_firstDropStep == UINT32_MAX)
        m_firstDropStep = m_index; /* the place is where the first drop was seen */
    if (m_options.strict && !m_stopped)
        Strictly(step);
    TellSerial();
    Watch();
}

// Passes on just the bytes that came since the last call: with 5 told and 8 in the output, the
// last 3 are sent. m_serialTold belongs to the observer's side and is separate from
// m_serialConsumed, which the serial steps move.
void StepRunner::TellSerial()
{
    const std::string& sent = m_device.SerialOutput();
    if (sent.size() <= m_serialTold)
        return;
    m_observer.SerialReceived(m_scenario, std::string_view(sent).substr(m_serialTold), m_device.Now());
    m_serialTold = sent.size();
}

// Looks for the step's text after what earlier serial steps matched and moves past it when found.
// With "ok ready" received and nothing consumed, "ready" is found at 3 and m_serialConsumed
// becomes 8, so a later step can no longer match the skipped "ok". A miss moves nothing, so a wait
// can look again from the same place.
bool StepRunner::ConsumeSerial(const Step& step)
{
    const std::string_view text = m_scenario.Bytes(step);
    const size_t at = m_device.SerialOutput().find(text.data(), m_serialConsumed, text.size());
    if (at == std::string::npos)
        return false;
    m_serialConsumed = at + text.size();
    return true;
}

std::string StepRunner::SerialFailure(const Step& step, const std::string& what)
{
    constexpr size_t SHOWN = 200; /* of what came, its end */
    const std::string_view rest = std::string_view(m_device.SerialOutput()).substr(m_serialConsumed);
    // Keeps the end of a long text, where the latest output is: of 250 bytes the first 50 are left
    // out.
    std::string received
        = rest.empty() ? std::string("nothing") : QuoteText(rest.substr(rest.size() > SHOWN ? rest.size() - SHOWN : 0));
    if (rest.size() > SHOWN)
        received = "... " + received + " (the last " + std::to_string(SHOWN) + " of " + std::to_string(rest.size())
            + " bytes)";
    return StepPlace(m_scenario, step) + " failed at t=" + FormatTime(m_device.Now() / NS_PER_MS) + "\nexpected "
        + QuoteText(m_scenario.Bytes(step)) + " on the serial port " + what + "\nreceived " + received
        + (m_serialConsumed != 0 ? " since the text the last serial step matched" : "") + "\n";
}

// An empty result means either that the level is as expected or that the pin could not be read. In
// the second case Lose has already stopped the run, so the caller must look at m_stopped to tell
// them apart.
std::string StepRunner::PinFailure(const Step& step)
{
    static const char* const LEVELS[] = {"low", "high", "an input (not driven)"};
    uint8_t level = 0;
    if (!m_device.ReadPin(m_scenario.Bytes(step), level)) {
        Lose(step);
        return {};
    }
    if (level == step.amount)
        return {};
    return StepPlace(m_scenario, step) + " failed at t=" + FormatTime(m_device.Now() / NS_PER_MS) + "\nexpected pin "
        + OneLine(m_scenario.Bytes(step)) + " " + LEVELS[step.amount < 3 ? step.amount : 2] + ", it is "
        + LEVELS[level < 3 ? level : 2] + "\n";
}

// Common end of an action on the device: a refusal loses the device, a success goes through Ran so
// that its effects are seen at once. True says the device took the action, not that the run goes
// on, since a strict fault found in Ran may have stopped it.
bool StepRunner::Took(const Step& step, bool ok)
{
    if (!ok) {
        Lose(step);
        return false;
    }
    Ran(true);
    return true;
}

// Moves each key of the step with no device time between them, and calls Ran once after the last,
// so the observer sees the effect of them all together.
bool StepRunner::AllKeys(const Step& step, bool down)
{
    for (const char code : m_scenario.Bytes(step))
        if (!m_device.Key(static_cast<uint8_t>(code), down)) {
            Lose(step);
            return false;
        }
    Ran(true);
    return true;
}

// Makes one transition of the encoder and asks for the time until the next. m_key counts
// transitions over the whole step. A returned done means that this phase has no time to ask for,
// not that the scenario is over: Next then goes round its loop.
StepRunner::Ask StepRunner::TurnOnce(const Step& step)
{
    const auto encoder = static_cast<uint8_t>(m_scenario.Bytes(step)[0]);
    const int32_t detents = TurnDetents(step.amount);
    const uint64_t steps = m_scenario.board.encoders.at(encoder).steps;
    // Widened to 64 bits before the sign is turned, so the lowest 32-bit value does not overflow.
    const uint64_t total = static_cast<uint64_t>(detents < 0 ? -int64_t{detents} : int64_t{detents}) * steps;
    // Checked before a transition is made, so the step ends after the last detent's time has run.
    // No detents, or an encoder with 0 steps, gives a total of 0 and ends here, before the
    // division by steps below.
    if (m_key == total) {
        StepDone();
        EndStep({}, RunOutcome::Passed);
        return {true, false, 0};
    }
    if (!m_device.Turn(encoder, detents > 0)) {
        Lose(step);
        return {true, false, 0};
    }
    Ran(true);
    /* A hand turns a detent's transitions about 5 ms apart, the detents
       `every` apart: the step ends as the last detent's time is up. */
    const uint64_t every = uint64_t{TurnEveryMs(step.amount)} * NS_PER_MS;
    // With 4 steps and 100 ms a detent the spacing is 5 ms: the waits are 5, 5, 5 and then 100 - 3
    // * 5 = 85 ms. With 8 ms a detent the spacing shrinks to 2 ms, so the transitions still fit.
    // The last wait also takes up what the division leaves over.
    const uint64_t spacing = std::min<uint64_t>(5 * NS_PER_MS, every / steps);
    const uint64_t within = m_key % steps; /* the transition just made, in its detent */
    ++m_key;
    const bool lastOfDetent = within + 1 == steps;
    return RunFor(lastOfDetent ? every - within * spacing : spacing, false);
}

// In strict mode a dropped access or a timing fault fails the run at the step where it is noticed.
// When both kinds are there the earlier is reported, and a tie goes to the drop.
void StepRunner::Strictly(const Step& step)
{
    const LcdBusyDrops* drops = m_device.Drops();
    const TimingFaults* timing = m_device.Timing();
    std::string fault;
    if (drops != nullptr && drops->count != 0
        && (timing == nullptr || timing->count == 0 || drops->timeNs <= timing->atNs))
        fault = DropText(*drops);
    else if (timing != nullptr && timing->count != 0)
        fault = TimingText(*timing);
    if (fault.empty())
        return;
    m_firstDropStep = UINT32_MAX; /* said here, not warned of again */
    Fail(StepPlace(m_scenario, step) + ": " + fault + "\n", RunOutcome::Failed);
    // Stops even when the options say to keep going. The counts are not reset here, so going on
    // would report the same fault after each stretch of time.
    m_stopped = true;
}

// Reports both kinds of fault, unlike Strictly, which picks the earlier. The counts are read as
// the device holds them, and a null pointer adds nothing to the failure.
std::string StepRunner::NoDropsFailure(const Step& step)
{
    const LcdBusyDrops* drops = m_device.Drops();
    const TimingFaults* timing = m_device.Timing();
    std::string failure;
    if (drops != nullptr && drops->count != 0)
        failure += DropText(*drops) + "\n";
    if (timing != nullptr && timing->count != 0)
        failure += TimingText(*timing) + "\n";
    if (failure.empty())
        return {};
    return StepPlace(m_scenario, step) + " failed at t=" + FormatTime(m_device.Now() / NS_PER_MS) + "\n" + failure;
}

// Ends the run because the device failed or ran out of time. Broken replaces an earlier Failed,
// and m_stopped makes the loop in Next end, whatever keepGoing says.
void StepRunner::Lose(const Step& step)
{
    m_result.outcome = RunOutcome::Broken;
    m_result.deviceLost = true;
    m_result.timedOut = m_device.TimedOut();
    // After a timeout the device's text continues the sentence begun by the step's place, so no
    // colon is put between them.
    m_result.report += StepPlace(m_scenario, step) + (m_result.timedOut ? " " : ": ") + m_device.Failure() + "\n";
    m_stopped = true;
}

// Adds to the report and keeps the worse outcome: Failed replaces Passed, and Broken replaces
// both. A Failed after a Broken changes nothing. Broken stops the run even with keepGoing.
void StepRunner::Fail(const std::string& report, RunOutcome outcome)
{
    m_result.report += report;
    if (m_result.outcome == RunOutcome::Passed || outcome == RunOutcome::Broken)
        m_result.outcome = outcome;
    if (!m_options.keepGoing || outcome == RunOutcome::Broken)
        m_stopped = true;
}

// Moves the one key that m_key points at. The KeyDown phase has checked that m_key is within the
// step's bytes, and KeyUp uses the same index before raising it.
bool StepRunner::KeyEvent(const Step& step, bool down)
{
    const uint8_t code = static_cast<uint8_t>(m_scenario.Bytes(step)[m_key]);
    if (!m_device.Key(code, down)) {
        Lose(step);
        return false;
    }
    Ran(true);
    return true;
}

// Compares once and builds the whole failure text: the mismatch, the notes on the panel and, for a
// wait, the panels seen on the way. It must run before EndStep, which clears the witness.
bool StepRunner::Check(const Step& step, std::string& failure)
{
    const PanelView& panel = m_device.Panel();
    if (CheckExpectation(m_scenario, step, m_device.Now() / NS_PER_MS, panel, failure))
        return true;
    failure += PanelNotes(panel);
    if (step.kind == StepKind::WaitLcd || step.kind == StepKind::WaitText) {
        m_witness.AppendTo(failure);
        TellSeen();
    }
    return false;
}

// Gives the observer the panels a failed wait saw. Check calls this before EndStep runs, so
// WaitFailed reaches the observer ahead of StepFailed for the same step.
void StepRunner::TellSeen()
{
    if (!m_wantsSteps)
        return;
    std::vector<SeenPanel> seen(m_witness.Count());
    for (size_t i = 0; i < seen.size(); ++i)
        seen[i] = {m_witness.NsAt(i), m_device.TimeText(m_witness.NsAt(i)), m_witness.PanelAt(i)};
    m_observer.WaitFailed(m_scenario, m_index, seen, m_witness.More());
}

// With screenshots turned off the step passes and nothing is saved or compared.
RunOutcome StepRunner::Screenshot(const Step& step, std::string& failure)
{
    if (!m_options.screenshots)
        return RunOutcome::Passed;
    const PanelView& panel = m_device.Panel();
    // Starts as cells alone. The pixels and their size are filled in when the device can draw its
    // glass, and they point into m_image, so m_image must not change until the screenshot is
    // taken.
    ShotPanel shot{panel.cells, nullptr};
    if (m_device.Glass(m_image)) {
        shot.argb = m_image.data();
        shot.width = LcdLookWidthOf(panel.Geometry());
        shot.height = LcdLookHeightOf(panel.Geometry());
    }
    return TakeScreenshot(m_scenario, step, m_device.Now() / NS_PER_MS, shot, m_options.artifacts, failure);
}

// Reports the state at the step's end. It has to come before EndStep, which moves m_index on.
// Checking steps call it before their failure is reported, so the observer has the panel by the
// time it hears what was wrong.
void StepRunner::StepDone()
{
    if (!m_wantsSteps)
        return;
    StepEnd end;
    end.index = m_index;
    end.ns = m_device.Now();
    end.at = m_device.TimeText(end.ns);
    end.panel = m_device.Panel();
    m_observer.StepEnded(m_scenario, end);
}

// Closes the step and makes the next one current. The outcome counts only when there is a failure
// text; an empty one leaves the result as it was, including a strict fault already recorded. A
// failed step moves on too, and whether the next one runs is decided by m_stopped.
void StepRunner::EndStep(const std::string& failure, RunOutcome outcome)
{
    if (!failure.empty()) {
        if (m_wantsSteps)
            m_observer.StepFailed(m_scenario, m_index, failure);
        Fail(failure, outcome);
    }
    m_witness.Clear();
    ++m_index;
    m_phase = Phase::Begin;
}

// Completes the result once, however often Next is called after the end.
void StepRunner::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // The number of steps, one past the last index, marks the run as over, also when it stopped
    // early. Relaxed order is enough because the note is a lone number that guards no other data.
    if (s_stepNote != nullptr)
        s_stepNote->store(static_cast<uint32_t>(m_scenario.steps.size()), std::memory_order_relaxed);
    const LcdBusyDrops* drops = m_device.Drops();
    // A run that is not strict still mentions drops, as a warning that leaves the outcome alone.
    // It is left to the device when that warns by itself. The last test rules out UINT32_MAX,
    // which means no step was noted.
    if (drops != nullptr && drops->count != 0 && !m_device.WarnsOfDrops() && m_firstDropStep < m_scenario.steps.size())
        m_result.report
            += StepPlace(m_scenario, m_scenario.steps[m_firstDropStep]) + ": warning: " + DropText(*drops) + "\n";
    TellSerial();
    m_result.ns = m_device.Now();
    m_result.at = m_device.TimeText(m_result.ns);
}

// Moves through the steps until one needs device time, then returns that stretch. Steps that take
// no time are done within the loop. The caller must run the device to the time asked, hand the
// result to Ran and call again, until done is set.
StepRunner::Ask StepRunner::Next()
{
    if (!m_begun) {
        m_begun = true;
        Watch(); /* the panel as power-on left it */
    }
    while (!m_stopped && m_index < m_scenario.steps.size()) {
        const Step& step = m_scenario.steps[m_index];
        if (m_watching) {
            // The device stopped at a change before the stretch was over. A 100 ms delay begun at
            // 50 ms ends at 150 ms: after a change at 80 ms the same end is asked for again, and
            // the phase waits until it is reached.
            if (m_device.Now() < m_runTo)
                return {false, true, m_runTo};
            m_watching = false;
        }
        switch (m_phase) {
        case Phase::Begin: {
            if (s_stepNote != nullptr) /* where a runner that stops this run says it was */
                s_stepNote->store(m_index, std::memory_order_relaxed);
            m_key = 0;
            switch (step.kind) {
            // Both send their bytes one key at a time, each pressed and released before the next.
            // Hold differs in pressing its keys together.
            case StepKind::Press:
            case StepKind::Type:
                m_phase = Phase::KeyDown;
                break;
            case StepKind::Hold:
                m_phase = Phase::HoldDown;
                break;
            case StepKind::Turn:
                m_phase = Phase::Turning;
                break;
            case StepKind::SetVoltage:
                // On a refusal this leaves the inner switch with the step still current; Lose has
                // set m_stopped, so the loop ends.
                if (!Took(step,
                        m_device.SetVoltage(
                            static_cast<uint8_t>(m_scenario.Bytes(step)[0]), static_cast<uint16_t>(step.amount))))
                    break;
                StepDone();
                EndStep({}, RunOutcome::Passed);
                break;
            case StepKind::WriteSerial:
                if (!Took(step, m_device.WriteSerial(m_scenario.Bytes(step))))
                    break;
                StepDone();
                EndStep({}, RunOutcome::Passed);
                break;
            case StepKind::WaitSerial:
                // The deadline is a fixed point in time, so waking at each change does not
                // lengthen the wait.
                m_waitEnd = m_device.Now() + step.amount * NS_PER_MS;
                m_phase = Phase::SerialWaiting;
                break;
            case StepKind::ExpectSerial:
                StepDone();
                // Looks once at what has already come. A match is consumed just as a wait would
                // consume it.
                EndStep(ConsumeSerial(step) ? std::string() : SerialFailure(step, "by now"), RunOutcome::Failed);
                break;
            case StepKind::ExpectPin: {
                StepDone();
                const std::string failure = PinFailure(step);
                // A lost device has already been reported by Lose, and ending the step here would
                // pass it with an empty failure.
                if (!m_stopped)
                    EndStep(failure, RunOutcome::Failed);
                break;
            }
            case StepKind::Delay:
                m_phase = Phase::Ran;
                return RunFor(step.amount * NS_PER_MS, false);
            case StepKind::Tick: {
                uint64_t ns = 0;
                m_phase = Phase::Ran;
                if (m_device.TicksAhead(step.amount, ns))
                    return RunFor(ns, false);
                break; /* refused before the run for a device without ticks */
            }
            case StepKind::ExpectLcd:
            case StepKind::ExpectText: {
                StepDone();
                std::string failure;
                // The result needs no test: the failure text stays empty on a match, and EndStep
                // goes by that.
                Check(step, failure);
                EndStep(failure, RunOutcome::Failed);
                break;
            }
            case StepKind::WaitLcd:
            case StepKind::WaitText:
                m_waitEnd = m_device.Now() + step.amount * NS_PER_MS;
                m_phase = Phase::Waiting;
                break;
            case StepKind::ExpectBacklight: {
                StepDone();
                const bool lit = m_device.Panel().lit;
                std::string failure;
                if (lit != (step.amount != 0))
                    failure = StepPlace(m_scenario, step) + " failed at t=" + FormatTime(m_device.Now() / NS_PER_MS)
                        + "\nexpected the backlight " + (step.amount != 0 ? "on" : "off") + ", it is "
                        + (lit ? "on" : "off") + "\n";
                EndStep(failure, RunOutcome::Failed);
                break;
            }
            case StepKind::ExpectNoDrops:
                StepDone();
                EndStep(NoDropsFailure(step), RunOutcome::Failed);
                break;
            case StepKind::Screenshot: {
                StepDone();
                std::string failure;
                const RunOutcome outcome = Screenshot(step, failure);
                EndStep(failure, outcome);
                break;
            }
            }
            break;
        }
        case Phase::KeyDown: {
            // Reached again after each release. For two keys the order is down, press time, up,
            // press time, twice over, and m_key is then 2. A step with no bytes ends here at once.
            if (m_key == m_scenario.Bytes(step).size()) {
                StepDone();
                EndStep({}, RunOutcome::Passed);
                break;
            }
            if (!KeyEvent(step, true))
                break;
            m_phase = Phase::KeyUp;
            // With a press time of 0 the loop goes straight on to the release and no device time
            // passes.
            if (m_device.PressNs() != 0)
                return RunFor(m_device.PressNs(), false);
            break;
        }
        case Phase::HoldDown:
            if (!AllKeys(step, true))
                break;
            m_phase = Phase::HoldUp;
            return RunFor(step.amount * NS_PER_MS, false);
        case Phase::HoldUp:
            if (!AllKeys(step, false))
                break;
            // The keys are up, but the step ends only after one more press time, so the next step
            // does not follow on the release directly.
            m_phase = Phase::Ran;
            if (m_device.PressNs() != 0)
                return RunFor(m_device.PressNs(), false);
            break;
        case Phase::Turning: {
            const Ask ask = TurnOnce(step);
            if (!ask.done)
                return ask;
            break;
        }
        case Phase::SerialWaiting: {
            // The text is looked for before the deadline is tested, so text that is there exactly
            // at the deadline still passes, and a wait of 0 gets one look.
            if (ConsumeSerial(step)) {
                StepDone();
                EndStep({}, RunOutcome::Passed);
                break;
            }
            if (m_device.Now() >= m_waitEnd) {
                StepDone();
                EndStep(SerialFailure(step, "within " + FormatDuration(step.amount)), RunOutcome::Failed);
                break;
            }
            // More than 0 here, as the deadline was just tested. Asking until a change leaves
            // m_watching unset, so each stop comes back to this phase and looks again.
            return RunFor(m_waitEnd - m_device.Now(), true);
        }
        case Phase::KeyUp:
            if (!KeyEvent(step, false))
                break;
            ++m_key;
            m_phase = Phase::KeyDown;
            if (m_device.PressNs() != 0)
                return RunFor(m_device.PressNs(), false);
            break;
        case Phase::Waiting: {
            const PanelView& panel = m_device.Panel();
            if (PanelMatches(m_scenario, step, panel)) {
                StepDone();
                EndStep({}, RunOutcome::Passed);
                break;
            }
            // Recorded before the deadline is tested, so that the panel at the timeout is offered
            // to the witness before Check writes its report.
            m_witness.Saw(panel, m_device.Now());
            if (m_device.Now() >= m_waitEnd) {
                StepDone();
                std::string failure;
                Check(step, failure);
                EndStep(failure, RunOutcome::Failed);
                break;
            }
            return RunFor(m_waitEnd - m_device.Now(), true);
        }
        // Common end of the steps that just let time pass last: a delay, a tick and a hold after
        // its release.
        case Phase::Ran:
            StepDone();
            EndStep({}, RunOutcome::Passed);
            break;
        }
    }
    // Reached when the steps are used up and also when the run was stopped, so both get a complete
    // result.
    Finish();
    return {true, false, m_device.Now()};
}

RunResult RunSteps(const Scenario& scenario, Device& device, RunObserver& observer, const StepRunnerOptions& options)
{
    StepRunner runner(scenario, device, observer, options);
    for (;;) {
        const StepRunner::Ask ask = runner.Next();
        if (ask.done)
            return runner.Result();
        // Ran must take the device's answer before the next call of Next, since it is what stops
        // the run when the device is lost.
        runner.Ran(device.RunTo(ask.to, ask.untilChange));
    }
}
