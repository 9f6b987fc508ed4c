/*
 * Checks that FirmwareVersionText joins major and minor with a dot and pads the minor with zeros
 * to three digits, and that the aligned style also pads the major with spaces to three places.
 */
#include "FirmwareVersion.h"

#include <QTest>

// Lets a test column and QFETCH carry the enum; it has to come before the class that uses it.
Q_DECLARE_METATYPE(VersionStyle)

class TestFirmwareVersion final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionTextInEachStyle_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<VersionStyle>("style");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain, minor padded with zeros") << 3 << 7 << VersionStyle::Plain << "3.007";
        QTest::newRow("plain, two-digit minor") << 2 << 13 << VersionStyle::Plain << "2.013";
        QTest::newRow("plain, highest") << 255 << 255 << VersionStyle::Plain << "255.255";
        QTest::newRow("plain, never read") << 0 << 0 << VersionStyle::Plain << "0.000";
        // Two spaces and "3.007" make seven characters, the same length as "255.255", so versions
        // line up in a column.
        QTest::newRow("aligned, one-digit major") << 3 << 7 << VersionStyle::Aligned << "  3.007";
        QTest::newRow("aligned, two-digit major")
            << 12 << 100 << VersionStyle::Aligned << " 12.100";
        QTest::newRow("aligned, highest") << 255 << 255 << VersionStyle::Aligned << "255.255";
    }
    void versionTextInEachStyle()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(VersionStyle, style);
        QFETCH(QString, text);
        QCOMPARE(FirmwareVersionText(major, minor, style), text);
    }
};

QTEST_GUILESS_MAIN(TestFirmwareVersion)
#include "TestFirmwareVersion.moc"
