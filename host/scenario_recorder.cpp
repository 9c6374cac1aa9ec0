// Key presses and ticks to scenario steps, written atomically.
#include "scenario_recorder.h"

#include <QAction>
#include <QFileInfo>
#include <QSaveFile>

#include "my_brellix_dlg.h"
#include "scenario.h"

namespace {

/* A YAML double-quoted string that reads back as text itself. */
QString Quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c.unicode() < 0x20 ? QLatin1Char(' ') : c;
    }
    return out + QLatin1Char('"');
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

CScenarioRecorder::CScenarioRecorder(CMyBrellixDlg& dlg, QString path)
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
    m_steps << QStringLiteral("  ") + m_dlg.PanelStep();
}

QString CScenarioRecorder::Text() const
{
    QStringList steps = m_steps; /* one of keys and ticks is pending at most */
    if (!m_keys.isEmpty())
        steps << PressLine(m_keys);
    if (m_ticks != 0)
        steps << TickLine(m_ticks);
    steps << QStringLiteral("  ") + m_dlg.PanelStep();
    QString name = QFileInfo(m_path).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("Recorded in the window");
    return QStringLiteral("# Recorded in the brellix window from power-on: %1 key presses, %2 blink ticks.\n"
                          "# Replay it with: brellix-run %3\n"
                          "name: %4\n"
                          "version: 1\n"
                          "steps:\n")
               .arg(m_pressCount)
               .arg(m_tickCount)
               .arg(QFileInfo(m_path).fileName(), Quoted(name))
        + steps.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool CScenarioRecorder::Save(QString& error) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Text().toUtf8()) < 0 || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
