// libyaml's events with their positions, and the faults placed on them.
#include "scenario/yaml_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "scenario/cell_text.h"
#include "scenario/file_io.h"

namespace {

/* An anchor's name, quoted only when it has to be cut. */
std::string AnchorName(std::string_view name)
{
    return name.size() <= 40 ? std::string(name) : Quoted(name);
}

/* The length of the line break at text[i], 0 for none, as libyaml counts
   lines: CR LF, CR, LF, NEL (U+0085), LS and PS (U+2028, U+2029). */
size_t BreakAt(const std::string& text, size_t i)
{
    // The caller keeps i below the text's size, so rest holds at least one byte and rest[0] is
    // there to read.
    const std::string_view rest = std::string_view(text).substr(i);
    // Tried before the lone CR, or one CR LF would count as two lines.
    if (rest.substr(0, 2) == "\r\n")
        return 2;
    if (rest[0] == '\r' || rest[0] == '\n')
        return 1;
    if (rest.substr(0, 2) == "\xC2\x85")
        return 2;
    if (rest.substr(0, 3) == "\xE2\x80\xA8" || rest.substr(0, 3) == "\xE2\x80\xA9")
        return 3;
    return 0;
}

/* The line and column of a byte offset, for faults of libyaml's reader,
   which gives only the offset. */
yaml_mark_t MarkAt(const std::string& text, size_t offset)
{
    yaml_mark_t mark{};
    for (size_t i = 0; i < offset && i < text.size();) {
        const size_t lineBreak = BreakAt(text, i);
        if (lineBreak != 0) {
            ++mark.line;
            mark.column = 0;
            i += lineBreak;
            continue;
        }
        // UTF-8 continuation bytes (10xxxxxx) add no column, so a two-byte letter counts once.
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80)
            ++mark.column;
        ++i;
    }
    return mark;
}

} // namespace

void Fail(const yaml_mark_t& mark, std::string message)
{
    throw FaultThrown{
        {static_cast<uint32_t>(mark.line + 1), static_cast<uint32_t>(mark.column + 1), std::move(message)}};
}

void Fail(const yaml_event_t& event, std::string message)
{
    Fail(event.start_mark, std::move(message));
}

std::string_view Text(const yaml_event_t& event)
{
    // A view into the event's own memory: it dies with the event, at the reader's next Next. Only
    // a scalar event has these fields.
    return {reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length};
}

bool IsScalar(const yaml_event_t& event)
{
    return event.type == YAML_SCALAR_EVENT;
}

bool IsNull(const yaml_event_t& event)
{
    // A quoted 'null' or '' is text, so only the plain style can be null.
    if (!IsScalar(event) || event.data.scalar.style != YAML_PLAIN_SCALAR_STYLE)
        return false;
    const std::string_view text = Text(event);
    return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

uint16_t Millivolts(const yaml_event_t& value, const std::string& what)
{
    const std::string text = IsScalar(value) ? std::string(Text(value)) : std::string();
    char* end = nullptr;
    // strtod alone would also take leading blanks, a sign, "inf" or "nan"; the first character
    // rules these out.
    const bool number = !text.empty() && (text[0] == '.' || (text[0] >= '0' && text[0] <= '9'));
    const double volts = number ? std::strtod(text.c_str(), &end) : -1;
    // Text left over after the number, as in "3.3V", fails here, and so does a lone ".", of which
    // strtod takes nothing.
    if (!number || end == nullptr || *end != '\0' || !(volts >= 0 && volts <= 5.5))
        Fail(value, what + ", not " + Describe(value));
    // Rounded, since a product such as 3.3 * 1000 may land just under the whole number. The
    // largest result, 5500, fits 16 bits.
    return static_cast<uint16_t>(std::lround(volts * 1000));
}

std::string Describe(const yaml_event_t& event)
{
    switch (event.type) {
    case YAML_SEQUENCE_START_EVENT:
        return "a list";
    case YAML_MAPPING_START_EVENT:
        return "a map";
    case YAML_SCALAR_EVENT:
        if (IsNull(event))
            return "an empty value";
        return Quoted(Text(event));
    default:
        return "nothing";
    }
}

// The text is not copied: it must outlive the reader, which parses from it and places faults in
// it.
EventReader::EventReader(const std::string& text)
    : m_text(&text)
{
    yaml_parser_initialize(&m_parser);
    yaml_parser_set_input_string(&m_parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

EventReader::EventReader(int fd, const std::string& path)
    : m_path(&path)
    , m_fd(fd)
{
    yaml_parser_initialize(&m_parser);
    // libyaml keeps this pointer for ReadPiece, so the reader must stay where it was built. The
    // descriptor remains the caller's to close.
    yaml_parser_set_input(&m_parser, ReadPiece, this);
}

EventReader::~EventReader()
{
    Release();
    yaml_parser_delete(&m_parser);
}

const yaml_event_t& EventReader::Next()
{
    // The parser overwrites m_event, so the old one is freed first. If the parse then fails,
    // m_holding is already false and nothing is freed twice.
    Release();
    if (yaml_parser_parse(&m_parser, &m_event) == 0)
        FailSyntax();
    // Set before the alias check throws, so that the alias event is still freed by the destructor.
    m_holding = true;
    if (m_event.type == YAML_ALIAS_EVENT)
        Fail(m_event,
            "aliases (*" + AnchorName(reinterpret_cast<const char*>(m_event.data.alias.anchor))
                + ") are not supported in scenarios: write the value out");
    return m_event;
}

void EventReader::Release()
{
    if (m_holding)
        yaml_event_delete(&m_event);
    m_holding = false;
}

void EventReader::FailSyntax() const
{
    if (m_parser.error == YAML_MEMORY_ERROR) /* of the run, not of the text: no position */
        throw FaultThrown{{0, 0, "out of memory"}};
    const std::string problem = m_parser.problem != nullptr ? m_parser.problem : "unreadable YAML";
    // Must come before the reader-error branch: a failed ReadPiece also reaches libyaml as a
    // reader error, and would be reported as bad syntax.
    if (m_readFailure != nullptr)
        throw FaultThrown{{0, 0, m_readFailure}}; /* no position: the file, not its text */
    if (m_parser.error == YAML_READER_ERROR) {
        std::string text;
        std::string ignored; /* unreadable now: the fault is placed at the start */
        if (m_text == nullptr)
            ReadRegularFile(*m_path, text, ignored);
        Fail(MarkAt(m_text != nullptr ? *m_text : text, m_parser.problem_offset), "YAML syntax error: " + problem);
    }
    std::string message = "YAML syntax error: " + problem;
    if (m_parser.context != nullptr)
        message += " (" + std::string(m_parser.context) + " at line " + std::to_string(m_parser.context_mark.line + 1)
            + ")";
    Fail(m_parser.problem_mark, message);
}

int EventReader::ReadPiece(void* data, unsigned char* buffer, size_t size, size_t* got)
{
    auto* self = static_cast<EventReader*>(data);
    ssize_t n = -1;
    do
        n = read(self->m_fd, buffer, size);
    while (n < 0 && errno == EINTR);
    // Called from libyaml's C code, so a failure is noted and 0 returned instead of throwing;
    // FailSyntax throws it once the parser has given up.
    if (n < 0) {
        self->m_readFailure = "cannot read the file";
        return 0;
    }
    self->m_read += static_cast<uint64_t>(n);
    if (self->m_read > FILE_SIZE_MAX) { /* it grew while being read */
        self->m_readFailure = "cannot read: it grew past 256 MiB while being read";
        return 0;
    }
    *got = static_cast<size_t>(n);
    // At the end of the file n is 0, and success with no bytes is how libyaml learns that the
    // input is over.
    return 1;
}
