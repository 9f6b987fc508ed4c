#include "MessageBox.h"
#include "SlovakTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>

namespace {

// Asked last, after every catalogue: whatever reaches it was left in English.
class UntranslatedTexts final : public QTranslator
{
public:
    mutable QSet<QString> texts;

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Key names are looked up as a whole table whenever a key is shown; those on our keys
        // (Ctrl, Shift, F6, …) are in Qt's catalogue.
        if (qstrcmp(context, "QShortcut") == 0 || qstrcmp(source, "QT_LAYOUT_DIRECTION") == 0)
            return {};
        const QString text = QString::fromUtf8(source);
        // Keys, formats and symbols are no words to translate.
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2}"));
        if (word.match(QString(text).remove(QRegularExpression(QStringLiteral("%\\w+"))))
                .hasMatch())
            texts.insert(QString::fromUtf8(context) + QStringLiteral(": ") + text);
        return {};
    }
    bool isEmpty() const override { return false; }
};

UntranslatedTexts *untranslated = nullptr;

} // namespace

class TestSlovakDialogs final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { UseSlovakDates(); }

private Q_SLOTS:
    void initTestCase()
    {
        untranslated = new UntranslatedTexts;
        QCoreApplication::installTranslator(untranslated);
        InstallSlovakTexts(*qApp);
    }

    void cleanup() { untranslated->texts.clear(); }

    void dialogsSpeakSlovak_data()
    {
        QTest::addColumn<std::function<QDialog *()>>("make");
        QTest::newRow("file open") << std::function<QDialog *()>([] {
            auto *dialog = new QFileDialog(nullptr, QString(), QDir::tempPath(),
                                           QStringLiteral("Konfigurácia (*.ccf)"));
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            return dialog;
        });
        QTest::newRow("file save") << std::function<QDialog *()>([] {
            auto *dialog = new QFileDialog(nullptr, QString(), QDir::tempPath(),
                                           QStringLiteral("Konfigurácia (*.ccf)"));
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            return dialog;
        });
        QTest::newRow("print") << std::function<QDialog *()>([] {
            static QPrinter printer;
            return new QPrintDialog(&printer);
        });
        QTest::newRow("print preview") << std::function<QDialog *()>([] {
            static QPrinter printer;
            return new QPrintPreviewDialog(&printer);
        });
    }

    // Every text Qt's dialogs look up while they are made and shown has a Slovak one.
    void dialogsSpeakSlovak()
    {
        QFETCH(std::function<QDialog *()>, make);
#ifdef Q_OS_WIN
        if (QByteArrayView(QTest::currentDataTag()) == "print")
            QSKIP("the print dialog on Windows is the system's own, in the system's language");
#endif
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QStringList left = untranslated->texts.values();
        left.sort();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // The question dialog's standard buttons are Qt's: "Áno", "Nie", "Zrušiť".
    void standardButtonsSpeakSlovak()
    {
        QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No |
                                 QDialogButtonBox::Cancel | QDialogButtonBox::Ok |
                                 QDialogButtonBox::Save | QDialogButtonBox::Open |
                                 QDialogButtonBox::Close);
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Áno"));
        QCOMPARE(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("&Nie"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Zrušiť"));
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Otvoriť"));
        QStringList left = untranslated->texts.values();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // The file dialog's dates are drawn in the system's locale, which is Slovak for them.
    void fileDialogDatesAreSlovak()
    {
#ifdef Q_OS_WIN
        QSKIP("on Windows the file dialogs are the system's own, and dates follow the user's "
              "regional settings, not the locale's environment variables");
#endif
        const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
        QCOMPARE(QLocale::system().dateFormat(QLocale::ShortFormat),
                 slovak.dateFormat(QLocale::ShortFormat));
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("lokalita.ccf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFileSystemModel model;
        const QModelIndex root = model.setRootPath(folder.path());
        QTRY_COMPARE(model.rowCount(root), 1);
        const QString shown = model.index(0, 3, root).data().toString();
        QCOMPARE(shown,
                 QLocale::system().toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
        QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(shown));
    }
};

QTEST_MAIN(TestSlovakDialogs)
#include "TestSlovakDialogs.moc"
