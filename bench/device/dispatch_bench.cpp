// Time per dispatched event, against the cheapest thing a host can do to the
// panel (one SetLcdChar) measured in the same run, so the ratio holds on a
// noisy machine.
#include <benchmark/benchmark.h>

#include "event_mix.h"
#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "port/power_on.h"

namespace {

LcdPanel g_panel;

/* Stands in for a host's drawing: one store the optimiser cannot drop. */
void DrawCell(LcdPanel*, uint8_t col, uint8_t row, uint8_t ch)
{
    uint8_t cell[3] = {col, row, ch};
    benchmark::DoNotOptimize(cell);
}

void StartDevice()
{
    g_panel.m_drawCell = DrawCell;
    DevicePowerOn(&g_panel);
}

void BM_CellWrite(benchmark::State& state)
{
    StartDevice();
    uint8_t i = 0;
    for ([[maybe_unused]] auto _ : state)
        g_panel.SetLcdChar(i++, 0, 'x');
}
BENCHMARK(BM_CellWrite);

void BM_EventMix(benchmark::State& state)
{
    const std::vector<uint8_t> mix = RealisticEventMix();
    StartDevice();
    for ([[maybe_unused]] auto _ : state) {
        for (uint8_t event : mix)
            ReplayEvent(event);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mix.size()));
    state.counters["events"] = static_cast<double>(mix.size());
}
BENCHMARK(BM_EventMix);

/* OK on the welcome screen draws the main menu, CANCEL draws the welcome
   screen: each is a whole-panel redraw (a clear and the screen's text). */
void BM_FullRedraw(benchmark::State& state)
{
    StartDevice();
    for ([[maybe_unused]] auto _ : state) {
        uint8_t key = KEY_OK;
        MenuDispatch(MENU_EVENT_KEY, &key);
        key = KEY_CANCEL;
        MenuDispatch(MENU_EVENT_KEY, &key);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2));
}
BENCHMARK(BM_FullRedraw);

} // namespace

BENCHMARK_MAIN();
