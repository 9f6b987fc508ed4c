/*
 * Drives the main window's file commands from the outside: open, save, save as, print, and table
 * export and import. A test builds a WindowDriver, queues the answers the dialogs would have got
 * from a user, triggers an action by name, then checks the form, the unit store, the site's
 * modified state and the files on disk. The queued answers are set through free functions and
 * static calls, not on a window, so they must be in place before the trigger and are dropped
 * between tests. The _data functions supply rows for the test of the same name, and the unusual
 * files they create live in a folder owned by the test object.
 */
#include "CsvTable.h"
#include "FileContents.h"
#include "FileDialogs.h"
#include "PrintDialog.h"
#include "UnitSimulator.h"
#include "UnusualFiles.h"
#include "WindowDriver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window title while no file is current. With a current file the window adds " - " and the
// file name without its folder.
const QString Title = QStringLiteral("Lumivar konfigurátor riadiacej jednotky");

// The macro must expand to a string literal, because it is joined to "/" at compile time. Names
// are read as Latin-1.
QString Fixture(const char *name)
{
    return QStringLiteral(LUMIVAR_FILES_DATA "/") + QString::fromLatin1(name);
}

// The tests check results straight after this call, so a command has to finish inside trigger(),
// and any file name or answer it needs must already be queued.
void Trigger(WindowDriver &w, const char *action)
{
    w.Find<QAction>(action)->trigger();
}

} // namespace

class TestFileCommands final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed one, so an
    // unused answer cannot reach the next run. Here nullopt means that nothing is queued, while an
    // empty QString stands for a cancelled dialog.
    void cleanup()
    {
        SetNextFileName(std::nullopt);
        TErrorDlg::ClearNextAnswer();
    }

    void openReadsTheSiteAndSelectsLineZero()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Site().SetModified();
        w.SelectLine(7);
        SetNextFileName(Fixture("three-units.ccf"));
        Trigger(w, "Open");
        QCOMPARE(w.Form().windowTitle(), Title + QStringLiteral(" - three-units.ccf"));
        QCOMPARE(w.Form().CurrentFileName(), Fixture("three-units.ccf"));
        QCOMPARE(w.Line(0).text(), QStringLiteral("Hala A – vstup"));
        QCOMPARE(w.Line(1).text(), QStringLiteral("Sklad Žilina"));
        QCOMPARE(w.Line(2).text(), QStringLiteral("Kancelárie 2. NP"));
        // The list selection and the store's index are checked separately, as both must move to 0
        // for the edit fields to show the first unit.
        QCOMPARE(w.CurrentLine(), 0);
        QCOMPARE(w.Store().CurrentIndex(), 0);
        QCOMPARE(w.Find<QLineEdit>("EditLocation")->text(), QStringLiteral("Hala A – vstup"));
        QCOMPARE(w.Find<QLineEdit>("EditIPAddress")->text(), QStringLiteral("127.0.0.1"));
        QVERIFY(!w.Site().IsModified());
        QVERIFY(!w.Find<QWidget>("PanelWrite")->isVisible());
        // Data just read from a file counts as having nothing left to write, in every section of
        // the three units.
        for (int slot = 0; slot < 3; ++slot)
            for (int section = 0; section < EditorSectionCount; ++section)
                QVERIFY(!w.Site().IsUnwritten(slot, EditorSection(section)));
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("becomesCurrent");
        QTest::addColumn<QString>("line0");
        // The reason the message gives, in Slovak; empty: not looked at.
        QTest::addColumn<QString>("reason");
        // A cancelled dialog is not an error, so this is the row that expects no message.
        QTest::newRow("cancelled") << QString() << false << false << ""
                                   << "";
        QTest::newRow("missing file") << Fixture("does-not-exist.ccf") << true << false << ""
                                      << "súbor neexistuje";
        QTest::newRow("not XML") << Fixture("not-well-formed.ccf") << true << false << ""
                                 << "";
        QTest::newRow("billion laughs") << Fixture("billion-laughs.ccf") << true << false << ""
                                        << "";
        QTest::newRow("another kind of document")
            << Fixture("wrong-root.ccf") << true << false << ""
            << "";
        QTest::newRow("bad number") << Fixture("bad-integer.ccf") << true << false << ""
                                    << "";

        // Opening a named pipe waited for a writer with the window frozen.
        const QString pipe = unusual.filePath(QStringLiteral("pipe.ccf"));
#ifndef Q_OS_WIN
        // A failing QVERIFY returns from this function, so the rows after it would be missing as
        // well.
        QVERIFY(MakeNamedPipe(pipe));
#endif
        // The row is added on Windows too, where no pipe was made. openFailures() skips it there
        // by this exact tag, so the two strings must stay equal.
        QTest::newRow("named pipe") << pipe << true << false << ""
                                    << "nie je to obyčajný súbor";
#ifndef Q_OS_WIN
        // Links leading round in a circle: there is something at the name, not to be read.
        const QString loop = unusual.filePath(QStringLiteral("loop.ccf"));
        // The link's target is its own path, so following it never reaches a file.
        QVERIFY(QFile::link(loop, loop));
        QTest::newRow("link loop") << loop << true << false << ""
                                   << "symbolické odkazy na ceste vedú dookola";
#endif
        // The folder carries the .ccf ending, so the name alone cannot tell it from a site file.
        const QString folder = unusual.filePath(QStringLiteral("folder.ccf"));
        QVERIFY(QDir().mkdir(folder));
        QTest::newRow("folder") << folder << true << false << ""
                                << "je to priečinok";
        const QString oversized = unusual.filePath(QStringLiteral("oversized.ccf"));
        QVERIFY(MakeOversizedSite(Fixture("three-units.ccf"), oversized));
        // The expected text stops before the size limit, so changing the limit does not break this
        // row.
        QTest::newRow("too large") << oversized << true << false << ""
                                   << "súbor je väčší ako";
        // A process that may read everything, such as one run by root, would open the file in
        // spite of its permissions, and the expected error would not come.
        if (!ReadsEveryFile()) {
            const QString unreadable = unusual.filePath(QStringLiteral("unreadable.ccf"));
            QVERIFY(MakeUnreadableSite(Fixture("three-units.ccf"), unreadable));
            QTest::newRow("no permission") << unreadable << true << false << ""
                                           << "chýba oprávnenie na prístup";
        }
    }
    void openFailures()
    {
        QFETCH(QString, file);
        QFETCH(bool, reported);
        QFETCH(bool, becomesCurrent);
        QFETCH(QString, reason);
#ifdef Q_OS_WIN
        if (QByteArrayView(QTest::currentDataTag()) == "named pipe")
            QSKIP(NoNamedPipeInFolder);
#endif
        WindowDriver w;
        QVERIFY(w.WaitShown());
        SetNextFileName(file);
        Trigger(w, "Open");
        // Checked in both directions: a failure has to be reported, and a cancelled dialog has to
        // stay silent.
        QCOMPARE(TErrorDlg::LastQuestion().has_value(), reported);
        if (reported)
            QCOMPARE(TErrorDlg::LastQuestion()->caption, QStringLiteral("Chyba"));
        // Besides skipping the text check, an empty reason keeps the cancelled row from
        // dereferencing a question that does not exist.
        if (!reason.isEmpty()) {
            // Joining the lines with spaces lets the comparison ignore where the message is
            // broken.
            const QString message = TErrorDlg::LastQuestion()->lines.join(u' ');
            QVERIFY2(message.startsWith(QStringLiteral("Súbor „%1“ sa nepodarilo načítať: ")
                                            .arg(QDir::toNativeSeparators(file))),
                     qPrintable(message));
            QVERIFY2(message.contains(reason), qPrintable(message));
        }
        // A new window has no current file, so an empty name here means that the failed Open left
        // it unchanged.
        QCOMPARE(w.Form().CurrentFileName(), becomesCurrent ? file : QString());
        QCOMPARE(w.Form().windowTitle(),
                 becomesCurrent ? Title + QStringLiteral(" - wrong-root.ccf") : Title);
    }

    // The ending is appended unless the name already ends in lower-case .ccf, and another ending
    // is kept, not replaced: site.xml becomes site.xml.ccf.
    void saveAsNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension gets .ccf") << "site"
                                                << "site.ccf";
        QTest::newRow(".ccf is kept") << "site.ccf"
                                      << "site.ccf";
        QTest::newRow("capitals get .ccf appended") << "site.CCF"
                                                    << "site.CCF.ccf";
        QTest::newRow("other extension") << "site.xml"
                                         << "site.xml.ccf";
    }
    void saveAsNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        // A fresh folder for each row matters because two rows write site.ccf; in a shared folder
        // the second would meet the first one's file.
        QTemporaryDir folder;
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Site().SetModified();
        SetNextFileName(folder.filePath(chosen));
        Trigger(w, "SaveAs");
        QVERIFY(QFile::exists(folder.filePath(written)));
        QCOMPARE(w.Form().windowTitle(), Title + QStringLiteral(" - ") + written);
        QVERIFY(!w.Site().IsModified());
    }

    // The name chosen is "site", but the file at risk is site.ccf, known only once the ending is
    // added. The question therefore has to come from the command itself, after that step.
    void saveAsAsksBeforeReplacingWithAppendedExtension()
    {
        QTemporaryDir folder;
        QFile old(folder.filePath(QStringLiteral("site.ccf")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Site().SetModified();

        SetNextFileName(folder.filePath(QStringLiteral("site")));
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultCancel);
        Trigger(w, "SaveAs");
        // Cancel must leave all three as they were: the file's content, the modified flag and the
        // title.
        QCOMPARE(Contents(old.fileName()), QByteArray("old"));
        QVERIFY(w.Site().IsModified());
        QCOMPARE(w.Form().windowTitle(), Title);
        QVERIFY(TErrorDlg::LastQuestion()->lines.value(0).contains(QStringLiteral("site.ccf")));

        SetNextFileName(folder.filePath(QStringLiteral("site")));
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        Trigger(w, "SaveAs");
        // The XML declaration in place of "old" shows that the file was replaced.
        QVERIFY(Contents(old.fileName()).startsWith("<?xml"));
    }

    void saveRoundTripsThroughOpen()
    {
        QTemporaryDir folder;
        WindowDriver w;
        QVERIFY(w.WaitShown());
        SetNextFileName(Fixture("three-units.ccf"));
        Trigger(w, "Open");
        w.SelectLine(1);
        w.Type("EditLocation", QStringLiteral("Sklad Žilina – sever"));
        QVERIFY(w.Site().IsModified());
        SetNextFileName(folder.filePath(QStringLiteral("copy.ccf")));
        Trigger(w, "SaveAs");
        // Edited again after SaveAs, so this text can reach copy.ccf only if Save writes to the
        // file that SaveAs made current.
        w.Type("EditLocation", QStringLiteral("iné"));
        Trigger(w, "Save"); // to the current file, no dialog
        QVERIFY(!w.Site().IsModified());

        WindowDriver second;
        QVERIFY(second.WaitShown());
        SetNextFileName(folder.filePath(QStringLiteral("copy.ccf")));
        Trigger(second, "Open");
        QCOMPARE(second.Line(1).text(), QStringLiteral("iné"));
        // Runs through slots 0 to 63, well past the three units in the fixture, so slots without a
        // unit must survive the round trip too.
        for (int slot = 0; slot < 64; ++slot) {
            const ControllerRecord &a = w.Store().Record(slot);
            const ControllerRecord &b = second.Store().Record(slot);
            QCOMPARE(b.location.Text(), a.location.Text());
            QCOMPARE(b.cu_ip_addr.Text(), a.cu_ip_addr.Text());
            QCOMPARE(b.ip_port, a.ip_port);
            // These are compared element by element, since == on plain arrays would compare
            // addresses.
            QVERIFY(std::equal(std::begin(a.router_address), std::end(a.router_address),
                               std::begin(b.router_address)));
            QVERIFY(std::equal(std::begin(a.max_powers), std::end(a.max_powers),
                               std::begin(b.max_powers)));
        }
    }

    void saveFailuresChangeNothing()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Site().SetModified();
        SetNextFileName(QString()); // Save without a file name asks; cancelled
        Trigger(w, "Save");
        QVERIFY(w.Site().IsModified());
        // Has to be checked before the SaveAs below, which raises a question of its own.
        QVERIFY(!TErrorDlg::LastQuestion().has_value());

        QTemporaryDir folder;
        // Neither missing nor folder exists under the temporary folder, so the file cannot be
        // created, and SaveAs is expected to report that.
        SetNextFileName(folder.filePath(QStringLiteral("missing/folder/site.ccf")));
        Trigger(w, "SaveAs");
        QVERIFY(TErrorDlg::LastQuestion().has_value());
        QVERIFY(w.Site().IsModified());
        // A name becomes current only after a successful write; otherwise a later Save would go to
        // a file that was never made.
        QCOMPARE(w.Form().CurrentFileName(), QString());
        QCOMPARE(w.Form().windowTitle(), Title);
    }

    void printingPutsEachUnitOnItsOwnSheet()
    {
        QTemporaryDir folder;
        WindowDriver w;
        QVERIFY(w.WaitShown());
        SetNextFileName(Fixture("three-units.ccf"));
        Trigger(w, "Open");
        w.SelectLine(2);

        // Cancelling first also shows that the command still works on the next try.
        SetNextPrintAnswer(std::nullopt); // cancelled
        Trigger(w, "Print");
        const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
        SetNextPrintAnswer(pdf);
        Trigger(w, "Print");
        const QString text = PdfText(pdf);
        // Pages are separated by form feeds. Skipping empty parts drops the piece after a trailing
        // one, so "A\fB\fC\f" counts as 3 sheets and not 4.
        const QStringList sheets = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(sheets.size(), 3);
        QVERIFY(sheets.at(0).contains(QStringLiteral("Hala A – vstup")));
        QVERIFY(sheets.at(1).contains(QStringLiteral("Sklad Žilina")));
        QVERIFY(sheets.at(2).contains(QStringLiteral("Kancelárie 2. NP")));
        QVERIFY(sheets.at(0).contains(QStringLiteral("Lumivar konfigurátor riadiacej jednotky")));
        QCOMPARE(w.Store().CurrentIndex(), 2); // printing leaves the current unit
    }

    void fileCommandsAreLockedDuringAJob()
    {
        // Declared before the window so that it is destroyed after it and outlives the window's
        // connection.
        UnitSimulator unit;
        QVERIFY(unit.Listen());
        // Slower answers stretch the job, which gives the wait for Busy() below time to see it
        // running.
        unit.SetLatency(2);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.Find<QAction>("Open")->isEnabled());
        // The wait below is relative to this count, so it does not depend on how many jobs the
        // window has already finished.
        const int before = w.JobsFinished();
        w.AddRead(QStringLiteral("127.0.0.1"), unit.Port());
        QTRY_VERIFY(w.Busy());
        for (const char *command : {"Open", "Save", "SaveAs", "Print"})
            QVERIFY(!w.Find<QAction>(command)->isEnabled());
        QVERIFY(!w.Find<QWidget>("ButtonResetTables")->isEnabled());
        QVERIFY(w.WaitJobsFinished(before + 1));
        for (const char *command : {"Open", "Save", "SaveAs", "Print"})
            QVERIFY(w.Find<QAction>(command)->isEnabled());
    }

    // A spreadsheet round trip: one cell changed in the exported table changes that field of
    // that unit alone and marks its section; a refused cell changes nothing.
    void tableRoundTrip_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("taken");
        QTest::newRow("time zone") << "time_zone"
                                   << "UTC+3" << true;
        // 300 is above 255, the largest value one part of an IPv4 mask can hold.
        QTest::newRow("refused mask") << "mask"
                                      << "300.1.1.1" << false;
    }
    void tableRoundTrip()
    {
        QFETCH(QString, column);
        QFETCH(QString, cell);
        QFETCH(bool, taken);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        SetNextFileName(Fixture("three-units.ccf"));
        Trigger(w, "Open");
        // A copy, not a reference, because the import may change the record in the store.
        const ControllerRecord before = w.Store().Record(1);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("lokalita.csv"));
        SetNextFileName(path);
        Trigger(w, "ExportTable");

        FileResult read;
        CsvTable table = CsvTable::Load(path, &read);
        QVERIFY(read.ok);
        QList<QStringList> rows = table.Rows();
        const qsizetype at = rows[0].indexOf(column);
        // Rules out -1, a missing column, and also 0, the column that holds the unit's number.
        QVERIFY(at > 0);
        // Row 0 is the header and row 1 is slot 0, so slot 1 sits in row 2. This check guards the
        // edit below against hitting another unit.
        QCOMPARE(rows[2][0], QStringLiteral("1"));
        rows[2][at] = cell;
        CsvTable changed;
        for (const QStringList &row : rows)
            changed.AppendRow(row);
        QVERIFY(changed.Save(path).ok);

        SetNextFileName(path);
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        Trigger(w, "ImportTable");
        // Both outcomes end in a message, the count of changes or the refusal, so the question is
        // read without testing that it exists.
        const QString told = TErrorDlg::LastQuestion()->lines.join(u' ');
        if (taken) {
            QCOMPARE(told, QStringLiteral("Z tabuľky sa zmenilo polí: 1, v riadiacich "
                                          "jednotkách: 1."));
            // The zone is stored in minutes with the sign turned round: UTC+3 is 3 * 60 = 180,
            // kept as -180.
            QCOMPARE(w.Store().Record(1).time_zone, -180);
            QVERIFY(w.Site().IsUnwritten(1, ClockSection));
            QVERIFY(!w.Site().IsUnwritten(0, ClockSection));
            QVERIFY(w.Site().IsModified());
        } else {
            QVERIFY2(told.contains(QStringLiteral("mask")), qPrintable(told));
            QVERIFY(told.contains(QStringLiteral("Zoznam sa nezmenil.")));
            QCOMPARE(w.Store().Record(1).mask.Text(), before.mask.Text());
            // Open left the site unmodified, so this covers both the export and the refused
            // import.
            QVERIFY(!w.Site().IsModified());
        }
    }

private:
    // Named pipes, folders and other things at a site file's name, made once for the table.
    QTemporaryDir unusual;
};

// Supplies main(). The .moc include after it is needed because a class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_MAIN(TestFileCommands)
#include "TestFileCommands.moc"
