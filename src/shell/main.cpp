#include <csignal>

#include "cli/cli.h"
#include "platform/pm.h"
#include "platform/screen.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    // A save that meets a file-size limit must fail and be reported, not end
    // the process: with SIGXFSZ ignored the write returns EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // With arguments, one command without a screen; without, the interactive program.
    if (argc > 1) {
        return talvero::cli::Run(argc, argv);
    }
    platform::InstallBackend(platform::MakeTerminalBackend());
    return TalveroMain();
}
