// brellix-run's screenshots: saved, compared, shown when they differ, and
// the only thing that loads Qt.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"

namespace {

TEST_F(Cli, ScreenshotsAreSavedComparedAndShownWhenTheyDiffer)
{
    const std::string head = "version: 1\nsteps:\n";
    Write("save.yaml", "name: save\n" + head + "  - take-screenshot: {save-to: shots/new/welcome.png}\n");
    Write("same.yaml", "name: same\n" + head + "  - take-screenshot: {compare-with: shots/new/welcome.png}\n");
    Write("differs.yaml",
        "name: differs\n" + head + "  - press: ok\n" + "  - take-screenshot: {compare-with: shots/new/welcome.png}\n");
    ASSERT_EQ(Run("save.yaml").status, 0) << "folders are made as needed";

    const Result differs = Run("differs.yaml");
    EXPECT_EQ(differs.status, 1);
    EXPECT_EQ(differs.out.rfind("differs.yaml:5: take-screenshot failed at t=0.000s\n", 0), 0u) << differs.out;
    EXPECT_NE(differs.out.find(" pixels differ from shots/new/welcome.png; the actual image is "
                               "shots/new/welcome.actual.png\nFAIL differs\n"),
        std::string::npos)
        << differs.out;
    EXPECT_TRUE(Exists("shots/new/welcome.actual.png"));

    const Result same = Run("same.yaml");
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "PASS same\n");
    EXPECT_FALSE(Exists("shots/new/welcome.actual.png")) << "a stale actual image is removed";

    Write("shots/new/welcome.png", "not an image");
    const Result unreadable = Run("same.yaml");
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.out,
        "same.yaml:4: take-screenshot failed at t=0.000s\n"
        "cannot read shots/new/welcome.png as a PNG image\nFAIL same\n");
}

TEST_F(Cli, QtIsLoadedOnlyByAScreenshot)
{
    Write("plain.yaml", WELCOME);
    Write("shot.yaml", "name: s\nversion: 1\nsteps:\n  - take-screenshot: {save-to: shot.png}\n");
    const Result plain = Run("plain.yaml", "LD_DEBUG=files");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err.find("libQt6"), std::string::npos);
    const Result shot = Run("shot.yaml", "LD_DEBUG=files");
    EXPECT_EQ(shot.status, 0);
    EXPECT_NE(shot.err.find("libQt6Gui"), std::string::npos) << "the check itself sees no libraries";
}

} // namespace
