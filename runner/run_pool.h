// Recorded runs, a given number at a time: their children read side by side
// in one poll, each reaped as soon as it ends or passes its time limit, the
// next waiting run started in its place.
#ifndef BRELLIX_RUNNER_RUN_POOL_H
#define BRELLIX_RUNNER_RUN_POOL_H

#include <cstddef>
#include <deque>
#include <vector>

#include "runner/fresh_start.h"

class RunPool {
public:
    /** jobs: how many run at once, at least 1. */
    explicit RunPool(size_t jobs)
        : m_jobs(jobs)
    { }

    /** Start run once a place is free; first: before those waiting. The run
        outlives its time in the pool. */
    void Queue(RecordedRun& run, bool first = false);
    /** Start what fits, wait until a running child speaks, ends or reaches
        its time limit, and finish the runs that are over. Returns at once
        when nothing runs or waits. */
    void Step();
    /** How many are queued and not yet started. */
    size_t Waiting() const { return m_waiting.size(); }

private:
    void FinishEnded();

    size_t m_jobs;
    std::deque<RecordedRun*> m_waiting;
    std::vector<RecordedRun*> m_running;
    std::vector<pollfd> m_watch;
};

#endif
