// Handing each event on to every observer, in order.
#include "scenario/run_observer.h"

bool RunObservers::WantsSteps() const
{
    for (const RunObserver* observer : m_list)
        if (observer->WantsSteps())
            return true;
    return false;
}

bool RunObservers::WantsPanels() const
{
    for (const RunObserver* observer : m_list)
        if (observer->WantsPanels())
            return true;
    return false;
}

void RunObservers::FileRefused(const std::string& path, const ScenarioFault& fault)
{
    for (RunObserver* observer : m_list)
        observer->FileRefused(path, fault);
}

void RunObservers::ScenarioStarted(const Scenario& scenario)
{
    for (RunObserver* observer : m_list)
        observer->ScenarioStarted(scenario);
}

void RunObservers::StepEnded(const Scenario& scenario, const StepEnd& end)
{
    for (RunObserver* observer : m_list)
        if (observer->WantsSteps())
            observer->StepEnded(scenario, end);
}

void RunObservers::StepFailed(const Scenario& scenario, uint32_t index, const std::string& failure)
{
    for (RunObserver* observer : m_list)
        if (observer->WantsSteps())
            observer->StepFailed(scenario, index, failure);
}

void RunObservers::WaitFailed(const Scenario& scenario, uint32_t index, const std::vector<SeenPanel>& seen, bool more)
{
    for (RunObserver* observer : m_list)
        if (observer->WantsSteps())
            observer->WaitFailed(scenario, index, seen, more);
}

void RunObservers::PanelChanged(const Scenario& scenario, const PanelView& panel, uint64_t ns)
{
    for (RunObserver* observer : m_list)
        if (observer->WantsPanels())
            observer->PanelChanged(scenario, panel, ns);
}

void RunObservers::SerialReceived(const Scenario& scenario, std::string_view bytes, uint64_t ns)
{
    for (RunObserver* observer : m_list)
        observer->SerialReceived(scenario, bytes, ns);
}

void RunObservers::ScenarioEnded(const Scenario& scenario, const RunResult& result)
{
    for (RunObserver* observer : m_list)
        observer->ScenarioEnded(scenario, result);
}

void RunObservers::ScenarioDeselected(const Scenario& scenario)
{
    for (RunObserver* observer : m_list)
        observer->ScenarioDeselected(scenario);
}

bool RunObservers::RunEnded()
{
    bool written = true;
    for (RunObserver* observer : m_list)
        written = observer->RunEnded() && written;
    return written;
}
