// The benchmarks of the profile browser, each beside its floor:
//   the browser opening on a profile of 60 MB (600,000 keys): the profile
//   loaded, both lists and the first value filled, the screen drawn, against
//   the load of the profile alone;
//   one keystroke in it (Down then Up in the applications list, which lists
//   the keys of the application and shows a value; Down then Up in the keys
//   list; the next find hit), against the same keystrokes in a profile of
//   ten keys.
// The browser runs modally as the user meets it; the idle hook that the
// window system calls when its queue runs dry does the measured keystrokes
// inside it and then closes it.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench_session.h"
#include "browser/browser.h"
#include "browser/state.h"
#include "fixtures.h"
#include "platform/pm.h"
#include "platform/pm/system.h"
#include "platform/prf.h"
#include "platform/screen.h"
#include "resources/ids.h"

namespace {

using platform::VKey;

// What runs inside the open browser at its first idle moment; the browser
// is closed after it.
std::function<void()> g_inside;

HWND OpenBrowser() {
    const platform::pm::System& s = platform::pm::Sys();
    if (s.modals.empty()) return 0;
    const HWND top = s.modals.back()->hwnd;
    const platform::pm::Window* w = platform::pm::Find(top);
    return w != nullptr && w->id == IDD_BROWSER ? top : 0;
}

void InsideThenClose() {
    const HWND browser = OpenBrowser();
    if (browser == 0) return;
    if (g_inside) {
        const std::function<void()> inside = std::move(g_inside);
        g_inside = nullptr;
        inside();
    }
    WinPostMsg(browser, WM_CLOSE, 0, 0);
}

// The browser run on the profile at path until the idle hook closes it.
void Browse(const char* path) {
    const HINI h = PrfOpenProfile(0, path);
    if (h == 0) std::abort();
    RunBrowser(bench::BenchDialog(), h);
    PrfCloseProfile(h);
}

const char kSmallProfile[] = "C:\\TENKEYS.INI";

void MakeSmallProfile() {
    const HINI h = PrfOpenProfile(0, kSmallProfile);
    for (int i = 0; i < 10; ++i) {
        const std::string app = "Application_" + std::to_string(i / 5);
        const std::string key = "Key_" + std::to_string(i);
        const std::string value(60, static_cast<char>('a' + i));
        PrfWriteProfileData(h, app.c_str(), key.c_str(), value.data(), static_cast<ULONG>(value.size()));
    }
    PrfCloseProfile(h);
}

void RegisterOpen() {
    bench::Paired p;
    p.name = "BrowserOpen/60MB";
    p.what = "the browser opening on 60 MB: load, both lists, the first value, the screen drawn";
    p.setUp = [] {
        bench::WaitUntilSettled(bench::ProfileOfSize(60).hostPath);
        platform::InstallIdleHook(InsideThenClose);
    };
    p.talvero = [] { Browse(bench::ProfileOfSize(60).platformPath.c_str()); };
    p.tearDown = [] { platform::InstallIdleHook(nullptr); };
    p.floors = {{"PrfOpenProfile of the same file and its close",
                 [] {
                     const HINI h = PrfOpenProfile(0, bench::ProfileOfSize(60).platformPath.c_str());
                     if (h == 0) std::abort();
                     PrfCloseProfile(h);
                 },
                 1.5}};
    bench::RegisterPaired(p, benchmark::kMillisecond);
}

// The keystrokes of one iteration, in the list with the id given.
void Keys(USHORT list, VKey forward, VKey back) {
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(OpenBrowser(), list));
    bench::DeliverKeyAndRender(forward);
    bench::DeliverKeyAndRender(back);
}

void Keystrokes(benchmark::State& state, bool large, USHORT list) {
    platform::InstallIdleHook(InsideThenClose);
    if (!large) MakeSmallProfile();
    g_inside = [&state, list] {
        if (list == IDL_BRVALUE) {
            // The next find hit of a text that every key name holds, as
            // the find dialog leaves it (that dialog would wait for keys).
            Browser* b = BrowserOf(OpenBrowser());
            browser::ParsePattern("Key_", b->pattern);
            b->hasPattern = true;
            b->findText = "Key_";
            for (auto _ : state) bench::DeliverKeyAndRender(VKey::F3);
            return;
        }
        for (auto _ : state) Keys(list, VKey::Down, VKey::Up);
    };
    Browse(large ? bench::ProfileOfSize(60).platformPath.c_str() : kSmallProfile);
    platform::InstallIdleHook(nullptr);
}

template <class F>
void Add(const std::string& name, F f) {
    benchmark::RegisterBenchmark(name.c_str(), f)
        ->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

void RegisterKeystroke(const std::string& name, USHORT list, const std::string& what) {
    Add("Browser" + name, [list](benchmark::State& s) { Keystrokes(s, true, list); });
    Add("Browser" + name + "/floor", [list](benchmark::State& s) { Keystrokes(s, false, list); });
    bench::AddFigure({what + " in the browser on 600,000 keys, redrawn", "Browser" + name,
                      "Browser" + name + "/floor", "the same in a profile of 10 keys", 2});
}

const bool registered = [] {
    RegisterOpen();
    RegisterKeystroke("AppKeys", IDL_BRAPPS, "Down and Up among the applications (their keys and a value listed)");
    RegisterKeystroke("KeyKeys", IDL_BRKEYS, "Down and Up among the keys (the value shown)");
    RegisterKeystroke("FindNext", IDL_BRVALUE, "F3, the next find hit");
    return true;
}();

}  // namespace
