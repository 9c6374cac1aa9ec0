// XML by hand: the form is small and fixed, and every text is escaped, with
// what XML 1.0 cannot hold at all (control bytes, broken UTF-8, U+FFFE and
// U+FFFF) written out as \xNN or \uFFFE first.
#include "runner/junit_report.h"

#include <cerrno>
#include <cstdio>

#include "scenario/cell_text.h"
#include "scenario/file_io.h"

/* In an attribute a line break is &#10;, which a parser keeps where it
   would make a raw one a space. */
std::string MarkupText(const std::string& text, bool attribute)
{
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        for (const char c : OneLine(std::string_view(text).substr(start, end - start))) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
            }
        }
        if (end == text.size())
            break;
        out += attribute ? "&#10;" : "\n";
        start = end + 1;
    }
    return out;
}

namespace {

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

} // namespace

void JunitReport::Add(const std::string& name, const std::string& file, double seconds, Verdict verdict,
    const std::string& message, const std::string& detail)
{
    m_cases.push_back({name, ClassnameOf(file), seconds, verdict, message, detail, {}});
}

void JunitReport::SystemOut(const std::string& text)
{
    if (!m_cases.empty())
        m_cases.back().out = text;
}

std::string JunitReport::Xml() const
{
    size_t failures = 0;
    size_t errors = 0;
    double total = 0;
    for (const Case& c : m_cases) {
        failures += c.verdict == Verdict::Failed ? 1 : 0;
        errors += c.verdict == Verdict::Error ? 1 : 0;
        total += c.seconds;
    }
    const std::string counts = " tests=\"" + std::to_string(m_cases.size()) + "\" failures=\""
        + std::to_string(failures) + "\" errors=\"" + std::to_string(errors) + "\" time=\"" + Seconds(total) + "\"";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string program = MarkupText(program_invocation_short_name);
    xml += "<testsuites name=\"" + program + "\"" + counts + ">\n";
    xml += "  <testsuite name=\"" + program + "\"" + counts + " skipped=\"0\">\n";
    for (const Case& c : m_cases) {
        xml += "    <testcase name=\"" + MarkupText(c.name) + "\" classname=\"" + MarkupText(c.classname) + "\" time=\""
            + Seconds(c.seconds) + "\"";
        const std::string out
            = c.out.empty() ? std::string() : "      <system-out>" + MarkupText(c.out) + "</system-out>\n";
        if (c.verdict == Verdict::Passed) {
            xml += out.empty() ? "/>\n" : ">\n" + out + "    </testcase>\n";
            continue;
        }
        const char* element = c.verdict == Verdict::Failed ? "failure" : "error";
        xml += ">\n      <" + std::string(element) + " message=\"" + MarkupText(c.message, true) + "\">"
            + MarkupText(c.message + "\n" + c.detail) + "</" + element + ">\n" + out + "    </testcase>\n";
    }
    xml += "  </testsuite>\n</testsuites>\n";
    return xml;
}

bool JunitReport::Write(const std::string& path, std::string& error) const
{
    /* A report is made again by the next run: it must never be cut short,
       but need not outlive a power loss at the price of a sync. */
    return WriteIntoFolder(path, Xml(), error, FileSync::NoSync);
}

std::string ClassnameOf(const std::string& file)
{
    std::string name = file;
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot != 0)
        name.erase(dot);
    size_t from = 0; /* no leading dot: "/abs/p2" is "abs.p2", "./p2" is "p2" */
    while (name.compare(from, 1, "/") == 0 || name.compare(from, 2, "./") == 0)
        from += name[from] == '/' ? size_t{1} : size_t{2};
    name.erase(0, from);
    for (char& c : name)
        if (c == '/')
            c = '.';
    return name;
}
