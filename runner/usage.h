// The runner's --help text.
#ifndef BRELLIX_RUNNER_USAGE_H
#define BRELLIX_RUNNER_USAGE_H

/** The usage lines, naming the program as it was started, then what every
    mode and option does, on stdout. */
void PrintUsage();

#endif
