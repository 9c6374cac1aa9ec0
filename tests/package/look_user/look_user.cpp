// Draws "A" on a module panel with ROM A02 and checks that LcdLookRender lit
// some of its dots: the module, ROM tables included, linked from the package.
#include <cstdio>

#include "module/lcd_look.h"
#include "module/module_panel.h"

int main()
{
    static ModulePanel panel;
    static uint32_t pixels[LCD_LOOK_WIDTH * LCD_LOOK_HEIGHT];
    ModulePanelInit(&panel, LcdRomOf(LCD_ROM_A02), nullptr, nullptr);
    panel.SetLcdChar(0, 0, 'A');
    LcdLookRender(panel.Controller(), panel.NowNs(), LCD_SCHEME_BLUE, pixels, LCD_LOOK_WIDTH);
    const uint32_t lit = LcdLookColorsOf(LCD_SCHEME_BLUE).lit;
    int litPixels = 0;
    for (uint32_t p : pixels)
        litPixels += p == lit ? 1 : 0;
    std::printf("%d lit pixels\n", litPixels);
    return litPixels > 0 ? 0 : 1;
}
