#include <fcntl.h>

#include <cerrno>
#include <csignal>

#include "cli/cli.h"
#include "platform/pm.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "shell/shell.h"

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
        int status = talvero::cli::Run(argc, argv);
        if (const int signal = platform::TerminationSignal(); signal != 0 && status == 0) status = 128 + signal;
        platform::RemoveSignalHandlers();
        return status;
    }
    platform::InstallBackend(platform::MakeTerminalBackend());
    return TalveroMain();
}
