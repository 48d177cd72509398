// The profile benchmarks, each beside its floor, the least that the same job
// costs done by hand on the same bytes:
//   load:   PrfOpenProfile (read, every check, index) against malloc + read
//           of the file;
//   save:   one change and PrfSaveProfile (the safe save) against the safe
//           save's own steps by hand on the same bytes: a new file, write,
//           fsync, rename over the old one, fsync of the directory;
//   backup: both copies of a backup (the user profile of the given size and
//           the system profile, into new OS2SV.INI and OS2SYSSV.INI) as the
//           worker makes them, against cp of both files and an fsync of each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/backup.h"
#include "common/appstate.h"
#include "fixtures.h"
#include "platform/prf.h"
#include "platform/profile/profile_format.h"

namespace fs = std::filesystem;

namespace {

// The file's bytes in a malloc'd block, as a careful program reads a file it
// means to keep: no clearing, one read.
void MallocAndRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    char* bytes = static_cast<char*>(std::malloc(size));
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes);
    std::free(bytes);
}

void ClearBackupDir() {
    const std::string host = bench::ScratchDir() + "/BACKUP";
    fs::remove_all(host);
    fs::create_directory(host);
}

BYTE work[kWorkAreaSize];

// Both copies of a backup, as the worker makes them.
void BackUp(HINI user, HINI system) {
    const HINI sources[2] = {user, system};
    const char* targets[2] = {"C:\\BACKUP\\OS2SV.INI", "C:\\BACKUP\\OS2SYSSV.INI"};
    for (int i = 0; i < 2; ++i) {
        const HINI h = platform::PrfOpenCopyTarget(0, targets[i]);
        app.workBase = app.workFree = work;
        app.workRemaining = kWorkAreaSize;
        const CopyShortfall copied = CopyWholeProfile(sources[i], h);
        if (!PrfCloseProfile(h) || copied.missed != 0) std::abort();
    }
}

void CopyAndFsync(const std::string& from, const std::string& to) {
    fs::copy_file(from, to);
    const int fd = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
}

std::string SizeName(const char* job, int megabytes) { return std::string(job) + "/" + std::to_string(megabytes) + "MB"; }

void RegisterLoad(int mb, double aim) {
    bench::Paired p;
    p.name = SizeName("Load", mb);
    p.what = "PrfOpenProfile: read, every check, index";
    p.setUp = [mb] { bench::WaitUntilSettled(bench::ProfileOfSize(mb).hostPath); };
    p.talvero = [mb] {
        const HINI h = PrfOpenProfile(0, bench::ProfileOfSize(mb).platformPath.c_str());
        if (!h) std::abort();
        PrfCloseProfile(h);
    };
    p.floors = {{"malloc + read of the file", [mb] { MallocAndRead(bench::ProfileOfSize(mb).hostPath); }, aim}};
    bench::RegisterPaired(p, benchmark::kMillisecond);
}

void RegisterParse(int mb) {
    auto bytes = std::make_shared<std::vector<char>>();
    bench::Paired p;
    p.name = SizeName("Parse", mb);
    p.what = "the bytes read by the quick reader, as an open does";
    p.setUp = [bytes, mb] { *bytes = bench::FileBytes(bench::ProfileOfSize(mb).hostPath); };
    const auto parse = [bytes](bool quickFirst) {
        platform::profile::Profile profile;
        std::string fault;
        platform::profile::ByteBuffer copy(bytes->data(), bytes->size());
        const bool ok = quickFirst ? platform::profile::Profile::Parse(std::move(copy), profile, fault)
                                   : platform::profile::Profile::ParseCarefully(std::move(copy), profile, fault);
        if (!ok) std::abort();
    };
    p.talvero = [parse] { parse(true); };
    p.floors = {{"the careful reader alone", [parse] { parse(false); }, 0}};
    bench::RegisterPaired(p, benchmark::kMillisecond);
}

void RegisterSave(int mb, double aim) {
    struct State {
        HINI h = 0;
        ULONG n = 0;
        std::vector<char> bytes;
    };
    auto st = std::make_shared<State>();
    bench::Paired p;
    p.name = SizeName("Save", mb);
    p.what = "one change, then the safe save";
    p.setUp = [st, mb] {
        const bench::ProfileFixture& f = bench::ProfileOfSize(mb);
        st->bytes = bench::FileBytes(f.hostPath);
        st->h = PrfOpenProfile(0, f.platformPath.c_str());
    };
    p.talvero = [st] {
        ++st->n;
        PrfWriteProfileData(st->h, "Application_00000", "Key_0000000", &st->n, sizeof st->n);
        if (!platform::PrfSaveProfile(st->h)) std::abort();
    };
    p.tearDown = [st] { PrfCloseProfile(st->h); };
    p.floors = {{"new file, write, fsync, rename, fsync the directory", [st] { bench::SafeSaveByHand(st->bytes, "floor-save.bin"); }, aim}};
    bench::RegisterPaired(p, benchmark::kMillisecond);
}

void RegisterBackup(int mb, double aim) {
    auto handles = std::make_shared<std::pair<HINI, HINI>>();
    bench::Paired p;
    p.name = SizeName("Backup", mb);
    p.what = "backup of this profile and the system profile, into new files";
    p.setUp = [handles, mb] {
        handles->first = PrfOpenProfile(0, bench::ProfileOfSize(mb).platformPath.c_str());
        handles->second = PrfOpenProfile(0, bench::SystemProfile().platformPath.c_str());
    };
    p.before = ClearBackupDir;
    p.talvero = [handles] { BackUp(handles->first, handles->second); };
    p.tearDown = [handles] {
        PrfCloseProfile(handles->second);
        PrfCloseProfile(handles->first);
    };
    p.floors = {{"cp of both files, fsync of each",
                 [mb] {
                     const std::string dir = bench::ScratchDir() + "/BACKUP/";
                     CopyAndFsync(bench::ProfileOfSize(mb).hostPath, dir + "OS2SV.INI");
                     CopyAndFsync(bench::SystemProfile().hostPath, dir + "OS2SYSSV.INI");
                 },
                 aim}};
    bench::RegisterPaired(p, benchmark::kMillisecond);
}

const bool registered = [] {
    RegisterLoad(1, 2);
    RegisterLoad(10, 2);
    RegisterLoad(60, 0);
    RegisterParse(1);
    RegisterParse(10);
    RegisterSave(1, 0);
    RegisterSave(10, 0);
    RegisterSave(60, 1.2);
    RegisterBackup(10, 1.3);
    RegisterBackup(60, 1.3);
    return true;
}();

}  // namespace
