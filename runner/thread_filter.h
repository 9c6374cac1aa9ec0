// The seccomp filter of the fast start's firmware thread: the calls running a
// scenario needs (memory, the clock, files beyond the standard streams) pass;
// every other call, and any write to or close of stdin, stdout or stderr,
// raises SIGSYS in that thread alone.
#ifndef BRELLIX_RUNNER_THREAD_FILTER_H
#define BRELLIX_RUNNER_THREAD_FILTER_H

/** Filter the calling thread only; false when the system has no such
    filter (nothing is filtered then). */
bool FilterThisThread();

#endif
