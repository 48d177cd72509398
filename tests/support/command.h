// Runs build/talvero with arguments, as a script or cron would: no terminal,
// standard input from /dev/null (or a file), an environment of its own.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace talvero_test {

struct CommandResult {
    int status = -1;  // the exit status; -1 when the program did not end normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// The environment holds only PATH and what `env` gives (HOME, USER_INI, ...).
// `program` may name another build of the program (build/tests/talvero_hooked).
// `output` names a file for standard output (/dev/full, say) instead of the
// one that `out` is read from, or is kClosedPipe (a pipe whose reader has
// gone, as after `| head -c1`) or kClosedOutput (no standard output at all,
// as after `>&-`).
inline const std::string kClosedPipe = "<a pipe without a reader>";
inline const std::string kClosedOutput = "<closed>";

CommandResult RunTalvero(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                         const std::string& input = "/dev/null", const std::string& program = "",
                         const std::string& output = "");

// Starts a program (argv[0], a path) with exactly the environment `env`
// ("NAME=value" each) and does not wait for it: standard input and output
// /dev/null, standard error into the file errPath.  The child's process id.
int StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& errPath);

}  // namespace talvero_test
