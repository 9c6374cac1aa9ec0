// A fork per scenario file: cheaper than a new process (nothing is loaded or
// linked again) and the only way to reset a firmware's statics that the
// runner knows nothing about.
#include "fresh_start.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

RunOutcome RunScenarioFresh(const Scenario& scenario, bool trace)
{
    /* Whatever is buffered would otherwise be written twice, once by each. */
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(
            stderr, "%s: cannot start a fresh device for it: %s\n", scenario.path.c_str(), std::strerror(errno));
        return RunOutcome::Broken;
    }
    if (pid == 0) {
        RunOutcome outcome = RunScenario(scenario, trace);
        if (std::fflush(stdout) != 0)
            outcome = RunOutcome::Broken;
        std::fflush(stderr);
        _exit(static_cast<int>(outcome)); /* no exit handlers: they are the parent's */
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "%s: lost the device running it: %s\n", scenario.path.c_str(), std::strerror(errno));
            return RunOutcome::Broken;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) <= static_cast<int>(RunOutcome::Broken))
        return static_cast<RunOutcome>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "%s: the device stopped on signal %d (%s)\n", scenario.path.c_str(), WTERMSIG(status),
            strsignal(WTERMSIG(status)));
    else
        std::fprintf(stderr, "%s: the device stopped with status %d\n", scenario.path.c_str(), WEXITSTATUS(status));
    return RunOutcome::Broken;
}
