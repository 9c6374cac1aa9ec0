// The scenario grammar: a scenario's keys, steps and values read from the
// events of yaml_reader.h into a Scenario, every value checked as it is
// read (keys, durations, cells, screenshot paths, the bound on virtual
// time). Throws the first fault as FaultThrown; loading (scenario_load.cpp)
// catches it.
#ifndef BRELLIX_SCENARIO_SCENARIO_GRAMMAR_H
#define BRELLIX_SCENARIO_SCENARIO_GRAMMAR_H

#include <cstdint>
#include <string>

#include "scenario/scenario.h"

/** The scenario in text. */
void ReadScenarioText(const std::string& text, Scenario& scenario);
/** The scenario in the open regular file fd of size bytes, named path. */
void ReadScenarioFile(int fd, const std::string& path, uint64_t size, Scenario& scenario);

#endif
