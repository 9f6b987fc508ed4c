// Opening a site from outside the menu (a path, a drop, the recent list), and the report as a
// PDF file.
#include "FileContents.h"
#include "FileDialogs.h"
#include "RecentFiles.h"
#include "TopLevelWindows.h"
#include "WindowDriver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString Title = QStringLiteral("Lumivar konfigurátor riadiacej jednotky");

QString Fixture(const char *name)
{
    return QStringLiteral(LUMIVAR_FILES_DATA "/") + QString::fromLatin1(name);
}

QStringList RecentMenuFiles(WindowDriver &w)
{
    QStringList files;
    for (QAction *item : w.Find<QMenu>("Recent")->actions())
        files << item->data().toString();
    return files;
}

// Copies of the sample site under other names.
QStringList Sites(const QTemporaryDir &folder, int count)
{
    QStringList sites;
    for (int i = 0; i < count; ++i) {
        sites << folder.filePath(QStringLiteral("site%1.ccf").arg(i));
        QFile::copy(Fixture("three-units.ccf"), sites.last());
    }
    return sites;
}

} // namespace

class TestDesktopCommands final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        SetNextFileName(std::nullopt);
        TErrorDlg::ClearNextAnswer();
    }

    void openFileAsksAboutUnsavedChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("no: changes given up") << int(TErrorDlg::ResultCancel) << true;
        QTest::newRow("yes, save cancelled") << int(TErrorDlg::ResultOk) << false;
    }
    void openFileAsksAboutUnsavedChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Site().SetModified();
        TErrorDlg::SetNextAnswer(answer);
        SetNextFileName(QString()); // the save dialog of a yes is cancelled
        QCOMPARE(w.Form().OpenFile(Fixture("three-units.ccf")), opened);
        // The file may have been chosen long before, in another program: the question names it.
        const QStringList question{QStringLiteral("Konfigurácia nie je uložená. Uložiť?"),
                                   QStringLiteral("Potom sa otvorí súbor „%1“.")
                                       .arg(QDir::toNativeSeparators(Fixture("three-units.ccf")))};
        QCOMPARE(TErrorDlg::AnsweredQuestions().constFirst().lines, question);
        QCOMPARE(w.Form().CurrentFileName(), opened ? Fixture("three-units.ccf") : QString());
        QCOMPARE(w.Site().IsModified(), !opened);
    }

    // A site handed over while "Zmazať" asks waits for the answer: the unit asked about is the
    // one deleted, from the site it belongs to, and then the other site opens.
    void questionHoldsTheSiteItAsksAbout()
    {
        QTemporaryDir folder;
        const QString other = Sites(folder, 1).constFirst();
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 3);
        w.SelectLine(1);
        // The delete question is shown and answered by a click.
        TErrorDlg::SetDefaultAnswer(std::nullopt);
        bool handedOver = false;
        WhenShown<TErrorDlg>("ErrorDlg", [&](TErrorDlg *question) {
            // A second start hands a file over while the question is open.
            handedOver = !w.Form().OpenFile(other);
            QCOMPARE(w.Store().Record(1).location.Text(), QStringLiteral("Jednotka 1"));
            // Then the unsaved-changes question about the first site, answered "Nie".
            TErrorDlg::SetNextAnswer(TErrorDlg::ResultCancel);
            QTest::mouseClick(question->findChild<QPushButton *>("ButtonContinue"), Qt::LeftButton);
        });
        w.Click("ButtonDelete");
        QVERIFY(handedOver);
        // Unit 1 of the first site was deleted before the other site came.
        QTRY_COMPARE(w.Form().CurrentFileName(), other);
        const QStringList question{
            QStringLiteral("Konfigurácia nie je uložená. Uložiť?"),
            QStringLiteral("Potom sa otvorí súbor „%1“.").arg(QDir::toNativeSeparators(other))};
        QCOMPARE(TErrorDlg::AnsweredQuestions().constFirst().lines, question);
        QCOMPARE(w.Store().Record(1).location.Text(), QStringLiteral("Sklad Žilina"));
    }

    void unreadableFileLeavesWindowEmpty()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(!w.Form().OpenFile(Fixture("not-well-formed.ccf")));
        QCOMPARE(TErrorDlg::LastQuestion()->caption, QStringLiteral("Chyba"));
        QCOMPARE(w.Form().windowTitle(), Title);
        QVERIFY(w.Find<QMenu>("Recent")->isEmpty());
    }

    void recentListKeepsLastEightMostRecentFirst()
    {
        QTemporaryDir folder;
        const QStringList sites = Sites(folder, 10);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        for (const QString &site : sites)
            QVERIFY(w.Form().OpenFile(site));
        QVERIFY(w.Form().OpenFile(sites.at(5))); // again: moves to the top, not twice
        const QString saved = folder.filePath(QStringLiteral("saved.ccf"));
        SetNextFileName(saved);
        w.Find<QAction>("SaveAs")->trigger();

        const QStringList expected = {saved,       sites.at(5), sites.at(9), sites.at(8),
                                      sites.at(7), sites.at(6), sites.at(4), sites.at(3)};
        QCOMPARE(RecentMenuFiles(w), expected);
        QCOMPARE(RecentFiles().Files(), expected); // kept in the settings

        w.Find<QMenu>("Recent")->actions().at(3)->trigger();
        QCOMPARE(w.Form().CurrentFileName(), sites.at(8));
        QCOMPARE(RecentMenuFiles(w).constFirst(), sites.at(8));
    }

    void missingRecentFileIsDroppedWithMessage()
    {
        QTemporaryDir folder;
        const QStringList sites = Sites(folder, 2);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.Form().OpenFile(sites.at(0)));
        QVERIFY(w.Form().OpenFile(sites.at(1)));
        QFile::remove(sites.at(0));
        w.Find<QMenu>("Recent")->actions().at(1)->trigger();
        QVERIFY(TErrorDlg::LastQuestion()->lines.join(u' ').contains(u"site0.ccf"));
        QCOMPARE(RecentMenuFiles(w), QStringList{sites.at(1)});
        QCOMPARE(w.Form().CurrentFileName(), sites.at(1));
    }

    void droppedFileOpens()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Fixture("three-units.ccf"))});
        const QPoint at = w.Form().rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.Form(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.Form(), &drop);
        QTRY_COMPARE(w.Form().CurrentFileName(), Fixture("three-units.ccf"));
        QCOMPARE(w.Line(1).text(), QStringLiteral("Sklad Žilina"));

        QMimeData other;
        other.setUrls({QUrl::fromLocalFile(Fixture("three-units.ccf") + QStringLiteral(".txt"))});
        QDragEnterEvent refused(at, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
        refused.setAccepted(false);
        QApplication::sendEvent(&w.Form(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    void exportedPdfIsTheReportOfTheCommandLineTool()
    {
#ifndef LUMIVAR_CLI
        QSKIP("lumivar-cli is not built");
#else
        QTemporaryDir folder;
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.Form().OpenFile(Fixture("three-units.ccf")));
        SetNextFileName(folder.filePath(QStringLiteral("export"))); // gets .pdf
        w.Find<QAction>("ExportPdf")->trigger();
        const QString exported = folder.filePath(QStringLiteral("export.pdf"));
        QVERIFY(QFile::exists(exported));

        const QString printed = folder.filePath(QStringLiteral("cli.pdf"));
        QProcess cli;
        cli.start(QStringLiteral(LUMIVAR_CLI),
                  {QStringLiteral("report"), Fixture("three-units.ccf"), QStringLiteral("--pdf"),
                   printed});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        // The sheets carry the moment they were made, which differs between the two.
        const QRegularExpression madeAt(QStringLiteral(R"(\d\d\.\d\d\.\d{4} +\d\d:\d\d:\d\d)"));
        QString text = PdfText(exported);
        QCOMPARE(text.count(madeAt), 3);
        text.replace(madeAt, QStringLiteral("(čas)"));
        QCOMPARE(text.count(u'\f'), 3);
        QVERIFY(text.contains(QStringLiteral("Kancelárie 2. NP")));
        QCOMPARE(text, PdfText(printed).replace(madeAt, QStringLiteral("(čas)")));
        // The dialog starts where the last file was chosen.
        QCOMPARE(QSettings().value(QStringLiteral("LastFolder")).toString(), folder.path());
#endif
    }
};

QTEST_MAIN(TestDesktopCommands)
#include "TestDesktopCommands.moc"
