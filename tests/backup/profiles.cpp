/*
 * Reads and writes profiles for the backup tests and supplies their temporary directories and test
 * data. Whole entries come from one enumeration that keeps empty names, while application names
 * come from a NUL-separated list that cannot express them. Failures to open, serialise or make a
 * directory throw, whereas a failed name query yields an empty list.
 */
#include "backup/profiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/prf.h"
#include "support/failure_words.h"

namespace backup_test {

namespace {

// A list or value whatever its size; empty when the query fails.
bool Query(HINI hini, const char* app, const char* key, std::string& out) {
    ULONG size = 0;
    out.clear();
    if (!PrfQueryProfileSize(hini, app, key, &size)) {
        return false;
    }
    // The extra byte keeps the buffer non-empty for size 0, where the second call is skipped and
    // the result is true with out empty. placed goes in as the capacity and then gives the length
    // kept.
    std::string buffer(size + 1, '\0');
    ULONG placed = static_cast<ULONG>(buffer.size());
    if (size != 0 && !PrfQueryProfileData(hini, app, key, buffer.data(), &placed)) {
        return false;
    }
    out.assign(buffer.data(), size != 0 ? placed : 0);
    return true;
}

// An empty name ends the list: "A\0BC\0\0" gives A and BC, stopping at index 5. A last name
// without its NUL is taken to the end.
std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < list.size() && list[at] != '\0') {
        const std::size_t end = list.find('\0', at);
        names.push_back(list.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return names;
}

}  // namespace

std::vector<std::string> AppNames(HINI hini) {
    std::string list;
    Query(hini, nullptr, nullptr, list);
    return Names(list);
}

Entries ReadProfile(HINI hini) {
    std::vector<platform::PrfEntry> all;
    platform::PrfQueryEntries(hini, all);
    Entries entries;
    for (platform::PrfEntry& e : all) {
        // hasKey decides, not an empty key string, so an entry with an empty key name stays.
        if (e.hasKey) {
            entries.push_back({std::move(e.app), std::move(e.key), std::move(e.value)});
        }
    }
    return entries;
}

Entries ReadProfileFile(const char* platformPath) {
    const HINI hini = PrfOpenProfile(0, platformPath);
    if (hini == 0) {
        throw std::runtime_error(std::string("cannot open ") + platformPath + ": " +
                                 talvero_test::LayerError());
    }
    Entries entries = ReadProfile(hini);
    PrfCloseProfile(hini);
    return entries;
}

bool WriteEntries(HINI hini, const Entries& entries) {
    bool ok = true;
    for (const Entry& entry : entries) {
        // The call stands left of && so that later entries are still written after a failure.
        ok = PrfWriteProfileData(hini, entry.app.c_str(), entry.key.c_str(), entry.value.data(),
                                 static_cast<ULONG>(entry.value.size())) &&
             ok;
    }
    return ok;
}

void WriteProfileFile(const std::string& hostPath, const platform::profile::Profile& profile) {
    std::vector<char> bytes;
    // Serialised before the file is opened, so a failure here leaves an existing file untouched.
    if (!profile.Serialise(bytes)) {
        throw std::runtime_error("cannot serialise");
    }
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvero-backup-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner rights are restored first, since remove_all cannot empty a directory that lacks them.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string Bytes(std::size_t n, unsigned seed) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        // 7 is odd, so 256 consecutive bytes hold each value once: seed 0 gives 0, 7, 14, and
        // index 37 wraps from 259 to 3.
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    }
    return bytes;
}

}  // namespace backup_test
