// lumivar-cli get, set, export and import: the fields of the file's units by name, from the
// command line and from a spreadsheet's table; a refused value changes nothing.

#include "CliTestSupport.h"
#include "CsvTable.h"
#include "ScopedCurrentSlot.h"
#include "SiteColumns.h"
#include "UnitFields.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList OutLines(const CliRun &run)
{
    return QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestCliFields final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void setChangesTheFieldInEachSlot_data();
    void setChangesTheFieldInEachSlot();
    void refusedSetChangesNothing_data();
    void refusedSetChangesNothing();
    void valueItHasLeavesTheFileUntouched();
    void getPrintsSlotAndValues_data();
    void getPrintsSlotAndValues();
    void exportQuotesNamesWithCommasAndQuotes();
    void spreadsheetRoundTripChangesOnlyTheEditedColumn();
    void refusedCellChangesNothing_data();
    void refusedCellChangesNothing();

private:
    CsvTable Exported();
    // The exported table with the cell of `column` in the row of `slot` replaced.
    CsvTable Edited(int slot, const QString &column, const QString &value);

    QTemporaryDir dir;
    QString site;
    QString csv;
    QByteArray before;
};

void TestCliFields::init()
{
    QVERIFY(dir.isValid());
    site = dir.filePath(QStringLiteral("site.ccf"));
    csv = dir.filePath(QStringLiteral("site.csv"));
    QFile::remove(csv);
    // Units in slots 0 to 2, none in slot 3.
    auto store = StartupStore();
    for (int slot = 0; slot < 3; ++slot) {
        const ScopedCurrentSlot current(*store, slot);
        store->set_ip_address(QStringLiteral("127.0.0.%1").arg(slot + 1));
        store->set_ip_port(50000);
        store->set_location(QStringLiteral("Hala %1").arg(QChar(u'A' + slot)));
        store->set_cu_ip_addr_plain(QStringLiteral("192.168.1.%1").arg(slot + 10));
        store->set_mask(u"255.255.255.0");
        store->set_time_zone(-60);
        store->set_dlt_begin({0, 3, 0, 5, 2, 0});
        store->set_active(1);
        store->set_max_powers(3, 100);
    }
    QVERIFY(SaveSite(*store, site));
    before = FileBytes(site);
}

void TestCliFields::setChangesTheFieldInEachSlot_data()
{
    QTest::addColumn<QString>("slots");
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QStringList>("changed"); // stdout: slot, field, old value, new value

    const auto row = [](const char *name, const char *slots, const char *assignment,
                        const QStringList &changed) {
        QTest::newRow(name) << QString::fromUtf8(slots) << QString::fromUtf8(assignment) << changed;
    };
    row("text", "0", "location=Hala B, \"vstup\"", {"0\tlocation\tHala A\tHala B, \"vstup\""});
    row("address", "1", "mask=255.255.0.0", {"1\tmask\t255.255.255.0\t255.255.0.0"});
    row("number", "2", "ip_port=50002", {"2\tip_port\t50000\t50002"});
    row("yes/no word", "0,2", "active=NIE", {"0\tactive\t1\t0", "2\tactive\t1\t0"});
    row("yes/no digit", "all", "dst_dlt_change=1",
        {"0\tdst_dlt_change\t0\t1", "1\tdst_dlt_change\t0\t1", "2\tdst_dlt_change\t0\t1"});
    row("rule part", "1", "dlt_begin.month=4", {"1\tdlt_begin.month\t3\t4"});
    row("table entry", "0", "max_powers[3]=120", {"0\tmax_powers[3]\t100\t120"});
    row("zone UTC+2", "0", "time_zone=UTC+2", {"0\ttime_zone\t-60\t-120"});
    row("zone UTC+2:00", "0", "time_zone=UTC+2:00", {"0\ttime_zone\t-60\t-120"});
    row("zone UTC - 2:30", "0", "time_zone=UTC - 2:30", {"0\ttime_zone\t-60\t150"});
    row("zone stored", "0", "time_zone=-120", {"0\ttime_zone\t-60\t-120"});
    row("address with leading zeros", "1", "mask=255.255.000.00",
        {"1\tmask\t255.255.255.0\t255.255.0.0"});
}

void TestCliFields::setChangesTheFieldInEachSlot()
{
    QFETCH(QString, slots);
    QFETCH(QString, assignment);
    QFETCH(QStringList, changed);

    const CliRun run = RunCli({QStringLiteral("set"), site, slots, assignment});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(OutLines(run), changed);

    // The file holds the new value; get prints it.
    const QString field = assignment.left(assignment.indexOf(u'='));
    const QString firstSlot = changed.first().section(u'\t', 0, 0);
    const CliRun got = RunCli({QStringLiteral("get"), site, firstSlot, field});
    QCOMPARE(got.exitCode, 0);
    QCOMPARE(OutLines(got), QStringList{firstSlot + u'\t' + changed.first().section(u'\t', 3)});
    QVERIFY(LoadSite(site));
}

void TestCliFields::refusedSetChangesNothing_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the file
    QTest::addColumn<QString>("named");         // what the error line names

    const auto row = [](const char *name, const QStringList &arguments, const char *named) {
        QTest::newRow(name) << arguments << QString::fromUtf8(named);
    };
    row("zone beyond the page", {"all", "time_zone=UTC+13"}, "time_zone");
    row("second value refused", {"0", "location=Nová", "time_zone=UTC+2:07"}, "UTC+2:07");
    row("last slot refused", {"all", "dlt_end.month=13"}, "pozícia 0, pole dlt_end.month");
    row("power above 65535", {"1", "max_powers[3]=65536"}, "max_powers[3]");
    row("text too long", {"0", "location=" + QString(32, u'x')}, "location");
    row("text outside the code page", {"0", "location=Hala \U0001F600"}, "kódovej stránky 1250");
    row("firmware version", {"0", "version_major=9"}, "version_major");
    row("unknown field", {"0", "colour=red"}, "colour");
    row("not an assignment", {"0", "location"}, "location");
    row("slot without unit", {"3", "location=X"}, "pozícia 3");
    row("one of the slots without unit", {"0,3", "location=X"}, "pozícia 3");
}

void TestCliFields::refusedSetChangesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);

    const CliRun run = RunCli(QStringList{QStringLiteral("set"), site} + arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.ErrorLines().size(), 1);
    QVERIFY2(run.ErrorLines()[0].contains(named), run.err.constData());
    QCOMPARE(FileBytes(site), before);
}

void TestCliFields::valueItHasLeavesTheFileUntouched()
{
    const QDateTime saved = QFileInfo(site).lastModified();
    const CliRun run = RunCli({QStringLiteral("set"), site, QStringLiteral("all"),
                               QStringLiteral("time_zone=UTC+1"), QStringLiteral("active=áno")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(FileBytes(site), before);
    QCOMPARE(QFileInfo(site).lastModified(), saved);
}

void TestCliFields::getPrintsSlotAndValues_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the file
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one field") << QStringList{"1", "location"} << QStringList{"1\tHala B"};
    QTest::newRow("several fields in the order given")
        << QStringList{"0,2", "time_zone", "location", "max_powers[3]"}
        << QStringList{"0\t-60\tHala A\t100", "2\t-60\tHala C\t100"};
    QTest::newRow("all skips free slots")
        << QStringList{"all", "ip_address"}
        << QStringList{"0\t127.0.0.1", "1\t127.0.0.2", "2\t127.0.0.3"};
}

void TestCliFields::getPrintsSlotAndValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);

    const CliRun run = RunCli(QStringList{QStringLiteral("get"), site} + arguments);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(OutLines(run), lines);
    QCOMPARE(FileBytes(site), before);
}

CsvTable TestCliFields::Exported()
{
    const CliRun run = RunCli({QStringLiteral("export"), site, QStringLiteral("--csv"), csv});
    [&] {
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
    }();
    FileResult loaded;
    return CsvTable::Load(csv, &loaded);
}

CsvTable TestCliFields::Edited(int slot, const QString &column, const QString &value)
{
    const CsvTable table = Exported();
    CsvTable edited;
    const QStringList &header = table.Rows().value(0);
    for (QStringList row : table.Rows()) {
        if (row.first() == QString::number(slot))
            row[header.indexOf(column)] = value;
        edited.AppendRow(row);
    }
    return edited;
}

void TestCliFields::exportQuotesNamesWithCommasAndQuotes()
{
    QCOMPARE(RunCli({QStringLiteral("set"), site, QStringLiteral("1"),
                     QStringLiteral("location=Sklad \"B\", Žilina")})
                 .exitCode,
             0);
    const CsvTable table = Exported();
    const QByteArray bytes = FileBytes(csv);
    // The columns of the window's site table come first, in its order.
    QByteArray windowColumns = "slot";
    for (const SiteColumn &column : SiteColumns) {
        for (const int row : {column.row, SiteColumnSecondRow(column)}) {
            if (row >= 0)
                windowColumns += ',' + UnitFieldAt(row).name.toUtf8();
        }
    }
    windowColumns += ',';
    QVERIFY2(bytes.startsWith(windowColumns), bytes.left(300).constData());
    QVERIFY(bytes.contains("\r\n1,\"Sklad \"\"B\"\", Žilina\",127.0.0.2,50000,192.168.1.11,"));
    // A row for each slot with a unit.
    QCOMPARE(table.Rows().size(), 4);
    QCOMPARE(table.Rows()[2][1], QStringLiteral("Sklad \"B\", Žilina"));
}

// A spreadsheet opens the table, one column is changed and the table saved: importing it
// changes that column and nothing else.
void TestCliFields::spreadsheetRoundTripChangesOnlyTheEditedColumn()
{
    CsvTable table = Exported();
    const QStringList header = table.Rows().first();
    CsvTable edited;
    edited.AppendRow(header);
    const qsizetype server = header.indexOf(QStringLiteral("server_name"));
    const qsizetype location = header.indexOf(QStringLiteral("location"));
    for (qsizetype i = 1; i < table.Rows().size(); ++i) {
        QStringList row = table.Rows()[i];
        row[server] = QStringLiteral("ntp, \"%1\".example.sk").arg(row[location]);
        edited.AppendRow(row);
    }
    QVERIFY(edited.Save(csv).ok);

    const CliRun run = RunCli({QStringLiteral("import"), site, csv});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(OutLines(run), QStringList({"0\tserver_name\t\tntp, \"Hala A\".example.sk",
                                         "1\tserver_name\t\tntp, \"Hala B\".example.sk",
                                         "2\tserver_name\t\tntp, \"Hala C\".example.sk"}));
    QCOMPARE(Exported().Rows(), edited.Rows());

    // The same table again changes nothing, and leaves the file as it is.
    const QByteArray imported = FileBytes(site);
    const CliRun again = RunCli({QStringLiteral("import"), site, csv});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QByteArray());
    QCOMPARE(FileBytes(site), imported);
}

void TestCliFields::refusedCellChangesNothing_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("named"); // what the error line names besides the table

    QTest::newRow("zone beyond the page") << 2 << "time_zone"
                                          << "UTC+14"
                                          << "riadok 4, stĺpec "
                                             "time_zone";
    QTest::newRow("firmware version") << 1 << "version_minor"
                                      << "7"
                                      << "stĺpec version_minor";
    QTest::newRow("slot without unit") << 1 << "slot"
                                       << "3"
                                       << "pozícia 3";
    QTest::newRow("slot twice") << 1 << "slot"
                                << "0"
                                << "pozícia 0";
    QTest::newRow("slot not a number") << 0 << "slot"
                                       << "prvá"
                                       << "prvá";
    QTest::newRow("text in Cyrillic") << 1 << "location"
                                      << "Склад"
                                      << "kódovej stránky 1250";
    QTest::newRow("value of a megabyte")
        << 1 << "location" << QString(1 << 20, u'x') << "xxxxxxxx…“";
}

void TestCliFields::refusedCellChangesNothing()
{
    QFETCH(int, slot);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, named);

    // A good change before the refused one.
    CsvTable table = Edited(slot, column, value);
    QList<QStringList> rows = table.Rows();
    rows[1][1] = QStringLiteral("Nová hala");
    CsvTable edited;
    for (const QStringList &row : rows)
        edited.AppendRow(row);
    QVERIFY(edited.Save(csv).ok);

    const CliRun run = RunCli({QStringLiteral("import"), site, csv});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.ErrorLines().size(), 1);
    QVERIFY2(run.ErrorLines()[0].contains(QStringLiteral("site.csv")), run.err.constData());
    QVERIFY2(run.ErrorLines()[0].contains(named), run.err.constData());
    // Whatever the value, the message stays a line to read.
    QVERIFY2(run.err.size() < 400, run.err.left(400).constData());
    QCOMPARE(FileBytes(site), before);
}

QTEST_GUILESS_MAIN(TestCliFields)
#include "TestCliFields.moc"
