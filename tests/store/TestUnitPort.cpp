#include "UnitPort.h"

#include <QTest>

class TestUnitPort final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portTextAcceptsAndRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // -1: refused
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("default") << "50000" << int(DefaultUnitPort);
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("leading zeros") << "000080" << 80;
        QTest::newRow("zero is no port") << "0" << -1;
        QTest::newRow("zeros are no port") << "00000" << -1;
        QTest::newRow("above 65535") << "65536" << -1;
        QTest::newRow("far above, no wrap to a valid port") << "4295032831" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("sign") << "+80" << -1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("blank before") << " 80" << -1;
        QTest::newRow("blank after") << "80 " << -1;
        QTest::newRow("hexadecimal") << "0x50" << -1;
        QTest::newRow("letters") << "http" << -1;
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("8\u0660") << -1;
    }
    void portTextAcceptsAndRefuses()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        const std::optional<quint16> parsed = UnitPortFromText(text);
        QCOMPARE(parsed.has_value(), port >= 0);
        if (parsed)
            QCOMPARE(int(*parsed), port);
    }
};

QTEST_GUILESS_MAIN(TestUnitPort)
#include "TestUnitPort.moc"
