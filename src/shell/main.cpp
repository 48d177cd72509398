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
