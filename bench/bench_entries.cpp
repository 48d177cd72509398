// The commands on single entries of a 60 MB profile (600,000 keys), run as
// a user runs them, each beside its floor:
//   get:        one value, against talvero check of the same file (both read
//               the whole file with every check);
//   set/delete: one key written or deleted, against the read floor (malloc +
//               read of the file) and the safe-save floor (new file, write,
//               fsync, rename, fsync of the directory) done one after the
//               other on the same bytes;
//   find:       a text in the names and values, against grep -c -F of the
//               same text in the raw file.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

const bench::ProfileFixture& Big() { return bench::ProfileOfSize(60); }

void Run(const std::vector<std::string>& argv) {
    if (bench::RunSeconds(argv) < 0) std::abort();
}

// The read floor and the safe-save floor, one after the other: the file read
// into a block of its own, then written safely as a new file renamed over
// another.
void ReadAndSafeSave() { bench::SafeSaveByHand(bench::FileBytes(Big().hostPath), "floor-entries.bin"); }

const bool registered = [] {
    const auto settle = [] { bench::WaitUntilSettled(Big().hostPath); };

    bench::Paired get;
    get.name = "Get/60MB";
    get.what = "talvero get of one value of 60 MB";
    get.setUp = settle;
    get.talvero = [] { Run({TALVERO_BINARY, "get", Big().hostPath, "Application_03000", "Key_0300000"}); };
    get.floors = {{"talvero check of the same file", [] { Run({TALVERO_BINARY, "check", Big().hostPath}); }, 1.2}};
    bench::RegisterPaired(get, benchmark::kMillisecond);

    // Each iteration writes a value that the key does not hold yet.
    static int n = 0;
    bench::Paired set;
    set.name = "Set/60MB";
    set.what = "talvero set of one key of 60 MB";
    set.setUp = settle;
    set.talvero = [] {
        Run({TALVERO_BINARY, "set", Big().hostPath, "Application_03000", "Key_0300000", std::to_string(++n)});
    };
    set.floors = {{"read floor + safe-save floor of the same bytes", ReadAndSafeSave, 1.3}};
    bench::RegisterPaired(set, benchmark::kMillisecond);

    // The key is put back, untimed, before each delete.
    bench::Paired del;
    del.name = "Delete/60MB";
    del.what = "talvero delete of one key of 60 MB";
    del.setUp = settle;
    del.before = [] { Run({TALVERO_BINARY, "set", Big().hostPath, "Bench", "Gone", "soon"}); };
    del.talvero = [] { Run({TALVERO_BINARY, "delete", Big().hostPath, "Bench", "Gone", "--existing"}); };
    del.floors = {{"read floor + safe-save floor of the same bytes", ReadAndSafeSave, 1.3}};
    bench::RegisterPaired(del, benchmark::kMillisecond);

    bench::Paired find;
    find.name = "Find/60MB";
    find.what = "talvero find of a text in 60 MB";
    find.setUp = settle;
    find.talvero = [] { Run({TALVERO_BINARY, "find", "Key_0591400", Big().hostPath}); };
    find.floors = {{"grep -c -F of the same text in the file",
                    [] { bench::RunSeconds({"grep", "-c", "-F", "Key_0591400", Big().hostPath}); }, 2}};
    bench::RegisterPaired(find, benchmark::kMillisecond);
    return true;
}();

}  // namespace
