// The benchmarks' entry: a headless session with dialog 102 open, in which
// every benchmark runs on the program thread.
#include <benchmark/benchmark.h>

#include "bench_session.h"
#include "platform/pm.h"
#include "support/session.h"

namespace {

HWND g_dialog = 0;

MRESULT BenchDialogProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        g_dialog = hwnd;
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

int BenchEntry() {
    HAB hab = WinInitialize(0);
    if (!hab) return 1;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, BenchDialogProc, 0, 102, nullptr);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}

}  // namespace

HWND bench::BenchDialog() { return g_dialog; }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    talvero_test::HeadlessSession session(100, 30);
    session.Start(BenchEntry);
    session.OnProgramThread([] { benchmark::RunSpecifiedBenchmarks(); });
    session.Key(platform::VKey::Esc);
    session.Wait();
    benchmark::Shutdown();
    return 0;
}
