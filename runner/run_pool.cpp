// One poll over every running child.
#include "runner/run_pool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

void RunPool::Queue(RecordedRun& run, bool first)
{
    if (first)
        m_waiting.push_front(&run);
    else
        m_waiting.push_back(&run);
}

void RunPool::FinishEnded()
{
    for (size_t i = 0; i < m_running.size();) {
        if (m_running[i]->Child().Running()) {
            ++i;
            continue;
        }
        m_running[i]->Finish();
        m_running.erase(m_running.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void RunPool::Step()
{
    while (m_running.size() < m_jobs && !m_waiting.empty()) {
        RecordedRun* run = m_waiting.front();
        m_waiting.pop_front();
        if (run->Start())
            m_running.push_back(run);
    }
    FinishEnded();
    if (m_running.empty())
        return;
    m_watch.clear();
    FreshChild::Clock::time_point deadline = FreshChild::Clock::time_point::max();
    for (RecordedRun* run : m_running) {
        run->Child().Watch(m_watch);
        deadline = std::min(deadline, run->Child().Deadline());
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - FreshChild::Clock::now()).count();
    const int ready = poll(m_watch.data(), m_watch.size(), static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX)));
    const int error = errno;
    for (RecordedRun* run : m_running) {
        if (ready < 0 && error != EINTR)
            run->Child().Fail(error);
        else if (ready > 0)
            run->Child().Read(m_watch);
    }
    FinishEnded();
}
