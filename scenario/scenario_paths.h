// The PATH arguments of brellix-run as the scenario files to run: a file as
// it is, a folder as every *.yaml and *.yml below it, "-" as standard input.
#ifndef BRELLIX_SCENARIO_SCENARIO_PATHS_H
#define BRELLIX_SCENARIO_SCENARIO_PATHS_H

#include <cstdint>
#include <string>
#include <vector>

/** How standard input is named in messages and reports. */
inline constexpr char STDIN_NAME[] = "<stdin>";

/** The files that paths name, in order: a folder's scenario files sorted by
    path (byte order), recursively; any other path as it is, for reading it
    to report what is wrong with it. False with one line in error, naming
    the folder, for a folder with no scenario or that cannot be read. */
bool ExpandPaths(const std::vector<std::string>& paths, std::vector<std::string>& files, std::string& error);

/** All of standard input into bytes, refusing more than limit bytes. False
    with the reason in error, "cannot read: ...". */
bool ReadStandardInput(std::string& bytes, std::string& error, uint64_t limit);

#endif
