// A firmware's own key labels (brellix_add_firmware KEYS) on the window's
// buttons and the About box's OK; the scenario names and shortcuts stay.
#include <QPushButton>
#include <QTest>

#include "about_dlg.h"
#include "my_brellix_dlg.h"

// Reads the button texts back by object name, so a changed label is told apart from a changed key.
// The expected labels include a double quote, a backslash and a non-ASCII letter, which need
// escaping or an encoding on their way into the window.
class KeyLabelsTest : public QObject {
    Q_OBJECT

private slots:
    void buttonsCarryTheFirmwaresLabels()
    {
        CMyBrellixDlg dlg;
        const QList<QPair<QString, QString>> expected = {
            {QStringLiteral("keyPlus"), QStringLiteral("+")},
            {QStringLiteral("keyMinus"), QStringLiteral("-")},
            {QStringLiteral("keySwitch"), QStringLiteral("Mode \"1\"")},
            {QStringLiteral("keyOk"), QStringLiteral("\\OK")},
            {QStringLiteral("keyCancel"), QStringLiteral("Zurück")},
        };
        for (const auto& [objectName, text] : expected) {
            const auto* button = dlg.findChild<QPushButton*>(objectName);
            // QVERIFY2 leaves the test on a null pointer, so the text is not read through it.
            QVERIFY2(button != nullptr, qPrintable(objectName));
            QCOMPARE(button->text(), text);
        }
        // The face of this button reads Mode "1", yet its tooltip still begins with the scenario
        // name and the shortcut.
        QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("keySwitch"))->toolTip().startsWith(u"switch (shortcut S)"));
        CAboutDlg about(&dlg);
        QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("aboutOk"))->text(), QStringLiteral("\\OK"));
    }
};

QTEST_MAIN(KeyLabelsTest)
#include "key_labels_test.moc"
