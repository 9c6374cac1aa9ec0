// A stretch of chip time asked for in pieces, each to a time of its own as
// the window's ticks ask, ends on the cycle the whole stretch asked at once
// ends on: the ns the host tells are whole, the chip's cycles are not.
#include <gtest/gtest.h>

#include "chip/chip_session.h"

namespace {

ChipOptions CounterOptions()
{
    ChipOptions options;
    options.host = CHIP_HOST;
    options.elf = COUNTER_ELF;
    options.pinTrace = true;
    return options;
}

/* Runs session on to the chip time ns, as a device's RunTo does. */
void RunTo(ChipSession& session, uint64_t ns)
{
    const uint64_t now = session.Status().ns;
    ASSERT_TRUE(session.Run(ns > now ? ns - now : 0, false));
}

TEST(ChipStretch, PiecesEndWhereTheWholeEnds)
{
    ChipSession whole;
    ChipSession pieces;
    ASSERT_TRUE(whole.Start(CounterOptions()));
    ASSERT_TRUE(pieces.Start(CounterOptions()));
    const uint64_t end = 77000000;
    /* whole cycles apart: the pieces start on odd cycles, half a ns past
       the ns the host tells */
    for (uint64_t at = 1000000; at < end; at += 1000000)
        RunTo(pieces, at);
    RunTo(pieces, end);
    RunTo(whole, end);
    EXPECT_EQ(pieces.Status().ns, whole.Status().ns);
    ASSERT_TRUE(whole.Key("plus", true));
    ASSERT_TRUE(pieces.Key("plus", true));
    RunTo(whole, end + 200000000);
    for (uint64_t at = end + 3000125; at < end + 200000000; at += 3000125)
        RunTo(pieces, at);
    RunTo(pieces, end + 200000000);
    std::string wholeTrace;
    std::string piecesTrace;
    std::string error;
    ASSERT_TRUE(whole.PinTrace(wholeTrace, error)) << error;
    ASSERT_TRUE(pieces.PinTrace(piecesTrace, error)) << error;
    EXPECT_EQ(piecesTrace, wholeTrace);
}

} // namespace
