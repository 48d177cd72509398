// Whole files as bytes, for tests that look at or plant what is on disk.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace talvero_test {

// The file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file with bytes, making its directory when it is missing.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What another program does to a file while Talvero holds it read in place,
// by name: cuts it short, or writes four bytes into it (at offset 100000) at
// a time of their own, as a later tick of the clock gives it.  False when it
// could not.
struct OutsideChange {
    const char* what;
    bool (*make)(const std::string& path);
};
inline const OutsideChange kOutsideChanges[] = {
    {"cut short", [](const std::string& path) { return ::truncate(path.c_str(), 4096) == 0; }},
    {"written into",
     [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
         const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
         const bool done = fd >= 0 && ::pwrite(fd, "pppp", 4, 100000) == 4 && ::futimens(fd, times) == 0;
         if (fd >= 0) ::close(fd);
         return done;
     }},
};

}  // namespace talvero_test
