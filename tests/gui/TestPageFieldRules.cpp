// The editor's pages and the command-line tool take a value by the same rule: for every field a
// page shows in an edit, a value typed there is stored exactly when the tool's check accepts it,
// and stored as the tool would store it. The fields come from the field table, so a new field
// with an edit is tested without a line here.

#include "CtrlDataFrame.h"
#include "ErrorDlg.h"
#include "UnitFields.h"
#include "WindowDriver.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Texts a technician may type or paste: numbers at the edges of the rules, addresses good and
// bad, an empty text, letters.
const QStringList Candidates = {
    QStringLiteral("0"),
    QStringLiteral("1"),
    QStringLiteral("23"),
    QStringLiteral("2015"),
    QStringLiteral("2101"),
    QStringLiteral("65535"),
    QStringLiteral("65536"),
    QStringLiteral("99999"),
    QStringLiteral("10.0.0.9"),
    QStringLiteral("001.002.003.004"),
    QStringLiteral("192.168.1.256"),
    QStringLiteral("192.168.1"),
    QStringLiteral(""),
    QStringLiteral("ntp.lumivar.sk"),
    QStringLiteral("Sklad Žilina"),
    QStringLiteral("Sklad \U0001F600"),
    QStringLiteral("Склад"),
};

} // namespace

class TestPageFieldRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageStoresWhatTheToolAccepts();
};

void TestPageFieldRules::pageStoresWhatTheToolAccepts()
{
    WindowDriver w;
    QVERIFY(w.WaitShown());
    FillEditorUnits(w, 2);
    w.SelectLine(1);
    auto *editor = w.Find<TCtrlDataFrame>("CtrlDataFrame");

    int editsTried = 0;
    for (const UnitField &field : UnitFields()) {
        if (!IsSettableField(field) || !editor->ShowField(field))
            continue;
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!edit || edit->isReadOnly() || !edit->isEnabled())
            continue; // chosen in boxes, not typed
        ++editsTried;
        for (const QString &candidate : Candidates) {
            QVERIFY(editor->ShowField(field));
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            for (const QChar c : candidate)
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            // What the edit let through its length limit and digit filter is what was typed.
            const QString typed = edit->text();
            const ControllerRecord before = w.Site().Record(1);
            const FieldValueCheck tool = CheckUnitFieldValue(before, field, typed);
            TErrorDlg::SetDefaultAnswer(TErrorDlg::ResultOk);
            w.Leave(edit);
            QCoreApplication::processEvents(); // a refusal's reason comes once the focus moved
            const QString stored = UnitFieldText(w.Site().Record(1), field);
            const QString context = QStringLiteral("%1 = „%2“").arg(field.name, typed);
            if (tool.ok) {
                QVERIFY2(stored == tool.value, qPrintable(context + u" not stored as the tool"));
            } else {
                QVERIFY2(stored == UnitFieldText(before, field),
                         qPrintable(context + u" stored, the tool refuses it"));
            }
            // A text the unit cannot keep is refused with the reason, not only put back.
            if (!tool.ok && tool.reason.contains(QStringLiteral("1250"))) {
                QVERIFY2(TErrorDlg::LastQuestion() &&
                             TErrorDlg::LastQuestion()->lines.join(u' ').contains(tool.reason),
                         qPrintable(context + u" refused without its reason"));
            }
        }
    }
    // The addresses, the name, the NTP server, the year and the 64 powers.
    QVERIFY(editsTried >= 10);
}

QTEST_MAIN(TestPageFieldRules)
#include "TestPageFieldRules.moc"
