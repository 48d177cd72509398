// The benchmarks' entry: the window system runs on an in-memory screen with
// dialog 102 open, and every benchmark runs on this (the program's) thread,
// from a message that the dialog posts to itself once it is up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench_session.h"
#include "fixtures.h"
#include "platform/pm.h"
#include "platform/pm/headless.h"
#include "platform/screen.h"

namespace {

constexpr USHORT WM_RUNBENCHMARKS = 0x1000;
HWND g_dialog = 0;

MRESULT BenchDialogProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        g_dialog = hwnd;
        WinPostMsg(hwnd, WM_RUNBENCHMARKS, 0, 0);
        return 0;
    case WM_RUNBENCHMARKS:
        benchmark::RunSpecifiedBenchmarks();
        WinDismissDlg(hwnd, 1);
        return 0;
    case WM_CONTROL:
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_CANCEL) WinDismissDlg(hwnd, 0);
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

HWND bench::BenchDialog() { return g_dialog; }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The profiles and drive C: live in the scratch directory: the profiles at
    // the default location below it, made with the starter desktop.
    const std::string& dir = bench::ScratchDir();
    unsetenv("USER_INI");
    unsetenv("SYSTEM_INI");
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    platform::InstallBackend(platform::MakeHeadlessBackend(std::make_shared<platform::HeadlessLink>(100, 30)));

    HAB hab = WinInitialize(0);
    if (!hab) return 1;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    const USHORT ran = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, BenchDialogProc, 0, 102, nullptr);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    benchmark::Shutdown();
    return ran == 1 ? 0 : 1;
}
