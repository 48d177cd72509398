// The benchmarks of the file dialog, each beside its floor:
//   dialog 102 opening in a directory of 100,000 and of 1,000,000 entries
//   (what the user waits for: the procedure's WM_INITDLG fills the current
//   directory, the drive list and both lists, then the screen is drawn),
//   against `ls -U` listing the same directory, and against one readdir of it
//   and a sort of the names (what any sorted listing needs);
//   100,000 lines inserted one by one into a sorted list box, and in one
//   request, against one sort of the same strings;
//   one keystroke in dialog 102's file list holding 100,000 lines, against
//   the same keystroke with the list empty.
// They run on the program thread of a headless session (see main.cpp), with
// dialog 102 open as BenchDialog().
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_session.h"
#include "filesel/openini.h"
#include "fixtures.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/pm/system.h"

namespace {

constexpr int kEntries = 100000;

// Dialog 102's WM_INITDLG and the drawing of the screen, in the directory.
void OpenDialog() {
    // As the message loop does when it goes idle before the dialog opens.
    platform::ForgetDirectoryReads();
    OPENINIMSGPROC(bench::BenchDialog(), WM_INITDLG, 0, 0);
    platform::pm::MarkDirty();
    platform::pm::Render();
}

void ReadAndSort(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
}

void RegisterOpenDialog(int entries) {
    auto host = std::make_shared<std::string>();
    bench::Paired p;
    p.name = "OpenDialog/" + std::to_string(entries);
    p.what = "dialog 102 opening in " + std::to_string(entries) + " entries: both lists filled, screen drawn";
    p.setUp = [host, entries] {
        const std::string dir = bench::ManyEntriesDir(entries);
        *host = bench::HostPath(dir);
        DosChDir(dir.c_str(), 0);
    };
    p.talvero = OpenDialog;
    p.tearDown = [] {
        WinSendDlgItemMsg(bench::BenchDialog(), 3030, LM_DELETEALL, 0, 0);
        WinSendDlgItemMsg(bench::BenchDialog(), 3040, LM_DELETEALL, 0, 0);
        DosChDir("C:\\", 0);
    };
    p.floors = {{"ls -U of the directory, output to /dev/null",
                 [host] {
                     if (bench::RunSeconds({"ls", "-U", *host}) < 0) std::abort();
                 },
                 1.5},
                {"one readdir of it and a sort of the names", [host] { ReadAndSort(*host); }, 0}};
    bench::RegisterPaired(p, benchmark::kMillisecond);
}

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

// 100,000 lines into the sorted file list: one LM_INSERTITEM each, or (batch)
// all in one LM_INSERTMULTITEMS, as the file dialogs fill their lists.
void RegisterSortedFill(bool batch) {
    auto lines = std::make_shared<std::vector<std::string>>();
    auto texts = std::make_shared<std::vector<const char*>>();
    bench::Paired p;
    p.name = batch ? "SortedBatch" : "SortedInsert";
    p.what = batch ? "100,000 lines into a sorted list box in one request"
                   : "100,000 lines inserted one by one into a sorted list box";
    p.setUp = [lines, texts] {
        *lines = Lines();
        texts->clear();
        for (const std::string& line : *lines) texts->push_back(line.c_str());
    };
    p.before = [] { WinSendDlgItemMsg(bench::BenchDialog(), 3040, LM_DELETEALL, 0, 0); };
    p.talvero = [texts, batch] {
        const HWND dlg = bench::BenchDialog();
        if (batch) {
            LBOXINFO info{LIT_SORTASCENDING, static_cast<ULONG>(texts->size()), 0, 0};
            WinSendDlgItemMsg(dlg, 3040, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(texts->data()));
            return;
        }
        for (const char* text : *texts)
            WinSendDlgItemMsg(dlg, 3040, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(text));
    };
    p.tearDown = p.before;
    p.floors = {{"one std::sort of the same strings",
                 [lines] {
                     std::vector<std::string> copy = *lines;
                     std::sort(copy.begin(), copy.end());
                     benchmark::DoNotOptimize(copy.data());
                 },
                 batch ? 0.0 : 3.0}};
    bench::RegisterPaired(p, benchmark::kMillisecond);
}

// One keystroke (Down in the file list, redraw included) with the list full
// or empty; these two cannot share iterations, and are CPU work alone.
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
template <class F>
void Add(const std::string& name, F f, benchmark::TimeUnit unit) {
    benchmark::RegisterBenchmark(name.c_str(), f)->Unit(unit)->MeasureProcessCPUTime()->UseRealTime();
}

const bool registered = [] {
    RegisterOpenDialog(100000);
    RegisterOpenDialog(1000000);
    RegisterSortedFill(false);
    RegisterSortedFill(true);
    Add("Keystroke", [](benchmark::State& s) { Keystrokes(s, true); }, benchmark::kMicrosecond);
    Add("Keystroke/floor", [](benchmark::State& s) { Keystrokes(s, false); }, benchmark::kMicrosecond);
    bench::AddFigure({"one keystroke (Down) in a file list of 100,000 lines, dialog redrawn", "Keystroke",
                      "Keystroke/floor", "the same keystroke and redraw with the list empty", 2});
    return true;
}();

}  // namespace
