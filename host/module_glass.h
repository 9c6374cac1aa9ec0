// The panel area in the module look: a ModulePanel (the firmware drives the
// controller model through the 4-bit driver) shown as LcdLookRender draws it,
// 395x83 logical pixels, each image pixel a DPR x DPR block on the screen; or
// a chip's module of any size, drawn from its host's panel line.
#ifndef BRELLIX_MODULE_GLASS_H
#define BRELLIX_MODULE_GLASS_H

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <string>

#include "module/lcd_look.h"
#include "module/module_panel.h"

/** The window's look: --look, --rom and --colors over the firmware's, and
    the module's size (a chip's may be any; an engine firmware's is 16x2). */
struct PanelLookChoice {
    LcdLook look = LCD_LOOK_CLASSIC;
    LcdRomChoice rom = LCD_ROM_A00;
    LcdScheme scheme = LCD_SCHEME_YELLOW_GREEN;
    LcdGeometry display = LCD_GEOMETRY_16X2;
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
    /** Show a module driven elsewhere (a chip's, through its host, of the
        look's size) as glass shows it at nowNs; its cells become what
        Ctrl+C and a recording's expect-lcd take (ChipCells). */
    void ShowChip(const LcdGlass& glass, uint64_t nowNs, const uint8_t* cells);
    /** The codes a chip's module showed last, row by row. */
    const std::string& ChipCells() const { return m_chipCells; }
    /** The module's size. */
    const LcdGeometry& Display() const { return m_display; }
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
    LcdGeometry m_display;
    std::string m_chipCells;
    QImage m_image;
    QElapsedTimer m_since;
    QBasicTimer m_blink;
    bool m_warned = false;
};

#endif
