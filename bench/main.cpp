// The benchmarks' entry: the window system runs on an in-memory screen with
// dialog 102 open, and every benchmark runs on this (the program's) thread,
// from a message that the dialog posts to itself once it is up.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bench_session.h"
#include "fixtures.h"
#include "platform/pm.h"
#include "platform/pm/headless.h"
#include "platform/screen.h"
#include "resources/resources.h"

namespace {

// The console's report, and each benchmark's times kept for the summary.
class Collector : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0;  // seconds per iteration
        double cpu = 0;   // of the whole process, every thread
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const double n = static_cast<double>(run.iterations);
            // The quickest repetition: on a shared machine the others mostly
            // measure someone else's work.
            const std::string& name = run.run_name.function_name;
            Times t{run.real_accumulated_time / n, run.cpu_accumulated_time / n};
            const auto cpu = run.counters.find("cpu");
            if (cpu != run.counters.end()) t.cpu = cpu->second.value;
            const auto [it, fresh] = times.emplace(name, t);
            if (!fresh && t.real >= it->second.real) continue;
            it->second = t;
            // A paired run's floors, measured in the same iterations.
            for (const auto& [counter, value] : run.counters)
                if (counter.rfind("floor", 0) == 0) times[name + "#" + counter] = {value.value, 0};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Times> times;
};

std::string Shown(double seconds) {
    char text[32];
    if (seconds >= 0.1) std::snprintf(text, sizeof text, "%.0f ms", seconds * 1e3);
    else if (seconds >= 1e-3) std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

// Each figure beside its floor: real times, the ratio, and the process's CPU
// time (all its threads) for Talvero's side.
void PrintSummary(const Collector& c) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    std::printf("\nSummary on %d core(s): real time of Talvero | of the floor | ratio (aim) | Talvero's CPU time\n",
                cores);
    for (const bench::Figure& f : bench::Figures()) {
        const auto t = c.times.find(f.talvero);
        const auto b = c.times.find(f.floor);
        if (t == c.times.end() || b == c.times.end()) continue;
        const double ratio = t->second.real / b->second.real;
        char aim[32] = "";
        if (f.aim > 0) std::snprintf(aim, sizeof aim, " (aim %.1f%s)", f.aim, ratio <= f.aim ? "" : ", missed");
        std::printf("  %-22s %s\n      %10s | %10s  %s | %5.2f%s | cpu %s\n", f.talvero.c_str(), f.what.c_str(),
                    Shown(t->second.real).c_str(), Shown(b->second.real).c_str(), f.floorWhat.c_str(), ratio, aim,
                    Shown(t->second.cpu).c_str());
    }
}

Collector* g_collector = nullptr;

constexpr USHORT WM_RUNBENCHMARKS = 0x1000;
HWND g_dialog = 0;

MRESULT BenchDialogProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        g_dialog = hwnd;
        WinPostMsg(hwnd, WM_RUNBENCHMARKS, 0, 0);
        return 0;
    case WM_RUNBENCHMARKS:
        benchmark::RunSpecifiedBenchmarks(g_collector);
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
    platform::InstallResources(ProgramResources());
    platform::InstallBackend(platform::MakeHeadlessBackend(std::make_shared<platform::HeadlessLink>(100, 30)));

    HAB hab = WinInitialize(0);
    if (!hab) return 1;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    Collector collector;
    g_collector = &collector;
    const USHORT ran = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, BenchDialogProc, 0, 102, nullptr);
    PrintSummary(collector);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    benchmark::Shutdown();
    return ran == 1 ? 0 : 1;
}
