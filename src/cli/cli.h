// The command line: with arguments, Talvero does its jobs without a screen
// (talvero --help lists them; docs/talvero.1 describes them).
#pragma once

namespace talvero::cli {

// Exit statuses of every command.
constexpr int kDone = 0;
constexpr int kFailed = 1;  // also: the profiles differ (diff), a file is not valid (check)
constexpr int kUsage = 2;

// Runs the command that argv names; the process's exit status.
int Run(int argc, char** argv);

}  // namespace talvero::cli
