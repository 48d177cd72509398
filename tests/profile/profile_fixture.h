// Shared pieces of the profile tests: a temporary directory that stands for
// drive C:, file helpers, and the environment of the start-up profiles.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/prf.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/starter.h"
#include "support/files.h"

namespace profile_test {

namespace fs = std::filesystem;

using talvero_test::ReadBytes;
using talvero_test::WriteBytes;

inline std::string Serialised(const platform::profile::Profile& p) {
    std::vector<char> bytes;
    EXPECT_TRUE(p.Serialise(bytes));
    return std::string(bytes.begin(), bytes.end());
}

inline bool ParseBytes(const std::string& bytes, platform::profile::Profile& out, std::string& fault) {
    return platform::profile::Profile::Parse(std::vector<char>(bytes.begin(), bytes.end()), out, fault);
}

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Each test gets a fresh directory as drive C: and leaves the layer empty.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/talvero-profile-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        platform::SetDriveRoot(dir_);
    }
    void TearDown() override {
        platform::PrfShutdown();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The host path of a file in the drive's root.
    std::string Host(const std::string& name) const { return dir_ + "/" + name; }
    // OS2.INI and OS2SYS.INI in the drive's root with the starter desktop, as
    // a first start at the default location makes them, for USER_INI and
    // SYSTEM_INI to name.
    void WriteStarterProfiles() const {
        WriteBytes(Host("OS2.INI"), Serialised(platform::profile::StarterUserProfile()));
        WriteBytes(Host("OS2SYS.INI"), Serialised(platform::profile::StarterSystemProfile()));
    }

    std::string dir_;
};

}  // namespace profile_test
