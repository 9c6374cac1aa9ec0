// An engine firmware as a device: keys are events taken at once, and its
// time is the virtual clock, on which a blink tick falls every 300 ms. The
// firmware linked into this process (FirmwareDevice) is one; the window's,
// which dispatches through the dialog, another.
#ifndef BRELLIX_SCENARIO_ENGINE_DEVICE_H
#define BRELLIX_SCENARIO_ENGINE_DEVICE_H

#include <cstdint>
#include <vector>

#include "lcd/lcd_panel.h"
#include "module/lcd_look.h"
#include "module/module_panel.h"
#include "scenario/device.h"

/** The look a firmware runs in: the classic cells, or a module panel whose
    glass is drawn with rom and scheme. */
struct DeviceLook {
    LcdLook look = LCD_LOOK_CLASSIC;
    LcdRomChoice rom = LCD_ROM_A00;
    LcdScheme scheme = LCD_SCHEME_YELLOW_GREEN;
};

class EngineDevice : public Device {
public:
    bool Key(uint8_t code, bool down) override;
    bool RunTo(uint64_t ns, bool untilChange) override;
    uint64_t Now() const override { return m_ms * NS_PER_MS; }
    uint64_t NextChange(uint64_t limit) const override;
    uint64_t PressNs() const override { return 0; }
    bool TicksAhead(uint64_t n, uint64_t& ns) const override;
    std::string TimeText(uint64_t ns) const override;

protected:
    static constexpr uint64_t NS_PER_MS = 1000000;

    /** A key press to the firmware; false stops the run. */
    virtual bool Dispatch(uint8_t code) = 0;
    /** A blink tick to the firmware; false stops the run. */
    virtual bool Tick() = 0;
    /** The cells the firmware wrote, for telling a change. */
    virtual const uint8_t* Cells() const = 0;

private:
    uint64_t m_ms = 0; /* the virtual clock, whole milliseconds from power-on */
};

/** Receives each key and tick a FirmwareDevice dispatches; false stops. */
class DeviceEventTap {
public:
    virtual ~DeviceEventTap() = default;
    virtual bool Key(uint8_t code) = 0;
    virtual bool Tick() = 0;
};

/** The firmware linked into this process, powered on as every host does
    it, on a panel that only stores or, in the module look, on a module
    panel. The set-up's warnings are said on stderr as it powers on, a
    module's busy drops as it is destroyed (unless quiet: an event list for
    a board says nothing of them). One at a time. */
class FirmwareDevice : public EngineDevice {
public:
    explicit FirmwareDevice(const DeviceLook& look, DeviceEventTap* tap = nullptr, bool quiet = false);
    ~FirmwareDevice() override;
    FirmwareDevice(const FirmwareDevice&) = delete;
    FirmwareDevice& operator=(const FirmwareDevice&) = delete;

    const PanelView& Panel() override;
    bool Glass(std::vector<uint32_t>& argb) override;
    const LcdBusyDrops* Drops() const override;
    bool WarnsOfDrops() const override { return true; }

protected:
    bool Dispatch(uint8_t code) override;
    bool Tick() override;
    const uint8_t* Cells() const override { return m_active->m_lcdText; }

private:
    DeviceLook m_look;
    DeviceEventTap* m_tap;
    bool m_quiet;
    LcdPanel m_panel{};
    ModulePanel m_module{};
    LcdPanel* m_active = &m_panel;
    PanelView m_view;
};

/** The view of a module's controller showing cells: its glyph RAM, display
    and cursor. */
void ViewModule(const LcdController& lcd, const uint8_t* cells, PanelView& view);

#endif
