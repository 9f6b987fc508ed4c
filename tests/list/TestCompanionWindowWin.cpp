#include "CompanionPrograms.h"
#include "CompanionStubs.h"
#include "CompanionWindow.h"

#include <QProcess>
#include <QTest>

#include <memory>
#include <windows.h>

// Finding and raising a companion's window through Win32. The windows are real ones of stand-in
// processes (CompanionStub.cpp), described to them through LUMIVAR_COMPANION_WINDOWS, one
// "<state> <title>" a line.

namespace {

struct StandIn
{
    qint64 pid = 0;
    QList<HWND> windows; // in the order the description lists them
};

// Whether `upper` is in front of `lower`.
bool IsAbove(HWND upper, HWND lower)
{
    // Climbs from `lower` towards the front. With A, B, C from front to back, IsAbove(A, C) passes
    // B and meets A; IsAbove(C, A) finds nothing in front of A.
    for (HWND window = GetWindow(lower, GW_HWNDPREV); window;
         window = GetWindow(window, GW_HWNDPREV)) {
        if (window == upper)
            return true;
    }
    // The front was reached without meeting `upper`; a window is not above itself either.
    return false;
}

void PutInFront(HWND window)
{
    // The zeros are ignored because of the flags: only the order changes, not the place, the size
    // or the active window.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

} // namespace

class TestCompanionWindowWin final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CompanionStubs> stubs;

    // The windows of the stand-ins started next; none described: one shown "Lumivar..." window.
    static void DescribeWindows(const QString &description)
    {
        // A null value removes the variable altogether. QString already holds UTF-16, as the wide
        // call expects, so titles with "é" or "–" need no conversion to a code page.
        SetEnvironmentVariableW(L"LUMIVAR_COMPANION_WINDOWS",
                                description.isEmpty()
                                    ? nullptr
                                    : reinterpret_cast<const wchar_t *>(description.utf16()));
    }

    // Starts a stand-in configurator with the windows described and waits until it shows them.
    StandIn Start(const QString &description)
    {
        DescribeWindows(description);
        StandIn standIn;
        const bool started =
            QProcess::startDetached(CompanionStubs::Configurator(), {}, QString(), &standIn.pid);
        DescribeWindows(QString());
        if (started && stubs->WaitRecorded(standIn.pid)) {
            for (CompanionWindowId window : stubs->Windows(standIn.pid))
                standIn.windows << reinterpret_cast<HWND>(window);
        }
        return standIn;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Under Wine without a display no window can be made.
        const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                           nullptr, GetModuleHandleW(nullptr), nullptr);
        // Skipping in initTestCase skips all the tests of this class. The probe lacks WS_VISIBLE,
        // so it does not appear on the screen.
        if (!probe)
            QSKIP("no window system to show windows on");
        DestroyWindow(probe);
    }
    void init()
    {
        stubs = std::make_unique<CompanionStubs>();
        QVERIFY(stubs->IsValid());
    }
    void cleanup()
    {
        // Cleared here as well, so that no description reaches the next test.
        DescribeWindows(QString());
        stubs.reset();
    }

    void candidate_data()
    {
        QTest::addColumn<QString>("windows");
        // Counts the lines of the description from 0: for "hidden Lumivar 1\nshown Lumivar 2" the
        // answer is 1.
        QTest::addColumn<int>("found"); // which of them, -1 for none
        QTest::newRow("shown") << "shown Lumivar konfigurátor" << 0;
        QTest::newRow("minimised") << "minimised Lumivar" << 0;
        QTest::newRow("hidden") << "hidden Lumivar" << -1;
        QTest::newRow("hidden, then shown") << "hidden Lumivar 1\nshown Lumivar 2" << 1;
        // The title fits only the owned window, and its owner has another title, so neither is
        // taken.
        QTest::newRow("owned") << "shown Iné okno\nowned Lumivar" << -1;
        // The dialog's title fits as well and it lies in front, yet the main window behind it is
        // the answer.
        QTest::newRow("owned dialog in front of its owner")
            << "shown Lumivar konfigurátor\nowned Lumivar – nastavenie" << 0;
        QTest::newRow("child") << "shown Iné okno\nchild Lumivar" << -1;
        QTest::newRow("other case") << "shown lumivar" << -1;
        QTest::newRow("too short") << "shown Lumiva" << -1;
        QTest::newRow("prefix without blank") << "shown LumivarX" << 0;
        QTest::newRow("no title") << "shown " << -1;
        // A title of 310 characters, which must still be recognised by its beginning.
        QTest::newRow("long title") << "shown Lumivar – " + QString(300, u'x') << 0;
    }
    void candidate()
    {
        QFETCH(QString, windows);
        QFETCH(int, found);
        const StandIn standIn = Start(windows);
        // One window a line, so one line break means two windows; the description must not end
        // with a break.
        QCOMPARE(standIn.windows.size(), windows.count(u'\n') + 1);
        // A null handle would mean that a window could not be made, and the comparison below would
        // then prove nothing.
        QVERIFY(!standIn.windows.contains(nullptr));
        QCOMPARE(FindProcessWindow(standIn.pid),
                 found < 0 ? CompanionWindowId(0)
                           : reinterpret_cast<CompanionWindowId>(standIn.windows.at(found)));
    }

    void otherProcessesWindowsNotTaken()
    {
        const StandIn plain = Start(QStringLiteral("shown Iné okno"));
        const StandIn companion = Start(QStringLiteral("shown Lumivar"));
        // A fitting window is open at this moment, but in another process.
        QCOMPARE(FindProcessWindow(plain.pid), CompanionWindowId(0));
        QCOMPARE(FindProcessWindow(companion.pid),
                 reinterpret_cast<CompanionWindowId>(companion.windows.value(0)));
        QCOMPARE(FindProcessWindow(QCoreApplication::applicationPid()), CompanionWindowId(0));

        QVERIFY(stubs->End(companion.pid));
        QCOMPARE(FindProcessWindow(companion.pid), CompanionWindowId(0));
    }

    // The window system's order is the order in front: the frontmost candidate is taken.
    void frontmostFirst()
    {
        const StandIn standIn = Start(QStringLiteral("shown Lumivar 1\nshown Lumivar 2"));
        QCOMPARE(standIn.windows.size(), 2);
        // Each of the two equally fitting windows gets its turn in front, so neither the order of
        // creation nor the title can explain the result.
        for (HWND front : standIn.windows) {
            PutInFront(front);
            QTRY_COMPARE(FindProcessWindow(standIn.pid),
                         reinterpret_cast<CompanionWindowId>(front));
        }
    }

    void activationRestoresMinimised()
    {
        const StandIn standIn = Start(QStringLiteral("minimised Lumivar"));
        const HWND window = standIn.windows.value(0);
        // Makes sure there is something to restore; otherwise the check after the activation would
        // pass by itself. A missing window gives a null handle and fails here.
        QVERIFY(IsIconic(window));
        ActivateCompanionWindow(FindProcessWindow(standIn.pid));
        QTRY_VERIFY(!IsIconic(window));
        QVERIFY(IsWindowVisible(window));
    }

    void activationBringsToFront()
    {
        const StandIn companion = Start(QStringLiteral("shown Lumivar"));
        const StandIn other = Start(QStringLiteral("shown Iné okno"));
        const HWND window = companion.windows.value(0);
        const HWND covering = other.windows.value(0);
        // The other window is put in front and waited for, so that the companion is really covered
        // before it is activated.
        PutInFront(covering);
        QTRY_VERIFY(IsAbove(covering, window));
        ActivateCompanionWindow(FindProcessWindow(companion.pid));
        QTRY_VERIFY(IsAbove(window, covering));
        QVERIFY(!IsIconic(window));
    }

    // The configurator of a list line, pressed again while it runs minimised, comes back.
    void secondOpenRestoresRunningConfigurator()
    {
        CompanionPrograms programs;
        programs.SetProgramFolder(CompanionStubs::Folder());
        // Start is not used here: OpenConfigurator creates the process, which inherits the
        // description from this environment.
        DescribeWindows(QStringLiteral("minimised Lumivar konfigurátor"));
        const auto first =
            programs.OpenConfigurator(3, QStringLiteral("A"), QStringLiteral("10.0.0.1"), 1);
        DescribeWindows(QString());
        QCOMPARE(first, CompanionPrograms::ConfiguratorResult::Started);
        const qint64 pid = programs.ConfiguratorProcessId(3);
        QVERIFY(stubs->WaitRecorded(pid));
        const HWND window = reinterpret_cast<HWND>(stubs->Windows(pid).value(0));
        QVERIFY(IsIconic(window));

        QCOMPARE(programs.OpenConfigurator(3, QStringLiteral("A"), QStringLiteral("10.0.0.1"), 1),
                 CompanionPrograms::ConfiguratorResult::AlreadyRunning);
        // Nothing here calls ActivateCompanionWindow; the second open alone has to bring the
        // window back.
        QTRY_VERIFY(!IsIconic(window));
        QCOMPARE(stubs->Running(), QList<qint64>{pid});
    }
};

QTEST_GUILESS_MAIN(TestCompanionWindowWin)
#include "TestCompanionWindowWin.moc"
