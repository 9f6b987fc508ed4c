// Stand-in for a companion program in the tests. It records its arguments, one per line, into
// "<pid>.args" in the folder named by LUMIVAR_COMPANION_RECORDS (else its own folder), then runs
// until "<pid>.end" appears there or it is killed; after two minutes it ends by itself, so that a
// test that stops half-way leaves nothing running for long. Where it shows windows (Windows) it
// records their handles into "<pid>.windows" before the arguments.

#include "CompanionStubPlatform.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Renamed when complete, so that a reader never sees half a record.
void Record(const fs::path &folder, const std::string &name, const std::vector<std::string> &lines)
{
    const fs::path partial = folder / (name + ".partial");
    {
        std::ofstream out(partial, std::ios::binary);
        for (const std::string &line : lines)
            out << line << '\n';
    }
    fs::rename(partial, folder / name);
}

} // namespace

int RunStandIn(const fs::path &program, const std::vector<std::string> &arguments)
{
    fs::path folder = StubEnvironmentFolder("LUMIVAR_COMPANION_RECORDS");
    if (folder.empty())
        folder = program.parent_path();
    const std::string id = StubProcessId();
    // The windows first: a test that has seen the arguments may look for them.
    Record(folder, id + ".windows", StubShowWindows(program));
    Record(folder, id + ".args", arguments);

    const fs::path end = folder / (id + ".end");
    StubRunUntil([&] { return fs::exists(end); },
                 std::chrono::steady_clock::now() + std::chrono::minutes(2));
    return 0;
}
