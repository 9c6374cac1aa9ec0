// The panel area in the module look: a ModulePanel (the firmware drives the
// controller model through the 4-bit driver) shown as LcdLookRender draws it,
// 395x83 logical pixels, each image pixel a DPR x DPR block on the screen.
#ifndef BRELLIX_MODULE_GLASS_H
#define BRELLIX_MODULE_GLASS_H

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <cstdint>

#include "module/lcd_look.h"
#include "module/module_panel.h"

/** The window's look: --look, --rom and --colors over the firmware's. */
struct PanelLookChoice {
    LcdLook look = LCD_LOOK_CLASSIC;
    LcdRomChoice rom = LCD_ROM_A00;
    LcdScheme scheme = LCD_SCHEME_YELLOW_GREEN;
};

class CModuleGlass : public QWidget {
public:
    /** Powers the module on and starts it; LcdDefineChar reaches it through
        g_panelGlyphForward for as long as the glass lives. */
    CModuleGlass(const PanelLookChoice& look, QWidget* parent);
    ~CModuleGlass() override;
    CModuleGlass(const CModuleGlass&) = delete;
    CModuleGlass& operator=(const CModuleGlass&) = delete;

    /** The panel the firmware writes to (g_pLcdDlg). */
    ModulePanel& Panel() { return m_panel; }
    const ModulePanel& Panel() const { return m_panel; }
    /** The glass as last drawn, LCD_LOOK_WIDTH x LCD_LOOK_HEIGHT, ARGB32. */
    const QImage& Image() const { return m_image; }
    /** Show a module driven elsewhere (a chip's, through its host) as lcd
        shows it at nowNs, its 32 codes cells becoming the panel's text
        (what Ctrl+C and a recording's expect-lcd take). */
    void ShowChip(const LcdController& lcd, uint64_t nowNs, const uint8_t* cells);
    /** Whether the blink timer runs: only while the cursor blinks. */
    bool IsBlinking() const { return m_blink.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    static void Changed(void* ctx, uint8_t col, uint8_t row);
    void DrawCell(uint8_t col, uint8_t row);
    /** Host time for cursor and blink: the model's clock, or the real time
        since power-on when that is later. */
    uint64_t HostNs() const;
    void ArmBlink();

    ModulePanel m_panel{};
    LcdScheme m_scheme;
    QImage m_image;
    QElapsedTimer m_since;
    QBasicTimer m_blink;
    bool m_warned = false;
};

#endif
