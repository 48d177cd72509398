// Saving: a failed save keeps the old file whole and the changes pending; a
// kill at any moment of a save leaves the old or the new profile; the file's
// permissions stay.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/profile/storage.h"
#include "profile_fixture.h"

namespace profile_test {
namespace {

using platform::profile::Profile;

// About 1 MB: 40 applications of 100 keys with values of 200 bytes; `mark`
// is the byte that fills every value, so that two generations differ everywhere.
Profile LargeProfile(char mark) {
    Profile p;
    for (int a = 0; a < 40; ++a) {
        const std::string app = "Application" + std::to_string(a);
        for (int k = 0; k < 100; ++k) p.Write(app, "Key" + std::to_string(k), std::string(200, mark));
    }
    return p;
}

void WriteGeneration(HINI h, char mark) {
    const std::string value(200, mark);
    for (int a = 0; a < 40; ++a) {
        const std::string app = "Application" + std::to_string(a);
        for (int k = 0; k < 100; ++k)
            PrfWriteProfileData(h, app.c_str(), ("Key" + std::to_string(k)).c_str(), value.data(), 200);
    }
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using ProfileSave = ProfileTest;

TEST_F(ProfileSave, AFailedSaveLeavesTheOldFileAndTheChangesPending) {
    const std::string old = Serialised(LargeProfile('o'));
    WriteBytes(Host("BIG.INI"), old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The disk is "full" past 64 KB for this process.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const rlimit limit{65536, saved.rlim_max};  // the soft limit alone, so that it can go back up
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(9);
        const HINI h = PrfOpenProfile(0, "C:\\BIG.INI");
        if (h == 0) ::_exit(10);
        PrfWriteProfileData(h, "Application0", "Key0", "new", 3);
        if (platform::PrfSaveProfile(h)) ::_exit(11);
        if (platform::PrfLastError() != "Could not save C:\\BIG.INI: File too large") ::_exit(12);
        if (platform::PrfSaveAll()) ::_exit(13);  // still changed, still failing
        if (PrfCloseProfile(h)) ::_exit(14);
        if (ReadBytes(Host("BIG.INI")) != old) ::_exit(16);  // the old file, whole
        // Room again: the pending change reaches the disk at the next idle save.
        if (::setrlimit(RLIMIT_FSIZE, &saved) != 0) ::_exit(9);
        if (!platform::PrfSaveAll()) ::_exit(15);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    Profile p;
    std::string reason;
    ASSERT_EQ(platform::profile::LoadFile(Host("BIG.INI"), p, reason), platform::profile::LoadStatus::ok);
    EXPECT_EQ(p.Value(0, 0), "new");
    // No temporary file was left behind by the failures.
    EXPECT_EQ(DirectoryNames(dir_), std::vector<std::string>{"BIG.INI"});
}

TEST_F(ProfileSave, AKillAtAnyMomentLeavesTheOldOrTheNewProfile) {
    const std::string a = Serialised(LargeProfile('a'));
    const std::string b = Serialised(LargeProfile('b'));
    WriteBytes(Host("CRASH.INI"), a);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, 40000);
    int sawA = 0, sawB = 0;
    for (int round = 0; round < 50; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const HINI h = PrfOpenProfile(0, "C:\\CRASH.INI");
            if (h == 0) ::_exit(1);
            for (;;) {
                WriteGeneration(h, 'b');
                platform::PrfSaveProfile(h);
                WriteGeneration(h, 'a');
                platform::PrfSaveProfile(h);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself in round " << round;
        const std::string now = ReadBytes(Host("CRASH.INI"));
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
        (now == a ? sawA : sawB)++;
    }
    RecordProperty("old", sawA);
    RecordProperty("new", sawB);
}

TEST_F(ProfileSave, TheFilesPermissionsStay) {
    WriteBytes(Host("MODE.INI"), Serialised(LargeProfile('m')));
    ::chmod(Host("MODE.INI").c_str(), 0640);
    const HINI h = PrfOpenProfile(0, "C:\\MODE.INI");
    PrfWriteProfileData(h, "A", "K", "v", 1);
    ASSERT_TRUE(PrfCloseProfile(h));
    struct stat st {};
    ASSERT_EQ(::stat(Host("MODE.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Tests whose result depends on who runs them; run as root, they run again
// as an ordinary user (tests/unprivileged.sh).
using ProfileSavePermissions = ProfileTest;

TEST_F(ProfileSavePermissions, AReadOnlyFileIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string old = Serialised(LargeProfile('r'));
    WriteBytes(Host("RO.INI"), old);
    ::chmod(Host("RO.INI").c_str(), 0444);
    const HINI h = PrfOpenProfile(0, "C:\\RO.INI");
    ASSERT_NE(h, 0);
    PrfWriteProfileData(h, "A", "K", "v", 1);
    EXPECT_FALSE(platform::PrfSaveProfile(h));
    EXPECT_EQ(platform::PrfLastError(), "Could not save C:\\RO.INI: Permission denied");
    EXPECT_EQ(ReadBytes(Host("RO.INI")), old);
}

}  // namespace
}  // namespace profile_test
