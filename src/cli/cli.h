// The command line: with arguments, Talvero does its jobs without a screen
// (talvero --help lists them; docs/talvero.1 describes them).
#pragma once

#include <string>

namespace talvero::cli {

// Exit statuses of every command.
constexpr int kDone = 0;
constexpr int kFailed = 1;  // also: the profiles differ (diff), a file is not valid (check)
constexpr int kUsage = 2;
// diff, as diff(1) and cmp: the profiles could not be compared (a file
// missing or not a profile, output that could not be written).
constexpr int kTrouble = 2;

// What `talvero browse [FILE]` asks for: the interactive program, started
// with the profile browser on FILE (a host path; empty: the user profile),
// with the profiles that --user and --system name (empty: as without).
struct ScreenStart {
    std::string file;
    std::string user;
    std::string system;
};
// Run's answer for browse, which it leaves to the caller: no command runs.
constexpr int kScreen = -1;

// Runs the command that argv names; the process's exit status.  browse
// fills `screen` and answers kScreen (without one, it is a usage error).
int Run(int argc, char** argv, ScreenStart* screen = nullptr);

}  // namespace talvero::cli
