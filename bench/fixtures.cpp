#include "fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/dos.h"
#include "platform/prf.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

struct Scratch {
    std::string dir;
    Scratch() {
        char tmpl[] = "/tmp/talvero-bench-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        platform::SetDriveRoot(dir);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace

const std::string& ScratchDir() {
    static Scratch scratch;
    return scratch.dir;
}

const char* LargeProfilePlatformPath() { return "C:\\LARGE.INI"; }

const std::string& LargeProfilePath() {
    static const std::string path = [] {
        const std::string p = ScratchDir() + "/LARGE.INI";
        HINI h = PrfOpenProfile(0, LargeProfilePlatformPath());
        if (!h) throw std::runtime_error("cannot create the large profile: " + platform::PrfLastError());
        std::string value;
        for (int a = 0; a < 200; ++a) {
            char app[32];
            std::snprintf(app, sizeof app, "Application_%03d", a);
            for (int k = 0; k < 100; ++k) {
                char key[32];
                std::snprintf(key, sizeof key, "Key_%05d", a * 100 + k);
                value.assign(40 + static_cast<std::size_t>((a * 37 + k * 11) % 61), 'v');
                value.back() = '\0';
                PrfWriteProfileData(h, app, key, value.data(), static_cast<ULONG>(value.size()));
            }
        }
        PrfCloseProfile(h);
        return p;
    }();
    return path;
}

std::string ManyEntriesDir(int count) {
    const std::string name = "MANY" + std::to_string(count);
    const fs::path dir = fs::path(ScratchDir()) / name;
    if (!fs::exists(dir)) {
        fs::create_directory(dir);
        for (int i = 0; i < count; ++i) {
            char entry[64];
            // Names in no particular order, so that sorting has work to do.
            const unsigned scrambled = (static_cast<unsigned>(i) * 2654435761u) % 1000003u;
            if (i % 10 == 0) {
                std::snprintf(entry, sizeof entry, "DIR%07u", scrambled);
                fs::create_directory(dir / entry);
            } else {
                std::snprintf(entry, sizeof entry, i % 3 ? "F%07u.INI" : "f%07u.txt", scrambled);
                std::ofstream(dir / entry).put('x');
            }
        }
    }
    return "C:\\" + name;
}

std::vector<char> ReadFile(const std::string& path) {
    std::vector<char> bytes;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

}  // namespace bench
