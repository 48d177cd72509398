// Shared fixtures of the benchmarks: a directory that stands for drive C:,
// profiles of small keys of a given size, and directories of many entries.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace bench {

// The directory that stands for drive C: (drive C: is set to it).  With
// TALVERO_BENCH_FIXTURES set it is that directory, kept from run to run (a
// directory of a million entries takes a while to make); otherwise a
// temporary one, removed at exit.
const std::string& ScratchDir();

// A profile of about `megabytes` MB of small keys: applications of 100 keys,
// values of 40 to 100 bytes.  Written once per size (through the format
// layer's safe save); its platform path is "C:\P<n>MB.INI".
struct ProfileFixture {
    std::string platformPath;
    std::string hostPath;
    std::size_t bytes = 0;
    std::size_t keys = 0;
};
const ProfileFixture& ProfileOfSize(int megabytes);
// Waits until the file's last change lies more than two seconds back, so
// that an open trusts its times as it does for any file not just written
// (one written within two seconds is also hashed at the open): the steady
// state of a user opening a profile.  The fixtures are written at the start
// of each run, and the saves change them.
void WaitUntilSettled(const std::string& hostPath);
// The starter system profile, as the second profile of a backup.
const ProfileFixture& SystemProfile();

// A directory of `count` entries (90% files, two thirds of them "*.INI",
// 10% subdirectories) below drive C:; its platform path, e.g. "C:\MANY100000".
std::string ManyEntriesDir(int count);
std::string HostPath(const std::string& platformPath);

// The real time of one run of a command (no shell), its output thrown away;
// negative when it could not run.
double RunSeconds(const std::vector<std::string>& argv);

// The figures the summary prints: a benchmark of Talvero beside the one that
// measures its floor, with the aim for their ratio (0: none, shown only).
struct Figure {
    std::string what;
    std::string talvero;  // benchmark names
    std::string floor;
    std::string floorWhat;
    double aim;
};
void AddFigure(const Figure& figure);
const std::vector<Figure>& Figures();

// A benchmark of Talvero measured together with its floors: each iteration
// runs Talvero's side, then each floor, so that both meet the same load of
// the machine (a shared one varies by a factor of two from minute to
// minute).  `before` runs untimed before every side of every iteration.
// The run's time is Talvero's; counters "cpu" (Talvero's process CPU time)
// and "floor0", "floor1"... hold the rest, seconds per iteration.
struct Floor {
    std::string what;
    std::function<void()> run;
    double aim = 0;
};
struct Paired {
    std::string name;
    std::string what;
    std::function<void()> setUp, before, talvero, tearDown;
    std::vector<Floor> floors;
};
void RegisterPaired(const Paired& paired, benchmark::TimeUnit unit);

// The whole file's bytes in one read; empty when it cannot be read.
std::vector<char> FileBytes(const std::string& path);
// The safe save by hand, the floor of a save: the bytes into a new file
// beside ScratchDir()/name, flushed, renamed over it, the directory flushed.
void SafeSaveByHand(const std::vector<char>& bytes, const std::string& name);

}  // namespace bench
