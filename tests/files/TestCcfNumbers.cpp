#include <QTest>

#include <CcfNumbers.h>

class TestCcfNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void integerRule_data();
    void integerRule();
    void wrapAroundRule_data();
    void wrapAroundRule();
};

void TestCcfNumbers::integerRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("value");

    QTest::newRow("zero") << "0" << true << 0u;
    QTest::newRow("plain") << "50004" << true << 50004u;
    QTest::newRow("leading zeros") << "007" << true << 7u;
    QTest::newRow("plus sign") << "+12" << true << 12u;
    QTest::newRow("minus one is all bits") << "-1" << true << 0xFFFFFFFFu;
    QTest::newRow("lowest signed") << "-2147483648" << true << 0x80000000u;
    QTest::newRow("highest signed") << "2147483647" << true << 0x7FFFFFFFu;
    QTest::newRow("above signed, as %u writes it") << "3232235786" << true << 3232235786u;
    QTest::newRow("highest unsigned") << "4294967295" << true << 0xFFFFFFFFu;
    QTest::newRow("one above unsigned") << "4294967296" << false << 0u;
    QTest::newRow("one below signed") << "-2147483649" << false << 0u;
    QTest::newRow("very long") << "99999999999999999999999" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("sign alone") << "-" << false << 0u;
    QTest::newRow("letters") << "12a" << false << 0u;
    QTest::newRow("leading blank") << " 12" << false << 0u;
    QTest::newRow("trailing blank") << "12 " << false << 0u;
    QTest::newRow("hexadecimal") << "0x10" << false << 0u;
    QTest::newRow("two signs") << "--1" << false << 0u;
    QTest::newRow("other digits") << "١٢" << false << 0u;
}

void TestCcfNumbers::integerRule()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint32, value);
    const std::optional<quint32> parsed = ParseCcfInteger(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestCcfNumbers::wrapAroundRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("value");

    QTest::newRow("plain") << "184658112" << 184658112u;
    QTest::newRow("above 2^31") << "3232235786" << 3232235786u;
    QTest::newRow("highest") << "4294967295" << 0xFFFFFFFFu;
    QTest::newRow("2^32 wraps to 0") << "4294967296" << 0u;
    QTest::newRow("2^32 + 5") << "4294967301" << 5u;
    QTest::newRow("minus negates") << "-1" << 0xFFFFFFFFu;
    QTest::newRow("minus of a large value") << "-4294967295" << 1u;
    QTest::newRow("plus") << "+7" << 7u;
    QTest::newRow("leading white space") << " \t\n 42" << 42u;
    QTest::newRow("stops at another character") << "42abc" << 42u;
    QTest::newRow("no digits") << "abc" << 0u;
    QTest::newRow("empty") << "" << 0u;
    QTest::newRow("sign alone") << "-" << 0u;
    QTest::newRow("blank after sign stops") << "- 5" << 0u;
}

void TestCcfNumbers::wrapAroundRule()
{
    QFETCH(QString, text);
    QFETCH(quint32, value);
    QCOMPARE(ParseWrapAroundAddress(text), value);
}

QTEST_GUILESS_MAIN(TestCcfNumbers)
#include "TestCcfNumbers.moc"
