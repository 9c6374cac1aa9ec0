// A fork per scenario file: cheaper than a new process (nothing is loaded or
// linked again) and the only way to reset a firmware's statics that the
// runner knows nothing about. What the child's observer hears crosses to
// the parent as messages (fresh_child), and is told to the parent's
// observers as it comes, or kept to be told later.
#include "runner/fresh_start.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "scenario/cell_text.h"
#include "scenario/file_io.h"

namespace {

// Runs a scenario in a forked child and rebuilds in the parent what the child's observer heard and
// how the run ended. In the child, RunBody hands the body a RelayObserver, which packs each call
// with Wire and sends it under a one-letter tag; in the parent, Relay unpacks it and calls the
// real observer. The result goes another way: RunBody packs it into the child's out string, and
// ReadBody checks it against the exit status. InFreshChild reads one child to its end, while
// RecordedRun leaves the reading to its owner and replays the kept words through the same Relay.
constexpr char STEP_TAG = 'S';   /* a step ended */
constexpr char FAILED_TAG = 'F'; /* what a step checked did not hold */
constexpr char PANEL_TAG = 'P';  /* the panel changed */
constexpr char SEEN_TAG = 'W';   /* what a failed wait saw */
constexpr char SERIAL_TAG = 'U'; /* what the firmware sent on its serial port */

/* Values into bytes and back, for the messages: the child is a fork of the
   parent, so both read the same layout. */
class Wire {
public:
    // Copies the object's own bytes, so T has to be trivially copyable; a string would cross as a
    // dangling pointer and goes through PutText instead.
    template <class T> void Put(const T& value) { m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void PutText(std::string_view text)
    {
        // The length goes first as 8 bytes, so text may hold any byte, zeros too: "ok" takes 10
        // bytes.
        Put(static_cast<uint64_t>(text.size()));
        m_bytes.append(text);
    }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

// Reads values back in the order they were put, as the bytes carry neither names nor types. It
// only views the bytes, which must outlive it.
class WireReader {
public:
    explicit WireReader(std::string_view bytes)
        : m_bytes(bytes)
    { }
    template <class T> bool Get(T& value)
    {
        // m_at never passes the end, so the subtraction cannot wrap. With 3 bytes left, a 4-byte
        // Get returns false and moves nothing.
        if (m_bytes.size() - m_at < sizeof value)
            return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    bool GetText(std::string& text)
    {
        uint64_t size = 0;
        // The size is compared with what is left, not added to m_at, where a huge value could
        // overflow. When the text is cut short its length has already been read, so a caller stops
        // at the first false.
        if (!Get(size) || size > m_bytes.size() - m_at)
            return false;
        text.assign(m_bytes.substr(m_at, size));
        m_at += size;
        return true;
    }

private:
    std::string_view m_bytes;
    size_t m_at = 0;
};

/* Tells the parent of steps and the panel, as far as its observer asks. */
class RelayObserver : public RunObserver {
public:
    RelayObserver(bool steps, bool panels)
        : m_steps(steps)
        , m_panels(panels)
    { }
    // The relay only answers with the flags it was given; the methods below do not test them
    // again, so it is the body that must ask before telling.
    bool WantsSteps() const override { return m_steps; }
    bool WantsPanels() const override { return m_panels; }
    void StepEnded(const Scenario& scenario, const StepEnd& end) override
    {
        (void)scenario;
        // The order of the Puts is the message's format: a field added or moved here has to change
        // in Relay's STEP_TAG branch too.
        Wire wire;
        wire.Put(end.index);
        wire.Put(end.ns);
        wire.PutText(end.at);
        wire.Put(end.panel);
        SendToParent(STEP_TAG, wire.Bytes());
    }
    void StepFailed(const Scenario& scenario, uint32_t index, const std::string& failure) override
    {
        (void)scenario;
        Wire wire;
        wire.Put(index);
        wire.PutText(failure);
        SendToParent(FAILED_TAG, wire.Bytes());
    }
    void WaitFailed(const Scenario& scenario, uint32_t index, const std::vector<SeenPanel>& seen, bool more) override
    {
        (void)scenario;
        Wire wire;
        wire.Put(index);
        wire.Put(more);
        // No count is sent: Relay reads panels until the payload runs out, so nothing may be put
        // after this loop.
        for (const SeenPanel& panel : seen) {
            wire.Put(panel.ns);
            wire.PutText(panel.at);
            wire.Put(panel.panel);
        }
        SendToParent(SEEN_TAG, wire.Bytes());
    }
    void PanelChanged(const Scenario& scenario, const PanelView& panel, uint64_t ns) override
    {
        (void)scenario;
        Wire wire;
        wire.Put(ns);
        wire.Put(panel);
        SendToParent(PANEL_TAG, wire.Bytes());
    }
    void SerialReceived(const Scenario& scenario, std::string_view bytes, uint64_t ns) override
    {
        (void)scenario;
        Wire wire;
        wire.Put(ns);
        wire.PutText(std::string(bytes));
        SendToParent(SERIAL_TAG, wire.Bytes());
    }

private:
    bool m_steps;
    bool m_panels;
};

/* A relayed message to the parent's observer. */
void Relay(const Scenario& scenario, RunObserver& observer, char tag, std::string_view payload)
{
    WireReader reader(payload);
    if (tag == STEP_TAG) {
        StepEnd end;
        // A short message or an index outside the scenario drops the whole message, so an observer
        // may use the index on steps: with 3 steps, 0 to 2 pass.
        if (reader.Get(end.index) && reader.Get(end.ns) && reader.GetText(end.at) && reader.Get(end.panel)
            && end.index < scenario.steps.size())
            observer.StepEnded(scenario, end);
    } else if (tag == FAILED_TAG) {
        uint32_t index = 0;
        std::string failure;
        if (reader.Get(index) && reader.GetText(failure) && index < scenario.steps.size())
            observer.StepFailed(scenario, index, failure);
    } else if (tag == SEEN_TAG) {
        uint32_t index = 0;
        bool more = false;
        std::vector<SeenPanel> seen;
        SeenPanel panel;
        if (!reader.Get(index) || !reader.Get(more) || index >= scenario.steps.size())
            return;
        // The end of the payload ends the loop. A panel is kept only once its three parts were
        // read, so a cut one is left out.
        while (reader.Get(panel.ns) && reader.GetText(panel.at) && reader.Get(panel.panel))
            seen.push_back(panel);
        observer.WaitFailed(scenario, index, seen, more);
    } else if (tag == SERIAL_TAG) {
        uint64_t ns = 0;
        std::string bytes;
        if (reader.Get(ns) && reader.GetText(bytes))
            observer.SerialReceived(scenario, bytes, ns);
    } else if (tag == PANEL_TAG) {
        uint64_t ns = 0;
        PanelView panel;
        if (reader.Get(ns) && reader.Get(panel))
            observer.PanelChanged(scenario, panel, ns);
    }
}

/* The child's side of a scenario run: body told to a relay, its result
   into out; the status is its outcome. */
int RunBody(const ScenarioBody& body, bool steps, bool panels, std::string& out)
{
    RelayObserver relay(steps, panels);
    const RunResult result = body(relay);
    Wire wire;
    // The outcome is both packed and returned as the status, which lets ReadBody see that the two
    // agree.
    wire.Put(static_cast<uint8_t>(result.outcome));
    wire.Put(result.ns);
    wire.Put(static_cast<uint8_t>(result.deviceLost));
    wire.Put(static_cast<uint8_t>(result.timedOut));
    wire.PutText(result.at);
    wire.PutText(result.report);
    out = std::move(wire.Bytes());
    return static_cast<int>(result.outcome);
}

/* The parent's side: the result from the child's status and bytes, or
   Broken with the failure. */
RunResult ReadBody(const Scenario& scenario, int status, const std::string& bytes, std::string failure)
{
    RunResult result;
    uint8_t outcome = 0;
    uint8_t lost = 0;
    uint8_t timedOut = 0;
    WireReader reader(bytes);
    // A negative status skips these checks, as its failure text came from the child's end.
    // Otherwise the fields are read in RunBody's order and the first mismatch stops the chain:
    // status 0 with no bytes fails at the first Get, so a bare exit is not taken for an outcome.
    if (status >= 0
        && (status > static_cast<int>(RunOutcome::Broken) || !reader.Get(outcome) || outcome != status
            || !reader.Get(result.ns) || !reader.Get(lost) || !reader.Get(timedOut) || !reader.GetText(result.at)
            || !reader.GetText(result.report)))
        failure = OneLine(scenario.path) + ": the device stopped with status " + std::to_string(status);
    // The failure text decides, not the status. A new result is built because the checks above may
    // have filled part of the first one.
    if (!failure.empty()) {
        RunResult broken;
        broken.outcome = RunOutcome::Broken;
        broken.report = failure + "\n";
        broken.deviceLost = true;
        broken.timedOut = status == CHILD_TIMED_OUT;
        return broken;
    }
    result.outcome = static_cast<RunOutcome>(outcome);
    result.deviceLost = lost != 0;
    result.timedOut = timedOut != 0;
    return result;
}

} // namespace

void PrintDeviceLine(std::string_view line)
{
    // The line is built whole and written with one call: "hi" comes out as "stdout| hi".
    const std::string text = DEVICE_STDOUT_MARK + OneLine(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    StopIfStdoutFailed();
}

int InFreshChild(const Scenario& scenario, double timeout, const std::function<int(std::string&)>& body,
    std::string& out, std::string& failure, const ChildMessages& messages, const DeviceLines& lines)
{
    // The error handler is left empty, so the child's stderr goes straight to the runner's.
    FreshChild child(scenario, timeout, false, {messages, lines ? lines : DeviceLines(PrintDeviceLine), {}});
    if (!child.Start(body)) {
        failure = child.Failure();
        return CHILD_LOST;
    }
    /* Read before waiting: a long output fills the pipe, and the child waits
       for it to be read. */
    std::vector<pollfd> watch;
    while (child.Running()) {
        // Watch appends, so the entries of the last round have to go first.
        watch.clear();
        child.Watch(watch);
        // Rounded up, since 0.4 ms cut to 0 would make poll return at once and the loop spin until
        // the deadline.
        const auto left
            = std::chrono::ceil<std::chrono::milliseconds>(child.Deadline() - FreshChild::Clock::now()).count();
        // A negative timeout would make poll wait without limit, so a deadline already passed
        // becomes 0. A wait above INT_MAX is cut, and the loop polls again.
        const int ready = poll(watch.data(), watch.size(), static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX)));
        // An interrupted poll and one that ran out of time both fall through: Running then looks
        // at the deadline again.
        if (ready < 0 && errno != EINTR)
            child.Fail(errno);
        else if (ready > 0)
            child.Read(watch);
    }
    return child.Finish(out, failure);
}

RunResult RunScenarioFresh(
    const Scenario& scenario, const RunOptions& options, RunObserver& observer, const DeviceLines& lines)
{
    std::string bytes;
    std::string failure;
    // Asked before the fork, so that the child relays only what this observer wants.
    const bool steps = observer.WantsSteps();
    const bool panels = observer.WantsPanels();
    // Capturing by reference holds because InFreshChild returns only after the child has ended.
    const ScenarioBody body = [&](RunObserver& relay) { return RunScenario(scenario, options, relay); };
    const int status = InFreshChild(
        scenario, options.timeout, [&](std::string& out) { return RunBody(body, steps, panels, out); }, bytes, failure,
        [&](char tag, std::string_view payload) { Relay(scenario, observer, tag, payload); }, lines);
    return ReadBody(scenario, status, bytes, failure);
}

// The handlers keep this, so the object must stay where it was built; FreshChild's deleted copy
// sees to that. The scenario is held by reference and must outlive the run.
RecordedRun::RecordedRun(
    const Scenario& scenario, double timeout, bool steps, bool panels, bool startsPrograms, ScenarioBody body)
    : m_scenario(scenario)
    , m_steps(steps)
    , m_panels(panels)
    , m_body(std::move(body))
    , m_child(scenario, timeout, startsPrograms,
          {[this](char tag, std::string_view payload) {
               m_words.push_back({Kind::Message, tag, std::string(payload)});
           },
              [this](std::string_view line) {
                  m_words.push_back({Kind::Line, 0, std::string(line)});
              },
              [this](std::string_view bytes) {
                  // Chunks of stderr that follow each other join into one word: "ab" then "cd" is
                  // kept as "abcd". A message or line between them starts a new word, which keeps
                  // the order.
                  if (!m_words.empty() && m_words.back().kind == Kind::Errors)
                      m_words.back().bytes.append(bytes);
                  else
                      m_words.push_back({Kind::Errors, 0, std::string(bytes)});
              }})
{ }

bool RecordedRun::Start()
{
    m_started = FreshChild::Clock::now();
    if (m_child.Start([this](std::string& out) { return RunBody(m_body, m_steps, m_panels, out); }))
        return true;
    // No child exists to reap, so the Broken result is made here and the owner need not call
    // Finish.
    m_result = ReadBody(m_scenario, CHILD_LOST, {}, m_child.Failure());
    m_done = true;
    return false;
}

void RecordedRun::Finish()
{
    std::string bytes;
    std::string failure;
    // A child still running is killed here, so the owner reads until Child().Running() is false
    // before calling Finish.
    const int status = m_child.Finish(bytes, failure);
    m_result = ReadBody(m_scenario, status, bytes, failure);
    // Set after ReadBody, whose result replaces the whole of m_result.
    m_result.seconds = std::chrono::duration<double>(FreshChild::Clock::now() - m_started).count();
    m_done = true;
}

// Leaves the words in place, so it can be repeated. Unlike InFreshChild it puts nothing in place
// of an empty lines, which would throw when called.
void RecordedRun::Replay(RunObserver& observer, const DeviceLines& lines) const
{
    for (const Word& word : m_words) {
        if (word.kind == Kind::Message) {
            Relay(m_scenario, observer, word.tag, word.bytes);
        } else if (word.kind == Kind::Line) {
            lines(word.bytes);
        } else {
            std::fflush(stdout); /* keep stdout and stderr in the order they happened */
            WriteAll(STDERR_FILENO, word.bytes);
        }
    }
}
