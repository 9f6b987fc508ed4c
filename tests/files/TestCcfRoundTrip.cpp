#include "FilledStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <ConfigurationFile.h>
#include <ControllersConfig.h>
#include <memory>

namespace {

const QDateTime Created(QDate(2024, 3, 5), QTime(7, 8, 9));

QByteArray WrittenDocument(const TControllersConfig &store)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const FileResult result = WriteConfiguration(store, buffer, QStringLiteral("1.0.0.8"), Created);
    if (!result.ok)
        qWarning() << result.error;
    return buffer.data();
}

// A device that refuses every write, as a full disk does.
class FullDevice final : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override
    {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

} // namespace

class TestCcfRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savedSlotsReadBackUnchanged();
    void documentLayout();
    void everySlotWrittenWithFixedDaliAddress();
    void extraControllersAreIgnored();
    void charactersXmlCannotHoldAreReplaced();
    void saveReplacesFileWithoutLeftovers();
    void saveIntoMissingFolderFails();
    void saveOverFolderKeepsWhatWasThere();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
};

void TestCcfRoundTrip::savedSlotsReadBackUnchanged()
{
    auto written = std::make_unique<TControllersConfig>();
    FillAllSlots(*written);
    written->SetCurrentIndex(12);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("site.ccf"));
    const FileResult saved = WriteConfiguration(*written, path, QStringLiteral("1.0.0.8"), Created);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    QCOMPARE(written->CurrentIndex(), 12);

    auto read = std::make_unique<TControllersConfig>();
    read->SetCurrentIndex(40);
    const ReadConfigurationResult loaded = ReadConfiguration(*read, path);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    QCOMPARE(loaded.slotsRead, TControllersConfig::SlotCount);
    QCOMPARE(read->CurrentIndex(), 40);
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        QCOMPARE(FileFieldDifferences(read->Record(slot), written->Record(slot)), QStringList());
        read->SetCurrentIndex(slot);
        QCOMPARE(read->dali_address(), TControllersConfig::FixedDaliAddress);
    }
    // Entries above 2^31 and the kept address of an empty entry.
    QCOMPARE(read->Record(0).router_address[0].address, 0xC0A8010Au);
    QCOMPARE(read->Record(0).router_address[0].index, UnitTableEntry::EmptyEntryIndex);
    QCOMPARE(read->Record(5).router_address[1].address, 0x80000000u + 5001u);
    QCOMPARE(read->Record(7).location.Text(), QStringLiteral("A<B & \"C\" 'D'> ]]>"));
    QCOMPARE(read->Record(8).location.Text(), QStringLiteral("  s medzerami  "));
}

void TestCcfRoundTrip::documentLayout()
{
    auto store = std::make_unique<TControllersConfig>();
    FillAllSlots(*store);
    const QStringList lines = QString::fromUtf8(WrittenDocument(*store)).split(u'\n');

    QCOMPARE(lines.value(0), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QCOMPARE(lines.value(1), QStringLiteral("<lumivarctrlconfig version=\"1.0.0.8\" "
                                            "created=\" 5. 3.2024  07:08:09\">"));
    QCOMPARE(lines.value(2), QStringLiteral("  <controller index=\"0\">"));

    // Element order of one unit, one element a line, two blanks a level.
    const QStringList expected = {"controller",
                                  "  version_major",
                                  "  version_minor",
                                  "  location",
                                  "  cu_ip_addr",
                                  "  ip_address",
                                  "  ip_port",
                                  "  mask",
                                  "  gateway",
                                  "  dns",
                                  "  dns2",
                                  "  hostname",
                                  "  dali_address",
                                  "  router_address",
                                  "    address_record",
                                  "      address",
                                  "      port",
                                  "      index",
                                  "  router_routes",
                                  "    destination",
                                  "  date_time",
                                  "    server_enebled",
                                  "    server_name",
                                  "    time_zone",
                                  "    dst_dlt_change",
                                  "    day_light_offset",
                                  "    dlt_begin",
                                  "      year",
                                  "      month",
                                  "      day",
                                  "      weekday",
                                  "      hour",
                                  "      minute",
                                  "    dlt_end",
                                  "  logger",
                                  "    active",
                                  "    max_powers",
                                  "      power",
                                  "  identity"};
    static const QRegularExpression start(QStringLiteral("^(\\s*)<([a-z_0-9]+)[ >/]"));
    QStringList seen;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = start.match(lines[i]);
        if (!match.hasMatch())
            continue;
        const QString element = match.captured(1).mid(2) + match.captured(2);
        if (i > 2 && element == u"controller")
            break;
        if (!seen.contains(element))
            seen << element;
    }
    QCOMPARE(seen, expected);
    QVERIFY(lines.contains(QStringLiteral("      <address_record index=\"15\">")));
    QVERIFY(lines.contains(QStringLiteral("      <destination index=\"144\">%1</destination>")
                               .arg(quint16(144 * 37))));
    QVERIFY(lines.contains(QStringLiteral("        <power index=\"0\">65535</power>")));
    QVERIFY(lines.contains(QStringLiteral("        <address>%1</address>").arg(0x80000000u + 1u)));
    QVERIFY(lines.contains(QStringLiteral("      <time_zone>-2147483648</time_zone>")));
    QVERIFY(lines.contains(QStringLiteral("      <dst_dlt_change>4294967295</dst_dlt_change>")));
    QVERIFY(lines.contains(
        QStringLiteral("    <location>A&lt;B &amp; &quot;C&quot; 'D'&gt; ]]&gt;</location>")));
}

void TestCcfRoundTrip::everySlotWrittenWithFixedDaliAddress()
{
    auto store = std::make_unique<TControllersConfig>(); // all slots empty
    store->set_dali_address(5);
    const QString text = QString::fromUtf8(WrittenDocument(*store));
    QCOMPARE(text.count(QStringLiteral("<controller index=")), 64);
    QVERIFY(text.contains(QStringLiteral("<controller index=\"63\">")));
    QCOMPARE(text.count(QStringLiteral("<dali_address>63</dali_address>")), 64);
    QCOMPARE(text.count(QStringLiteral("<address_record index=")), 64 * UnitTableSize);
}

void TestCcfRoundTrip::extraControllersAreIgnored()
{
    auto source = std::make_unique<TControllersConfig>();
    FillAllSlots(*source);
    QByteArray document = WrittenDocument(*source);
    const qsizetype firstStart = document.indexOf("  <controller index=\"0\">");
    const qsizetype firstEnd =
        document.indexOf("</controller>") + qsizetype(strlen("</controller>\n"));
    const QByteArray extra = document.mid(firstStart, firstEnd - firstStart);
    document.insert(document.lastIndexOf("</lumivarctrlconfig>"), extra);

    auto read = std::make_unique<TControllersConfig>();
    const ReadConfigurationResult result = ReadConfiguration(*read, document);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.slotsRead, TControllersConfig::SlotCount);
    QCOMPARE(FileFieldDifferences(read->Record(63), source->Record(63)), QStringList());
}

void TestCcfRoundTrip::charactersXmlCannotHoldAreReplaced()
{
    auto store = std::make_unique<TControllersConfig>();
    store->set_location(QStringLiteral("A\x01"
                                       "B\tC"));
    store->set_hostname(QString(QChar(0xD800)).append(u'x'));
    store->SetCurrentIndex(1);
    store->set_location(QStringLiteral("Hala \U0001F4A1"));
    store->set_dns(QStringLiteral("a\rb\r\nc")); // line ends survive as they were

    auto read = std::make_unique<TControllersConfig>();
    const ReadConfigurationResult result = ReadConfiguration(*read, WrittenDocument(*store));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(read->Record(0).location.Text(), QStringLiteral("A\uFFFDB\tC"));
    QCOMPARE(read->Record(0).hostname.Text(), QStringLiteral("\uFFFDx"));
    QCOMPARE(read->Record(1).location.Text(), QStringLiteral("Hala \U0001F4A1"));
    QCOMPARE(read->Record(1).dns.Text(), QStringLiteral("a\rb\r\nc"));
}

void TestCcfRoundTrip::saveReplacesFileWithoutLeftovers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("site.ccf"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous content");
    }
    auto store = std::make_unique<TControllersConfig>();
    FillAllSlots(*store);
    const FileResult saved = WriteConfiguration(*store, path, QStringLiteral("1.0.0.8"), Created);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), WrittenDocument(*store));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("site.ccf")});
}

void TestCcfRoundTrip::saveIntoMissingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("chyba/site.ccf"));
    auto store = std::make_unique<TControllersConfig>();
    const FileResult saved = WriteConfiguration(*store, path, QStringLiteral("1.0.0.8"), Created);
    QVERIFY(!saved.ok);
    QVERIFY2(saved.error.contains(QStringLiteral("sa nepodarilo uložiť")), qPrintable(saved.error));
    QVERIFY2(saved.error.contains(QDir::toNativeSeparators(path)), qPrintable(saved.error));
    QVERIFY2(saved.error.endsWith(QStringLiteral(": súbor alebo priečinok neexistuje.")),
             qPrintable(saved.error));
    QVERIFY(!QFile::exists(path));
}

// The target cannot be replaced (a folder stands at its path, which stops every user, the
// superuser included): the save fails and what was there stays.
void TestCcfRoundTrip::saveOverFolderKeepsWhatWasThere()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("site.ccf"));
    QVERIFY(QDir().mkdir(path));
    {
        QFile inside(path + QStringLiteral("/keep.txt"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write("previous content");
    }
    auto store = std::make_unique<TControllersConfig>();
    const FileResult saved = WriteConfiguration(*store, path, QStringLiteral("1.0.0.8"), Created);
    QVERIFY(!saved.ok);
    QVERIFY2(saved.error.contains(QDir::toNativeSeparators(path)), qPrintable(saved.error));
    QVERIFY2(saved.error.endsWith(QStringLiteral(": je to priečinok, nie súbor.")),
             qPrintable(saved.error));
    QVERIFY(QFileInfo(path).isDir());
    QFile file(path + QStringLiteral("/keep.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("previous content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void TestCcfRoundTrip::failedWriteIsReported_data()
{
    QTest::addColumn<bool>("file");
    QTest::addColumn<QString>("reason");
    // A device of another kind words its own reason.
    QTest::newRow("device") << false << QStringLiteral("No space left on device");
    // A file's reason is told in Slovak, not in Qt's English.
    if (QFile::exists(QStringLiteral("/dev/full")))
        QTest::newRow("full disk") << true << QStringLiteral("na disku nie je dosť miesta");
}

void TestCcfRoundTrip::failedWriteIsReported()
{
    QFETCH(bool, file);
    QFETCH(QString, reason);
    auto store = std::make_unique<TControllersConfig>();
    FillAllSlots(*store); // more than a file's buffer holds
    FullDevice fullDevice;
    QFile fullDisk(QStringLiteral("/dev/full"));
    QIODevice &device = file ? static_cast<QIODevice &>(fullDisk) : fullDevice;
    QVERIFY(device.open(QIODevice::WriteOnly));
    const FileResult result =
        WriteConfiguration(*store, device, QStringLiteral("1.0.0.8"), Created);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
}

QTEST_GUILESS_MAIN(TestCcfRoundTrip)
#include "TestCcfRoundTrip.moc"
