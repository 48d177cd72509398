/*
 * Builds the files that the benchmarks work on, times child processes, and registers each job so
 * that its floors run inside the same iterations. The fixtures live in one scratch directory,
 * which the first ScratchDir call creates and sets as the platform's drive root; HostPath
 * translates through that root, so ScratchDir must have run before it. Profiles are made at first
 * request and remembered for the rest of the process. RegisterPaired sends its names and aims to
 * the shared Figures list and leaves the measured times in the counters of the benchmark.
 */
#include "fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/dos.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/starter.h"
#include "platform/profile/storage.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

struct Scratch {
    std::string dir;
    bool keep = false;
    Scratch() {
        // An empty variable counts as unset. The directory is created first because canonical
        // fails on a path that does not exist.
        if (const char* kept = std::getenv("TALVERO_BENCH_FIXTURES"); kept && *kept) {
            fs::create_directories(kept);
            dir = fs::canonical(kept).string();
            keep = true;
        } else {
            char tmpl[] = "/tmp/talvero-bench-XXXXXX";
            if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
            dir = tmpl;
        }
        platform::SetDriveRoot(dir);
    }
    ~Scratch() {
        if (keep) return;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Needs f.hostPath filled in. The size and key count are taken once, here, and do not follow later
// changes to the file by a benchmark.
void Save(const platform::profile::Profile& p, ProfileFixture& f) {
    platform::profile::StorageFault reason;
    if (platform::profile::SaveFile(f.hostPath, p, reason) != platform::profile::SaveStatus::ok)
        throw std::runtime_error(reason.error != 0 ? std::strerror(reason.error) : reason.detail);
    f.bytes = static_cast<std::size_t>(fs::file_size(f.hostPath));
    f.keys = p.TotalKeys();
}

}  // namespace

// A function's own static, because the registrations in other files run during static
// initialisation and may ask for the directory before this file's globals would exist.
const std::string& ScratchDir() {
    static Scratch scratch;
    return scratch.dir;
}

std::string HostPath(const std::string& platformPath) {
    std::string host;
    platform::HostPathFromPlatform(platformPath.c_str(), host);
    return host;
}

// The map lasts as long as the process, so even a kept directory gets its profile written anew on
// the first request of each run. References stay valid while other sizes are added, since a
// std::map does not move its elements.
const ProfileFixture& ProfileOfSize(int megabytes) {
    static std::map<int, ProfileFixture> made;
    auto it = made.find(megabytes);
    if (it != made.end()) return it->second;
    ProfileFixture f;
    f.platformPath = "C:\\P" + std::to_string(megabytes) + "MB.INI";
    f.hostPath = ScratchDir() + "/P" + std::to_string(megabytes) + "MB.INI";
    platform::profile::Profile p;
    const std::uint64_t target = static_cast<std::uint64_t>(megabytes) << 20;
    std::string value;
    for (int k = 0; p.SerialisedSize() < target; ++k) {
        char app[32], key[32];
        std::snprintf(app, sizeof app, "Application_%05d", k / 100);
        std::snprintf(key, sizeof key, "Key_%07d", k);
        // Lengths run from 40 to 100 bytes, the final NUL included, and are the same in every run:
        // k = 0 gives 40, k = 1 gives 51, and k = 205 gives 40 + (74 + 55) % 61 = 47.
        value.assign(40 + static_cast<std::size_t>((k / 100 * 37 + k % 100 * 11) % 61), 'v');
        value.back() = '\0';
        p.Write(app, key, value);
    }
    Save(p, f);
    return made.emplace(megabytes, f).first->second;
}

void WaitUntilSettled(const std::string& hostPath) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) return;
    // The change time counts too, as a file can get an old modification time and still have just
    // been changed.
    const std::time_t last = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Whole seconds are compared, so a file last touched in second 100 is let through from
        // second 103, more than two full seconds later whatever the fractions.
        if (now.tv_sec > last + 2) return;
        const timespec pause{0, 100'000'000};
        nanosleep(&pause, nullptr);
    }
}

const ProfileFixture& SystemProfile() {
    static const ProfileFixture fixture = [] {
        ProfileFixture f;
        f.platformPath = "C:\\SYSTEM.INI";
        f.hostPath = ScratchDir() + "/SYSTEM.INI";
        Save(platform::profile::StarterSystemProfile(), f);
        return f;
    }();
    return fixture;
}

std::string ManyEntriesDir(int count) {
    const std::string name = "MANY" + std::to_string(count);
    const fs::path dir = fs::path(ScratchDir()) / name;
    const fs::path done = fs::path(ScratchDir()) / (name + ".made");
    // The mark is written after the last entry, so a directory whose making was cut short is
    // removed and made again, while a finished one in a kept directory is reused.
    if (!fs::exists(done)) {
        fs::remove_all(dir);
        fs::create_directory(dir);
        for (int i = 0; i < count; ++i) {
            char entry[64];
            // Names in no particular order, so that sorting has work to do.
            const unsigned scrambled = (static_cast<unsigned>(i) * 2654435761u) % 100000007u;
            // Of every 30 values of i, 3 make directories, 18 make F names and 9 make f names. The
            // two cases of the letter give a sort mixed input.
            if (i % 10 == 0) {
                std::snprintf(entry, sizeof entry, "DIR%08u", scrambled);
                fs::create_directory(dir / entry);
            } else {
                std::snprintf(entry, sizeof entry, i % 3 ? "F%08u.INI" : "f%08u.txt", scrambled);
                const int fd = ::open((dir / entry).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd < 0) throw std::runtime_error("cannot create " + (dir / entry).string());
                ::close(fd);
            }
        }
        std::FILE* mark = std::fopen(done.c_str(), "w");
        if (mark) std::fclose(mark);
    }
    return "C:\\" + name;
}

// The time spans the start of the process to its end. The result is -1 if the program cannot be
// started, is killed by a signal or exits with anything but 0, so callers test for a negative
// value.
double RunSeconds(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

void RegisterPaired(const Paired& paired, benchmark::TimeUnit unit) {
    for (std::size_t i = 0; i < paired.floors.size(); ++i) {
        const Floor& f = paired.floors[i];
        AddFigure({paired.what, paired.name, paired.name + "#floor" + std::to_string(i), f.what, f.aim});
    }
    // The lambda keeps its own copy of paired, because it runs long after the caller's object is
    // gone. The library may call it several times while it settles the iteration count, so setUp
    // and tearDown must bear repetition.
    benchmark::RegisterBenchmark(paired.name.c_str(), [paired](benchmark::State& state) {
        using Clock = std::chrono::steady_clock;
        // This clock covers this process alone: the work of a program started through RunSeconds
        // does not appear in the cpu counter.
        const auto cpuNow = [] {
            timespec ts{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
            return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
        };
        if (paired.setUp) paired.setUp();
        double cpu = 0;
        // TALVERO_BENCH_NO_FLOORS: Talvero's side alone, for counting its
        // system calls (bench/count_syscalls.sh).
        const bool floorsToo = std::getenv("TALVERO_BENCH_NO_FLOORS") == nullptr;
        std::vector<double> floors(floorsToo ? paired.floors.size() : 0);
        for (auto _ : state) {
            if (paired.before) paired.before();
            const double cpu0 = cpuNow();
            const auto start = Clock::now();
            paired.talvero();
            const std::chrono::duration<double> took = Clock::now() - start;
            cpu += cpuNow() - cpu0;
            state.SetIterationTime(took.count());
            // Floors take turns with the job, so that both meet the same state of the machine.
            // Their time stays out of the iteration time, which is set by hand above, and before
            // runs again because a floor may need the same clean start.
            for (std::size_t i = 0; i < floors.size(); ++i) {
                if (paired.before) paired.before();
                const auto at = Clock::now();
                paired.floors[i].run();
                floors[i] += std::chrono::duration<double>(Clock::now() - at).count();
            }
        }
        if (paired.tearDown) paired.tearDown();
        // Both counters are sums that the library divides by the iterations: 0.6 s over 3
        // iterations is shown as 0.2.
        state.counters["cpu"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
        for (std::size_t i = 0; i < floors.size(); ++i)
            state.counters["floor" + std::to_string(i)] = benchmark::Counter(floors[i], benchmark::Counter::kAvgIterations);
    })->UseManualTime()->Unit(unit);
}

void AddFigure(const Figure& figure) { const_cast<std::vector<Figure>&>(Figures()).push_back(figure); }

const std::vector<Figure>& Figures() {
    static std::vector<Figure> figures;
    return figures;
}

// An empty result stands for a failure as well as for an empty file; a read that delivers fewer
// bytes than the file's size counts as a failure.
std::vector<char> FileBytes(const std::string& path) {
    std::vector<char> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        if (::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) bytes.clear();
    }
    if (fd >= 0) ::close(fd);
    return bytes;
}

// The new file sits beside the old one, as a rename replaces a file in one step only within a file
// system. Its bytes are synced before the rename, so that the name does not come to stand for
// contents not yet on disk.
void SafeSaveByHand(const std::vector<char>& bytes, const std::string& name) {
    const std::string path = ScratchDir() + "/" + name;
    const std::string temp = path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), path.c_str());
    // The rename is a change to the directory, which needs an fsync of its own to last through a
    // power cut.
    const int dir = ::open(ScratchDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
}

}  // namespace bench
