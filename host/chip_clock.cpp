// The chip on the real clock: every PACE_MS the chip runs the real time that
// has passed, keys let go when due, and the glass is drawn again when the
// panel line or the blink phase changed; the serial output and D13 are
// looked at after each pace.
#include "chip_clock.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

#include "chip_controls.h"
#include "module/lcd_look.h"
#include "my_brellix_dlg.h"
#include "scenario/cell_text.h"
#include "scenario/step_checks.h"

namespace {

constexpr double ANSWER_SECONDS = 10; /* a chip host silent this long is lost */
const char LED_PIN[] = "13";          /* the Uno's LED, as its sketches number the pin */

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
    { }

    bool Key(uint8_t code, bool down) override
    {
        m_session.Allow(ANSWER_SECONDS);
        return Shown(ChipDevice::Key(code, down));
    }
    bool Turn(uint8_t encoder, bool clockwise) override
    {
        m_session.Allow(ANSWER_SECONDS);
        return Shown(ChipDevice::Turn(encoder, clockwise));
    }
    bool SetVoltage(uint8_t input, uint16_t mv) override
    {
        m_session.Allow(ANSWER_SECONDS);
        return ChipDevice::SetVoltage(input, mv);
    }
    bool WriteSerial(std::string_view bytes) override
    {
        m_session.Allow(ANSWER_SECONDS);
        return ChipDevice::WriteSerial(bytes);
    }
    bool ReadPin(std::string_view pin, uint8_t& level) override
    {
        m_session.Allow(ANSWER_SECONDS);
        return ChipDevice::ReadPin(pin, level);
    }
    bool RunTo(uint64_t ns, bool untilChange) override
    {
        m_session.Allow(ANSWER_SECONDS);
        return Shown(ChipDevice::RunTo(ns, untilChange));
    }

private:
    bool Shown(bool ok)
    {
        if (m_clock.m_driven && m_clock.Heard(ok)) {
            m_clock.ShowPanel(false);
            m_clock.Observe();
        }
        return ok;
    }

    CChipClock& m_clock;
    ChipSession& m_session;
};

CChipClock::CChipClock(CMyBrellixDlg& dlg, std::shared_ptr<ChipSession> session, const PanelLookChoice& look,
    const ChipWiring& wiring, const ScenarioBoard& board)
    : m_dlg(dlg)
    , m_session(std::move(session))
    , m_look(look)
    , m_device(std::make_unique<GlassDevice>(*this, *m_session, DeviceLook{look.look, look.rom, look.scheme}, board))
    , m_board(board)
    , m_keys(board.keys.size())
{
    uint8_t ledPin = CHIP_NONE;
    m_hasLed = ChipLedPin(wiring, ledPin);
    connect(&dlg, &CMyBrellixDlg::keyDown, this, [this](uint8_t code) { OnPadKey(code, true); });
    connect(&dlg, &CMyBrellixDlg::keyUp, this, [this](uint8_t code) { OnPadKey(code, false); });
    dlg.ShowChipControls(new CChipControls(wiring, *this, &dlg));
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

void CChipClock::OnPadKey(uint8_t padCode, bool down)
{
    const char* name = KeyName(padCode);
    if (const BoardKey* key = name != nullptr ? m_board.Key(name) : nullptr)
        HoldKey(key->code, down); /* a key the wiring lacks does nothing */
}

void CChipClock::HoldKey(uint8_t code, bool down)
{
    if (!Handy() || code >= m_keys.size())
        return;
    Key& key = m_keys[code];
    if (!down) {
        if (!key.down)
            return;
        key.letGo = true;
        if (NowNs() >= key.downNs + MIN_HOLD_NS)
            Release(code);
        return;
    }
    if (key.down) { /* down again within its 100 ms: held on */
        key.letGo = false;
        return;
    }
    if (!Heard(m_device->Key(code, true)))
        return;
    m_keys[code] = Key{true, false, NowNs()};
}

bool CChipClock::Release(uint8_t code)
{
    const uint64_t downNs = m_keys[code].downNs;
    m_keys[code] = Key{};
    if (!Heard(m_device->Key(code, false)))
        return false;
    emit keyHeld(code, downNs, NowNs());
    return true;
}

void CChipClock::Turn(uint8_t encoder, int32_t detents)
{
    if (!Handy() || encoder >= m_board.encoders.size() || detents == 0)
        return;
    emit turned(encoder, detents, NowNs());
    const uint64_t transitions = uint64_t{m_board.encoders[encoder].steps} * static_cast<uint64_t>(std::abs(detents));
    for (uint64_t i = 0; i < transitions; ++i) {
        /* Spaced from the last transition, of this turn or the one before:
           a firmware that polls its lines must see each. */
        if (m_turnedNs != 0 && NowNs() < m_turnedNs + TURN_SPACING_NS && !RunTo(m_turnedNs + TURN_SPACING_NS))
            return;
        if (!Heard(m_device->Turn(encoder, detents > 0)))
            return;
        m_turnedNs = NowNs();
    }
    ShowPanel(false);
}

void CChipClock::SetVoltage(uint8_t input, uint16_t mv, bool settled)
{
    if (!Handy() || input >= m_board.analogs.size() || !Heard(m_device->SetVoltage(input, mv)))
        return;
    if (settled)
        emit voltageSettled(input, mv, NowNs());
}

void CChipClock::WriteSerial(const QByteArray& bytes)
{
    if (!Handy() || bytes.isEmpty())
        return;
    emit serialWritten(bytes, NowNs());
    Heard(m_device->WriteSerial(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

void CChipClock::TellSerial()
{
    const std::string& sent = m_session->SerialOutput();
    if (sent.size() > m_serialTold) {
        emit serialReceived(QByteArray(sent.data() + m_serialTold, static_cast<qsizetype>(sent.size() - m_serialTold)));
        m_serialTold = sent.size();
    }
}

void CChipClock::Observe()
{
    TellSerial();
    uint8_t level = 0;
    if (!m_hasLed || !Heard(m_device->ReadPin(LED_PIN, level)))
        return;
    const int lit = level == 1 ? 1 : 0;
    if (lit != m_led) {
        m_led = lit;
        emit ledChanged(lit == 1);
    }
}

bool CChipClock::RunTo(uint64_t ns)
{
    for (;;) {
        /* The next key due to go up on the way, if any. */
        size_t due = m_keys.size(); /* none */
        uint64_t dueNs = ns;
        for (size_t code = 0; code < m_keys.size(); ++code) {
            const Key& key = m_keys[code];
            if (key.down && key.letGo && key.downNs + MIN_HOLD_NS <= dueNs) {
                due = code;
                dueNs = key.downNs + MIN_HOLD_NS;
            }
        }
        if (dueNs > NowNs() && !Heard(m_device->RunTo(dueNs, false)))
            return false;
        if (due == m_keys.size())
            return true;
        if (!Release(static_cast<uint8_t>(due)))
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
    if (RunTo(target)) {
        ShowPanel(false);
        Observe();
    }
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
    TellSerial(); /* its last words */
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, OneLine(why).c_str());
    /* Keys still down were held until the chip stopped: a recording keeps
       them, so its replay presses them too. */
    for (size_t code = 0; code < m_keys.size(); ++code) {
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
