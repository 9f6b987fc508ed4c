#include "AboutBox.h"
#include "CtrlConfigForm.h"
#include "ErrorDlg.h"
#include "FileDialogs.h"
#include "LumivarApplication.h"
#include "XvfbServer.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

// The titles an X11 window manager shows: read from the windows' _NET_WM_NAME on a private Xvfb
// server, under the program's own application object.

namespace {

enum class Window
{
    Main,
    MainAfterSave,
    Error,
    Question,
    About,
};

} // namespace

Q_DECLARE_METATYPE(Window)

class TestWindowTitles final : public QObject
{
    Q_OBJECT

    xcb_connection_t *x = nullptr;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;

    xcb_atom_t Atom(const char *name)
    {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(x, 0, uint16_t(strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(x, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QString ShownTitle(const QWidget &window)
    {
        const auto id = xcb_window_t(window.winId());
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(x, 0, id, netWmName, utf8String, 0, 1024);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(x, cookie, nullptr), &std::free);
        if (!reply)
            return QString();
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X server to test on");
        x = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(x));
        netWmName = Atom("_NET_WM_NAME");
        utf8String = Atom("UTF8_STRING");
    }
    void cleanupTestCase()
    {
        if (x)
            xcb_disconnect(x);
    }

    void titleIsTheCaptionAlone_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("main window") << Window::Main << "Lumivar konfigurátor riadiacej jednotky";
        QTest::newRow("main window after a save")
            << Window::MainAfterSave << "Lumivar konfigurátor riadiacej jednotky - b.ccf";
        QTest::newRow("error") << Window::Error << "Chyba";
        QTest::newRow("question") << Window::Question << "Správa";
        QTest::newRow("About box") << Window::About << "O programe";
    }
    void titleIsTheCaptionAlone()
    {
        QFETCH(Window, window);
        QFETCH(QString, title);
        QTemporaryDir folder;
        TCtrlConfigForm form;
        std::unique_ptr<QWidget> shown;
        switch (window) {
        case Window::Main:
            break;
        case Window::MainAfterSave:
            SetNextFileName(folder.filePath(QStringLiteral("b")));
            form.findChild<QAction *>(QStringLiteral("SaveAs"))->trigger();
            SetNextFileName(std::nullopt);
            break;
        case Window::Error:
            shown = std::make_unique<TErrorDlg>(&form);
            break;
        case Window::Question: {
            auto question = std::make_unique<TErrorDlg>(&form);
            question->SetMode(TErrorDlg::ModeYesNo);
            shown = std::move(question);
            break;
        }
        case Window::About:
            shown = std::make_unique<TAboutBox>(&form);
            break;
        }
        QWidget &checked = shown ? *shown : form;
        checked.show();
        QVERIFY(QTest::qWaitForWindowExposed(&checked));
        QTRY_COMPARE(ShownTitle(checked), title);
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
    LumivarApplication app(argc, argv);
    TestWindowTitles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestWindowTitles.moc"
