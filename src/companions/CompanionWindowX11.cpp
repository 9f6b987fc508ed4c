#include "CompanionWindow.h"

#include <QGuiApplication>
#include <QString>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

// The window manager publishes what is needed through the standard hints: the managed
// top-level windows in _NET_CLIENT_LIST (in the order they were first mapped), their process in
// _NET_WM_PID, an owner in WM_TRANSIENT_FOR, the title in _NET_WM_NAME or WM_NAME and the
// shown or minimised state in WM_STATE. A window manager without these hints offers no window.

namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t *Connection()
{
#if QT_CONFIG(xcb)
    // qGuiApp would cast blindly; a program without a GUI has no windows to look at.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>())
            return x11->connection();
    }
#endif
    return nullptr;
}

struct Atoms
{
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t wmPid = XCB_ATOM_NONE;
    xcb_atom_t wmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t netWmStateHidden = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;

    explicit Atoms(xcb_connection_t *connection)
    {
        const struct
        {
            const char *name;
            xcb_atom_t *atom;
        } wanted[] = {{"_NET_CLIENT_LIST", &clientList},
                      {"_NET_WM_PID", &wmPid},
                      {"_NET_WM_NAME", &wmName},
                      {"UTF8_STRING", &utf8String},
                      {"WM_STATE", &wmState},
                      {"_NET_WM_STATE", &netWmState},
                      {"_NET_WM_STATE_HIDDEN", &netWmStateHidden},
                      {"_NET_ACTIVE_WINDOW", &activeWindow}};
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const auto &entry : wanted)
            cookies.push_back(
                xcb_intern_atom(connection, 0, uint16_t(std::strlen(entry.name)), entry.name));
        for (size_t i = 0; i < cookies.size(); ++i) {
            const Reply<xcb_intern_atom_reply_t> reply(
                xcb_intern_atom_reply(connection, cookies[i], nullptr));
            if (reply)
                *wanted[i].atom = reply->atom;
        }
    }
};

xcb_get_property_cookie_t AskProperty(xcb_connection_t *connection, xcb_window_t window,
                                      xcb_atom_t property, uint32_t longs)
{
    return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
}

Reply<xcb_get_property_reply_t> Property(xcb_connection_t *connection,
                                         xcb_get_property_cookie_t cookie)
{
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection, cookie, nullptr));
}

// The 32-bit values of a property, or nothing when it is missing or of another format.
std::vector<uint32_t> Values32(const xcb_get_property_reply_t *reply, xcb_atom_t type)
{
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<uint32_t>(values, values + count);
}

QString Title(const xcb_get_property_reply_t *reply, const Atoms &atoms)
{
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE)
        return QString();
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    if (reply->type == atoms.utf8String)
        return QString::fromUtf8(bytes, length);
    // STRING is Latin-1; compound text keeps ASCII as it is, which is all the prefix needs.
    return QString::fromLatin1(bytes, length);
}

// Reads what IsCompanionWindow looks at from the window's properties.
bool IsCompanionX11Window(xcb_connection_t *connection, const Atoms &atoms,
                          const std::vector<xcb_window_t> &roots, xcb_window_t window)
{
    // Seven characters take at most 28 bytes of UTF-8: 8 longs hold them.
    const uint32_t titleLongs = 8;
    auto netName = AskProperty(connection, window, atoms.wmName, titleLongs);
    auto name = AskProperty(connection, window, XCB_ATOM_WM_NAME, titleLongs);
    auto transient = AskProperty(connection, window, XCB_ATOM_WM_TRANSIENT_FOR, 1);
    auto wmState = AskProperty(connection, window, atoms.wmState, 2);
    auto netState = AskProperty(connection, window, atoms.netWmState, 64);
    auto attributes = xcb_get_window_attributes(connection, window);

    // Dialogs without a parent are often made transient for the root window: no owner either.
    const std::vector<uint32_t> owner =
        Values32(Property(connection, transient).get(), XCB_ATOM_WINDOW);
    const bool hasOwner = !owner.empty() && owner[0] != XCB_WINDOW_NONE &&
                          std::find(roots.begin(), roots.end(), owner[0]) == roots.end();

    // Shown means managed in the normal or the minimised (iconic) state; a withdrawn window is
    // not shown. Without WM_STATE the window's own map state and the minimised hint decide.
    const Reply<xcb_get_window_attributes_reply_t> mapped(
        xcb_get_window_attributes_reply(connection, attributes, nullptr));
    const std::vector<uint32_t> state =
        Values32(Property(connection, wmState).get(), atoms.wmState);
    const std::vector<uint32_t> netStates =
        Values32(Property(connection, netState).get(), XCB_ATOM_ATOM);
    const uint32_t normalState = 1, iconicState = 3;
    bool visible = false;
    if (!state.empty())
        visible = state[0] == normalState || state[0] == iconicState;
    else
        visible = (mapped && mapped->map_state == XCB_MAP_STATE_VIEWABLE) ||
                  std::find(netStates.begin(), netStates.end(), atoms.netWmStateHidden) !=
                      netStates.end();

    const Reply<xcb_get_property_reply_t> netNameReply = Property(connection, netName);
    const Reply<xcb_get_property_reply_t> nameReply = Property(connection, name);
    QString title = Title(netNameReply.get(), atoms);
    if (title.isEmpty())
        title = Title(nameReply.get(), atoms);

    return ::IsCompanionWindow(hasOwner, visible, title);
}

std::vector<xcb_window_t> Roots(xcb_connection_t *connection)
{
    std::vector<xcb_window_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it))
        roots.push_back(it.data->root);
    return roots;
}

} // namespace

CompanionWindowId FindProcessWindow(qint64 processId)
{
    xcb_connection_t *connection = Connection();
    if (!connection || processId <= 0)
        return 0;
    const Atoms atoms(connection);
    if (atoms.clientList == XCB_ATOM_NONE || atoms.wmPid == XCB_ATOM_NONE)
        return 0;
    const std::vector<xcb_window_t> roots = Roots(connection);
    for (xcb_window_t root : roots) {
        const std::vector<uint32_t> clients = Values32(
            Property(connection, AskProperty(connection, root, atoms.clientList, 65536)).get(),
            XCB_ATOM_WINDOW);
        // Ask for every window's process at once, then look at the replies in list order.
        std::vector<xcb_get_property_cookie_t> pids;
        pids.reserve(clients.size());
        for (uint32_t client : clients)
            pids.push_back(AskProperty(connection, client, atoms.wmPid, 1));
        xcb_window_t found = XCB_WINDOW_NONE;
        for (size_t i = 0; i < clients.size(); ++i) {
            const std::vector<uint32_t> pid =
                Values32(Property(connection, pids[i]).get(), XCB_ATOM_CARDINAL);
            // The remaining replies are still read above so that none is left behind.
            if (found == XCB_WINDOW_NONE && !pid.empty() && qint64(pid[0]) == processId &&
                IsCompanionX11Window(connection, atoms, roots, clients[i]))
                found = clients[i];
        }
        if (found != XCB_WINDOW_NONE)
            return found;
    }
    return 0;
}

void ActivateCompanionWindow(CompanionWindowId id)
{
    xcb_connection_t *connection = Connection();
    const auto window = xcb_window_t(id);
    if (!connection || window == XCB_WINDOW_NONE)
        return;
    const Atoms atoms(connection);
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree || atoms.activeWindow == XCB_ATOM_NONE)
        return;
    // The window manager restores a minimised window and raises it on this request. The source
    // says "pager": the user asked for that window, and window managers hold back requests
    // from ordinary applications to keep them from stealing the focus.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atoms.activeWindow;
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(connection, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}
