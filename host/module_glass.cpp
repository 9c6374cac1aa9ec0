// The module look's panel area: the model's changes drawn cell by cell.
#include "module_glass.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "port/panel_glyphs.h"
#include "scenario/module_notes.h"

namespace {

constexpr uint64_t BLINK_PHASE_NS = 409600000; /* the controller's blink phase */

QRect CellRect(uint8_t col, uint8_t row)
{
    return {LCD_LOOK_MARGIN + LCD_LOOK_CELL_STEP_X * col, LCD_LOOK_MARGIN + LCD_LOOK_CELL_STEP_Y * row,
        LCD_LOOK_CELL_WIDTH, LCD_LOOK_CELL_HEIGHT};
}

} // namespace

CModuleGlass::CModuleGlass(const PanelLookChoice& look, QWidget* parent)
    : QWidget(parent)
    , m_scheme(look.scheme)
    , m_display(look.display)
    , m_image(LcdLookWidthOf(look.display), LcdLookHeightOf(look.display), QImage::Format_ARGB32)
{
    setObjectName(QStringLiteral("moduleGlass"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(m_image.size());
    m_since.start();
    ModulePanelInit(&m_panel, LcdRomOf(look.rom), &CModuleGlass::Changed, this);
    g_panelGlyphForward = {ModulePanelForwardGlyph, &m_panel};
}

CModuleGlass::~CModuleGlass()
{
    if (g_panelGlyphForward.ctx == &m_panel)
        g_panelGlyphForward = {nullptr, nullptr};
    if (g_pLcdDlg == &m_panel)
        g_pLcdDlg = nullptr;
}

uint64_t CModuleGlass::HostNs() const
{
    const auto real = static_cast<uint64_t>(m_since.nsecsElapsed());
    return real > m_panel.NowNs() ? real : m_panel.NowNs();
}

void CModuleGlass::Changed(void* ctx, uint8_t col, uint8_t row)
{
    auto* self = static_cast<CModuleGlass*>(ctx);
    const LcdBusyDrops& drops = self->m_panel.Controller().m_drops;
    if (drops.count != 0 && !self->m_warned) {
        self->m_warned = true;
        const QString program = QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1);
        std::fprintf(stderr, "%s: warning: %s\n", qPrintable(program), BusyDropText(drops).c_str());
    }
    if (col == MODULE_PANEL_ALL) {
        const auto stride = static_cast<uint32_t>(self->m_image.bytesPerLine() / 4);
        LcdLookRender(self->m_panel.Controller(), self->HostNs(), self->m_scheme,
            reinterpret_cast<uint32_t*>(self->m_image.bits()), stride);
        self->update();
    } else {
        self->DrawCell(col, static_cast<uint8_t>(row & 1));
    }
    self->ArmBlink();
}

void CModuleGlass::ShowChip(const LcdGlass& glass, uint64_t nowNs, const uint8_t* cells)
{
    m_blink.stop(); /* the chip's own time decides the blink */
    m_chipCells.assign(reinterpret_cast<const char*>(cells), LcdGeometryCells(glass.geometry));
    if (LcdGeometrySame(glass.geometry, LCD_GEOMETRY_16X2)) /* the panel's text is a 16x2's */
        std::copy(cells, cells + LCD_CELLS, m_panel.m_lcdText);
    const auto stride = static_cast<uint32_t>(m_image.bytesPerLine() / 4);
    LcdLookRenderGlass(glass, nowNs, m_scheme, reinterpret_cast<uint32_t*>(m_image.bits()), stride);
    update();
}

void CModuleGlass::DrawCell(uint8_t col, uint8_t row)
{
    if (col >= LCD_COLS)
        return;
    const auto stride = static_cast<uint32_t>(m_image.bytesPerLine() / 4);
    LcdLookRenderCell(
        m_panel.Controller(), HostNs(), m_scheme, col, row, reinterpret_cast<uint32_t*>(m_image.bits()), stride);
    update(CellRect(col, row));
}

void CModuleGlass::ArmBlink()
{
    const LcdController& lcd = m_panel.Controller();
    uint8_t col = 0;
    uint8_t row = 0;
    if (!lcd.m_displayOn || !lcd.m_cursorOn || !lcd.m_blinkOn || !lcd.CursorCell(&col, &row)) {
        m_blink.stop();
        return;
    }
    /* To the next phase change, not a fixed period: the phase is the model's. */
    const uint64_t left = BLINK_PHASE_NS - HostNs() % BLINK_PHASE_NS;
    m_blink.start(static_cast<int>(left / 1000000) + 1, Qt::PreciseTimer, this);
}

void CModuleGlass::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_blink.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    uint8_t col = 0;
    uint8_t row = 0;
    if (m_panel.Controller().CursorCell(&col, &row))
        DrawCell(col, row);
    ArmBlink();
}

void CModuleGlass::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    /* Nearest neighbour at a whole ratio: each image pixel a block of
       scale x scale device pixels, so no dot is smeared. */
    const int scale = qMax(1, static_cast<int>(std::lround(devicePixelRatioF())));
    const QRect dirty = event->rect() & m_image.rect();
    QImage part = m_image.copy(dirty);
    if (scale != 1)
        part = part.scaled(part.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    part.setDevicePixelRatio(scale);
    painter.drawImage(dirty.topLeft(), part);
}
