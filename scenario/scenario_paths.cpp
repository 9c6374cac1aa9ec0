// Scenario files below folders, found without following links to folders,
// so a link cycle cannot make the list endless.
#include "scenario/scenario_paths.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "scenario/file_io.h"

namespace {

bool IsScenarioFile(const std::filesystem::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".yaml" || extension == ".yml";
}

bool AddFolder(const std::string& folder, std::vector<std::string>& files, std::string& error)
{
    std::vector<std::string> found;
    std::error_code failure;
    std::filesystem::recursive_directory_iterator it(folder, failure);
    for (; !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure)) {
        std::error_code ignored; /* a dangling link is no scenario */
        if (IsScenarioFile(it->path()) && it->is_regular_file(ignored))
            found.push_back(it->path().string());
    }
    if (failure) {
        error = folder + ": cannot read the folder: " + failure.message();
        return false;
    }
    if (found.empty()) {
        error = folder + ": no scenario (*.yaml, *.yml) in this folder";
        return false;
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

} // namespace

bool ExpandPaths(const std::vector<std::string>& paths, std::vector<std::string>& files, std::string& error)
{
    files.clear();
    for (const std::string& path : paths) {
        std::error_code failure; /* a path that is no folder is read as a file, which says what is wrong */
        if (path != "-" && std::filesystem::is_directory(path, failure)) {
            if (!AddFolder(path, files, error))
                return false;
        } else {
            files.push_back(path);
        }
    }
    return true;
}

bool ReadStandardInput(std::string& bytes, std::string& error, uint64_t limit)
{
    bytes.clear();
    NoteInputFile(STDIN_FILENO); /* a file given as standard input is never written over */
    return ReadToEnd(STDIN_FILENO, bytes, error, limit);
}

std::string ArtifactPath(const std::string& artifacts, const std::string& path)
{
    const std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
    std::filesystem::path mirrored(artifacts);
    if (normal.has_root_directory())
        mirrored /= "_root";
    for (const std::filesystem::path& part : normal.relative_path()) {
        const std::string name = part.string();
        if (name == "..")
            mirrored /= "_up";
        else if (name[0] == '_')
            mirrored /= "_" + name; /* names from "_" on are this function's own */
        else if (name != ".")
            mirrored /= part;
    }
    return mirrored.string();
}

std::string ArtifactPathOf(
    const std::string& artifacts, const std::string& scenarioPath, size_t stdinIndex, const std::string& suffix)
{
    if (scenarioPath != STDIN_NAME)
        return ArtifactPath(artifacts, scenarioPath + suffix);
    const std::string name = stdinIndex <= 1 ? "_stdin" : "_stdin-" + std::to_string(stdinIndex);
    return (std::filesystem::path(artifacts) / (name + suffix)).string();
}
