// The runner's command line, read without a process: good lines give the
// options, bad ones the one-line error the runner prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chip/chip_wiring.h"
#include "runner/options.h"

namespace {

bool Parse(std::vector<std::string> args, RunnerOptions& options, std::string& error)
{
    args.insert(args.begin(), "brellix-run");
    std::vector<char*> argv;
    argv.reserve(args.size());
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return ParseRunnerOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

struct BadLine {
    std::vector<std::string> args;
    const char* error;
};

TEST(RunnerOptions, BadLinesSayWhatIsWrong)
{
    const BadLine cases[] = {
        {{}, "no scenario PATH given"},
        {{"--bogus", "a.yaml"}, "unknown option '--bogus'"},
        {{"a.yaml", "-k"}, "-k needs a value"},
        {{"--junit=", "a.yaml"}, "--junit needs a value"},
        {{"a.yaml", "--report"}, "--report needs a value"},
        {{"--film=", "a.yaml"}, "--film needs a value"},
        {{"--color", "sometimes", "a.yaml"}, "--color takes auto, always or never, not 'sometimes'"},
        {{"--look", "fancy", "a.yaml"}, "--look takes classic|module, not 'fancy'"},
        {{"--rom=A02", "a.yaml"}, "--rom takes a00|a02, not 'A02'"},
        {{"--colors", "green", "a.yaml"}, "--colors takes yellow-green|blue, not 'green'"},
        {{"a.yaml", "--look"}, "--look needs a value"},
        {{"--timeout", "0", "a.yaml"},
            "--timeout takes seconds, more than 0 and at most 86400 (such as 60 or 0.5), not '0'"},
        {{"--timeout=1.2.3", "a.yaml"},
            "--timeout takes seconds, more than 0 and at most 86400 (such as 60 or 0.5), not '1.2.3'"},
        {{"--replay", "--emit-events", "a.yaml"}, "--replay and --emit-events do not go together"},
        {{"--replay", "a.yaml", "b.yaml"}, "--replay takes exactly one FILE and no other option but --timeout"},
        {{"--emit-events", "-q", "a.yaml"}, "--emit-events takes exactly one FILE and no other option but --timeout"},
        {{"--replay", "--report=r.html", "a.yaml"},
            "--replay takes exactly one FILE and no other option but --timeout"},
        {{"--emit-events", "--film", "out", "a.yaml"},
            "--emit-events takes exactly one FILE and no other option but --timeout"},
        {{"--wiring", "i2c-0x27", "a.yaml"}, "--wiring goes with --avr FILE.elf"},
        {{"--mhz=8", "a.yaml"}, "--mhz goes with --avr FILE.elf"},
        {{"--mcu", "atmega2560", "a.yaml"}, "--mcu goes with --avr FILE.elf"},
        {{"--avr", "f.elf", "--wiring", "spi", "a.yaml"},
            "--wiring takes keypad-shield, i2c-0x27, i2c-0x3f or a wiring file (a path with a '/' or ending .yaml, "
            ".yml or .json), not 'spi'"},
        {{"--avr", "f.elf", "--mhz", "33", "a.yaml"}, "--mhz takes the chip's clock in MHz, 1 to 32, not '33'"},
        {{"--avr", "f.elf", "--mhz", "1e1", "a.yaml"}, "--mhz takes the chip's clock in MHz, 1 to 32, not '1e1'"},
        {{"-jx", "a.yaml"}, "-j takes how many files run at once, 0 to 256 (0 or none: one per core), not 'x'"},
        {{"-j257", "a.yaml"}, "-j takes how many files run at once, 0 to 256 (0 or none: one per core), not '257'"},
        {{"-j-1", "a.yaml"}, "-j takes how many files run at once, 0 to 256 (0 or none: one per core), not '-1'"},
        {{"--jobs", "four", "a.yaml"},
            "--jobs takes how many files run at once, 0 to 256 (0: one per core), not 'four'"},
        {{"--jobs=1000", "a.yaml"}, "--jobs takes how many files run at once, 0 to 256 (0: one per core), not '1000'"},
        {{"a.yaml", "--jobs"}, "--jobs needs a value"},
        {{"-j", "2", "--replay", "a.yaml"}, "--replay takes exactly one FILE and no other option but --timeout"},
        {{"--gdb", "1234", "a.yaml"}, "--gdb goes with --avr FILE.elf: avr-gdb debugs a chip firmware"},
        {{"--avr", "f.elf", "--gdb", "65536", "a.yaml"},
            "--gdb takes the TCP port avr-gdb attaches on, 1-65535, not '65536'"},
        {{"--avr", "f.elf", "--gdb=:1234", "a.yaml"},
            "--gdb takes the TCP port avr-gdb attaches on, 1-65535, not ':1234'"},
        {{"--avr", "f.elf", "--gdb=1234", "--timeout=5", "a.yaml"},
            "--timeout does not go with --gdb: a debugged scenario has no real-time limit"},
        {{"--vcd", "t.vcd", "a.yaml"}, "--vcd goes with --avr FILE.elf: it traces the pins of a chip"},
        {{"--avr", "f.elf", "--vcd=", "a.yaml"}, "--vcd needs a value"},
        {{"--avr", "f.elf", "--replay", "a.yaml"},
            "--avr does not go with --replay: the event list is the engine firmware's keys and ticks for its board "
            "images, and a chip firmware is its own image"},
    };
    for (const BadLine& bad : cases) {
        RunnerOptions options;
        std::string error;
        EXPECT_FALSE(Parse(bad.args, options, error)) << bad.error;
        EXPECT_EQ(error, bad.error);
    }
}

TEST(RunnerOptions, GoodLinesFillTheOptions)
{
    RunnerOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"-q", "--trace-failed", "-k", "menu", "--junit=r.xml", "--artifacts", "out", "--color=never",
                          "--timeout", "0.5", "--look", "module", "--rom=a02", "--colors", "blue", "--report", "r.html",
                          "--film=films", "a.yaml", "--", "-b.yaml"},
        options, error))
        << error;
    EXPECT_EQ(options.mode, RunnerOptions::Mode::Run);
    EXPECT_TRUE(options.quiet);
    EXPECT_TRUE(options.traceFailed);
    EXPECT_FALSE(options.trace);
    EXPECT_EQ(options.select, "menu");
    EXPECT_EQ(options.junit, "r.xml");
    EXPECT_EQ(options.artifacts, "out");
    EXPECT_EQ(options.report + " " + options.film, "r.html films");
    EXPECT_EQ(options.color, "never");
    EXPECT_DOUBLE_EQ(options.timeout, 0.5);
    EXPECT_EQ(options.look + " " + options.rom + " " + options.colors, "module a02 blue");
    EXPECT_EQ(options.paths, (std::vector<std::string>{"a.yaml", "-b.yaml"}));

    ASSERT_TRUE(Parse({"--timeout=2", "--replay", "a.yaml"}, options, error)) << error;
    EXPECT_EQ(options.mode, RunnerOptions::Mode::Replay);
    EXPECT_DOUBLE_EQ(options.timeout, 2);
    ASSERT_TRUE(Parse({"--emit-events", "-"}, options, error)) << error;
    EXPECT_EQ(options.mode, RunnerOptions::Mode::EmitEvents);
    EXPECT_EQ(options.paths, (std::vector<std::string>{"-"}));
    ASSERT_TRUE(Parse({"--avr=f.elf", "--wiring", "i2c-0x3f", "--mhz", "8", "a.yaml"}, options, error)) << error;
    EXPECT_EQ(options.avr, "f.elf");
    EXPECT_EQ(options.wiring, "i2c-0x3f");
    EXPECT_EQ(options.mhz, 8U);
    /* a wiring file is read when the run starts, not here */
    ASSERT_TRUE(Parse({"--avr=f.elf", "--wiring=board.yml", "a.yaml"}, options, error)) << error;
    ASSERT_TRUE(Parse({"--avr=f.elf", "--wiring=boards/shield", "a.yaml"}, options, error)) << error;
    ASSERT_TRUE(Parse({"--avr", "f.elf", "a.yaml"}, options, error)) << error;
    EXPECT_EQ(options.mhz, 0U); /* not given: the ELF's .mmcu clock, else 16 MHz, once it is read */
    EXPECT_EQ(options.mcu, CHIP_NONE);
    ASSERT_TRUE(Parse({"--avr", "f.elf", "--mcu", "ATmega2560", "a.yaml"}, options, error)) << error;
    EXPECT_EQ(options.mcu, ChipMcuOf("atmega2560"));

    /* -j alone is one per core, and takes the next argument only when it
       is a number */
    const struct {
        std::vector<std::string> args;
        uint32_t jobs;
        std::vector<std::string> paths;
    } jobs[] = {
        {{"a.yaml"}, 1, {"a.yaml"}},
        {{"-j", "a.yaml"}, 0, {"a.yaml"}},
        {{"a.yaml", "-j"}, 0, {"a.yaml"}},
        {{"-j0", "a.yaml"}, 0, {"a.yaml"}},
        {{"-j", "4", "a.yaml"}, 4, {"a.yaml"}},
        {{"-j8", "4"}, 8, {"4"}},
        {{"--jobs", "3", "a.yaml"}, 3, {"a.yaml"}},
        {{"--jobs=256", "a.yaml"}, 256, {"a.yaml"}},
        {{"-j", "2", "-j", "5", "a.yaml"}, 5, {"a.yaml"}},
    };
    for (const auto& c : jobs) {
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(options.jobs, c.jobs) << c.args[0];
        EXPECT_EQ(options.paths, c.paths) << c.args[0];
    }

    /* --help ends the reading: what follows it is not checked */
    ASSERT_TRUE(Parse({"--help", "--bogus"}, options, error));
    EXPECT_EQ(options.mode, RunnerOptions::Mode::Help);
    ASSERT_TRUE(Parse({"--version"}, options, error));
    EXPECT_EQ(options.mode, RunnerOptions::Mode::Version);
}

} // namespace
