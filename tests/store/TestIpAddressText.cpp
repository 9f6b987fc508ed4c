#include "IpAddressText.h"

#include <QTest>

class TestIpAddressText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressCheckAcceptsAndRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ordinary") << "192.168.1.10" << true;
        QTest::newRow("leading zeros") << "001.002.003.004" << true;
        QTest::newRow("empty means no address") << "" << true;
        QTest::newRow("15 characters, all 255") << "255.255.255.255" << true;
        QTest::newRow("zeros") << "0.0.0.0" << true;
        QTest::newRow("last group above 255") << "192.168.1.256" << false;
        QTest::newRow("three groups") << "192.168.1" << false;
        QTest::newRow("five groups") << "192.168.1.1.1" << false;
        QTest::newRow("two points in a row") << "192.168..1" << false;
        QTest::newRow("leading point") << ".1.2.3" << false;
        QTest::newRow("trailing point") << "1.2.3." << false;
        QTest::newRow("letter") << "1.2.3.a" << false;
        QTest::newRow("15 characters, 256 at the end") << "255.255.255.256" << false;
        QTest::newRow("15 characters, long last group") << "1.2.34567890123" << false;
        QTest::newRow("16 characters") << "192.168.100.1000" << false;
        QTest::newRow("16 characters with padding zeros") << "0192.168.001.010" << false;
        QTest::newRow("blank inside") << "1.2.3. 4" << false;
        QTest::newRow("sign") << "1.2.3.+4" << false;
        QTest::newRow("only a point") << "." << false;
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("1.2.3.\u0664") << false;
    }
    void addressCheckAcceptsAndRefuses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidIpText(text), valid);
    }

    void packedIp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("packed");
        QTest::newRow("first octet lowest") << "192.168.1.10" << 0x0A01A8C0u;
        QTest::newRow("empty") << "" << 0u;
        QTest::newRow("missing number goes to the top byte") << "1.2.3" << 0x03000201u;
        QTest::newRow("all ones") << "255.255.255.255" << 0xFFFFFFFFu;
        QTest::newRow("number above 255 spills over") << "256.0.0.0" << 0x00000100u;
        QTest::newRow("letter counts as code minus 48") << "1.2.3.a" << ((49u << 24) | 0x030201u);
        QTest::newRow("five groups wrap the shift") << "1.2.3.4.5" << (0x04030201u | (5u << 24));
    }
    void packedIp()
    {
        QFETCH(QString, text);
        QFETCH(quint32, packed);
        QCOMPARE(PackedIp(text), packed);
    }
};

QTEST_APPLESS_MAIN(TestIpAddressText)
#include "TestIpAddressText.moc"
