#include "CompanionWindow.h"
#include "XvfbServer.h"

#include <QGuiApplication>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

// Finding and raising a companion's window on a private Xvfb server. The test plays the window
// manager: it creates the windows, sets the hints a window manager and a program would set, and
// watches for the activation request.

namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};

constexpr qint64 Companion = 4242; // the process the windows claim to belong to
constexpr qint64 Other = 4343;

enum class Owner
{
    None,
    Root,
    Window
};
enum class State
{
    Normal,
    Iconic,
    Withdrawn,
    NoneMapped,
    NoneUnmapped,
    NoneUnmappedHidden
};

} // namespace

Q_DECLARE_METATYPE(Owner)
Q_DECLARE_METATYPE(State)

class TestCompanionWindowX11 final : public QObject
{
    Q_OBJECT

    // The window manager's own connection.
    xcb_connection_t *wm = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> created;

    xcb_atom_t Atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
            wm, xcb_intern_atom(wm, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    void Set32(xcb_window_t window, const char *property, xcb_atom_t type,
               const std::vector<uint32_t> &values)
    {
        xcb_change_property(wm, XCB_PROP_MODE_REPLACE, window, Atom(property), type, 32,
                            uint32_t(values.size()), values.data());
    }
    void SetText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const QByteArray &text)
    {
        xcb_change_property(wm, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                            uint32_t(text.size()), text.constData());
    }
    // Makes sure the server has carried out everything asked so far.
    void Sync() { std::free(xcb_get_input_focus_reply(wm, xcb_get_input_focus(wm), nullptr)); }

    xcb_window_t NewWindow(qint64 pid, const QString &title, State state = State::Normal,
                           Owner owner = Owner::None)
    {
        const xcb_window_t window = xcb_generate_id(wm);
        xcb_create_window(wm, XCB_COPY_FROM_PARENT, window, root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        created.push_back(window);
        Set32(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, {uint32_t(pid)});
        SetText(window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), title.toUtf8());
        const xcb_atom_t wmState = Atom("WM_STATE");
        switch (state) {
        case State::Normal:
            Set32(window, "WM_STATE", wmState, {1, 0});
            xcb_map_window(wm, window);
            break;
        case State::Iconic:
            Set32(window, "WM_STATE", wmState, {3, 0});
            break;
        case State::Withdrawn:
            Set32(window, "WM_STATE", wmState, {0, 0});
            break;
        case State::NoneMapped:
            xcb_map_window(wm, window);
            break;
        case State::NoneUnmapped:
            break;
        case State::NoneUnmappedHidden:
            Set32(window, "_NET_WM_STATE", XCB_ATOM_ATOM, {Atom("_NET_WM_STATE_HIDDEN")});
            break;
        }
        if (owner != Owner::None) {
            const xcb_window_t ownerWindow = owner == Owner::Root ? root : created.front();
            Set32(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW, {ownerWindow});
        }
        return window;
    }
    void SetClientList(const std::vector<xcb_window_t> &windows)
    {
        Set32(root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW,
              std::vector<uint32_t>(windows.begin(), windows.end()));
        Sync();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X server to test on");
        wm = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(wm));
        root = xcb_setup_roots_iterator(xcb_get_setup(wm)).data->root;
        // Requests sent to the root window reach whoever listens there: here the test.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(wm, root, XCB_CW_EVENT_MASK, &mask);
        Sync();
    }
    void cleanupTestCase()
    {
        if (wm)
            xcb_disconnect(wm);
    }
    void cleanup()
    {
        for (xcb_window_t window : created)
            xcb_destroy_window(wm, window);
        created.clear();
        xcb_delete_property(wm, root, Atom("_NET_CLIENT_LIST"));
        Sync();
    }

    void candidate_data()
    {
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<State>("state");
        QTest::addColumn<Owner>("owner");
        QTest::addColumn<bool>("found");
        QTest::newRow("shown") << Companion << "Lumivar konfigurátor" << State::Normal
                               << Owner::None << true;
        QTest::newRow("minimised")
            << Companion << "Lumivar" << State::Iconic << Owner::None << true;
        QTest::newRow("withdrawn")
            << Companion << "Lumivar" << State::Withdrawn << Owner::None << false;
        QTest::newRow("mapped, no WM_STATE")
            << Companion << "Lumivar" << State::NoneMapped << Owner::None << true;
        QTest::newRow("unmapped, no WM_STATE")
            << Companion << "Lumivar" << State::NoneUnmapped << Owner::None << false;
        QTest::newRow("hidden hint")
            << Companion << "Lumivar" << State::NoneUnmappedHidden << Owner::None << true;
        QTest::newRow("transient for the root")
            << Companion << "Lumivar" << State::Normal << Owner::Root << true;
        QTest::newRow("owned") << Companion << "Lumivar" << State::Normal << Owner::Window << false;
        QTest::newRow("other process")
            << Other << "Lumivar" << State::Normal << Owner::None << false;
        QTest::newRow("other title")
            << Companion << "lumivar" << State::Normal << Owner::None << false;
        QTest::newRow("long title") << Companion << "Lumivar – " + QString(200, u'x')
                                    << State::Normal << Owner::None << true;
    }
    void candidate()
    {
        QFETCH(qint64, pid);
        QFETCH(QString, title);
        QFETCH(State, state);
        QFETCH(Owner, owner);
        QFETCH(bool, found);
        // The first window, with no hints of its own, is the owner in the "owned" row.
        const xcb_window_t plain = NewWindow(Other, QStringLiteral("Iné"));
        const xcb_window_t window = NewWindow(pid, title, state, owner);
        SetClientList({plain, window});
        QCOMPARE(FindProcessWindow(Companion), found ? CompanionWindowId(window) : 0);
    }

    void titleFromWmNameWhenNoNetName()
    {
        const xcb_window_t latin = NewWindow(Companion, QString());
        xcb_delete_property(wm, latin, Atom("_NET_WM_NAME"));
        SetText(latin, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, QByteArray("Lumivar \xe9"));
        SetClientList({latin});
        QCOMPARE(FindProcessWindow(Companion), CompanionWindowId(latin));

        SetText(latin, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), "Iné okno");
        Sync();
        QCOMPARE(FindProcessWindow(Companion), CompanionWindowId(0)); // the UTF-8 title wins
    }

    void firstInClientListOrder()
    {
        const xcb_window_t older = NewWindow(Companion, QStringLiteral("Lumivar 1"));
        const xcb_window_t newer = NewWindow(Companion, QStringLiteral("Lumivar 2"));
        SetClientList({newer, older});
        QCOMPARE(FindProcessWindow(Companion), CompanionWindowId(newer));
        SetClientList({older, newer});
        QCOMPARE(FindProcessWindow(Companion), CompanionWindowId(older));
    }

    void noWindowManagerNoWindow()
    {
        NewWindow(Companion, QStringLiteral("Lumivar"));
        Sync();
        QCOMPARE(FindProcessWindow(Companion), CompanionWindowId(0));
    }

    void activationAsksTheWindowManager()
    {
        const xcb_window_t window = NewWindow(Companion, QStringLiteral("Lumivar"), State::Iconic);
        SetClientList({window});
        ActivateCompanionWindow(FindProcessWindow(Companion));

        const xcb_atom_t activeWindow = Atom("_NET_ACTIVE_WINDOW");
        bool asked = false;
        const bool seen = QTest::qWaitFor(
            [&] {
                while (xcb_generic_event_t *event = xcb_poll_for_event(wm)) {
                    const std::unique_ptr<xcb_generic_event_t, FreeReply> owned(event);
                    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                        continue;
                    const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                    asked = asked || (message->type == activeWindow && message->window == window &&
                                      message->format == 32 && message->data.data32[0] == 2);
                }
                return asked;
            },
            5000);
        QVERIFY(seen);
    }
};

int main(int argc, char **argv)
{
    // Without Xvfb the application stays on the offscreen platform and the tests are skipped.
    XvfbServer server;
    if (server.Start()) {
        qputenv("DISPLAY", QByteArray::fromStdString(server.display));
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QGuiApplication app(argc, argv);
    TestCompanionWindowX11 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestCompanionWindowX11.moc"
