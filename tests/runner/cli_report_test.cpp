// What --report writes: a page that stays small for a large run, in one
// piece whatever happens to the run's files.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"

namespace {

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

TEST_F(Cli, AHundredScenariosOfTwentyStepsMakeAReportUnderTwoMegabytes)
{
    /* Every tenth scenario fails its last step, with its expected panel
       beside the one seen. */
    std::string files;
    for (int i = 0; i < 100; ++i) {
        std::string scenario = "name: walk " + std::to_string(i) + "\nversion: 1\nsteps:\n  - press: ok\n";
        for (int step = 1; step < 19; ++step)
            scenario += step % 2 == 1 ? "  - press: plus\n" : "  - delay: 300ms\n";
        scenario += i % 10 == 0 ? "  - expect-text: {row: 0, col: 5, text: \"Menu99\"}\n"
                                : "  - expect-text: {row: 0, col: 5, text: \"Menu05\"}\n";
        const std::string name = "walk" + std::to_string(100 + i) + ".yaml";
        Write(name, scenario);
        files += " " + name;
    }
    const Result result = Run("-q --report r.html" + files);
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string page = Slurp(m_dir + "/r.html");
    EXPECT_LT(page.size(), 2u << 20);
    EXPECT_EQ(Count(page, "<tr class=\"v-"), 100u);
    EXPECT_EQ(Count(page, "<tr class=\"step"), 2000u);
    EXPECT_EQ(Count(page, "<canvas "), 2000u + 10u); /* and the failed steps' expected panels */
    EXPECT_NE(page.find("90 passed, 10 failed, 0 errors, 0 deselected in "), std::string::npos);
}

TEST_F(Cli, AReportIsNeverHalfWritten)
{
    /* a report that cannot be written at the end leaves the old file, and
       the run says so with status 2 */
    Write("w.yaml", WELCOME);
    Write("r.html", "old\n");
    const Result full = Shell("trap \"\" XFSZ; ulimit -f 8 && \"$RUN\" -q --report r.html w.yaml");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.out, "1 passed, 0 failed\n");
    EXPECT_EQ(full.err, "brellix-run: cannot write r.html: File too large\n");
    EXPECT_EQ(Slurp(m_dir + "/r.html"), "old\n");
    /* its folder is made when missing */
    EXPECT_EQ(Run("-q --report out/today/r.html w.yaml").status, 0);
    EXPECT_EQ(Slurp(m_dir + "/out/today/r.html").substr(0, 15), "<!DOCTYPE html>");
}

} // namespace
