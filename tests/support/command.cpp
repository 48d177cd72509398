/*
 * Runs a program as a child process for the tests, with its arguments, environment and standard
 * streams chosen by the caller. One entry point waits for the end and hands back the exit status
 * and what was written, collected through files in a fresh directory under /tmp that is removed
 * afterwards. The other returns at once with the process id, so waiting for that child is left to
 * its caller.
 */
#include "support/command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef TALVERO_BINARY
#define TALVERO_BINARY "talvero"
#endif

namespace talvero_test {
namespace {

// A file that cannot be opened reads as an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

CommandResult RunTalvero(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                         const std::string& input, const std::string& program, const std::string& output) {
    char dir[] = "/tmp/talvero-cmd-XXXXXX";
    CommandResult result;
    if (!mkdtemp(dir)) return result;
    const std::string outPath = std::string(dir) + "/out", errPath = std::string(dir) + "/err";

    std::vector<std::string> argStore{program.empty() ? std::string(TALVERO_BINARY) : program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<std::string> envStore{"PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : env) envStore.push_back(name + "=" + value);
    // The pointers are taken only once both stores are complete: a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> argv, envp;
    for (auto& a : argStore) argv.push_back(a.data());
    for (auto& e : envStore) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        int out = -1;
        // With the read end closed before the program starts, its first write to standard output
        // meets a broken pipe.
        if (output == kClosedPipe) {
            int ends[2];
            if (pipe(ends) == 0) {
                close(ends[0]);
                out = ends[1];
            }
        } else if (output == kClosedOutput) {
            // Only a value that passes the check for failed opens below; descriptor 1 itself is
            // closed further down.
            out = 1;
        } else {
            // A named output is opened without O_CREAT, so it must exist already, or the child
            // ends with 126; result.out then stays empty.
            out = output.empty() ? open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                 : open(output.c_str(), O_WRONLY);
        }
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        if (output == kClosedOutput)
            close(1);
        else
            dup2(out, 1);
        dup2(err, 2);
        // The program meets SIGPIPE as a shell leaves it: at its default.
        signal(SIGPIPE, SIG_DFL);
        setsid();  // no controlling terminal
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    // A child ended by a signal leaves result.status at its initial value.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    rmdir(dir);
    return result;
}

int StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& errPath) {
    std::vector<std::string> args = argv, vars = env;
    std::vector<char*> argp, envp;
    for (auto& a : args) argp.push_back(a.data());
    for (auto& e : vars) envp.push_back(e.data());
    argp.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int none = ::open("/dev/null", O_RDWR);
        ::dup2(none, 0);
        ::dup2(none, 1);
        ::dup2(err, 2);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    // This is -1 when fork failed.
    return pid;
}

}  // namespace talvero_test
