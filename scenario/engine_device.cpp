// The virtual clock's ticks, and the firmware linked in.
#include "scenario/engine_device.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "port/panel_glyphs.h"
#include "port/pool_warning.h"
#include "port/power_on.h"
#include "scenario/module_notes.h"
#include "scenario/step_checks.h"
#include "scenario/virtual_clock.h"

// Runs an engine firmware on virtual time and shows its panel. EngineDevice turns key presses and
// passing time into Dispatch and Tick, which FirmwareDevice hands first to the firmware and then
// to an optional tap, whose false ends the run. Only RunTo moves the clock. The constructor picks
// the store-only or the module panel as m_active, which the other methods follow, and sets
// process-wide pointers that the destructor clears. Letting go of a key does nothing and succeeds.
bool EngineDevice::Key(uint8_t code, bool down)
{
    return !down || Dispatch(code); /* the engine takes a key as one event */
}

bool EngineDevice::RunTo(uint64_t ns, bool untilChange)
{
    const uint64_t target = ns / NS_PER_MS;
    uint8_t before[LCD_CELLS];
    // Filled only for untilChange; the comparison below is skipped otherwise, so before is never
    // read unset.
    if (untilChange)
        std::memcpy(before, Cells(), sizeof before);
    // Starts at the first tick after the clock and includes one exactly at target. With a tick
    // every 300 ms, going from 0 to 600 runs 300 and 600, and the next call starts at 900.
    for (uint64_t k = VirtualClock::LastTickBy(m_ms) + 1; VirtualClock::TickTime(k) <= target; ++k) {
        // Set before the tick runs, so Now() is the tick's own time during it and after an early
        // return.
        m_ms = VirtualClock::TickTime(k);
        if (!Tick())
            return false;
        if (untilChange && std::memcmp(before, Cells(), sizeof before) != 0)
            return true;
    }
    m_ms = target;
    return true;
}

uint64_t EngineDevice::NextChange(uint64_t limit) const
{
    // The tick strictly after now: at exactly 300 ms this is 600.
    const uint64_t tick = VirtualClock::TickTime(VirtualClock::LastTickBy(m_ms) + 1) * NS_PER_MS;
    return tick < limit ? tick : limit;
}

bool EngineDevice::TicksAhead(uint64_t n, uint64_t& ns) const
{
    // The division rounds down to the last tick. At 450 ms with n = 1 this is (1 + 1) * 300 - 450
    // = 150 ms. n counts from 1.
    ns = ((m_ms / VirtualClock::BLINK_INTERVAL_MS + n) * VirtualClock::BLINK_INTERVAL_MS - m_ms) * NS_PER_MS;
    return true;
}

std::string EngineDevice::TimeText(uint64_t ns) const
{
    return FormatTime(ns / NS_PER_MS);
}

FirmwareDevice::FirmwareDevice(const DeviceLook& look, DeviceEventTap* tap, bool quiet)
    : m_look(look)
    , m_tap(tap)
    , m_quiet(quiet)
{
    if (!quiet)
        WarnFirmwareMistakes(program_invocation_short_name, stderr);
    if (look.look == LCD_LOOK_MODULE) {
        ModulePanelInit(&m_module, LcdRomOf(look.rom), nullptr, nullptr);
        // The forward and m_active must be in place before DevicePowerOn, which is given the
        // chosen panel.
        g_panelGlyphForward = {ModulePanelForwardGlyph, &m_module};
        m_active = &m_module;
    }
    DevicePowerOn(m_active); /* the store-only panel's m_drawCell stays null */
    std::fflush(stdout);     /* keep stdout and stderr in the order they happened */
    if (!quiet)
        WarnPoolShortfall(program_invocation_short_name, stderr);
}

FirmwareDevice::~FirmwareDevice()
{
    g_pLcdDlg = nullptr;
    if (m_active != &m_module)
        return;
    // The forward holds the address of m_module, which is about to go.
    g_panelGlyphForward = {nullptr, nullptr};
    const LcdBusyDrops& drops = m_module.Controller().m_drops;
    if (drops.count != 0 && !m_quiet) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: warning: %s\n", program_invocation_short_name, BusyDropText(drops).c_str());
    }
}

bool FirmwareDevice::Dispatch(uint8_t code)
{
    // The firmware takes the key before the tap hears of it, so a tap that answers false stops the
    // run after the key has had its effect.
    DeviceKey(code);
    return m_tap == nullptr || m_tap->Key(code);
}

bool FirmwareDevice::Tick()
{
    DeviceTick();
    return m_tap == nullptr || m_tap->Tick();
}

const PanelView& FirmwareDevice::Panel()
{
    // Both branches refill the same m_view, so a caller that wants to compare with an earlier
    // picture must copy it. The classic panel updates only the cells; glass stays false.
    if (m_active == &m_module)
        ViewModule(m_module.Controller(), m_module.m_lcdText, m_view);
    else
        std::memcpy(m_view.cells, m_panel.m_lcdText, LCD_CELLS);
    return m_view;
}

const LcdBusyDrops* FirmwareDevice::Drops() const
{
    // Points into the module itself, so the counts stay current and the pointer lasts only as long
    // as the device.
    return m_active == &m_module ? &m_module.Controller().m_drops : nullptr;
}

bool FirmwareDevice::Glass(std::vector<uint32_t>& argb)
{
    if (m_active != &m_module)
        return false;
    argb.resize(static_cast<size_t>(LCD_LOOK_WIDTH) * LCD_LOOK_HEIGHT);
    LcdLookRender(m_module.Controller(), m_module.NowNs(), m_look.scheme, argb.data(), LCD_LOOK_WIDTH);
    return true;
}

void ViewModule(const LcdController& lcd, const uint8_t* cells, PanelView& view)
{
    view.SetGeometry(LCD_GEOMETRY_16X2);
    std::memcpy(view.cells, cells, LCD_CELLS);
    view.glass = true;
    view.displayOn = lcd.m_displayOn;
    std::memcpy(view.cgram, lcd.m_cgram, sizeof view.cgram);
    uint8_t col = 0;
    uint8_t row = 0;
    view.cursorShown = lcd.m_displayOn && (lcd.m_cursorOn || lcd.m_blinkOn) && lcd.CursorCell(&col, &row);
    // A hidden cursor is put at 0, 0, so the reused view keeps no old position.
    view.cursorCol = view.cursorShown ? col : 0;
    view.cursorRow = view.cursorShown ? row : 0;
    view.underline = view.cursorShown && lcd.m_cursorOn;
    view.blink = view.cursorShown && lcd.m_blinkOn;
}
