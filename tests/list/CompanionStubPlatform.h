#pragma once

// The stand-in companion program (CompanionStub.cpp) and what each platform supplies to it
// (CompanionStubPosix.cpp, CompanionStubWin.cpp).

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Runs the stand-in; called by the platform's entry point with the program file and the
// arguments as UTF-8.
int RunStandIn(const std::filesystem::path &program, const std::vector<std::string> &arguments);

std::string StubProcessId();
// A folder named by an environment variable; empty when the variable is not set.
std::filesystem::path StubEnvironmentFolder(const char *name);
// Shows the program's windows where the stand-in has any; their handles, one a line.
std::vector<std::string> StubShowWindows(const std::filesystem::path &program);
// Returns once `ended` says so or at `giveUp`, answering the windows meanwhile.
void StubRunUntil(const std::function<bool()> &ended, std::chrono::steady_clock::time_point giveUp);
