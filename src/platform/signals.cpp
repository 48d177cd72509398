#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>


namespace platform {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
// Those whose default action ends the process, besides SIGKILL and SIGSTOP
// (which cannot be caught) and SIGXFSZ (ignored by the program: a save that
// meets the file size limit fails and is reported).  The real-time signals
// are added when installing.
constexpr int kFatalSignals[] = {SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
                                 SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGSTKFLT,
                                 SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

std::atomic<int> g_termination{0};
std::atomic<int> g_wakeFd{-1};
std::atomic<void (*)()> g_restore{nullptr};
std::atomic<void (*)()> g_removeTemp{nullptr};
std::atomic<bool (*)(void*)> g_mappedFault{nullptr};
struct sigaction g_old[NSIG];
bool g_installed[NSIG];
int g_installs = 0;

extern "C" void OnTermination(int sig) {
    const int savedErrno = errno;
    int none = 0;
    g_termination.compare_exchange_strong(none, sig);
    const int fd = g_wakeFd.load();
    if (fd >= 0) (void)!::write(fd, "w", 1);
    errno = savedErrno;
}

bool IsFault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP || sig == SIGSYS;
}

extern "C" void OnFatal(int sig, siginfo_t* info, void*) {
    // A file read in place that another program cut short: its lost pages
    // read as zeros from now on, and the reader carries on.
    if (sig == SIGBUS && info && info->si_code == BUS_ADRERR) {
        if (bool (*mapped)(void*) = g_mappedFault.load(); mapped && mapped(info->si_addr)) return;
    }
    if (void (*remove)() = g_removeTemp.load()) remove();
    if (void (*restore)() = g_restore.load()) restore();
    // The action from before (the default, as a rule) takes over: a fault
    // that the processor raised comes again when the handler returns, any
    // other signal is raised again.
    sigaction(sig, &g_old[sig], nullptr);
    if (!(IsFault(sig) && info && info->si_code > 0)) ::raise(sig);
}

void Install(int sig, const struct sigaction& action) {
    if (sig <= 0 || sig >= NSIG || g_installed[sig]) return;
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) return;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    g_old[sig] = old;
    if (sigaction(sig, &action, nullptr) == 0) g_installed[sig] = true;
}

}  // namespace

void InstallSignalHandlers() {
    if (g_installs++ > 0) return;
    g_termination = 0;
    struct sigaction termination {};
    sigemptyset(&termination.sa_mask);
    termination.sa_handler = OnTermination;
    termination.sa_flags = SA_RESTART;
    for (const int sig : kTerminationSignals) Install(sig, termination);

    struct sigaction fatal {};
    sigfillset(&fatal.sa_mask);  // nothing else runs while the terminal is given back
    fatal.sa_sigaction = OnFatal;
    fatal.sa_flags = SA_SIGINFO;
    for (const int sig : kFatalSignals) Install(sig, fatal);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Install(sig, fatal);
}

void RemoveSignalHandlers() {
    if (g_installs == 0 || --g_installs > 0) return;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!g_installed[sig] || (sig == SIGBUS && g_mappedFault.load())) continue;
        sigaction(sig, &g_old[sig], nullptr);
        g_installed[sig] = false;
    }
}

int TerminationSignal() { return g_termination.load(); }

void RequestTermination(int sig) { OnTermination(sig); }

void SetMappedFaultHandler(bool (*handle)(void* address)) {
    g_mappedFault = handle;
    if (g_installed[SIGBUS] || !handle) return;
    struct sigaction fatal {};
    sigfillset(&fatal.sa_mask);
    fatal.sa_sigaction = OnFatal;
    fatal.sa_flags = SA_SIGINFO;
    Install(SIGBUS, fatal);
}

void SetTempFileRemover(void (*remove)()) { g_removeTemp = remove; }

void SetTerminalRestore(void (*restore)()) { g_restore = restore; }

void SetSignalWakeFd(int fd) { g_wakeFd = fd; }

}  // namespace platform
