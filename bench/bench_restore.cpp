// The restore and the verify as the user runs them: build/talvero restore
// and verify on a user profile of the fixture's size and the starter system
// profile, beside the floor of a backup, cp of both files and an fsync of each.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures.h"

namespace {

namespace fs = std::filesystem;

std::string Dir(const char* name) { return bench::ScratchDir() + "/" + name; }

void CopyAndFsync(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    const int fd = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
}

// The profiles (RESTORED/) and a backup of them (RESTOREBK/), settled.
void MakeProfiles(int mb) {
    for (const char* dir : {"RESTORED", "RESTOREBK", "RESTOREFLOOR"}) {
        fs::remove_all(Dir(dir));
        fs::create_directory(Dir(dir));
    }
    const std::string user = bench::ProfileOfSize(mb).hostPath, system = bench::SystemProfile().hostPath;
    fs::copy_file(user, Dir("RESTORED") + "/OS2.INI");
    fs::copy_file(system, Dir("RESTORED") + "/OS2SYS.INI");
    fs::copy_file(user, Dir("RESTOREBK") + "/OS2SV.INI");
    fs::copy_file(system, Dir("RESTOREBK") + "/OS2SYSSV.INI");
    for (const char* file : {"RESTORED/OS2.INI", "RESTORED/OS2SYS.INI", "RESTOREBK/OS2SV.INI", "RESTOREBK/OS2SYSSV.INI"})
        bench::WaitUntilSettled(Dir(file));
}

// talvero --user ... --system ... COMMAND ARGS, which must end with 0.
void Run(const std::string& command, const std::string& argument) {
    const std::vector<std::string> argv = {TALVERO_BINARY, "--user", Dir("RESTORED") + "/OS2.INI", "--system",
                                           Dir("RESTORED") + "/OS2SYS.INI", command, argument};
    if (bench::RunSeconds(argv) < 0) std::abort();
}

void Floor(int mb) {
    CopyAndFsync(bench::ProfileOfSize(mb).hostPath, Dir("RESTOREFLOOR") + "/OS2SV.INI");
    CopyAndFsync(bench::SystemProfile().hostPath, Dir("RESTOREFLOOR") + "/OS2SYSSV.INI");
}

void Register(const char* job, const char* what, int mb, const std::string& argument) {
    bench::Paired p;
    p.name = std::string(job) + "/" + std::to_string(mb) + "MB";
    p.what = what;
    p.setUp = [mb] { MakeProfiles(mb); };
    // A user restores profiles written more than two seconds before, as every
    // open of these benchmarks reads them: an iteration waits, untimed, until
    // the files the one before wrote or renamed are settled, so that neither
    // the loads nor the save's look at the disk hash them.
    if (job[0] == 'R') {
        p.before = [] {
            for (const char* file : {"RESTORED/OS2.INI", "RESTORED/OS2SYS.INI", "RESTORED/OS2.INI.before-restore",
                                     "RESTORED/OS2SYS.INI.before-restore"})
                bench::WaitUntilSettled(Dir(file));
        };
    }
    const std::string command = job[0] == 'R' ? "restore" : "verify";
    p.talvero = [command, argument] { Run(command, argument); };
    p.floors = {{"cp of both files, fsync of each", [mb] { Floor(mb); }, 1.3}};
    bench::RegisterPaired(p, benchmark::kMillisecond);
}

const bool registered = [] {
    for (const int mb : {10, 60}) {
        Register("Restore", "talvero restore: both files checked, the profiles kept and replaced", mb,
                 Dir("RESTOREBK"));
        Register("Verify", "talvero verify: both profiles against both backup files", mb, Dir("RESTOREBK"));
    }
    return true;
}();

}  // namespace
