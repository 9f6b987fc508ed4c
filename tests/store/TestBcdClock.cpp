/*
 * Checks how TControllersConfig turns its clock date and time into 32-bit BCD words and back. A
 * date word holds, from the top byte down, two-digit year, month, day and weekday; a time word
 * holds hour, minute, second and a low byte that is ignored. Bad input is handled in two ways: an
 * impossible date becomes 1 January 2015, while an impossible time leaves the stored one in place.
 */
#include "ControllersConfig.h"

#include <QTest>

#include <memory>

class TestBcdClock final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateWord_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<quint32>("word");
        QTest::newRow("Tuesday 15 March 2016") << QDate(2016, 3, 15) << 0x16031502u;
        // QDate::dayOfWeek() gives 7 for a Sunday, but the word needs 0 there; Monday to Saturday
        // keep 1 to 6.
        QTest::newRow("Sunday is weekday 0") << QDate(2026, 12, 20) << 0x26122000u;
        QTest::newRow("Saturday is weekday 6") << QDate(2026, 12, 19) << 0x26121906u;
        QTest::newRow("unset") << QDate() << 0u;
    }
    void dateWord()
    {
        QFETCH(QDate, date);
        QFETCH(quint32, word);
        auto config = std::make_unique<TControllersConfig>();
        config->set_clock_date(date);
        QCOMPARE(config->BcdDate(), word);
    }

    void dateFromWord_data()
    {
        QTest::addColumn<quint32>("word");
        QTest::addColumn<QDate>("date");
        QTest::newRow("15 March 2016") << 0x16031502u << QDate(2016, 3, 15);
        // Only year, month and day decide the date, so a weekday that cannot exist does no harm.
        QTest::newRow("weekday byte ignored") << 0x160315FFu << QDate(2016, 3, 15);
        QTest::newRow("31 February falls back") << 0x16023100u << QDate(2015, 1, 1);
        QTest::newRow("zero word falls back") << 0u << QDate(2015, 1, 1);
        QTest::newRow("month 13 falls back") << 0x16130100u << QDate(2015, 1, 1);
        // Nibbles above 9 are weighted as they are: day 0xA0 = 10*10+0 = 100, no date.
        QTest::newRow("nibble above 9") << 0x1601A000u << QDate(2015, 1, 1);
        QTest::newRow("29 February of a leap year") << 0x24022900u << QDate(2024, 2, 29);
    }
    void dateFromWord()
    {
        QFETCH(quint32, word);
        QFETCH(QDate, date);
        auto config = std::make_unique<TControllersConfig>();
        config->SetBcdDate(word);
        QCOMPARE(config->clock_date(), date);
    }

    void timeWords_data()
    {
        QTest::addColumn<quint32>("word");
        QTest::addColumn<QTime>("time");
        QTest::newRow("13:45:07") << 0x13450700u << QTime(13, 45, 7);
        QTest::newRow("midnight") << 0u << QTime(0, 0);
        QTest::newRow("23:59:59") << 0x23595900u << QTime(23, 59, 59);
    }
    void timeWords()
    {
        QFETCH(quint32, word);
        QFETCH(QTime, time);
        auto config = std::make_unique<TControllersConfig>();
        // Reading back must give the word without 0x5A, which shows that the low byte is not
        // stored.
        config->SetBcdTime(word | 0x5Au); // low byte ignored
        QCOMPARE(config->clock_time(), time);
        QCOMPARE(config->BcdTime(), word);
    }

    void timeOutOfRangeKeepsPrevious_data()
    {
        QTest::addColumn<quint32>("word");
        QTest::newRow("hour 24") << 0x24000000u;
        QTest::newRow("minute 60") << 0x12600000u;
        QTest::newRow("second 60") << 0x12006000u;
        QTest::newRow("nibble above 9") << 0x2A000000u; // 2*10+10 = 30 hours
    }
    void timeOutOfRangeKeepsPrevious()
    {
        QFETCH(quint32, word);
        auto config = std::make_unique<TControllersConfig>();
        // Neither midnight nor a time from any row, so both a reset and a partly applied word
        // would show.
        config->set_clock_time(QTime(8, 30, 15));
        config->SetBcdTime(word);
        QCOMPARE(config->clock_time(), QTime(8, 30, 15));
    }

    void newRecordHasUnsetDateAndMidnight()
    {
        auto config = std::make_unique<TControllersConfig>();
        QVERIFY(!config->clock_date().isValid());
        QCOMPARE(config->clock_time(), QTime(0, 0));
        // An unset date is written as zero, but reading a zero word gives 1 January 2015, so the
        // unset state does not survive a round trip.
        QCOMPARE(config->BcdDate(), 0u);
    }
};

QTEST_APPLESS_MAIN(TestBcdClock)
#include "TestBcdClock.moc"
