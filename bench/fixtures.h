// Shared fixtures of the benchmarks: a scratch directory that stands for
// drive C:, a profile of about 2 MB with 20,000 keys, and a directory of
// 100,000 entries.
#pragma once

#include <string>
#include <vector>

namespace bench {

// The scratch directory (created once, removed at exit); drive C: is set to it.
const std::string& ScratchDir();

// Host path of a profile of about 2 MB: 200 applications of 100 keys each,
// values of 40 to 100 bytes.  Written once through the profile services.
const std::string& LargeProfilePath();
// Its platform path ("C:\LARGE.INI").
const char* LargeProfilePlatformPath();

// A directory of `count` entries (90% files "*.ini" and others, 10%
// subdirectories) under the scratch directory; its platform path, e.g.
// "C:\MANY".  Built once per count.
std::string ManyEntriesDir(int count);

// Reads a whole file into memory.
std::vector<char> ReadFile(const std::string& path);

}  // namespace bench
