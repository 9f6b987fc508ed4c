/*
 * Checks that what a SiteModel keeps for each unit, its unwritten sections and its last job, stays
 * with that unit when slots are swapped, deleted, filled or replaced and when jobs end. A Fixture
 * fills three slots through the store, marks two of the units and notes the ids. Each test then
 * calls the model and finds the units again by id, not by slot. Small helpers turn section marks
 * into letters and build job outcomes, so that a table row can state the expected result in a few
 * words.
 */
#include "LinkJob.h"
#include "ScopedCurrentSlot.h"
#include "SiteModel.h"
#include "WireSections.h"

#include <QSignalSpy>
#include <QTest>

#include <map>

namespace {

// The three units of the fixture, by the name each keeps wherever it goes.
constexpr const char *Names[] = {"Vstup", "Hala", "Sklad"};

// What a unit carries besides its record: its sections to write (a letter each: A addresses,
// R routing, C clock, L logger) and how its last job ended.
struct Carried
{
    QString unwritten;
    QString lastJob; // "" none, else the reason text ("ok" for a job that succeeded)
};

// Builds the text in section order, not in the order of marking, so two states with the same marks
// give the same string: marking logger and then routing still gives "RL".
QString Letters(const UnitState &state)
{
    // Indexed by section number, so the order must match the section constants and there must be a
    // letter for each number below EditorSectionCount.
    static constexpr char letters[] = {'A', 'R', 'C', 'L'};
    QString text;
    for (int section = 0; section < EditorSectionCount; ++section) {
        if (state.unwritten[std::size_t(section)])
            text += QLatin1Char(letters[section]);
    }
    return text;
}

// The argument is a bit mask with bit n standing for the section whose code is n. Read(0) is
// therefore a read that got no section whole, and it clears no mark.
JobOutcome Read(unsigned sectionsReadWhole)
{
    JobOutcome outcome;
    outcome.job = JobReadAll;
    outcome.sectionsReadWhole = sectionsReadWhole;
    return outcome;
}

// Gives the outcome of one write job with its check result: Verified when the unit held what was
// written, Differs when it did not.
JobOutcome Write(int job, bool held)
{
    JobOutcome outcome;
    outcome.job = job;
    outcome.check = held ? JobOutcome::WriteCheck::Verified : JobOutcome::WriteCheck::Differs;
    return outcome;
}

// Takes the mask from the steps of the read job itself rather than from a fixed number, so it
// covers exactly the sections that job reads.
unsigned AllSections()
{
    unsigned all = 0;
    const JobSteps steps = StepsOfJob(JobReadAll);
    for (const WireSection &section : steps.Sections())
        all |= 1u << section.code;
    return all;
}

// The second member is true for every reason except "ok", so a text such as "nezhoda" makes the
// job count as failed. The fixed date keeps the value independent of the computer's clock.
LastJob Job(int job, const QString &reason)
{
    return {job, reason != u"ok", reason, QDateTime(QDate(2026, 12, 17), QTime(9, 0))};
}

// Slots 0 to 2 hold the three units; Hala has routing and logger to write and a failed last
// read, Sklad has its clock to write.
struct Fixture
{
    SiteModel site;
    UnitId ids[3] = {};

    Fixture()
    {
        TControllersConfig &store = site.Store();
        for (int i = 0; i < 3; ++i) {
            // The store's setters work on the current slot, so slot i has to be current before the
            // address, port and location are set.
            const ScopedCurrentSlot unit(store, i);
            store.set_ip_address(QStringLiteral("10.0.0.%1").arg(i + 1));
            store.set_ip_port(50000);
            store.set_location(QString::fromUtf8(Names[i]));
            // Noted while unit i is still in slot i. After a swap or a delete the slot number says
            // nothing about which unit is meant, and the tests ask SlotOf with this id.
            ids[i] = site.IdOf(i);
        }
        site.FieldEdited(1, RoutingSection);
        site.FieldEdited(1, LoggerSection);
        // The job ends after the two edits and with no section read whole, so Hala keeps both
        // marks and gains only the failed last job.
        site.JobEnded(ids[1], Read(0), Job(JobReadAll, QStringLiteral("neodpovedala")));
        site.FieldEdited(2, ClockSection);
    }
};

} // namespace

class TestSiteModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The number in each row picks the case in the switch of the test below. The three lists are
    // ordered by unit, not by slot, so a row that only moves units repeats the starting lists. For
    // a unit with slot -1 the texts are not compared.
    void stateFollowsItsUnit_data()
    {
        QTest::addColumn<int>("operation");
        // For Vstup, Hala and Sklad: the slot it is in afterwards (-1 gone) and what it carries.
        QTest::addColumn<QList<int>>("slots");
        QTest::addColumn<QStringList>("unwritten");
        QTest::addColumn<QStringList>("lastJobs");
        // Only edits and changes of the list count; a job's end changes no site the user made.
        QTest::addColumn<bool>("modified");

        const QStringList before{"", "RL", "C"};
        const QStringList jobsBefore{"", "neodpovedala", ""};
        // Slots 1 and 2 change places, so Hala ends in 2 and Sklad in 1, each with its own marks.
        QTest::newRow("move down") << 0 << QList<int>{0, 2, 1} << before << jobsBefore << true;
        QTest::newRow("move up") << 1 << QList<int>{1, 0, 2} << before << jobsBefore << true;
        // Slot 0 goes and the others close up: Hala moves from 1 to 0 and Sklad from 2 to 1.
        QTest::newRow("delete the one before")
            << 2 << QList<int>{-1, 0, 1} << before << jobsBefore << true;
        QTest::newRow("delete the unit itself")
            << 3 << QList<int>{0, -1, 1} << before << jobsBefore << true;
        // The units of the old site are gone even though the slots still exist, and a site just
        // opened counts as unmodified.
        QTest::newRow("open another site")
            << 4 << QList<int>{-1, -1, -1} << before << jobsBefore << false;
        // Routing taken from the unit now agrees with it, so R goes and L stays. The record has
        // changed, though, so the site counts as modified, and the last job is left alone.
        QTest::newRow("take routing from the unit")
            << 5 << QList<int>{0, 1, 2} << QStringList{"", "L", "C"} << jobsBefore << true;
        QTest::newRow("add found units")
            << 6 << QList<int>{0, 1, 2} << before << jobsBefore << true;
        // The job is verified, yet it belongs to no section: "RL" stays and only the last job
        // changes to "ok".
        QTest::newRow("erase the log writes no section")
            << 7 << QList<int>{0, 1, 2} << before << QStringList{"", "ok", ""} << false;
        QTest::newRow("read whole")
            << 8 << QList<int>{0, 1, 2} << QStringList{"", "", "C"} << QStringList{"", "ok", ""}
            << false;
        // Routing was read whole and loses its mark. The logger was not, so its unwritten edit
        // must stay marked.
        QTest::newRow("read without the logger")
            << 9 << QList<int>{0, 1, 2} << QStringList{"", "L", "C"}
            << QStringList{"", "neodpovedala", ""} << false;
        // The verified routing write clears R, the differing logger write leaves L, and the reason
        // shown is that of the later job.
        QTest::newRow("write held, write not held")
            << 10 << QList<int>{0, 1, 2} << QStringList{"", "L", "C"}
            << QStringList{"", "nezhoda", ""} << false;
        // Vstup had no marks. A write of its addresses that could not start leaves them unwritten,
        // so A appears along with the reason.
        QTest::newRow("write that never connected")
            << 11 << QList<int>{0, 1, 2} << QStringList{"A", "RL", "C"}
            << QStringList{"odmietnuté", "neodpovedala", ""} << false;
        // Hala's job did not start, so its earlier reason stays and "nespustené" is not taken
        // over. The other two get "ok" and lose the marks their jobs settled.
        QTest::newRow("site-wide job")
            << 12 << QList<int>{0, 1, 2} << QStringList{"", "RL", ""}
            << QStringList{"ok", "neodpovedala", "ok"} << false;
    }

    void stateFollowsItsUnit()
    {
        QFETCH(int, operation);
        QFETCH(QList<int>, slots);
        QFETCH(QStringList, unwritten);
        QFETCH(QStringList, lastJobs);
        QFETCH(bool, modified);

        Fixture f;
        SiteModel &site = f.site;
        // A site just opened or saved: only what the operation does counts.
        site.Saved(QStringLiteral("site.ccf"));
        switch (operation) {
        case 0:
            QVERIFY(site.Swap(1, 2));
            break;
        case 1:
            QVERIFY(site.Swap(0, 1));
            break;
        case 2:
            QVERIFY(site.Delete(0));
            break;
        case 3:
            QVERIFY(site.Delete(1));
            break;
        case 4: {
            TControllersConfig other;
            other.ResetToStartUp();
            QVERIFY(site.Open(other, QStringLiteral("other.ccf")));
            QCOMPARE(site.FileName(), QStringLiteral("other.ccf"));
            break;
        }
        case 5: {
            // A copy of the record with one route changed plays the part of what the unit sent, so
            // the comparison below can show that the route reached the site.
            ControllerRecord fromUnit = site.Record(1);
            fromUnit.router_routes[3] = 0x0101;
            QVERIFY(site.TakeFromUnit(f.ids[1], RoutingSection, fromUnit));
            QCOMPARE(site.Record(1).router_routes[3], quint16(0x0101));
            break;
        }
        case 6: {
            QList<NewUnit> noRoom;
            // The first entry has the address and port of Hala and is passed over as a duplicate;
            // it is not reported as lacking room. The second takes slot 3, the first free one, so
            // exactly one slot is returned.
            const QList<int> added = site.AddUnits(
                {{QStringLiteral("10.0.0.2"), 50000, QStringLiteral("dvakrát"), {}},
                 {QStringLiteral("10.0.0.9"), 50001, QStringLiteral("Nová"),
                  QStringLiteral("192.168.5.9")}},
                &noRoom);
            QCOMPARE(added, QList<int>{3});
            QVERIFY(noRoom.isEmpty());
            QCOMPARE(site.Record(3).cu_ip_addr.Text(), QStringLiteral("192.168.5.9"));
            QCOMPARE(site.Record(3).ip_port, quint16(50001));
            QVERIFY(site.IdOf(3) != 0);
            break;
        }
        case 7:
            site.JobEnded(f.ids[1], Write(JobEraseLog, true), Job(JobEraseLog, "ok"));
            break;
        case 8:
            site.JobEnded(f.ids[1], Read(AllSections()), Job(JobReadAll, "ok"));
            break;
        case 9:
            // Clears the logger's bit from the full mask, which leaves each of the other sections
            // marked as read whole.
            site.JobEnded(f.ids[1], Read(AllSections() & ~(1u << SectionLogger)),
                          Job(JobReadAll, "neodpovedala"));
            break;
        case 10:
            site.JobEnded(f.ids[1], Write(JobWriteRouting, true), Job(JobWriteRouting, "ok"));
            site.JobEnded(f.ids[1], Write(JobWriteLogger, false),
                          Job(JobWriteLogger, QStringLiteral("nezhoda")));
            break;
        case 11:
            site.JobNotStarted(f.ids[0], Job(JobWriteAddresses, QStringLiteral("odmietnuté")));
            break;
        case 12: {
            // Hala never started; Vstup was read, Sklad's clock written.
            UnitJobsEnded read{f.ids[0], {Read(AllSections())}, true, Job(JobReadAll, "ok")};
            // The empty outcome list and the false flag mark a unit whose jobs did not start.
            UnitJobsEnded notStarted{f.ids[1], {}, false, Job(JobReadAll, "nespustené")};
            UnitJobsEnded written{f.ids[2], {Write(JobWriteClock, true)}, true,
                                  Job(JobWriteClock, "ok")};
            site.JobsEnded({read, notStarted, written});
            break;
        }
        }

        for (int unit = 0; unit < 3; ++unit) {
            const int slot = site.SlotOf(f.ids[unit]);
            QCOMPARE(slot, slots[unit]);
            if (slot < 0)
                continue;
            // The name was stored in the record itself, so this shows that record and id moved
            // together.
            QCOMPARE(site.Record(slot).location.Text(), QString::fromUtf8(Names[unit]));
            QCOMPARE(Letters(site.State(slot)), unwritten[unit]);
            const LastJob &job = site.State(slot).lastJob;
            // A unit without a known job gives a null string, which compares equal to the empty
            // text in the table.
            QCOMPARE(job.IsKnown() ? job.reason : QString(), lastJobs[unit]);
        }
        // Whatever the operation, no slot without a unit carries anything.
        for (int slot = 0; slot < SiteModel::SlotCount; ++slot) {
            if (!site.HoldsUnit(slot)) {
                QVERIFY(!site.State(slot).AnyUnwritten());
                QVERIFY(!site.State(slot).lastJob.IsKnown());
            }
        }
        QCOMPARE(site.IsModified(), modified);
    }

    void heldSiteIsNeitherReplacedNorReordered()
    {
        Fixture f;
        // Attached before the holds are taken, so it would also catch a signal sent too early.
        QSignalSpy released(&f.site, &SiteModel::Released);
        {
            // Two holds overlap here. While they last, opening, swapping and deleting must return
            // false and leave the slots as they were.
            const SiteModel::Hold dialog(f.site);
            const SiteModel::Hold job(f.site);
            TControllersConfig other;
            other.ResetToStartUp();
            QVERIFY(!f.site.Open(other, QStringLiteral("other.ccf")));
            QVERIFY(!f.site.Swap(0, 1));
            QVERIFY(!f.site.Delete(0));
            QCOMPARE(f.site.SlotOf(f.ids[1]), 1);
            QCOMPARE(released.count(), 0);
        }
        // Both holds have ended with the block, yet the signal came once: it belongs to the end of
        // the last hold, not to each one.
        QCOMPARE(released.count(), 1);
        QVERIFY(f.site.Swap(0, 1));
    }

    // "Nastaviť pre vybrané": the sections of many units marked at once, the views told once.
    void fieldsEditedMarksManyUnitsAtOnce()
    {
        Fixture f;
        SiteModel &site = f.site;
        site.Saved(QStringLiteral("site.ccf"));
        QSignalSpy siteChanged(&site, &SiteModel::SiteChanged);
        QSignalSpy slotChanged(&site, &SiteModel::SlotChanged);

        // Nothing given, nothing changes; slot 5 holds no unit and carries nothing afterwards.
        site.FieldsEdited({});
        // Slot 64 is one past the last slot. Such an entry has to be passed over, as an empty slot
        // is, without a signal and without marking the site modified.
        site.FieldsEdited({{5, ClockSection}, {64, ClockSection}});
        QCOMPARE(siteChanged.count(), 0);
        QVERIFY(!site.IsModified());

        // Unit 0 appears twice and collects both marks, and the entry for empty slot 5 does not
        // stop the others. The whole list gives one SiteChanged and no SlotChanged.
        site.FieldsEdited({{0, ClockSection},
                           {0, AddressesSection},
                           {2, AddressesSection},
                           {5, ClockSection}});
        QCOMPARE(siteChanged.count(), 1);
        QCOMPARE(slotChanged.count(), 0);
        QVERIFY(site.IsModified());
        QCOMPARE(Letters(site.State(0)), QStringLiteral("AC"));
        QCOMPARE(Letters(site.State(1)), QStringLiteral("RL"));
        QCOMPARE(Letters(site.State(2)), QStringLiteral("AC")); // its clock was marked before
        QVERIFY(!site.State(5).AnyUnwritten());
        // The marks belong to the units: they move with them.
        QVERIFY(site.Swap(0, 1));
        QCOMPARE(Letters(site.State(site.SlotOf(f.ids[0]))), QStringLiteral("AC"));
    }

    // An identity is never given again: a unit deleted and a new one in its place are two.
    void identityIsNeverReused()
    {
        Fixture f;
        QVERIFY(f.site.Delete(0));
        // The new unit has the address, port and name of the deleted one, so nothing but the id
        // can tell them apart.
        const QList<int> added =
            f.site.AddUnits({{QStringLiteral("10.0.0.1"), 50000, QStringLiteral("Vstup"), {}}});
        QCOMPARE(added.size(), 1);
        QVERIFY(f.site.IdOf(added.first()) != f.ids[0]);
        QCOMPARE(f.site.SlotOf(f.ids[0]), -1);
        // Id 0 stands for no unit, so looking it up finds no slot.
        QCOMPARE(f.site.SlotOf(0), -1);
    }
};

QTEST_GUILESS_MAIN(TestSiteModel)
#include "TestSiteModel.moc"
