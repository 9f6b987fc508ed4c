// lumivar-cli report and list: what they print for a file.

#include "CliTestSupport.h"
#include "Report.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestCliReport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(dir.isValid()); }

    void reportPrintsEveryUsedUnit();
    void reportWithoutUsedSlotsPrintsNothing();
    void reportDrawsPdf();
    void listShowsSlotsWithAddress();
    void configurationWithoutUnitsIsNoError();

private:
    QTemporaryDir dir;
};

namespace {

const QString ThreeUnits = QStringLiteral(LUMIVAR_TEST_DATA "/three-units.ccf");

} // namespace

void TestCliReport::reportPrintsEveryUsedUnit()
{
    // Slot 9 has only an own address and is no unit of the site; slot 10 holds a unit never read
    // (a connection address, no own address yet), which the list shows and the report prints.
    auto store = LoadSite(ThreeUnits);
    QVERIFY(store);
    store->SetCurrentIndex(9);
    store->set_cu_ip_addr_plain(u"10.9.9.9");
    store->set_location(u"Len vlastná adresa");
    store->SetCurrentIndex(10);
    store->set_ip_address(u"10.0.0.10");
    store->set_location(u"Ešte nečítaná");
    const QString path = dir.filePath(QStringLiteral("report.ccf"));
    QVERIFY(SaveSite(*store, path));

    const CliRun run = RunCli({QStringLiteral("report"), path});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(!run.out.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!run.out.contains('\r'));
    QVERIFY(run.out.endsWith('\n'));

    ReportPages pages;
    const int count = BuildReport(*store, pages);
    QCOMPARE(count, 4);
    const QStringList units = QString::fromUtf8(run.out).split(QStringLiteral("\f\n"));
    QCOMPARE(units.size(), count);
    static const QRegularExpression stamp(
        QStringLiteral("^[ 1-3]\\d\\.[ 1]\\d\\.\\d{4}     \\d\\d:\\d\\d:\\d\\d$"));
    for (int unit = 0; unit < count; ++unit) {
        QStringList lines = units[unit].split(u'\n');
        QCOMPARE(lines.takeLast(), QString()); // every line ends with a line feed
        QCOMPARE(lines.size(), ReportUnitLineCount);
        // The time stamp is the moment of printing.
        QVERIFY2(stamp.match(lines.last()).hasMatch(), qPrintable(lines.last()));
        QCOMPARE(lines.mid(0, ReportUnitLineCount - 1),
                 pages[unit].mid(0, ReportUnitLineCount - 1));
    }
    QVERIFY(units[3].contains(QStringLiteral("Ešte nečítaná")));
    QVERIFY(!run.out.contains(QStringLiteral("Len vlastná adresa").toUtf8()));
}

void TestCliReport::reportWithoutUsedSlotsPrintsNothing()
{
    const QString path = dir.filePath(QStringLiteral("empty.ccf"));
    QVERIFY(SaveSite(*StartupStore(), path));
    const CliRun run = RunCli({QStringLiteral("report"), path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, QByteArray());
}

void TestCliReport::reportDrawsPdf()
{
    // Letters outside every ANSI code page: the name reaches the tool whole on Windows too.
    const QString pdf = dir.filePath(QStringLiteral("Správa č. 1 ✓ Ω.pdf"));
    const CliRun printed = RunCli({QStringLiteral("report"), ThreeUnits});
    const CliRun run = RunCli({QStringLiteral("report"), ThreeUnits, QStringLiteral("--pdf"), pdf});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.size(), printed.out.size());
    QCOMPARE(run.out.count('\f'), 2);
    const QByteArray document = FileBytes(pdf);
    QVERIFY(document.startsWith("%PDF-"));
    // One sheet a unit.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    QCOMPARE(QString::fromLatin1(document).count(page), 3);

    const CliRun unwritable = RunCli({QStringLiteral("report"), ThreeUnits, QStringLiteral("--pdf"),
                                      dir.filePath(QStringLiteral("no-such-folder/r.pdf"))});
    QCOMPARE(unwritable.exitCode, 2);
    QVERIFY2(unwritable.err.contains("r.pdf"), unwritable.err.constData());
}

void TestCliReport::listShowsSlotsWithAddress()
{
    auto store = LoadSite(ThreeUnits);
    QVERIFY(store);
    store->SetCurrentIndex(9);
    store->set_cu_ip_addr_plain(u"10.9.9.9"); // no connection address: not listed
    store->SetCurrentIndex(63);
    store->set_ip_address(u"10.0.0.63"); // never read: no own address, no name
    store->set_ip_port(50001);
    const QString path = dir.filePath(QStringLiteral("list.ccf"));
    QVERIFY(SaveSite(*store, path));

    const CliRun run = RunCli({QStringLiteral("list"), path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("0\t127.0.0.1:50000\t192.168.1.10\tHala A – vstup\n"
                            "1\t127.0.0.2:50000\t192.168.1.11\tSklad Žilina\n"
                            "2\t127.0.0.3:50000\t192.168.1.12\tKancelárie 2. NP\n"
                            "63\t10.0.0.63:50001\t\t\n"));
}

void TestCliReport::configurationWithoutUnitsIsNoError()
{
    // The reader takes nothing from it, and it is still a configuration, not a file of another
    // kind.
    const QString path = dir.filePath(QStringLiteral("empty.ccf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lumivarctrlconfig/>\n");
    file.close();

    const CliRun run = RunCli({QStringLiteral("list"), path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, QByteArray());
}

QTEST_GUILESS_MAIN(TestCliReport)
#include "TestCliReport.moc"
