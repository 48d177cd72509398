// Helpers of the backup tests: a profile's whole content read through the
// profile services, and profile files built byte for byte.
#pragma once

#include <string>
#include <vector>

#include "platform/os2def.h"
#include "platform/profile/profile_format.h"

namespace backup_test {

struct Entry {
    std::string app;
    std::string key;
    std::string value;  // bytes
    bool operator==(const Entry&) const = default;
};
using Entries = std::vector<Entry>;

// Every application, key and value of an open profile, in its order, empty
// names included; applications without keys do not appear.
Entries ReadProfile(HINI hini);
// The same of the profile file at a platform path (opened and closed again).
Entries ReadProfileFile(const char* platformPath);
// The applications' names as the application list gives them (keyless ones too).
std::vector<std::string> AppNames(HINI hini);

// Writes the entries into an open profile; true when every write succeeded.
bool WriteEntries(HINI hini, const Entries& entries);
// Writes a profile file of the format at a host path.
void WriteProfileFile(const std::string& hostPath, const platform::profile::Profile& profile);

// A fresh temporary directory, removed with its contents by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Data for large profiles: a value of n bytes, every byte value in turn.
std::string Bytes(std::size_t n, unsigned seed = 0);

}  // namespace backup_test
