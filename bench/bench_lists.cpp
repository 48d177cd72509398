// Benchmarks 4 to 6: filling the file and directory lists of dialog 102 from
// a directory of 100,000 entries, inserting 100,000 lines into a sorted list
// box, and the cost of one keystroke in dialog 102 with those lines listed.
// They run on the program thread of a headless session (see main.cpp), with
// dialog 102 open as BenchDialog().
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_session.h"
#include "filesel/lists.h"
#include "fixtures.h"
#include "platform/dos.h"
#include "platform/pm.h"

namespace {

constexpr int kEntries = 100000;

std::string HostDir(const std::string& platformDir) {
    std::string host;
    platform::HostPathFromPlatform(platformDir.c_str(), host);
    return host;
}

void EnterManyDir() {
    const std::string dir = bench::ManyEntriesDir(kEntries);
    DosChDir(dir.c_str(), 0);
}

void LeaveManyDir() { DosChDir("C:\\", 0); }

// 4. FillFileList and FillDirList, each against one listing of the same
// directory with readdir and a sort of the names.
void BM_FillFileList(benchmark::State& state) {
    EnterManyDir();
    for (auto _ : state) FillFileList(bench::BenchDialog(), 3040, "*.ini");
    state.counters["lines"] = static_cast<double>(
        static_cast<LONG>(WinSendDlgItemMsg(bench::BenchDialog(), 3040, LM_QUERYITEMCOUNT, 0, 0)));
    WinSendDlgItemMsg(bench::BenchDialog(), 3040, LM_DELETEALL, 0, 0);
    LeaveManyDir();
}
BENCHMARK(BM_FillFileList)->Unit(benchmark::kMillisecond);

void BM_FillDirList(benchmark::State& state) {
    EnterManyDir();
    for (auto _ : state) FillDirList(bench::BenchDialog(), 3030);
    state.counters["lines"] = static_cast<double>(
        static_cast<LONG>(WinSendDlgItemMsg(bench::BenchDialog(), 3030, LM_QUERYITEMCOUNT, 0, 0)));
    WinSendDlgItemMsg(bench::BenchDialog(), 3030, LM_DELETEALL, 0, 0);
    LeaveManyDir();
}
BENCHMARK(BM_FillDirList)->Unit(benchmark::kMillisecond);

void BM_ListDirectory_Baseline(benchmark::State& state) {
    const std::string dir = HostDir(bench::ManyEntriesDir(kEntries));
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_ListDirectory_Baseline)->Unit(benchmark::kMillisecond);

std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    lines.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "F%07u.INI", (static_cast<unsigned>(i) * 2654435761u) % 1000003u);
        lines.emplace_back(text);
    }
    return lines;
}

// 5. 100,000 sorted insertions one by one, against one sort of the strings.
void BM_SortedInsert(benchmark::State& state) {
    const std::vector<std::string> lines = Lines();
    for (auto _ : state) {
        WinSendDlgItemMsg(bench::BenchDialog(), 3040, LM_DELETEALL, 0, 0);
        for (const std::string& line : lines)
            WinSendDlgItemMsg(bench::BenchDialog(), 3040, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING),
                              MPFROMP(line.c_str()));
    }
    WinSendDlgItemMsg(bench::BenchDialog(), 3040, LM_DELETEALL, 0, 0);
}
BENCHMARK(BM_SortedInsert)->Unit(benchmark::kMillisecond);

void BM_SortedInsert_Baseline(benchmark::State& state) {
    const std::vector<std::string> lines = Lines();
    for (auto _ : state) {
        std::vector<std::string> copy = lines;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortedInsert_Baseline)->Unit(benchmark::kMillisecond);

// 6. One keystroke (Down in the file list, redraw included) with 100,000
// lines listed, against the same keystroke in an empty list.
void Keystrokes(benchmark::State& state, bool full) {
    HWND dlg = bench::BenchDialog();
    WinSendDlgItemMsg(dlg, 3040, LM_DELETEALL, 0, 0);
    if (full) {
        for (const std::string& line : Lines())
            WinSendDlgItemMsg(dlg, 3040, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line.c_str()));
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 3040));
    bench::DeliverKeyAndRender(platform::VKey::Home);
    for (auto _ : state) bench::DeliverKeyAndRender(platform::VKey::Down);
    WinSendDlgItemMsg(dlg, 3040, LM_DELETEALL, 0, 0);
}
void BM_Keystroke(benchmark::State& state) { Keystrokes(state, true); }
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);
void BM_Keystroke_Baseline(benchmark::State& state) { Keystrokes(state, false); }
BENCHMARK(BM_Keystroke_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
