// The transfer of a big group as the command line makes it: talvero extract
// of a group of 10,000 and of 100,000 programs into a new file, each beside
// talvero groups reading the same profile (which reads every program's
// block: the least that a copy of the group costs), and the 100,000 beside
// the 10,000, which a transfer in time linear in its programs keeps within
// ten times.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"

namespace {

namespace profile = platform::profile;

// A profile holding the group "Big" of n windowed programs, made once per
// run's fixtures.
std::string BigGroupProfile(int n) {
    const std::string path = bench::ScratchDir() + "/BIG" + std::to_string(n) + ".INI";
    if (std::filesystem::exists(path)) return path;
    profile::Profile p;
    bool changed = false;
    std::string error, block;
    const HPROGRAM group = profile::CreateGroup(p, "Big", 0, changed, error);
    for (int i = 0; i < n && group != 0; ++i) {
        const std::string name = std::to_string(i);
        if (!profile::BuildProgramDetails({profile::kProgTypeWindowed, "Program " + name, "C:\\APPS\\P" + name + ".EXE",
                                           "", "C:\\APPS", ""},
                                          block) ||
            profile::AddProgram(p, block, group, changed, error) == 0)
            std::abort();
    }
    std::vector<char> bytes;
    if (group == 0 || !p.Serialise(bytes)) std::abort();
    const std::string temp = path + ".new";
    std::ofstream(temp, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::rename(temp, path);
    return path;
}

std::string Target() { return bench::ScratchDir() + "/EXTRACTED.INI"; }

void RemoveTarget() { ::unlink(Target().c_str()); }

void Run(const std::vector<std::string>& argv) {
    if (bench::RunSeconds(argv) < 0) std::abort();
}

void Extract(int n) { Run({TALVERO_BINARY, "--user", BigGroupProfile(n), "extract", "Big", "--to", Target()}); }

void RegisterExtract(int n, const char* name) {
    bench::Paired p;
    p.name = std::string("Extract/") + name + "programs";
    p.what = std::string("talvero extract of a group of ") + name + " programs into a new file";
    p.setUp = [n] { BigGroupProfile(n); };
    p.before = RemoveTarget;
    p.talvero = [n] { Extract(n); };
    p.floors = {{"talvero groups of the same profile", [n] { Run({TALVERO_BINARY, "groups", BigGroupProfile(n)}); }, 2}};
    if (n == 100000)
        p.floors.push_back({"talvero extract of 10,000 programs",
                            [] {
                                RemoveTarget();
                                Extract(10000);
                            },
                            10});
    bench::RegisterPaired(p, benchmark::kMillisecond);
}

const bool registered = [] {
    RegisterExtract(10000, "10000");
    RegisterExtract(100000, "100000");
    return true;
}();

}  // namespace
