// The chip on the real clock: every PACE_MS the chip runs the real time that
// has passed, keys let go when due, and the glass is drawn again when the
// panel line or the blink phase changed.
#include "chip_clock.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

#include "module/lcd_look.h"
#include "my_brellix_dlg.h"
#include "scenario/cell_text.h"
#include "scenario/step_checks.h"

namespace {

constexpr double ANSWER_SECONDS = 10; /* a chip host silent this long is lost */

} // namespace

/* The chip device whose every call gives the host another ANSWER_SECONDS
   and draws the glass after it. A chip that avr-gdb holds ends its run
   short: the window stays live, and its time stands still meanwhile. */
class CChipClock::GlassDevice : public ChipDevice {
public:
    GlassDevice(CChipClock& clock, ChipSession& session, const DeviceLook& look, const ScenarioBoard& board)
        : ChipDevice(session, look, ANSWER_SECONDS, board, false)
        , m_clock(clock)
        , m_session(session)
        , m_board(board)
    { }

    bool Key(uint8_t code, bool down) override
    {
        m_session.Allow(ANSWER_SECONDS);
        return Shown(ChipDevice::Key(code, down));
    }
    /** The window's key (a pad key's code) as the board's. */
    bool PadKey(uint8_t code, bool down)
    {
        const char* name = KeyName(code);
        const BoardKey* key = name != nullptr ? m_board.Key(name) : nullptr;
        return key == nullptr || Key(key->code, down); /* a key the wiring lacks does nothing */
    }
    bool RunTo(uint64_t ns, bool untilChange) override
    {
        m_session.Allow(ANSWER_SECONDS);
        return Shown(ChipDevice::RunTo(ns, untilChange));
    }

private:
    bool Shown(bool ok)
    {
        if (m_clock.m_driven && m_clock.Heard(ok))
            m_clock.ShowPanel(false);
        return ok;
    }

    CChipClock& m_clock;
    ChipSession& m_session;
    ScenarioBoard m_board;
};

CChipClock::CChipClock(
    CMyBrellixDlg& dlg, std::shared_ptr<ChipSession> session, const PanelLookChoice& look, const ScenarioBoard& board)
    : m_dlg(dlg)
    , m_session(std::move(session))
    , m_look(look)
    , m_device(std::make_unique<GlassDevice>(*this, *m_session, DeviceLook{look.look, look.rom, look.scheme}, board))
{
    connect(&dlg, &CMyBrellixDlg::keyDown, this, &CChipClock::OnKeyDown);
    connect(&dlg, &CMyBrellixDlg::keyUp, this, &CChipClock::OnKeyUp);
    connect(&m_pace, &QTimer::timeout, this, &CChipClock::Pace);
    m_pace.setTimerType(Qt::PreciseTimer);
    m_session->Allow(ANSWER_SECONDS);
    ShowPanel(true);
    if (!m_stopped)
        m_pace.start(static_cast<int>(PACE_MS));
    m_real.start();
}

CChipClock::~CChipClock() = default;

Device& CChipClock::Drive()
{
    m_driven = true;
    m_pace.stop();
    return *m_device;
}

void CChipClock::OnKeyDown(uint8_t code)
{
    if (m_stopped || m_driven || code >= KEY_SLOTS)
        return;
    if (m_keys[code].down) { /* down again within its 100 ms: held on */
        m_keys[code].letGo = false;
        return;
    }
    if (!Heard(m_device->PadKey(code, true)))
        return;
    m_keys[code] = Key{true, false, NowNs()};
}

void CChipClock::OnKeyUp(uint8_t code)
{
    if (m_stopped || m_driven || code >= KEY_SLOTS || !m_keys[code].down)
        return;
    m_keys[code].letGo = true;
    if (NowNs() >= m_keys[code].downNs + MIN_HOLD_NS)
        Release(code);
}

bool CChipClock::Release(uint8_t code)
{
    const uint64_t downNs = m_keys[code].downNs;
    m_keys[code] = Key{};
    if (!Heard(m_device->PadKey(code, false)))
        return false;
    emit keyHeld(code, downNs, NowNs());
    return true;
}

bool CChipClock::RunTo(uint64_t ns)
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
        if (dueNs > NowNs() && !Heard(m_device->RunTo(dueNs, false)))
            return false;
        if (due == 0)
            return true;
        if (!Release(due))
            return false;
    }
}

void CChipClock::Pace()
{
    if (m_stopped || m_driven)
        return;
    auto target = static_cast<uint64_t>(m_real.nsecsElapsed()) - m_lagNs;
    if (target > NowNs() + MAX_STEP_NS) { /* a chip slower than real time falls behind, never runs away */
        m_lagNs += target - NowNs() - MAX_STEP_NS;
        target = NowNs() + MAX_STEP_NS;
    }
    if (RunTo(target))
        ShowPanel(false);
}

void CChipClock::ShowPanel(bool always)
{
    const PanelView& panel = m_device->Panel();
    if (!Heard(!m_device->Lost()))
        return;
    const uint64_t phase = ChipBlinkPhase(NowNs());
    const bool blinking = panel.cursorShown && panel.blink;
    if (!always && m_drawn && panel == m_panel && (!blinking || phase == m_blinkPhase))
        return;
    Draw(panel);
}

void CChipClock::Draw(const PanelView& panel)
{
    m_panel = panel;
    m_drawn = true;
    m_blinkPhase = ChipBlinkPhase(NowNs());
    LcdController lcd[2];
    LcdGlass shown;
    ChipGlass(panel, LcdRomOf(m_look.rom), lcd, shown);
    if (CModuleGlass* glass = m_dlg.Glass())
        glass->ShowChip(shown, NowNs(), panel.cells);
}

bool CChipClock::Heard(bool ok)
{
    if (m_stopped)
        return false;
    if (ok)
        return true;
    m_stopped = true;
    m_pace.stop();
    const std::string why = m_session->TimedOut()
        ? "the chip host did not answer within " + std::to_string(static_cast<int>(ANSWER_SECONDS)) + " s"
        : m_device->Failure();
    PanelView last; /* the glass as the chip left it, while its host is there to say */
    if (!m_session->TimedOut() && m_session->ReadPanel(last))
        Draw(last);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, OneLine(why).c_str());
    /* Keys still down were held until the chip stopped: a recording keeps
       them, so its replay presses them too. */
    for (size_t code = 0; code < KEY_SLOTS; ++code) {
        if (!m_keys[code].down)
            continue;
        const uint64_t downNs = m_keys[code].downNs;
        m_keys[code] = Key{};
        emit keyHeld(static_cast<uint8_t>(code), downNs, NowNs());
    }
    const QString text = QString::fromStdString(why);
    /* Not modal: the window stays as the chip left it, and closing it ends
       the program as always. */
    auto* box = new QMessageBox(QMessageBox::Warning, m_dlg.windowTitle(), text, QMessageBox::Ok, &m_dlg);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    emit stopped(text, NowNs());
    return false;
}
