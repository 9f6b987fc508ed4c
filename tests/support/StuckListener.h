#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// A port on 127.0.0.1 where a connect never completes: a listener that accepts nothing, its
// queue filled by connections of its own. The system then drops every further connection
// request without an answer, as a unit behind a dead route does.
class StuckListener final
{
public:
    StuckListener()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(listener, 0) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // Connect until one connection is left waiting: the queue is full from then on.
        for (int attempt = 0; attempt < 16 && !stuck; ++attempt) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers.push_back(filler);
            if (::connect(filler, reinterpret_cast<sockaddr *>(&address), length) == 0)
                continue;
            pollfd waiting{filler, POLLOUT, 0};
            stuck = ::poll(&waiting, 1, 200) == 0;
        }
    }

    ~StuckListener()
    {
        for (const int filler : fillers)
            ::close(filler);
        if (listener >= 0)
            ::close(listener);
    }
    Q_DISABLE_COPY_MOVE(StuckListener)

    // False when the system would not leave a connect waiting.
    bool IsStuck() const { return stuck; }
    quint16 Port() const { return port; }

private:
    int listener = -1;
    std::vector<int> fillers;
    quint16 port = 0;
    bool stuck = false;
};
