#include "CompanionStubs.h"
#include "ControllersConfig.h"
#include "WindowDriver.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QStringList UnitNames = {QStringLiteral("Hala A – vstup, južná brána"),
                               QStringLiteral("Brána \"Sever\" 2"), QStringLiteral("Sklad")};

// Slots 0..2 hold units as if they had been read.
void FillUnits(WindowDriver &w)
{
    TControllersConfig &store = w.Store();
    for (int i = 0; i < UnitNames.size(); ++i) {
        store.SetCurrentIndex(i);
        store.set_ip_address(QStringLiteral("10.0.0.%1").arg(i + 1));
        store.set_ip_port(quint16(50000 + i));
        store.set_cu_ip_addr_plain(QStringLiteral("10.1.0.%1").arg(i + 1));
        store.set_location(UnitNames.at(i));
        w.Site().RecordChanged(i);
    }
}

QStringList UnitArguments(int unit)
{
    return {UnitNames.at(unit), QStringLiteral("10.0.0.%1").arg(unit + 1),
            QString::number(50000 + unit)};
}

} // namespace

// The two program buttons of the unit list in the real window, with stand-in programs.
class TestCompanionButtons final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CompanionStubs> stubs;
    std::unique_ptr<WindowDriver> w;

    CompanionPrograms &Companions() { return w->List()->Companions(); }

    // Presses "Lumivar konfigurátor" on list line `line`; the process recorded for the line.
    qint64 PressConfigurator(int line)
    {
        w->SelectLine(line);
        w->Click("ButtonLumivarConfig");
        return Companions().ConfiguratorProcessId(line);
    }

private Q_SLOTS:
    void init()
    {
        stubs = std::make_unique<CompanionStubs>();
        QVERIFY(stubs->IsValid());
        w = std::make_unique<WindowDriver>();
        QVERIFY(w->WaitShown());
        Companions().SetProgramFolder(CompanionStubs::Folder());
        FillUnits(*w);
    }
    void cleanup()
    {
        w.reset();
        stubs.reset();
    }

    void configuratorGetsSelectedUnit()
    {
        for (int line : {0, 1}) {
            const qint64 pid = PressConfigurator(line);
            QVERIFY(pid > 0);
            QCOMPARE(stubs->WaitArguments(pid), UnitArguments(line));
        }
        QCOMPARE(stubs->Running(CompanionPrograms::ConfiguratorFileName()).size(), 2);
        QVERIFY(TErrorDlg::AnsweredQuestions().isEmpty());
    }

    void secondPressWhileRunningStartsNothing()
    {
        const qint64 pid = PressConfigurator(1);
        QVERIFY(pid > 0);
        // The press neither starts another copy nor shows anything; it brings up the running
        // copy's window where one can be found (on Windows; offscreen on Linux there is none).
        QCOMPARE(PressConfigurator(1), pid);
        QCOMPARE(stubs->Running(), QList<qint64>{pid});
        QVERIFY(TErrorDlg::AnsweredQuestions().isEmpty());
    }

    void pressAfterEndStartsAgain()
    {
        const qint64 first = PressConfigurator(2);
        QVERIFY(stubs->WaitRecorded(first));
        QVERIFY(stubs->End(first));
        const qint64 second = PressConfigurator(2);
        QVERIFY(second > 0 && second != first);
        QCOMPARE(stubs->WaitArguments(second), UnitArguments(2));
    }

    // The record stays with the line: the unit moved away gets a new configurator on its new
    // line, and its old line still knows the one started earlier.
    void configuratorsStayWithTheirLines()
    {
        const qint64 fromLine0 = PressConfigurator(0);
        QVERIFY(fromLine0 > 0);
        w->Click("ButtonMoveDown");
        QCOMPARE(w->CurrentLine(), 1);
        w->Click("ButtonLumivarConfig");
        const qint64 fromLine1 = Companions().ConfiguratorProcessId(1);
        QVERIFY(fromLine1 > 0 && fromLine1 != fromLine0);
        QCOMPARE(stubs->WaitArguments(fromLine1), UnitArguments(0));

        QCOMPARE(PressConfigurator(0), fromLine0);
        QCOMPARE(stubs->Running().size(), 2);
        QCOMPARE(stubs->WaitArguments(fromLine0), UnitArguments(0));

        w->SelectLine(0);
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        w->Click("ButtonDelete");
        QCOMPARE(Companions().ConfiguratorProcessId(0), fromLine0);
        QCOMPARE(Companions().ConfiguratorProcessId(1), fromLine1);
    }

    void logViewerStartsOneMoreEachPress()
    {
        w->SelectLine(10); // a free line: the button works there too
        for (int press = 1; press <= 3; ++press) {
            w->Click("ButtonLumivarLogViewer");
            QCOMPARE(stubs->Running(CompanionPrograms::LogViewerFileName()).size(), press);
        }
        for (qint64 pid : stubs->Running())
            QCOMPARE(stubs->WaitArguments(pid), QStringList());
    }

    void missingProgramsReportNothing()
    {
        QTemporaryDir empty;
        Companions().SetProgramFolder(empty.path());
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", CompanionStubs::SystemPath());
        const qint64 pid = PressConfigurator(0);
        w->Click("ButtonLumivarLogViewer");
        qputenv("PATH", savedPath);
        QCOMPARE(pid, 0);
        QVERIFY(stubs->Running().isEmpty());
        QVERIFY(TErrorDlg::AnsweredQuestions().isEmpty());

        // Once the program is there, the same line starts it.
        Companions().SetProgramFolder(CompanionStubs::Folder());
        QVERIFY(PressConfigurator(0) > 0);
    }
};

QTEST_MAIN(TestCompanionButtons)
#include "TestCompanionButtons.moc"
