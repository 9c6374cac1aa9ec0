// The chip on the real clock: every PACE_MS the chip runs the real time that
// has passed, keys let go when due, and the glass is drawn again when the
// panel line or the blink phase changed.
#include "chip_bench.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

#include "module/lcd_look.h"
#include "my_brellix_dlg.h"
#include "scenario/cell_text.h"
#include "scenario/scenario.h" /* KeyName */

namespace {

constexpr double ANSWER_SECONDS = 10; /* a chip host silent this long is lost */

} // namespace

CChipBench::CChipBench(CMyBrellixDlg& dlg, std::shared_ptr<ChipSession> session, const PanelLookChoice& look)
    : m_dlg(dlg)
    , m_session(std::move(session))
    , m_look(look)
{
    connect(&dlg, &CMyBrellixDlg::keyDown, this, &CChipBench::OnKeyDown);
    connect(&dlg, &CMyBrellixDlg::keyUp, this, &CChipBench::OnKeyUp);
    connect(&m_pace, &QTimer::timeout, this, &CChipBench::Pace);
    m_pace.setTimerType(Qt::PreciseTimer);
    m_session->Allow(ANSWER_SECONDS);
    if (ShowPanel(true))
        m_pace.start(static_cast<int>(PACE_MS));
    m_real.start();
}

void CChipBench::OnKeyDown(uint8_t code)
{
    if (m_stopped || code >= KEY_SLOTS)
        return;
    if (m_keys[code].down) { /* down again within its 100 ms: held on */
        m_keys[code].letGo = false;
        return;
    }
    m_session->Allow(ANSWER_SECONDS);
    if (!Heard(m_session->Key(KeyName(code), true)))
        return;
    m_keys[code] = Key{true, false, NowNs()};
}

void CChipBench::OnKeyUp(uint8_t code)
{
    if (m_stopped || code >= KEY_SLOTS || !m_keys[code].down)
        return;
    m_keys[code].letGo = true;
    if (NowNs() >= m_keys[code].downNs + MIN_HOLD_NS)
        Release(code);
}

bool CChipBench::Release(uint8_t code)
{
    m_session->Allow(ANSWER_SECONDS);
    const uint64_t downNs = m_keys[code].downNs;
    m_keys[code] = Key{};
    if (!Heard(m_session->Key(KeyName(code), false)))
        return false;
    emit keyHeld(code, downNs, NowNs());
    return true;
}

bool CChipBench::RunTo(uint64_t ns)
{
    for (;;) {
        /* The next key due to go up on the way, if any. */
        uint8_t due = 0;
        uint64_t dueNs = ns;
        for (size_t code = 0; code < KEY_SLOTS; ++code) {
            const Key& key = m_keys[code];
            if (key.down && key.letGo && key.downNs + MIN_HOLD_NS <= dueNs) {
                due = static_cast<uint8_t>(code);
                dueNs = key.downNs + MIN_HOLD_NS;
            }
        }
        if (dueNs > NowNs() && !Heard(m_session->Run(dueNs - NowNs(), false)))
            return false;
        if (due == 0)
            return true;
        if (!Release(due))
            return false;
    }
}

void CChipBench::Pace()
{
    if (m_stopped)
        return;
    m_session->Allow(ANSWER_SECONDS);
    auto target = static_cast<uint64_t>(m_real.nsecsElapsed()) - m_lagNs;
    if (target > NowNs() + MAX_STEP_NS) { /* a chip slower than real time falls behind, never runs away */
        m_lagNs += target - NowNs() - MAX_STEP_NS;
        target = NowNs() + MAX_STEP_NS;
    }
    if (RunTo(target))
        ShowPanel(false);
}

bool CChipBench::ShowPanel(bool always)
{
    ChipPanel panel;
    if (!Heard(m_session->ReadPanel(panel)))
        return false;
    const uint64_t phase = NowNs() / LCD_BLINK_PHASE_NS;
    const bool blinking = panel.cursorShown && panel.blink;
    if (!always && panel == m_panel && (!blinking || phase == m_blinkPhase))
        return true;
    Draw(panel);
    return true;
}

void CChipBench::Draw(const ChipPanel& panel)
{
    m_panel = panel;
    m_blinkPhase = NowNs() / LCD_BLINK_PHASE_NS;
    LcdController lcd;
    ChipPanelGlass(panel, LcdRomOf(m_look.rom), lcd);
    if (CModuleGlass* glass = m_dlg.Glass())
        glass->ShowChip(lcd, NowNs(), panel.cells);
}

bool CChipBench::Heard(bool answered)
{
    if (m_stopped)
        return false;
    const std::string why = answered ? ChipStopText(m_session->Status()) : m_session->Failure();
    if (why.empty())
        return true;
    m_stopped = true;
    m_pace.stop();
    ChipPanel last; /* the glass as the chip left it, while its host is there to say */
    if (answered && m_session->ReadPanel(last))
        Draw(last);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, OneLine(why).c_str());
    const QString text = QString::fromStdString(why);
    /* Not modal: the window stays as the chip left it, and closing it ends
       the program as always. */
    auto* box = new QMessageBox(QMessageBox::Warning, m_dlg.windowTitle(), text, QMessageBox::Ok, &m_dlg);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    emit stopped(text);
    return false;
}
