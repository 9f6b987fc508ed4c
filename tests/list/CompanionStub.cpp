// Stand-in for a companion program in the tests. It records its arguments, one per line, into
// "<pid>.args" in the folder named by LUMIVAR_COMPANION_RECORDS (else its own folder), then runs
// until "<pid>.end" appears there or it is killed; after two minutes it ends by itself, so that a
// test that stops half-way leaves nothing running for long.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    // The test runner's output pipes must not be held open by a program that outlives its test.
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);

    const char *named = std::getenv("LUMIVAR_COMPANION_RECORDS");
    const fs::path folder =
        named && *named ? fs::path(named) : fs::absolute(fs::path(argv[0])).parent_path();
    const std::string id = std::to_string(::getpid());
    const fs::path partial = folder / (id + ".partial");
    {
        std::ofstream out(partial, std::ios::binary);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
    }
    // Renamed when complete, so that a reader never sees half a record.
    fs::rename(partial, folder / (id + ".args"));

    const fs::path end = folder / (id + ".end");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fs::exists(end) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
}
