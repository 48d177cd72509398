#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "cli/cli.h"
#include "platform/pm.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "shell/shell.h"

namespace {

// talvero browse: the interactive program, the browser open on the profile
// named (the user profile by default).  --user and --system stand for
// USER_INI and SYSTEM_INI, as they do for the commands.
int Browse(const talvero::cli::ScreenStart& screen) {
    if (!screen.user.empty()) ::setenv("USER_INI", screen.user.c_str(), 1);
    if (!screen.system.empty()) ::setenv("SYSTEM_INI", screen.system.c_str(), 1);
    platform::InstallBackend(platform::MakeTerminalBackend());
    StartRequest start;
    start.browse = true;
    start.browseFile = screen.file;
    return TalveroStart(start);
}

}  // namespace

int main(int argc, char** argv) {
    // A save that meets a file-size limit must fail and be reported, not end
    // the process: with SIGXFSZ ignored the write returns EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // With arguments, one command without a screen; without, the interactive program.
    if (argc > 1) {
        // A standard stream that is closed (">&-") is held by /dev/null opened
        // the other way round: no file that the command opens takes its
        // number (a profile would get the output), and a write to it fails
        // as to a closed stream, saying so.
        for (int fd = 0; fd <= 2; ++fd) {
            if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) (void)::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        }
        // Output into a pipe whose reader has gone (| head -c1) fails as any
        // write does, said and with status 1, rather than ending the process.
        std::signal(SIGPIPE, SIG_IGN);
        // A termination signal lets the command and its saves finish, then
        // gives its status (128 + the signal) unless the command failed.
        platform::InstallSignalHandlers();
        talvero::cli::ScreenStart screen;
        int status = talvero::cli::Run(argc, argv, &screen);
        if (status == talvero::cli::kScreen) {
            platform::RemoveSignalHandlers();
            return Browse(screen);
        }
        if (const int signal = platform::TerminationSignal(); signal != 0 && status == 0) status = 128 + signal;
        platform::RemoveSignalHandlers();
        return status;
    }
    platform::InstallBackend(platform::MakeTerminalBackend());
    return TalveroMain();
}
