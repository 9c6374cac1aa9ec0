// A panel for tests: stores like any panel and records every drawn cell.
#ifndef BRELLIX_TESTS_RECORDING_PANEL_H
#define BRELLIX_TESTS_RECORDING_PANEL_H

#include <cstdint>
#include <string>
#include <vector>

#include "demo/demo_menu.h"
#include "demo_settings.h"
#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "port/power_on.h"

struct DrawnCell {
    uint8_t col, row, ch;
    bool operator==(const DrawnCell& o) const { return col == o.col && row == o.row && ch == o.ch; }
};

struct RecordingPanel : LcdPanel {
    std::vector<DrawnCell> drawn;

    RecordingPanel()
        : LcdPanel{}
    {
        m_drawCell = [](LcdPanel* self, uint8_t col, uint8_t row, uint8_t ch) {
            static_cast<RecordingPanel*>(self)->drawn.push_back({col, row, ch});
        };
        FillLcdText(' ');
    }
    /** Both rows as one 32-character string. */
    std::string Text() const { return std::string(m_lcdText, m_lcdText + LCD_CELLS); }
    std::string Row(int row) const { return Text().substr(static_cast<size_t>(row) * 16, 16); }
};

/** The demonstration menu freshly set up on a recording panel. */
struct DemoDevice {
    RecordingPanel panel;

    DemoDevice()
    {
        RestoreDemoSettings();
        DevicePowerOn(&panel);
        panel.drawn.clear();
    }
    ~DemoDevice() { g_pLcdDlg = nullptr; }
    DemoDevice(const DemoDevice&) = delete;
    DemoDevice& operator=(const DemoDevice&) = delete;

    void Key(uint8_t code) { MenuDispatch(MENU_EVENT_KEY, &code); }
    void Keys(std::initializer_list<uint8_t> codes)
    {
        for (uint8_t c : codes)
            Key(c);
    }
    void Tick(uint8_t phase) { MenuDispatch(MENU_EVENT_BLINK, &phase); }
    std::string Text() const { return panel.Text(); }
};

/** Two rows as the panel's 32 bytes, each row padded with spaces to 16. */
inline std::string Screen(const std::string& row0, const std::string& row1)
{
    return (row0 + std::string(16 - row0.size(), ' ')) + (row1 + std::string(16 - row1.size(), ' '));
}

#endif
