// A device that runs a firmware for the step runner: keys held and let go,
// time let pass, the panel now. The engine firmware linked in on its
// virtual clock is one device, a chip firmware on its chip's time another,
// the window's firmware on the real clock a third; the step runner and
// everything above it (checks, waits, traces, screenshots, reports) are
// written once against this.
#ifndef BRELLIX_SCENARIO_DEVICE_H
#define BRELLIX_SCENARIO_DEVICE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lcd/lcd_panel.h"
#include "module/lcd_controller.h"
#include "module/lcd_geometry.h"

/** What one controller of a module's glass adds to its cells. */
struct PanelController {
    bool displayOn = true;
    uint8_t cgram[LCD_CGRAM_SIZE] = {};
    bool cursorShown = false; /* the underline or the blink is on, at cell (cursorCol, cursorRow) */
    uint8_t cursorCol = 0;
    uint8_t cursorRow = 0;
    bool underline = false;
    bool blink = false;

    bool operator==(const PanelController& other) const;
};

/** What the panel shows at a moment: enough to check it, frame it, note its
    glyphs and cursor, and draw it again. Its own controller fields are the
    first controller's; a 40x4's rows 2 and 3 have a second. */
struct PanelView : PanelController {
    uint8_t cols = LCD_COLS;
    uint8_t rows = LCD_ROWS;
    bool split = false;                         /* a 16x1 of two 8-cell halves */
    uint8_t cells[LCD_GEOMETRY_CELLS_MAX] = {}; /* row-major, the codes the glass shows */
    bool glass = false;                         /* a module's glass: the controller fields hold */
    bool lit = true;                            /* the backlight */
    PanelController second;                     /* a 40x4's rows 2 and 3 */

    uint16_t CellCount() const { return static_cast<uint16_t>(cols * rows); }
    LcdGeometry Geometry() const { return {cols, rows, split}; }
    void SetGeometry(const LcdGeometry& geometry)
    {
        cols = geometry.cols;
        rows = geometry.rows;
        split = geometry.split;
    }
    /** The controller fields of controller 0 or 1. */
    const PanelController& Controller(uint8_t index) const { return index == 0 ? *this : second; }
    PanelController& Controller(uint8_t index) { return index == 0 ? *this : second; }
    bool operator==(const PanelView& other) const;
    bool operator!=(const PanelView& other) const { return !(*this == other); }
};

/** The timing faults a module saw on its pins, and the first of them. */
struct TimingFaults {
    enum Kind : uint8_t {
        E_SHORT = 1, /* E high for less than the module's shortest pulse */
        SETUP = 2,   /* data or RS changed too short a time before E fell */
        HOLD = 3,    /* data or RS changed too short a time after E fell */
    };
    uint32_t count = 0; /* in all, saturating */
    uint8_t kind = 0;   /* of the first */
    uint32_t ns = 0;    /* its E pulse, or how far from E's fall the change came */
    uint64_t atNs = 0;  /* when it came */
};

class Device {
public:
    virtual ~Device() = default;

    /** Hold (down) or let go of a key by its code; false when the device
        is lost (Failure says why). */
    virtual bool Key(uint8_t code, bool down) = 0;
    /** Let the device's time pass to ns (at least Now()); with untilChange
        stop at the first moment on the way the panel may show something
        else. False when the device is lost. */
    virtual bool RunTo(uint64_t ns, bool untilChange) = 0;
    /** The device's time: ns since its power-on. */
    virtual uint64_t Now() const = 0;
    /** The next moment after Now(), at most limit, at which the device
        changes by itself (the engine's blink tick); limit for a device whose
        time runs on continuously. A host on the real clock waits for it. */
    virtual uint64_t NextChange(uint64_t limit) const { return limit; }
    /** The panel now. */
    virtual const PanelView& Panel() = 0;
    /** The module's glass now as the module look draws it (LCD_LOOK_WIDTH x
        LCD_LOOK_HEIGHT, ARGB); false for the classic panel, whose
        screenshot is drawn from the cells. */
    virtual bool Glass(std::vector<uint32_t>& argb) { return (void)argb, false; }

    /** How long a press holds its key and then lets it go, each: 0 for a
        firmware that takes a key as one event. */
    virtual uint64_t PressNs() const = 0;
    /** The time from now to the n-th blink tick ahead; false for a device
        that keeps its own time (a chip), where tick has no meaning. */
    virtual bool TicksAhead(uint64_t n, uint64_t& ns) const { return (void)n, (void)ns, false; }
    /** A time as a trace prints it: "0.600s" on the virtual clock's
        milliseconds, "0.056176s" on a chip's microseconds. */
    virtual std::string TimeText(uint64_t ns) const = 0;

    /** The rest of a chip's board, for the steps only its board takes (the
        grammar refuses them on any other): one transition of an encoder's
        quadrature, clockwise or not; an analog input's voltage; bytes for
        its serial port; a pin's level (0 low, 1 high, 2 an input). False
        when the device is lost. */
    virtual bool Turn(uint8_t encoder, bool clockwise) { return (void)encoder, (void)clockwise, false; }
    virtual bool SetVoltage(uint8_t input, uint16_t mv) { return (void)input, (void)mv, false; }
    virtual bool WriteSerial(std::string_view bytes) { return (void)bytes, false; }
    virtual bool ReadPin(std::string_view pin, uint8_t& level) { return (void)pin, (void)level, false; }
    /** Everything the firmware sent on its serial port so far. */
    virtual const std::string& SerialOutput() const
    {
        static const std::string none;
        return none;
    }

    /** Accesses the module dropped while busy; null for a panel with no
        module behind it. */
    virtual const LcdBusyDrops* Drops() const { return nullptr; }
    /** Whether the device warns of its drops itself (the engine's module
        panel, on stderr), so the run does not. */
    virtual bool WarnsOfDrops() const { return false; }
    /** The timing faults seen on the module's pins; null for a device that
        does not watch them. */
    virtual const TimingFaults* Timing() const { return nullptr; }
    /** After a false: why the device was lost, as a report's line ends
        ("the firmware crashed at t=0.322797s"). */
    virtual std::string Failure() const { return {}; }
    /** After a false: the device ran past its real-time limit. */
    virtual bool TimedOut() const { return false; }
    /** Whether the device was lost, even on a call that cannot say so
        (Panel): its panel is then what it was. */
    virtual bool Lost() const { return false; }
};

#endif
