// The JUnit XML report of a run, in the form CI servers read: one
// testsuite of one testcase per scenario file run.
#ifndef BRELLIX_RUNNER_JUNIT_REPORT_H
#define BRELLIX_RUNNER_JUNIT_REPORT_H

#include <string>
#include <vector>

class JunitReport {
public:
    enum class Verdict { Passed, Failed, Error };

    /** A scenario file's result: name the scenario's (or the file's, when it
        has none), file as named on the command line, seconds it took,
        message the first line of what went wrong and detail the rest. */
    void Add(const std::string& name, const std::string& file, double seconds, Verdict verdict,
        const std::string& message = "", const std::string& detail = "");
    /** What the last case's firmware sent on its serial port, as its
        system-out. */
    void SystemOut(const std::string& text);

    /** The whole report as XML text. */
    std::string Xml() const;

    /** Write the report to path whole or not at all, making its folder if
        missing. False with one line in error. */
    bool Write(const std::string& path, std::string& error) const;

private:
    struct Case {
        std::string name;
        std::string classname;
        double seconds;
        Verdict verdict;
        std::string message;
        std::string detail;
        std::string out; /* system-out */
    };
    std::vector<Case> m_cases;
};

/** Text fit for XML and HTML, in an element or (attribute) an attribute's
    quotes: & < > " escaped, line breaks kept, and each line first made one
    as OneLine does, so nothing XML 1.0 cannot hold remains. */
std::string MarkupText(const std::string& text, bool attribute = false);

/** "tests/scenarios/p2.yaml" as a JUnit classname: "tests.scenarios.p2". */
std::string ClassnameOf(const std::string& file);

#endif
