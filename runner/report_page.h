// The report page's fixed parts: its head and style, the filter by verdict
// (checkboxes and style alone, no script), and at its end the tables its script draws
// panels with (the character ROM of the run, the classic look's code page,
// the colours and geometry of both looks, the glyph RAMs the panels showed),
// all written from the C++ tables, and the script. Nothing is fetched: a
// content policy in the page forbids it.
#ifndef BRELLIX_RUNNER_REPORT_PAGE_H
#define BRELLIX_RUNNER_REPORT_PAGE_H

#include <cstddef>
#include <string>

#include "runner/report_panels.h"
#include "runner/run_glass.h"

/** The page up to the filter, titled title (markup already). */
std::string ReportPageHead(const std::string& title);

/** The filter by verdict: a checkbox per verdict (passed, failed, errors,
    deselected: counts), each hiding the rows and scenarios of its verdict
    when cleared. */
std::string ReportFilter(const size_t (&counts)[4]);

/** The tables and the script, then the page's end. */
std::string ReportPageTail(const RunGlass& glass, const GlyphRams& glyphs);

#endif
