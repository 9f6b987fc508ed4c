/*
 * Forks a child that becomes the X server, learns through a pipe which display number the server
 * chose, and stops it in the destructor; display is usable only after Start has returned true.
 */
#pragma once

// A private Xvfb server for tests that need a real X11 display; started before the application
// connects to it, ended with the test.

#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class XvfbServer
{
public:
    bool Start()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                     "640x480x24", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        if (pid < 0) {
            ::close(ready[0]);
            return false;
        }
        std::string number;
        char c = 0;
        // Blocks until the number and its newline arrive. If exec fails, the child's exit closes
        // the last write end, read returns 0 and number stays empty.
        while (::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (number.empty())
            return false;
        display = ":" + number;
        return true;
    }
    // Waiting after the signal reaps the child, so no zombie is left.
    ~XvfbServer()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    std::string display;

private:
    pid_t pid = -1;
};
