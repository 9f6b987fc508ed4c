#pragma once

#include <QtGlobal>

#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// The few calls whose names differ between Winsock and POSIX sockets.
namespace StuckSockets {

#ifdef Q_OS_WIN
using Socket = SOCKET;
using AddressLength = int;
inline constexpr Socket NoSocket = INVALID_SOCKET;

inline Socket NonBlockingSocket()
{
    const Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
    u_long nonBlocking = 1;
    if (s != NoSocket && ::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        ::closesocket(s);
        return NoSocket;
    }
    return s;
}
inline int Poll(pollfd *waiting, int timeoutMs)
{
    return ::WSAPoll(waiting, 1, timeoutMs);
}
inline void Close(Socket s)
{
    ::closesocket(s);
}

// Winsock serves a program between WSAStartup and WSACleanup.
class Session final
{
public:
    Session() : started(::WSAStartup(MAKEWORD(2, 2), &data) == 0) {}
    ~Session()
    {
        if (started)
            ::WSACleanup();
    }
    Q_DISABLE_COPY_MOVE(Session)
    bool IsStarted() const { return started; }

private:
    WSADATA data{};
    bool started;
};
#else
using Socket = int;
using AddressLength = socklen_t;
inline constexpr Socket NoSocket = -1;

inline Socket NonBlockingSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
}
inline int Poll(pollfd *waiting, int timeoutMs)
{
    return ::poll(waiting, 1, timeoutMs);
}
inline void Close(Socket s)
{
    ::close(s);
}

class Session final
{
public:
    bool IsStarted() const { return true; }
};
#endif

} // namespace StuckSockets

// A port on 127.0.0.1 where a connect never completes: a listener that accepts nothing, its
// queue filled by connections of its own. The system then drops every further connection
// request without an answer, as a unit behind a dead route does. (Windows may refuse them
// instead, and the tests that need the silence then skip; under Wine the host's Linux drops them.)
class StuckListener final
{
public:
    StuckListener()
    {
        using namespace StuckSockets;
        if (!session.IsStarted())
            return;
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        AddressLength length = sizeof address;
        if (listener == NoSocket ||
            ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(listener, 0) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // Connect until one connection is left waiting: the queue is full from then on.
        for (int attempt = 0; attempt < 16 && !stuck; ++attempt) {
            const Socket filler = NonBlockingSocket();
            if (filler == NoSocket)
                return;
            fillers.push_back(filler);
            if (::connect(filler, reinterpret_cast<sockaddr *>(&address), length) == 0)
                continue;
            pollfd waiting{filler, POLLOUT, 0};
            stuck = Poll(&waiting, 200) == 0;
        }
    }

    ~StuckListener()
    {
        for (const StuckSockets::Socket filler : fillers)
            StuckSockets::Close(filler);
        if (listener != StuckSockets::NoSocket)
            StuckSockets::Close(listener);
    }
    Q_DISABLE_COPY_MOVE(StuckListener)

    // False when the system would not leave a connect waiting.
    bool IsStuck() const { return stuck; }
    quint16 Port() const { return port; }

private:
    StuckSockets::Session session;
    StuckSockets::Socket listener = StuckSockets::NoSocket;
    std::vector<StuckSockets::Socket> fillers;
    quint16 port = 0;
    bool stuck = false;
};
