// Key presses and ticks to scenario steps, written atomically.
#include "scenario_recorder.h"

#include <QAction>
#include <QFile>

#include <cerrno>

#include "chip/chip_protocol.h"
#include "chip/chip_session.h"
#include "chip_clock.h"
#include "my_brellix_dlg.h"
#include "scenario/cell_text.h"
#include "scenario/file_io.h"
#include "scenario/scenario.h"

namespace {

constexpr uint64_t NS_PER_MS = 1000000;
constexpr uint32_t TURN_EVERY_MS = 50; /* between a turn step's detents when it does not say (every) */

/* A YAML double-quoted string that reads back as text itself: what YAML
   takes as a line break or refuses outright as an escape. */
QString Quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (c == QLatin1Char('\n')) { /* as a write-serial step is written by hand */
            out += QStringLiteral("\\n");
            continue;
        }
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0xFEFF || u >= 0xFFFE) {
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

/* The last part of a path's bytes. */
std::string FileNameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1); /* npos + 1 is 0 */
}

/* A key's name as a step writes it: a keypad's legend ("7", "#") quoted. */
QString KeyWord(const std::string& name)
{
    const QString word = QString::fromStdString(name);
    return word.size() > 1 && word[0].isLetter() ? word : Quoted(word);
}

/* A scenario's volts, to the millivolt: "1.2", "0.05". */
QString VoltsWord(uint16_t mv)
{
    QString volts = QStringLiteral("%1.%2").arg(mv / 1000).arg(mv % 1000, 3, 10, QLatin1Char('0'));
    while (volts.endsWith(QLatin1Char('0')) && !volts.endsWith(QStringLiteral(".0")))
        volts.chop(1);
    return volts;
}

QString PressLine(const QStringList& keys)
{
    return QStringLiteral("  - press: ")
        + (keys.size() == 1 ? keys[0] : QLatin1Char('[') + keys.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

QString TickLine(uint64_t ticks)
{
    return QStringLiteral("  - tick: %1").arg(ticks);
}

} // namespace

CScenarioRecorder::CScenarioRecorder(CMyBrellixDlg& dlg, std::string path)
    : m_dlg(dlg)
    , m_path(std::move(path))
{
    connect(&dlg, &CMyBrellixDlg::keyPressed, this, &CScenarioRecorder::OnKey);
    connect(&dlg, &CMyBrellixDlg::ticked, this, &CScenarioRecorder::OnTick);
    auto* expect = new QAction(QStringLiteral("Insert expect-lcd"), &dlg);
    expect->setShortcut(Qt::Key_E);
    connect(expect, &QAction::triggered, this, &CScenarioRecorder::InsertExpectLcd);
    dlg.addAction(expect);
}

void CScenarioRecorder::FollowChip(const CChipClock& chip, const ChipOptions& options)
{
    m_chip = &chip;
    m_replayOptions = QStringLiteral(" --avr ") + QString::fromStdString(OneLine(options.elf));
    if (!options.wiring.empty())
        m_replayOptions += QStringLiteral(" --wiring ") + QString::fromStdString(OneLine(options.wiring));
    if (options.mhz != CHIP_DEFAULT_MHZ)
        m_replayOptions += QStringLiteral(" --mhz %1").arg(options.mhz);
    if (!LcdGeometrySame(options.display, LCD_GEOMETRY_16X2)) {
        char size[LCD_GEOMETRY_NAME_MAX];
        LcdGeometryName(options.display, size);
        m_replayOptions += QStringLiteral(" --size ") + QLatin1String(size);
    }
    connect(&chip, &CChipClock::keyHeld, this, &CScenarioRecorder::OnChipKey);
    connect(&chip, &CChipClock::turned, this, &CScenarioRecorder::OnChipTurn);
    connect(&chip, &CChipClock::voltageSettled, this, &CScenarioRecorder::OnChipVoltage);
    connect(&chip, &CChipClock::serialWritten, this, &CScenarioRecorder::OnChipSerial);
    connect(&chip, &CChipClock::stopped, this, &CScenarioRecorder::OnChipStopped);
}

void CScenarioRecorder::OnChipStopped(const QString& why, uint64_t atNs)
{
    m_chipStopped = true;
    m_stopNs = atNs;
    m_stopWhy = why;
}

void CScenarioRecorder::DelayTo(QStringList& steps, uint64_t& atNs, uint64_t& replayMs, uint64_t ns) const
{
    /* Whole milliseconds, as a scenario writes them: the replay stays within
       a millisecond a step of the session. */
    if (ns >= atNs + NS_PER_MS) {
        steps << QStringLiteral("  - delay: %1ms").arg((ns - atNs) / NS_PER_MS);
        replayMs += (ns - atNs) / NS_PER_MS;
    }
    atNs = ns > atNs ? ns : atNs;
}

void CScenarioRecorder::OnChipKey(uint8_t code, uint64_t downNs, uint64_t upNs)
{
    DelayTo(m_steps, m_chipAtNs, m_replayMs, downNs);
    const uint64_t heldMs = (upNs - downNs + NS_PER_MS / 2) / NS_PER_MS;
    const std::string& name = m_chip->Board().keys.at(code).name;
    const QString key = KeyWord(name);
    if (heldMs <= CHIP_KEY_PRESS_MS && name.size() == 1 && m_typing.step >= 0 && m_typing.step == m_steps.size() - 1) {
        /* a keypad's keys one after the other, no delay between: one type */
        m_typing.keys += QString::fromStdString(name);
        m_steps.last() = QStringLiteral("  - type: ") + Quoted(m_typing.keys);
    } else if (heldMs <= CHIP_KEY_PRESS_MS) {
        m_steps << PressLine({key});
        if (name.size() == 1)
            m_typing = Typing{m_steps.size() - 1, QString::fromStdString(name)};
    } else
        m_steps << QStringLiteral("  - hold: {key: %1, for: %2ms}").arg(key).arg(heldMs);
    /* Both end with the key let go for 100 ms: the steps are there then. */
    m_chipAtNs = downNs + (heldMs + CHIP_KEY_PRESS_MS) * NS_PER_MS;
    m_replayMs += heldMs <= CHIP_KEY_PRESS_MS ? 2 * uint64_t{CHIP_KEY_PRESS_MS} : heldMs + CHIP_KEY_PRESS_MS;
    ++m_pressCount;
}

void CScenarioRecorder::OnChipTurn(uint8_t encoder, int32_t detents, uint64_t atNs)
{
    /* A replay turns a detent every TURN_EVERY_MS: a turn the same way
       before the last one's replay is done, or just after, joins it. */
    const uint64_t everyNs = uint64_t{TURN_EVERY_MS} * NS_PER_MS;
    const bool joins = m_turning.step == m_steps.size() - 1 && m_turning.encoder == encoder
        && (m_turning.detents > 0) == (detents > 0) && atNs <= m_chipAtNs + everyNs;
    if (joins) {
        m_turning.detents += detents;
    } else {
        DelayTo(m_steps, m_chipAtNs, m_replayMs, atNs);
        m_steps << QString();
        m_turning = Turning{m_steps.size() - 1, encoder, detents};
    }
    m_steps.last() = QStringLiteral("  - turn: {encoder: %1, detents: %2}")
                         .arg(QString::fromStdString(m_chip->Board().encoders.at(encoder).name))
                         .arg(m_turning.detents);
    const uint64_t turnMs = uint64_t{TURN_EVERY_MS} * static_cast<uint64_t>(detents < 0 ? -detents : detents);
    m_chipAtNs += turnMs * NS_PER_MS;
    m_replayMs += turnMs;
    ++m_inputCount;
}

void CScenarioRecorder::OnChipVoltage(uint8_t input, uint16_t mv, uint64_t atNs)
{
    DelayTo(m_steps, m_chipAtNs, m_replayMs, atNs);
    m_steps << QStringLiteral("  - set-voltage: {input: %1, volts: %2}")
                   .arg(QString::fromStdString(m_chip->Board().analogs.at(input)), VoltsWord(mv));
    ++m_inputCount;
}

void CScenarioRecorder::OnChipSerial(const QByteArray& bytes, uint64_t atNs)
{
    DelayTo(m_steps, m_chipAtNs, m_replayMs, atNs);
    m_steps << QStringLiteral("  - write-serial: ") + Quoted(QString::fromUtf8(bytes));
    ++m_inputCount;
}

void CScenarioRecorder::OnKey(uint8_t code)
{
    FlushTicks();
    m_keys << QLatin1String(KeyName(code));
    ++m_pressCount;
}

void CScenarioRecorder::OnTick()
{
    FlushKeys();
    ++m_ticks;
    ++m_tickCount;
}

void CScenarioRecorder::FlushKeys()
{
    if (m_keys.isEmpty())
        return;
    m_steps << PressLine(m_keys);
    m_keys.clear();
}

void CScenarioRecorder::FlushTicks()
{
    if (m_ticks == 0)
        return;
    m_steps << TickLine(m_ticks);
    m_ticks = 0;
}

void CScenarioRecorder::InsertExpectLcd()
{
    FlushKeys();
    FlushTicks();
    if (m_chip != nullptr)
        DelayTo(m_steps, m_chipAtNs, m_replayMs, m_chip->NowNs());
    m_steps << QStringLiteral("  ") + m_dlg.PanelStep();
}

QString CScenarioRecorder::Text() const
{
    QStringList steps = m_steps; /* one of keys and ticks is pending at most */
    if (!m_keys.isEmpty())
        steps << PressLine(m_keys);
    if (m_ticks != 0)
        steps << TickLine(m_ticks);
    uint64_t atNs = m_chipAtNs;
    uint64_t replayMs = m_replayMs;
    if (m_chipStopped) {
        /* Up to the first whole millisecond of the replay's own time past
           the stop: a replay stops where the session did, and says so,
           instead of ending just short of it and passing. */
        const uint64_t pastMs = m_stopNs / NS_PER_MS + 1;
        steps << QStringLiteral("  # the chip stopped here: ")
                + QString::fromStdString(OneLine(m_stopWhy.toStdString()));
        steps << QStringLiteral("  - delay: %1ms").arg(pastMs > replayMs ? pastMs - replayMs : 1);
        atNs = m_stopNs;
    } else if (m_chip != nullptr) {
        DelayTo(steps, atNs, replayMs, m_chip->NowNs());
    }
    if (!m_chipStopped)
        steps << QStringLiteral("  ") + m_dlg.PanelStep();
    const std::string fileName = FileNameOf(m_path);
    QString name = QFile::decodeName(QByteArray::fromStdString(fileName.substr(0, fileName.rfind('.'))));
    if (name.isEmpty())
        name = QStringLiteral("Recorded in the window");
    /* The file name as a terminal line shows it: nothing in it can end the
       comment or make the file unreadable. */
    const QString program = QString::fromStdString(OneLine(program_invocation_short_name));
    const QString counted = m_chip != nullptr
        ? QStringLiteral(" of the chip: %1 key presses, %2 other inputs, %3 s of its time")
              .arg(m_pressCount)
              .arg(m_inputCount)
              .arg(static_cast<double>(atNs) / 1e9, 0, 'f', 3)
        : QStringLiteral(": %1 key presses, %2 blink ticks").arg(m_pressCount).arg(m_tickCount);
    /* brellix-run replays a chip firmware, whichever window recorded it. */
    const QString runner = m_chip != nullptr ? QStringLiteral("brellix-run") : program + QStringLiteral("-run");
    return QStringLiteral("# Recorded in the %1 window from power-on%2.\n"
                          "# Replay it with: %3%4 %5\n"
                          "name: %6\n"
                          "version: 1\n"
                          "steps:\n")
               .arg(program, counted, runner, m_replayOptions, QString::fromStdString(OneLine(fileName)), Quoted(name))
        + steps.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool CScenarioRecorder::Save(std::string& error) const
{
    return WriteFileAtomically(m_path, Text().toUtf8().toStdString(), error);
}
