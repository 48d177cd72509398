#include <csignal>

#include "platform/pm.h"
#include "platform/screen.h"
#include "shell/shell.h"

int main() {
    // A save that meets a file-size limit must fail and be reported, not end
    // the process: with SIGXFSZ ignored the write returns EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::InstallBackend(platform::MakeTerminalBackend());
    return TalveroMain();
}
