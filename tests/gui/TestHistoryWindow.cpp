// Every unit's history in the window: what reads and writes record, "História jednotky..." and
// taking a version back into the list.

#include "ControllersConfig.h"
#include "ErrorDlg.h"
#include "HistoryWindow.h"
#include "ScratchHistory.h"
#include "TopLevelWindows.h"
#include "UnitHistory.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QDir>
#include <QTreeWidget>
#include <QUuid>

#include <memory>

namespace {

QStringList Column(QTreeWidget *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

} // namespace

class TestHistoryWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { path = ScratchHistoryPath(); }

    void readsAreListedAndAVersionGoesBackIntoTheList()
    {
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        unit.Unit().set_mask(QStringLiteral("255.255.255.0"));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        unit.Unit().set_mask(QStringLiteral("255.255.0.0"));
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        const int slot = w.Store().CurrentIndex();
        QVERIFY(!w.Site().IsUnwritten(slot, AddressesSection));

        bool driven = false;
        WhenShown<THistoryWindow>("HistoryWindow", [&](THistoryWindow *window) {
            driven = true;
            auto *versions = window->findChild<QTreeWidget *>("ListVersions");
            QCOMPARE(Column(versions, 1),
                     (QStringList{QStringLiteral("Čítanie"), QStringLiteral("Čítanie")}));
            QCOMPARE(versions->topLevelItem(0)->text(3), QStringLiteral("1"));
            // The newest is what the list holds; the older differs in the mask alone.
            auto *differences = window->findChild<QTreeWidget *>("ListVersionDifferences");
            QCOMPARE(differences->topLevelItemCount(), 0);
            versions->setCurrentItem(versions->topLevelItem(1));
            QCOMPARE(differences->topLevelItemCount(), 1);
            QCOMPARE(differences->topLevelItem(0)->text(0), QStringLiteral("Mask"));
            QCOMPARE(differences->topLevelItem(0)->toolTip(0), QStringLiteral("mask"));
            QCOMPARE(differences->topLevelItem(0)->text(1), QStringLiteral("255.255.0.0"));
            QCOMPARE(differences->topLevelItem(0)->text(2), QStringLiteral("255.255.255.0"));
            QTest::mouseClick(window->findChild<QPushButton *>("ButtonRestoreVersion"),
                              Qt::LeftButton);
            QCOMPARE(differences->topLevelItemCount(), 0);
            window->findChild<QPushButton *>("ButtonClose")->click();
        });
        w.Find<QAction>("UnitHistory")->trigger();
        QVERIFY(driven);
        QCOMPARE(w.Store().Record(slot).mask.Text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(w.Find<QLineEdit>("EditMask")->text(), QStringLiteral("255.255.255.0"));
        // Every section the version holds (a read holds them all) is to be written.
        for (int section = 0; section < EditorSectionCount; ++section)
            QVERIFY(w.Site().IsUnwritten(slot, EditorSection(section)));
        QVERIFY(w.Site().IsModified());
    }

    // Many sites use the same address plan: the versions of another site's unit at the address
    // come after the unit's own, marked, and go into the list only when the user says so.
    void anotherSitesVersionsComeApartAndAsk()
    {
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        const int slot = w.Store().CurrentIndex();
        ControllerRecord elsewhere = w.Store().Record(slot);
        elsewhere.identity = QUuid::createUuid();
        elsewhere.location.Set(u"Iná stavba");
        UnitSnapshot other =
            TakeSnapshot(elsewhere, AllSections, SnapshotKind::Read, QStringLiteral("127.0.0.1"),
                         unit.Port(), QStringLiteral("/iná/stavba.ccf"));
        QVERIFY(UnitHistory(path).Record(other).recorded);
        const QString own = w.Store().Record(slot).location.Text();

        int answered = 0;
        WhenShown<THistoryWindow>("HistoryWindow", [&](THistoryWindow *window) {
            auto *versions = window->findChild<QTreeWidget *>("ListVersions");
            QCOMPARE(Column(versions, 4),
                     (QStringList{QStringLiteral("táto"), QStringLiteral("iná")}));
            QCOMPARE(Column(versions, 5).last(), QDir::toNativeSeparators("/iná/stavba.ccf"));
            versions->setCurrentItem(versions->topLevelItem(1));
            auto *restore = window->findChild<QPushButton *>("ButtonRestoreVersion");
            for (const int answer : {int(TErrorDlg::ResultClosed), int(TErrorDlg::ResultOk)}) {
                TErrorDlg::SetNextAnswer(answer);
                QTest::mouseClick(restore, Qt::LeftButton);
                QVERIFY(TErrorDlg::LastQuestion().has_value());
                QVERIFY(TErrorDlg::LastQuestion()->lines.join(u' ').contains(
                    QStringLiteral("inej lokality")));
                if (answer != TErrorDlg::ResultOk)
                    QCOMPARE(w.Store().Record(slot).location.Text(), own);
                ++answered;
            }
            window->findChild<QPushButton *>("ButtonClose")->click();
        });
        w.Find<QAction>("UnitHistory")->trigger();
        QCOMPARE(answered, 2);
        QCOMPARE(w.Store().Record(slot).location.Text(), QStringLiteral("Iná stavba"));
    }

    // A site prepared in the office: the write keeps what the unit held before it.
    void writeOfAnUnreadUnitKeepsWhatItHeld()
    {
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        unit.Unit().set_max_powers(0, 75);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        TControllersConfig &store = w.Store();
        store.SetCurrentIndex(0);
        store.set_ip_address(QStringLiteral("127.0.0.1"));
        store.set_ip_port(unit.Port());
        store.set_max_powers(0, 300);
        w.Site().FieldEdited(0, LoggerSection);
        w.SelectLine(0);
        QVERIFY(w.RunJob([&] { w.Editor()->WriteSection(LoggerSection); }));
        QCOMPARE(unit.Record().max_powers[0], quint16(300));

        UnitHistory history(path);
        const QList<HistoryVersion> versions =
            history.Versions(QStringLiteral("127.0.0.1"), unit.Port());
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions[0].kind, SnapshotKind::Write);
        QCOMPARE(versions[1].kind, SnapshotKind::BeforeWrite);
        QCOMPARE(history.Version(versions[1].id)->Value(u"max_powers[0]"), QStringLiteral("75"));
        QCOMPARE(history.Version(versions[0].id)->Value(u"max_powers[0]"), QStringLiteral("300"));
    }

    void historyThatCannotBeWrittenIsToldOnce()
    {
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        QTRY_VERIFY(TErrorDlg::LastQuestion() &&
                    TErrorDlg::LastQuestion()->lines.join(u' ').contains(
                        QStringLiteral("História jednotky nebola zaznamenaná")));
        // The read itself went through.
        QCOMPARE(w.Store().location(), unit.Record().location.Text());
    }

private:
    QString path;
};

QTEST_MAIN(TestHistoryWindow)
#include "TestHistoryWindow.moc"
