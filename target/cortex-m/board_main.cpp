// The board's program: replay the scenario built into the image against the
// device side, printing the panel after each event on the host's standard
// output through semihosting, exactly as brellix-run prints it on the host.
// Then report the stack's depth on standard error and stop the emulator.
#include "port/event_replay.h"
#include "target/cortex-m/semihosting.h"
#include "target/cortex-m/startup.h"

namespace {

/* The scenario's events, generated at build time; the trailing 0 only
   keeps the array non-empty for a scenario without events. */
const uint8_t kEvents[] = {
#include "events.inc"
    0};
const uint32_t kEventCount = sizeof kEvents - 1;

/* Frames reach the host only through this panel's writes; it draws
   nothing itself. */
LcdPanel s_panel;
uint32_t s_stdout;
bool s_writeFailed;

void WriteToHost(const char* text, uint32_t len)
{
    if (!SemihostWrite(s_stdout, text, len))
        s_writeFailed = true;
}

/* Text and decimal numbers into a line, the numbers by subtraction: a
   Cortex-M0+ has no divider. */
struct Line {
    char text[64];
    uint32_t len = 0;

    Line& operator<<(const char* str)
    {
        while (*str != '\0' && len < sizeof text)
            text[len++] = *str++;
        return *this;
    }
    Line& operator<<(uint32_t value)
    {
        static const uint32_t kPowers[] = {1000000000, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
        bool leading = true;
        for (uint32_t power : kPowers) {
            char digit[2] = {'0', '\0'};
            for (; value >= power; value -= power)
                ++digit[0];
            leading = leading && digit[0] == '0' && power != 1;
            if (!leading)
                *this << digit;
        }
        return *this;
    }
};

/* Not inlined, so the line is not on the stack during the replay. */
__attribute__((noinline)) void ReportStack(uint32_t used)
{
    Line report;
    report << "stack high-water mark: " << used << " of " << StackSize() << " bytes\n";
    SemihostWrite(SemihostOpenConsole(true), report.text, report.len);
}

} // namespace

/* The replay prints text only: custom characters leave it unchanged. */
void LcdPanelDefineChar(LcdPanel* /*panel*/, uint8_t /*code*/, const uint8_t* /*rows*/)
{ }

void BoardMain()
{
    s_stdout = SemihostOpenConsole(false);
    ReplayEvents(&s_panel, kEvents, kEventCount, WriteToHost);

    const uint32_t used = StackHighWater();
    ReportStack(used);
    SemihostExit(!s_writeFailed && used < StackSize());
}
