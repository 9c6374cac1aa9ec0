// brellix-run's screenshots: saved, compared, shown when they differ, the
// only thing that loads Qt, and written whole or not at all.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "scenario/screenshot.h"

namespace {

// The four runs build on each other. The save makes the golden image, the differing run leaves
// welcome.actual.png beside it, the matching run removes that file, and last the golden image is
// spoilt. Moving one of them changes what the later checks find.
TEST_F(Cli, ScreenshotsAreSavedComparedAndShownWhenTheyDiffer)
{
    const std::string head = "version: 1\nsteps:\n";
    Write("save.yaml", "name: save\n" + head + "  - take-screenshot: {save-to: shots/new/welcome.png}\n");
    Write("same.yaml", "name: same\n" + head + "  - take-screenshot: {compare-with: shots/new/welcome.png}\n");
    Write("differs.yaml",
        "name: differs\n" + head + "  - press: ok\n" + "  - take-screenshot: {compare-with: shots/new/welcome.png}\n");
    // Nothing creates shots/new before this run, so the save has to. It is an ASSERT because the
    // runs below have no golden image without it.
    ASSERT_EQ(Run("save.yaml").status, 0) << "folders are made as needed";

    const Result differs = Run("differs.yaml");
    EXPECT_EQ(differs.status, 1);
    EXPECT_EQ(differs.out.rfind("differs.yaml:5: take-screenshot failed at t=0.000s\n", 0), 0u) << differs.out;
    // The search starts after the number of pixels, so the count may change with the rendering
    // while the wording and both paths stay fixed.
    EXPECT_NE(differs.out.find(" pixels differ from shots/new/welcome.png; the actual image is "
                               "shots/new/welcome.actual.png\nFAIL differs\n"),
        std::string::npos)
        << differs.out;
    EXPECT_TRUE(Exists("shots/new/welcome.actual.png"));

    const Result same = Run("same.yaml");
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "PASS same\n1 passed, 0 failed\n");
    EXPECT_FALSE(Exists("shots/new/welcome.actual.png")) << "a stale actual image is removed";

    // The golden image is still a regular file, so the fault shows only when the step decodes it.
    // The message therefore carries a time, and the status is 2 (error), not the 1 of an image
    // that differs.
    Write("shots/new/welcome.png", "not an image");
    const Result unreadable = Run("--junit r.xml same.yaml");
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.out,
        "same.yaml:4: take-screenshot failed at t=0.000s\n"
        "cannot read shots/new/welcome.png as a PNG image\nERROR same\n0 passed, 0 failed, 1 error\n");
    /* the report's message keeps the reason, its line break as &#10; */
    EXPECT_NE(Slurp(m_dir + "/r.xml")
                  .find("<error message=\"same.yaml:4: take-screenshot failed at t=0.000s&#10;"
                        "cannot read shots/new/welcome.png as a PNG image\">"),
        std::string::npos)
        << Slurp(m_dir + "/r.xml");
}

// Image paths in a scenario are relative to the scenario's own folder: g/w.png in s/save.yaml and
// ../g/w.png in s/deep/differs.yaml both name s/g/w.png.
TEST_F(Cli, ActualImagesGoUnderTheArtifactsFolder)
{
    // Write() only opens a file and makes no folders, so the nested folder must exist first. s/g
    // is left for the runner to make.
    Shell("mkdir -p s/deep");
    Write("s/save.yaml", "name: save\nversion: 1\nsteps:\n  - take-screenshot: {save-to: g/w.png}\n");
    Write("s/deep/differs.yaml",
        "name: differs\nversion: 1\nsteps:\n  - press: ok\n  - take-screenshot: {compare-with: ../g/w.png}\n");
    ASSERT_EQ(Run("s/save.yaml").status, 0);
    const Result differs = Run("--artifacts art s/deep/differs.yaml");
    EXPECT_EQ(differs.status, 1);
    /* s/deep/../g/w.actual.png, mirrored without its "..", and nothing beside the golden image */
    EXPECT_TRUE(Exists("art/s/g/w.actual.png")) << differs.out;
    // The failed scenario's trace is stored too, under the scenario's own path with .trace added,
    // though no trace option was given.
    EXPECT_TRUE(Exists("art/s/deep/differs.yaml.trace"));
    EXPECT_FALSE(Exists("s/g/w.actual.png"));
}

// LD_DEBUG=files makes glibc's dynamic loader report each library it loads on stderr, which Run()
// captures. The first run must show no Qt at all. The second is the control: if the loader printed
// nothing, the first check would pass without proving anything.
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

namespace {

/* Scenario files that save or compare one image, after pressing ok or not. */
std::string ShotScenario(const std::string& command, const std::string& path, bool pressOk = false)
{
    return "name: shot\nversion: 1\nsteps:\n" + std::string(pressOk ? "  - press: ok\n" : "") + "  - take-screenshot: {"
        + command + ": " + path + "}\n";
}

// Uses lstat, which looks at the link itself, where stat would follow it and describe the target.
// A path that does not exist also gives false.
bool IsLink(const std::string& path)
{
    struct stat info { };
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Calls the function directly, without the Cli fixture. From /opt/b/bin/brellix-run come two
// candidates in order: the executable's own folder, then ../lib/brellix seen from there. A name
// without a folder gives no candidates, so a module that happens to lie in the working directory
// is not picked up.
TEST(ScreenshotModulePaths, BesideThenTheInstallsLibFolderOfAnExecutableWhosePathIsKnown)
{
    EXPECT_EQ(ScreenshotModulePaths("/opt/b/bin/brellix-run"),
        std::vector<std::string>({"/opt/b/bin/brellix_screenshot.so", "/opt/b/lib/brellix/brellix_screenshot.so"}));
    EXPECT_TRUE(ScreenshotModulePaths("").empty()) << "never the current folder";
    EXPECT_TRUE(ScreenshotModulePaths("brellix-run").empty());
}

// Both files the runner writes are covered: the save-to target and the .actual.png of a failed
// comparison. Each is first a link to victim.txt, whose text must survive.
TEST_F(Cli, LinksAreReplacedNeverWrittenThroughOrRemoved)
{
    Write("victim.txt", "precious");
    Write("save.yaml", ShotScenario("save-to", "link.png"));
    Write("golden.yaml", ShotScenario("save-to", "g.png"));
    Write("differs.yaml", ShotScenario("compare-with", "g.png", true));
    Write("same.yaml", ShotScenario("compare-with", "g.png"));
    ASSERT_EQ(Run("golden.yaml").status, 0);

    // The links are made after the golden run, so that run cannot touch them.
    ASSERT_EQ(Shell("ln -s victim.txt link.png && ln -s victim.txt g.actual.png").status, 0);
    EXPECT_EQ(Run("save.yaml").status, 0);
    EXPECT_FALSE(IsLink(m_dir + "/link.png")) << "the link itself is replaced by the image";
    EXPECT_EQ(Slurp(m_dir + "/victim.txt"), "precious");

    // The matching run must come before the differing one, because the differing run replaces the
    // link that this check needs to find still in place.
    EXPECT_EQ(Run("same.yaml").status, 0);
    EXPECT_TRUE(IsLink(m_dir + "/g.actual.png")) << "only a stale image that is a regular file is removed";
    EXPECT_EQ(Run("differs.yaml").status, 1);
    EXPECT_FALSE(IsLink(m_dir + "/g.actual.png"));
    EXPECT_EQ(Slurp(m_dir + "/victim.txt"), "precious");
}

// Covers both writes of an image, the saved one and the actual one. The old contents are plain
// text, so even a partial overwrite would show in the comparison with Slurp().
TEST_F(Cli, AFailedWriteIsExitTwoAndLeavesTheOldFileWhole)
{
    Write("golden.yaml", ShotScenario("save-to", "g.png"));
    ASSERT_EQ(Run("golden.yaml").status, 0);
    Write("shot.png", "old image");
    Write("g.actual.png", "old actual");
    Write("save.yaml", ShotScenario("save-to", "shot.png"));
    Write("differs.yaml", ShotScenario("compare-with", "g.png", true));
    const struct {
        const char* scenario;
        const char* file;
        const char* old;
    } writes[] = {{"save.yaml", "shot.png", "old image"}, {"differs.yaml", "g.actual.png", "old actual"}};
    // The subshell keeps the limit and the trap away from the echo that follows. Its status is
    // echoed into the pipe because the pipeline's own status is that of cat; hence the search for
    // "status 2" in the output instead of a check of result.status.
    for (const auto& write : writes) {
        /* Writes past the file-size limit fail (EFBIG, SIGXFSZ ignored);
           the output goes through a pipe, which the limit does not touch. */
        const Result result = Shell("{ (trap \"\" XFSZ; ulimit -f 0; exec \"$RUN\" " + std::string(write.scenario)
            + " 2>&1); echo \"status $?\"; } | cat");
        EXPECT_NE(result.out.find("cannot write " + std::string(write.file) + ": File too large\n"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("status 2\n"), std::string::npos) << result.out;
        EXPECT_EQ(Slurp(m_dir + "/" + write.file), write.old);
    }
    // The first count is of names holding XXX, as a temporary name pattern would. The second is of
    // names that are neither the captured out.txt and err.txt nor end in yaml or png. Both must be
    // 0. Only the output is compared, since grep exits with 1 when it counts nothing.
    EXPECT_EQ(Shell("ls -A | grep -c XXX; ls -A | grep -v -c -E \"^(out|err).txt$|yaml$|png$\"").out, "0\n0\n")
        << "no temporary file is left behind";
}

// Writers and reader all show the same opening panel, so whichever writer came last, a whole image
// matches. The reader can fail only if it meets a golden image that is missing or incomplete.
TEST_F(Cli, ConcurrentWritersNeverShowAReaderAHalfImage)
{
    Write("golden.yaml", ShotScenario("save-to", "g.png"));
    ASSERT_EQ(Run("golden.yaml").status, 0);
    std::string writer = "name: w\nversion: 1\nsteps:\n";
    std::string reader = "name: r\nversion: 1\nsteps:\n";
    // Forty steps a file keep the three processes overlapping for a while, which gives a partial
    // write many chances to be seen.
    for (int i = 0; i < 40; ++i) {
        writer += "  - take-screenshot: {save-to: g.png}\n";
        reader += "  - take-screenshot: {compare-with: g.png}\n";
    }
    Write("w.yaml", writer);
    Write("r.yaml", reader);
    // The reader's status is saved before wait, which would overwrite it. The wait itself is
    // needed so that both writers are done before the last run below reads the image.
    const Result result = Shell("\"$RUN\" w.yaml & \"$RUN\" w.yaml & \"$RUN\" r.yaml; s=$?; wait; exit $s");
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(Run("r.yaml").status, 0) << "the last image written is whole";
}

// Opening a FIFO without a writer blocks, and /dev/zero never ends, so both must be refused before
// they are read. If one were read after all, timeout would end the run with status 124 and the
// check for 2 would fail.
TEST_F(Cli, AGoldenImageMustBeARegularFile)
{
    const struct {
        const char* setUp;
        const char* golden;
    } goldens[] = {{"mkfifo fifo.png", "fifo.png"}, {"ln -s /dev/zero zero.png", "zero.png"}};
    for (const auto& golden : goldens) {
        Write("s.yaml", ShotScenario("compare-with", golden.golden));
        const Result result = Shell(std::string(golden.setUp) + " && timeout 10 \"$RUN\" s.yaml");
        EXPECT_EQ(result.status, 2) << golden.golden;
        EXPECT_EQ(
            result.err, "s.yaml:4:5: the golden image " + std::string(golden.golden) + " is not a regular file\n");
    }
}

TEST_F(Cli, EveryChannelIsComparedAlphaToo)
{
    Write("golden.yaml", ShotScenario("save-to", "g.png"));
    ASSERT_EQ(Run("golden.yaml").status, 0);
    QImage image(QString::fromStdString(m_dir + "/g.png"));
    // ARGB32 keeps the colour apart from the alpha. In a premultiplied format a pixel with alpha 0
    // loses its colour, and the images would then differ in colour as well, so the test would no
    // longer be about alpha alone.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, image.pixel(x, y) & 0x00FFFFFF); /* same colours, all transparent */
    ASSERT_TRUE(image.save(QString::fromStdString(m_dir + "/g.png")));
    // The panel is the one that was saved and the colours are equal, so a comparison that skipped
    // the alpha channel would pass here.
    Write("same.yaml", ShotScenario("compare-with", "g.png"));
    const Result result = Run("same.yaml");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find(" pixels differ from g.png"), std::string::npos) << result.out;
}

// A warning from the PNG library must not fail the comparison: the status stays 0, and the text
// reaches stderr as one line under the program's name.
TEST_F(Cli, QtsWordsOnAGoldenImageComeThroughEscaped)
{
    Write("golden.yaml", ShotScenario("save-to", "g.png"));
    ASSERT_EQ(Run("golden.yaml").status, 0);
    /* An ICC profile chunk too short to be one, after the header chunk. */
    const std::string shortProfile("\x00\x00\x00\x1A\x69\x43\x43\x50\x78\x00\x00\x78\x9C\x4B\x4F\x2C\x4A\x4A\x4C\x4F"
                                   "\x55\x28\x28\xCA\x4F\xCB\xCC\x49\x05\x00\x2E\x7D\x05\xDB\x67\xEE\x7F\x93",
        38);
    // The first 33 bytes of a PNG are its 8-byte signature and the 25-byte header chunk (4 length,
    // 4 type, 13 data, 4 checksum), so the extra chunk goes in right behind them. The string above
    // is built with an explicit length because it holds zero bytes, at which a plain C string
    // would end.
    const std::string png = Slurp(m_dir + "/g.png");
    Write("g.png", png.substr(0, 33) + shortProfile + png.substr(33));
    Write("same.yaml", ShotScenario("compare-with", "g.png"));
    const Result result = Run("same.yaml");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "brellix-run: Qt: libpng warning: iCCP: too short\n");
}

// The message must be too long to keep whole. Each folder name is 100 characters of 2 bytes, 200
// bytes and so within the usual 255 for one name; three of them with the slashes and g.png make a
// path of 608 bytes.
TEST_F(Cli, ALongMessageIsCutOnACharacter)
{
    std::string folder;
    for (int i = 0; i < 100; ++i)
        folder += "\xC3\xA9"; /* U+00E9, so that an odd cut splits one */
    const std::string golden = folder + "/" + folder + "/" + folder + "/g.png";
    ASSERT_EQ(Shell("mkdir -p " + folder + "/" + folder + "/" + folder).status, 0);
    Write(golden, "not an image");
    Write("s.yaml", ShotScenario("compare-with", golden));
    const Result result = Run("s.yaml");
    EXPECT_EQ(result.status, 2);
    // Only the first folder is looked for, since the cut may fall anywhere behind it. Half a
    // character would be printed as an escape such as \xC3, which the next check rules out.
    EXPECT_NE(result.out.find("cannot read " + folder), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("\\x"), std::string::npos) << "half a character, escaped: " << result.out;
}

// A fontconfig file that lists no folders leaves the process without fonts. The result is status
// 2, an error and not a failed scenario, and no image drawn in some substitute font is saved.
TEST_F(Cli, WithoutThePanelFontAScreenshotIsAnErrorOfTheMachine)
{
    Write("no_fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    Write("save.yaml", ShotScenario("save-to", "shot.png"));
    // Run() puts the assignment after its cd, so $PWD is already the test's folder when the shell
    // expands it.
    const Result result = Run("save.yaml", "FONTCONFIG_FILE=\"$PWD/no_fonts.conf\"");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(
        result.out.find("DejaVu Sans Mono is not installed (Debian package fonts-dejavu-core)"), std::string::npos)
        << result.out;
    EXPECT_FALSE(Exists("shot.png"));
}

} // namespace
