#include "CompanionStubPlatform.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

std::string StubProcessId()
{
    return std::to_string(::getpid());
}

std::filesystem::path StubEnvironmentFolder(const char *name)
{
    const char *value = std::getenv(name);
    // A path must not be built from a null pointer; the empty one makes RunStandIn fall back to
    // the program's own folder.
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

std::vector<std::string> StubShowWindows(const std::filesystem::path &)
{
    return {};
}

void StubRunUntil(const std::function<bool()> &ended, std::chrono::steady_clock::time_point giveUp)
{
    while (!ended() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

int main(int argc, char **argv)
{
    // The test runner's output pipes must not be held open by a program that outlives its test.
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    return RunStandIn(std::filesystem::absolute(argv[0]),
                      std::vector<std::string>(argv + 1, argv + argc));
}
