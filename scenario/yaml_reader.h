// The libyaml side of reading a scenario: events one at a time with their
// positions in the file, the first fault thrown as a ScenarioFault with its
// line and column, and how a value is named in a message. Knows YAML, not
// scenarios: the grammar (scenario_grammar.cpp) asks it for events.
#ifndef BRELLIX_SCENARIO_YAML_READER_H
#define BRELLIX_SCENARIO_YAML_READER_H

#include <yaml.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "scenario/scenario.h"

/* Leaves the reader at the first fault; caught where a scenario is loaded. */
struct FaultThrown {
    ScenarioFault fault;
};

[[noreturn]] void Fail(const yaml_mark_t& mark, std::string message);
[[noreturn]] void Fail(const yaml_event_t& event, std::string message);

/** A scalar's text. */
std::string_view Text(const yaml_event_t& event);
bool IsScalar(const yaml_event_t& event);
/** A plain scalar that YAML reads as null: `key:` with nothing, `~`, `null`. */
bool IsNull(const yaml_event_t& event);
/** How a faulty value is named in a message: "a list", "'abc'". */
std::string Describe(const yaml_event_t& event);
/** A scalar of volts, a decimal number 0 to 5.5, in mV; else fails with
    what (", not 'x'" added). */
uint16_t Millivolts(const yaml_event_t& value, const std::string& what);

/* libyaml's event stream, one event at a time; the previous event is freed
   when the next is read. A syntax fault, an alias or a file that cannot be
   read is thrown as FaultThrown. */
class EventReader {
public:
    explicit EventReader(const std::string& text);
    /** From an open regular file, read a piece at a time: the file is never
        held whole. path is read again only to place a fault of the reader. */
    EventReader(int fd, const std::string& path);
    ~EventReader();
    EventReader(const EventReader&) = delete;
    EventReader& operator=(const EventReader&) = delete;

    const yaml_event_t& Next();

private:
    void Release();
    [[noreturn]] void FailSyntax() const;
    static int ReadPiece(void* data, unsigned char* buffer, size_t size, size_t* got);

    const std::string* m_text = nullptr;
    const std::string* m_path = nullptr;
    int m_fd = -1;
    uint64_t m_read = 0;
    const char* m_readFailure = nullptr;
    yaml_parser_t m_parser;
    yaml_event_t m_event{};
    bool m_holding = false;
};

#endif
