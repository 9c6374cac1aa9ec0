// A child process forked from the runner to run one scenario: the child's
// own set-up (a process group of its own, ended with the runner, no new
// processes where a firmware runs), the pipes it speaks on (framed messages,
// the firmware's stdout as lines and, when asked, its stderr), reading them
// beside other children, its time limit and how it ended. Any number of
// children may run at once; a runner ended by a signal takes all of them
// with it.
#ifndef BRELLIX_RUNNER_FRESH_CHILD_H
#define BRELLIX_RUNNER_FRESH_CHILD_H

#include <poll.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/scenario.h"

/** Each line the firmware printed, in the parent, as it arrives. */
using DeviceLines = std::function<void(std::string_view line)>;

/** Each message a child's body sends (SendToParent), in the parent, as it
    arrives. */
using ChildMessages = std::function<void(char tag, std::string_view payload)>;

/** What the child wrote on stderr, in the parent, as it arrives. */
using ChildErrors = std::function<void(std::string_view bytes)>;

/** What a child's end returns for a child that did not end normally, and for
    one stopped at its time limit. */
constexpr int CHILD_LOST = -1;
constexpr int CHILD_TIMED_OUT = -2;

/** The most children that run at once. */
constexpr uint32_t FRESH_CHILDREN_MAX = 256;

/** How a child is heard: its messages, the firmware's lines, and its stderr
    (when errors is set; else the child writes to the runner's). */
struct ChildHearing {
    ChildMessages messages;
    DeviceLines lines;
    ChildErrors errors;
};

class FreshChild {
public:
    using Clock = std::chrono::steady_clock;

    /** A child for scenario, stopped after timeout seconds of real time;
        startsPrograms: its body starts programs (a chip host), so it is not
        kept from making processes. */
    FreshChild(const Scenario& scenario, double timeout, bool startsPrograms, ChildHearing hearing);
    FreshChild(const FreshChild&) = delete;
    FreshChild& operator=(const FreshChild&) = delete;
    /** A child still running is killed and reaped. */
    ~FreshChild();

    /** Fork and run body in the child; false, with the line in Failure(),
        when no child could be started. */
    bool Start(const std::function<int(std::string&)>& body);
    /** Its pipes still open, appended to watch for poll. */
    void Watch(std::vector<pollfd>& watch);
    /** After poll on watch: read what its entries say is ready. */
    void Read(const std::vector<pollfd>& watch);
    /** Stop reading it: poll itself failed with error. */
    void Fail(int error);
    /** Whether it may still speak: a pipe open, the deadline not reached. */
    bool Running();
    Clock::time_point Deadline() const { return m_deadline; }
    /** Reap it (killed first if still running): the body's status with its
        bytes in out, or CHILD_LOST or CHILD_TIMED_OUT with one line in
        failure, such as "a.yaml: the device stopped on signal 11
        (Segmentation fault)". */
    int Finish(std::string& out, std::string& failure);
    const std::string& Failure() const { return m_failure; }

private:
    enum class Ended : uint8_t { Running, Closed, TimedOut, Failed };
    enum Pipe : uint8_t { PIPE_ERRORS, PIPE_LINES, PIPE_MESSAGES, PIPE_COUNT };

    void ReadPipe(Pipe pipe);
    void TakeMessages();
    void AddLineBytes(const char* bytes, size_t size);
    void EndLines();
    std::string TimeoutLine() const;
    void Kill();

    const Scenario& m_scenario;
    double m_timeout;
    bool m_startsPrograms;
    ChildHearing m_hearing;
    Clock::time_point m_deadline;
    pid_t m_pid = -1;
    int m_fds[PIPE_COUNT] = {-1, -1, -1};
    size_t m_watchAt[PIPE_COUNT] = {};
    std::atomic<uint32_t>* m_note = nullptr; /* the step the child is in, shared with it */
    std::string m_pending;                   /* message bytes read past the last whole message */
    std::string m_line;                      /* the firmware's line so far */
    std::string m_result;                    /* the result message's payload */
    bool m_resulted = false;
    Ended m_ended = Ended::Running;
    int m_readError = 0;
    std::string m_failure;
};

/** In a child's body: a message to the parent, after what the firmware has
    printed so far. False when it could not be sent. */
bool SendToParent(char tag, std::string_view payload);

#endif
