// --report FILE.html: one page for the whole run, readable offline. A
// summary and a row per scenario file, then each scenario's steps in order
// with their times and the panel after each, drawn in the run's look; a
// failed step beside what it expected, the differing cells marked; what a
// failed wait saw; screenshots and their golden images inline. Failed
// scenarios open, passed ones folded, a filter by verdict. Written whole at
// the end of the run, as every report is.
#ifndef BRELLIX_RUNNER_HTML_REPORT_H
#define BRELLIX_RUNNER_HTML_REPORT_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/report_panels.h"
#include "runner/run_glass.h"
#include "scenario/run_observer.h"

class HtmlReport : public RunObserver {
public:
    /** A report to path of a run shown as glass says; artifacts as
        --artifacts gave it, where failed comparisons leave their images. */
    HtmlReport(std::string path, const RunGlass& glass, std::string artifacts);

    bool WantsSteps() const override { return true; }
    void FileRefused(const std::string& path, const ScenarioFault& fault) override;
    void ScenarioStarted(const Scenario& scenario) override;
    void StepEnded(const Scenario& scenario, const StepEnd& end) override;
    void StepFailed(const Scenario& scenario, uint32_t index, const std::string& failure) override;
    void WaitFailed(const Scenario& scenario, uint32_t index, const std::vector<SeenPanel>& seen, bool more) override;
    void ScenarioEnded(const Scenario& scenario, const RunResult& result) override;
    void ScenarioDeselected(const Scenario& scenario) override;
    bool RunEnded() override;

    /** What a chip firmware sent on its serial line during the scenario
        under way, shown under its steps: the hook for the chip's serial
        event. */
    void SerialReceived(const Scenario& scenario, std::string_view bytes);

private:
    struct StepRecord {
        StepEnd end;
        std::string failure;
        std::vector<SeenPanel> seen;
        bool seenMore = false;
    };

    /** The rows of a step: its panel, what it expected, what it saw. */
    std::string StepRows(const Scenario& scenario, const StepRecord& record);
    /** A screenshot step's images, read back from where the run left them. */
    std::string ShotImages(const Scenario& scenario, const Step& step, bool failed) const;
    void AddRow(const char* verdict, const std::string& cells);

    std::string m_path;
    RunGlass m_glass;
    std::string m_artifacts;
    std::chrono::steady_clock::time_point m_start;
    GlyphRams m_glyphs;
    std::vector<StepRecord> m_steps; /* of the scenario under way */
    std::string m_serial;            /* ... and what its chip sent */
    std::string m_rows;              /* the table of files */
    std::string m_sections;          /* the scenarios, each whole once ended */
    size_t m_scenarios = 0;
    size_t m_passed = 0;
    size_t m_failed = 0;
    size_t m_errors = 0;
    size_t m_deselected = 0;
};

#endif
