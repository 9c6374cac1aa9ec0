// Redrawing one cell in the module look (the write through the 4-bit driver
// into the model, then the cell's dots into an ARGB32 buffer) against the
// classic look (the window's cell drawing with QPainter into a QImage),
// measured in the same run: scripts/bench.sh reports the ratio.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <vector>

#include "host/lcd_area.h"
#include "module/lcd_look.h"
#include "module/lcd_rom.h"
#include "module/module_panel.h"

namespace {

QImage* s_classicImage;

/* As the window paints one changed cell: a painter on the device, one cell. */
void ClassicDrawCell(LcdPanel*, uint8_t col, uint8_t row, uint8_t ch)
{
    QPainter painter(s_classicImage);
    DrawLcdCell(painter, col, row, ch);
}

void BM_ClassicCell(benchmark::State& state)
{
    QImage image(RenderLcdArea({}).size() + QSize(200, 100), QImage::Format_RGB32);
    s_classicImage = &image;
    LcdPanel panel = {{}, &ClassicDrawCell};
    uint8_t i = 0;
    for ([[maybe_unused]] auto _ : state) {
        panel.SetLcdChar(i, static_cast<uint8_t>(i >> 4), static_cast<uint8_t>('A' + (i & 15)));
        ++i;
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_ClassicCell);

struct ModuleScreen {
    ModulePanel panel;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t{LCD_LOOK_WIDTH} * LCD_LOOK_HEIGHT);
};

/* As a host repaints on the panel's change callback: that cell's dots. */
void ModuleChanged(void* ctx, uint8_t col, uint8_t row)
{
    ModuleScreen* screen = static_cast<ModuleScreen*>(ctx);
    if (col == MODULE_PANEL_ALL)
        LcdLookRender(screen->panel.Controller(), screen->panel.NowNs(), LCD_SCHEME_YELLOW_GREEN, screen->pixels.data(),
            LCD_LOOK_WIDTH);
    else
        LcdLookRenderCell(screen->panel.Controller(), screen->panel.NowNs(), LCD_SCHEME_YELLOW_GREEN, col, row,
            screen->pixels.data(), LCD_LOOK_WIDTH);
}

void BM_ModuleCell(benchmark::State& state)
{
    ModuleScreen screen{};
    ModulePanelInit(&screen.panel, g_lcdRomA00, &ModuleChanged, &screen);
    uint8_t i = 0;
    for ([[maybe_unused]] auto _ : state) {
        screen.panel.SetLcdChar(i, static_cast<uint8_t>(i >> 4), static_cast<uint8_t>('A' + (i & 15)));
        ++i;
    }
    benchmark::DoNotOptimize(screen.pixels.data());
    if (screen.panel.Controller().m_drops.count != 0)
        state.SkipWithError("the driver wrote while the module was busy");
}
BENCHMARK(BM_ModuleCell);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); /* the classic cells need the font database */
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
