// Benchmarks 1 to 3: loading, saving and copying a profile of about 2 MB with
// 20,000 keys, each beside the plain file operation it is measured against.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "backup/backup.h"
#include "common/appstate.h"
#include "fixtures.h"
#include "platform/prf.h"

namespace {

// 1. Opening the profile (read and validated) against reading its bytes.
void BM_LoadProfile(benchmark::State& state) {
    bench::LargeProfilePath();
    for (auto _ : state) {
        HINI h = PrfOpenProfile(0, bench::LargeProfilePlatformPath());
        if (!h) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(h);
        PrfCloseProfile(h);
    }
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMillisecond);

void BM_LoadProfile_Baseline(benchmark::State& state) {
    const std::string& path = bench::LargeProfilePath();
    for (auto _ : state) {
        std::vector<char> bytes = bench::ReadFile(path);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_LoadProfile_Baseline)->Unit(benchmark::kMillisecond);

// 2. The full safe save after a change, against writing and flushing the same
// bytes to a new file.
void BM_SaveProfile(benchmark::State& state) {
    bench::LargeProfilePath();
    HINI h = PrfOpenProfile(0, bench::LargeProfilePlatformPath());
    ULONG n = 0;
    for (auto _ : state) {
        ++n;
        PrfWriteProfileData(h, "Application_000", "Key_00000", &n, sizeof n);
        if (!platform::PrfSaveProfile(h)) state.SkipWithError("save failed");
    }
    PrfCloseProfile(h);
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMillisecond);

void BM_SaveProfile_Baseline(benchmark::State& state) {
    const std::vector<char> bytes = bench::ReadFile(bench::LargeProfilePath());
    const std::string path = bench::ScratchDir() + "/baseline-save.bin";
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("write failed");
        ::fsync(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_SaveProfile_Baseline)->Unit(benchmark::kMillisecond);

// 3. The backup's whole-profile copy into an empty target (saved), against
// copying the file.
void BM_CopyWholeProfile(benchmark::State& state) {
    bench::LargeProfilePath();
    static BYTE work[kWorkAreaSize];
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char target[32];
        std::snprintf(target, sizeof target, "C:\\COPY%d.INI", round++ % 2);
        std::filesystem::remove(bench::ScratchDir() + "/" + (target + 3));
        HINI source = PrfOpenProfile(0, bench::LargeProfilePlatformPath());
        state.ResumeTiming();
        HINI h = PrfOpenProfile(0, target);
        app.workBase = app.workFree = work;
        app.workRemaining = kWorkAreaSize;
        CopyWholeProfile(source, h);
        PrfCloseProfile(h);
        state.PauseTiming();
        PrfCloseProfile(source);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyWholeProfile)->Unit(benchmark::kMillisecond);

void BM_CopyWholeProfile_Baseline(benchmark::State& state) {
    const std::string& from = bench::LargeProfilePath();
    const std::string to = bench::ScratchDir() + "/baseline-copy.bin";
    for (auto _ : state) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        int fd = ::open(to.c_str(), O_WRONLY);
        ::fsync(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_CopyWholeProfile_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
