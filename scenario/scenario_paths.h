// The PATH arguments of brellix-run as the scenario files to run: a file as
// it is, a folder as every *.yaml and *.yml below it, "-" as standard input.
#ifndef BRELLIX_SCENARIO_SCENARIO_PATHS_H
#define BRELLIX_SCENARIO_SCENARIO_PATHS_H

#include <cstddef>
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

/** Where path (a file the run writes, named as the run sees it) goes under
    the folder artifacts: the same path below it, so nothing lands outside
    it and no two paths meet. Names from "_" on are its own: ".." is "_up",
    the root of an absolute path "_root", and a name that starts with "_"
    has one more in front. */
std::string ArtifactPath(const std::string& artifacts, const std::string& path);

/** Where a failed scenario's artifact goes under artifacts: its file's path
    with suffix added ("s/a.yaml.trace"), or for the stdinIndex-th reading
    of standard input "_stdin.trace", then "_stdin-2.trace" and on. */
std::string ArtifactPathOf(
    const std::string& artifacts, const std::string& scenarioPath, size_t stdinIndex, const std::string& suffix);

/** ArtifactPathOf for the trace, ".trace". */
inline std::string TraceArtifactPath(const std::string& artifacts, const std::string& scenarioPath, size_t stdinIndex)
{
    return ArtifactPathOf(artifacts, scenarioPath, stdinIndex, ".trace");
}

/** All of standard input into bytes, refusing more than limit bytes. False
    with the reason in error, "cannot read: ...". */
bool ReadStandardInput(std::string& bytes, std::string& error, uint64_t limit);

#endif
