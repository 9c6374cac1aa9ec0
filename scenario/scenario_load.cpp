// Loading a scenario: the file (or standard input) opened and checked, its
// path noted so no run writes over it, the grammar run on it and its first
// fault caught and kept; and a fault formatted as path:line:col.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "scenario/cell_text.h"
#include "scenario/file_io.h"
#include "scenario/scenario.h"
#include "scenario/scenario_grammar.h"
#include "scenario/scenario_paths.h"
#include "scenario/yaml_reader.h"

std::string FormatFault(const std::string& path, const ScenarioFault& fault)
{
    /* Names and values come from the file: none may reach the terminal raw. */
    if (fault.line == 0)
        return OneLine(path + ": " + fault.message);
    return OneLine(path + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.col) + ": " + fault.message);
}

namespace {

ScenarioBoard EngineBoardOf(const LcdGeometry& geometry)
{
    ScenarioBoard board = EngineBoard();
    board.geometry = geometry;
    return board;
}

} // namespace

bool ParseScenario(const std::string& text, Scenario& scenario, ScenarioFault& fault, const LcdGeometry& geometry)
{
    return ParseScenario(text, scenario, fault, EngineBoardOf(geometry));
}

bool LoadScenario(const std::string& path, Scenario& scenario, ScenarioFault& fault, const LcdGeometry& geometry)
{
    return LoadScenario(path, scenario, fault, EngineBoardOf(geometry));
}

bool ParseScenario(const std::string& text, Scenario& scenario, ScenarioFault& fault, const ScenarioBoard& board)
{
    scenario.board = board;
    scenario.geometry = board.geometry;
    try {
        ReadScenarioText(text, scenario);
        return true;
    } catch (const FaultThrown& thrown) {
        fault = thrown.fault;
    } catch (const std::bad_alloc&) {
        fault = {0, 0, "out of memory"};
    }
    return false;
}

bool LoadScenario(const std::string& path, Scenario& scenario, ScenarioFault& fault, const ScenarioBoard& board)
{
    scenario.path = path == "-" ? STDIN_NAME : path;
    scenario.board = board;
    scenario.geometry = board.geometry;
    std::string text;
    std::string error;
    if (path != "-") {
        /* A regular file of bounded size is parsed as it is read; anything
           else is left to ReadRegularFile, which says what is wrong. */
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info { };
        if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
            && static_cast<uint64_t>(info.st_size) <= FILE_SIZE_MAX) {
            NoteInputFile(fd); /* never to be written over */
            bool parsed = false;
            try {
                ReadScenarioFile(fd, path, static_cast<uint64_t>(info.st_size), scenario);
                parsed = true;
            } catch (const FaultThrown& thrown) {
                fault = thrown.fault;
            } catch (const std::bad_alloc&) {
                fault = {0, 0, "out of memory"};
            }
            close(fd);
            return parsed;
        }
        if (fd >= 0)
            close(fd);
    }
    if (path == "-" ? !ReadStandardInput(text, error, FILE_SIZE_MAX) : !ReadRegularFile(path, text, error)) {
        fault = {0, 0, error};
        return false;
    }
    return ParseScenario(text, scenario, fault, board);
}
