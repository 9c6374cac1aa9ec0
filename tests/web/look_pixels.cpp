// look_pixels ROM COLORS OUT.ppm [COL:ROW:CODE...]: the demonstration
// firmware powered on in a module panel, the given cells written after, and
// the panel drawn by LcdLookRender into a binary PPM: the pixels the page's
// module look must show at a device pixel ratio of 1.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "module/lcd_look.h"
#include "module/module_panel.h"
#include "port/panel_glyphs.h"
#include "port/power_on.h"

int main(int argc, char** argv)
{
    LcdRomChoice rom{};
    LcdScheme scheme{};
    if (argc < 4 || !ParseLcdRom(argv[1], &rom) || !ParseLcdScheme(argv[2], &scheme)) {
        std::fprintf(stderr, "usage: look_pixels %s %s OUT.ppm [COL:ROW:CODE...]\n", g_lcdRomNames, g_lcdSchemeNames);
        return 2;
    }
    static ModulePanel panel;
    ModulePanelInit(&panel, LcdRomOf(rom), nullptr, nullptr);
    g_panelGlyphForward = {&ModulePanelForwardGlyph, &panel};
    DevicePowerOn(&panel);
    for (int i = 4; i < argc; ++i) {
        unsigned col = 0;
        unsigned row = 0;
        unsigned code = 0;
        if (std::sscanf(argv[i], "%u:%u:%x", &col, &row, &code) != 3) {
            std::fprintf(stderr, "look_pixels: \"%s\" is not COL:ROW:CODE (code in hex)\n", argv[i]);
            return 2;
        }
        panel.SetLcdChar(static_cast<uint8_t>(col), static_cast<uint8_t>(row), static_cast<uint8_t>(code));
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(LCD_LOOK_WIDTH) * LCD_LOOK_HEIGHT);
    LcdLookRender(panel.Controller(), panel.NowNs(), scheme, pixels.data(), LCD_LOOK_WIDTH);

    FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", LCD_LOOK_WIDTH, LCD_LOOK_HEIGHT);
    for (uint32_t p : pixels) {
        const unsigned char rgb[3]
            = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
