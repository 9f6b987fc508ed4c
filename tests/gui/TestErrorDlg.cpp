/*
 * Exercises the modal message dialog from outside, through its public calls and the object names
 * of its child widgets. Two table-driven tests cover the caption and buttons of each mode and the
 * result of each way to end the dialog; two plain ones cover the text and a preset answer. Showing
 * the dialog modally blocks the caller, so a test that needs user input queues it first and lets
 * the dialog's own event loop deliver it.
 */
#include "ErrorDlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `action` on the dialog once its modal loop is running, and returns the modal result.
int ShowAndThen(TErrorDlg &dialog, std::function<void(TErrorDlg &)> action)
{
    // Must be queued before ShowModal, which does not return until the dialog ends. The zero timer
    // fires only once an event loop runs, and with the dialog as context it is dropped if the
    // dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        // On a timeout the macro returns from this lambda, so the action is not run on a hidden
        // dialog.
        QTRY_VERIFY(dialog.isVisible());
        action(dialog);
    });
    return dialog.ShowModal();
}

// Finds a button by object name, not caption, since captions vary with the mode. The result is
// null if no such button exists, and callers use it unchecked.
QPushButton *Button(TErrorDlg &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace

class TestErrorDlg final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modesSetCaptionAndButtons_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("positive");
        QTest::addColumn<QString>("negative");
        // Mode 0 marks a dialog on which SetMode is not called; its two button texts are not
        // compared.
        QTest::newRow("as built") << 0 << "Chyba"
                                  << "OK"
                                  << "";
        QTest::newRow("continue/cancel") << int(TErrorDlg::ModeContinueCancel) << "Správa"
                                         << "Pokračovať"
                                         << "Zrušiť";
        QTest::newRow("yes/no") << int(TErrorDlg::ModeYesNo) << "Správa"
                                << "Áno"
                                << "Nie";
        // With 7 the test still expects the two-button form, with the same captions as the
        // continue/cancel row.
        QTest::newRow("other value keeps captions") << 7 << "Správa"
                                                    << "Pokračovať"
                                                    << "Zrušiť";
    }
    void modesSetCaptionAndButtons()
    {
        QFETCH(int, mode);
        TErrorDlg dialog;
        if (mode != 0)
            dialog.SetMode(mode);
        // Plain show() returns at once, and it is needed because a child widget reports itself
        // visible only when its window is shown.
        dialog.show();
        QTEST(dialog.windowTitle(), "caption");
        QPushButton *ok = Button(dialog, "ButtonOk");
        QPushButton *cont = Button(dialog, "ButtonContinue");
        QPushButton *cancel = Button(dialog, "ButtonCancel");
        if (mode == 0) {
            QVERIFY(ok->isVisible());
            QVERIFY(!cont->isVisible());
            QVERIFY(!cancel->isVisible());
            QCOMPARE(ok->geometry(), QRect(136, 160, 75, 25));
        } else {
            QVERIFY(!ok->isVisible());
            QVERIFY(cont->isVisible());
            QVERIFY(cancel->isVisible());
            QTEST(cont->text(), "positive");
            QTEST(cancel->text(), "negative");
            QVERIFY(cont->x() < cancel->x()); // positive left, negative right
        }
    }

    void buttonsAndClosingGiveResults_data()
    {
        QTest::addColumn<int>("mode");
        // Holds either a button's object name or one of the words escape, enter and close. Any
        // other word would be looked up as a button name.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << 0 << "ButtonOk" << int(TErrorDlg::ResultOk);
        QTest::newRow("Pokračovať") << 1 << "ButtonContinue" << int(TErrorDlg::ResultOk);
        QTest::newRow("Zrušiť") << 1 << "ButtonCancel" << int(TErrorDlg::ResultCancel);
        QTest::newRow("Áno") << 2 << "ButtonContinue" << int(TErrorDlg::ResultOk);
        QTest::newRow("Nie") << 2 << "ButtonCancel" << int(TErrorDlg::ResultCancel);
        // No button chosen is told apart from the negative one.
        QTest::newRow("Escape in a question") << 2 << "escape" << int(TErrorDlg::ResultClosed);
        QTest::newRow("Escape in the error box") << 0 << "escape" << int(TErrorDlg::ResultClosed);
        QTest::newRow("closed by the window manager")
            << 1 << "close" << int(TErrorDlg::ResultClosed);
        // The key goes to the dialog itself, not to a button, so this row depends on the dialog
        // passing Enter on to its positive button.
        QTest::newRow("Enter presses the positive button")
            << 2 << "enter" << int(TErrorDlg::ResultOk);
    }
    void buttonsAndClosingGiveResults()
    {
        QFETCH(int, mode);
        QFETCH(QString, how);
        TErrorDlg dialog;
        if (mode != 0)
            dialog.SetMode(mode);
        dialog.AddLine(QStringLiteral("Otázka"));
        auto *memo = dialog.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        // Capturing locals by reference works because ShowModal keeps this function's frame alive
        // while the action runs.
        const int result = ShowAndThen(dialog, [&](TErrorDlg &d) {
            if (how == u"escape")
                QTest::keyClick(&d, Qt::Key_Escape);
            else if (how == u"enter")
                QTest::keyClick(&d, Qt::Key_Return);
            else if (how == u"close")
                d.close();
            else
                QTest::mouseClick(Button(d, how.toLatin1().constData()), Qt::LeftButton);
        });
        QTEST(result, "result");
        // Rows that end by key or by closing skip this check: "ButtonCancel" is tested for an
        // empty memo, "enter" is not.
        if (how.startsWith(u"Button"))
            QVERIFY(memo->toPlainText().isEmpty()); // a button press clears the text
    }

    void linesAppearInOrder()
    {
        TErrorDlg dialog;
        dialog.AddLine(QStringLiteral("Prvý riadok"));
        dialog.AddLine(QStringLiteral("Druhý riadok"));
        auto *memo = dialog.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("Prvý riadok\nDruhý riadok"));
        QVERIFY(memo->isReadOnly());
    }

    void redFaceAndPresetAnswer()
    {
        TErrorDlg dialog;
        dialog.SetMode(TErrorDlg::ModeContinueCancel);
        dialog.SetFaceColor(Qt::red);
        dialog.AddLine(QStringLiteral("Vybraná riadiaca jednotka bude odstránená zo zoznamu."));
        QCOMPARE(dialog.palette().color(QPalette::Window), QColor(Qt::red));
        // The answer has to be set before ShowModal: no input is queued here, so the call returns
        // only because of the preset.
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultCancel);
        QCOMPARE(dialog.ShowModal(), int(TErrorDlg::ResultCancel));
        QVERIFY(!dialog.isVisible());
        // The recorded question is checked for presence before its fields are read through it.
        const auto question = TErrorDlg::LastQuestion();
        QVERIFY(question);
        QVERIFY(question->red);
        QCOMPARE(question->caption, QStringLiteral("Správa"));
        // One AddLine call gives one list entry.
        QCOMPARE(question->lines, QStringList{QStringLiteral(
                                      "Vybraná riadiaca jednotka bude odstránená zo zoznamu.")});
    }
};

QTEST_MAIN(TestErrorDlg)
#include "TestErrorDlg.moc"
