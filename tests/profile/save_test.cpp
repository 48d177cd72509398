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
#include "support/save_hook.h"
#include "support/failure_words.h"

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
using talvero_test::SaveStep;

// The value of App/Key in the profile file at a host path ("" when none).
std::string StoredValue(const std::string& hostPath) {
    Profile p;
    platform::profile::StorageFault reason;
    if (platform::profile::LoadFile(hostPath, p, reason) != platform::profile::LoadStatus::ok) return "";
    const auto app = p.FindApp("App");
    const auto key = app < 0 ? -1 : p.FindKey(static_cast<std::size_t>(app), "Key");
    return key < 0 ? "" : std::string(p.Value(static_cast<std::size_t>(app), static_cast<std::size_t>(key)));
}

// C:\NAME holding App/Key = "old" on disk and "new" in memory, not yet saved.
HINI OpenWithAPendingChange(const std::string& name) {
    const HINI h = PrfOpenProfile(0, ("C:\\" + name).c_str());
    EXPECT_NE(h, 0) << talvero_test::LayerError();
    EXPECT_TRUE(PrfWriteProfileData(h, "App", "Key", "old", 3));
    EXPECT_TRUE(platform::PrfSaveProfile(h));
    EXPECT_TRUE(PrfWriteProfileData(h, "App", "Key", "new", 3));
    return h;
}

// Swaps the descriptor through which the save writes the temporary file of
// the profile at hostPath for a pipe's, on which fsync fails (EINVAL): the
// save's own check of the flush is then what meets the failure.
bool BreakTheFlush(const std::string& hostPath) {
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (ec || target.rfind(hostPath + ".tmp-", 0) != 0) continue;
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return false;
        const bool swapped = ::dup2(pipeEnds[0], std::stoi(e.path().filename().string())) >= 0;
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return swapped;
    }
    return false;
}

// A profile larger than the window a save lays the file out in (1 MB) is
// written in pieces: the file is the whole profile, and the save remembers
// the file it wrote, so that saves after it do not take it for a file changed
// outside.
TEST_F(ProfileSave, AProfileLargerThanTheSaveWindowIsWrittenWholeAndSavedAgain) {
    const HINI h = PrfOpenProfile(0, "C:\\BIG.INI");
    ASSERT_NE(h, 0) << talvero_test::LayerError();
    const std::string more(300, 'm');
    for (char mark : {'a', 'b', 'c'}) {
        WriteGeneration(h, mark);  // about 1 MB, and 1.2 MB more
        for (int i = 0; i < 4000; ++i)
            PrfWriteProfileData(h, "More", std::to_string(i).c_str(), more.data(), static_cast<ULONG>(more.size()));
        EXPECT_TRUE(platform::PrfSaveProfile(h)) << talvero_test::LayerError();
    }
    Profile expected = LargeProfile('c');
    for (int i = 0; i < 4000; ++i) expected.Write("More", std::to_string(i), more);
    ASSERT_GT(expected.SerialisedSize(), 2u << 20);
    Profile stored;
    platform::profile::StorageFault reason;
    ASSERT_EQ(platform::profile::LoadFile(dir_ + "/BIG.INI", stored, reason), platform::profile::LoadStatus::ok);
    EXPECT_TRUE(stored == expected);
    EXPECT_TRUE(PrfCloseProfile(h)) << talvero_test::LayerError();
}

// A save whose new file is written but whose flush fails: reported, the old
// file whole, no temporary file left, and the change still pending (the next
// save tries again and fails alike while the cause lasts).
TEST_F(ProfileSave, AFailingFlushIsReportedAndTheChangeStays) {
    const HINI h = OpenWithAPendingChange("FLUSH.INI");
    int broken = 0;
    {
        talvero_test::ScopedSaveHook hook([&](SaveStep step, const std::string& path) {
            if (step == SaveStep::fsync && BreakTheFlush(path)) ++broken;
            return 0;
        });
        EXPECT_FALSE(platform::PrfSaveProfile(h));
        EXPECT_EQ(talvero_test::LayerError(), "Could not save C:\\FLUSH.INI: Invalid argument");
        EXPECT_FALSE(platform::PrfSaveAll());
    }
    EXPECT_EQ(broken, 2);
    EXPECT_EQ(StoredValue(Host("FLUSH.INI")), "old");
    EXPECT_EQ(DirectoryNames(dir_), std::vector<std::string>{"FLUSH.INI"});
    EXPECT_TRUE(platform::PrfSaveAll());
    EXPECT_EQ(StoredValue(Host("FLUSH.INI")), "new");
}

// A save of all profiles saves every one it can and names the first that
// failed, not the last: here the second of three was replaced by a directory
// and the third's flush fails.
TEST_F(ProfileSave, ASaveOfAllNamesItsFirstFailure) {
    const HINI first = OpenWithAPendingChange("ONE.INI");
    const HINI second = OpenWithAPendingChange("TWO.INI");
    const HINI third = OpenWithAPendingChange("THREE.INI");
    fs::remove(Host("TWO.INI"));
    fs::create_directory(Host("TWO.INI"));
    {
        talvero_test::ScopedSaveHook hook([&](SaveStep step, const std::string& path) {
            if (step == SaveStep::fsync && path == Host("THREE.INI")) BreakTheFlush(path);
            return 0;
        });
        EXPECT_FALSE(platform::PrfSaveProfile(third));
        EXPECT_EQ(talvero_test::LayerError(), "Could not save C:\\THREE.INI: Invalid argument");
        EXPECT_FALSE(platform::PrfSaveAll());
        EXPECT_EQ(talvero_test::LayerError(), "C:\\TWO.INI was changed outside Talvero; nothing was written to it");
    }
    EXPECT_EQ(StoredValue(Host("ONE.INI")), "new");
    EXPECT_EQ(StoredValue(Host("THREE.INI")), "old");
    EXPECT_TRUE(fs::is_empty(Host("TWO.INI")));
    for (const HINI h : {first, second, third}) PrfCloseProfile(h);
}

// The same when the rename over the old file fails: its name now names a
// directory.
TEST_F(ProfileSave, ARenameOntoADirectoryIsReportedAndTheChangeStays) {
    const HINI h = OpenWithAPendingChange("GONE.INI");
    fs::remove(Host("GONE.INI"));
    fs::create_directory(Host("GONE.INI"));
    EXPECT_FALSE(platform::PrfSaveProfile(h));
    // A directory in the file's place is another program's doing: nothing is written over it.
    EXPECT_EQ(talvero_test::LayerError(), "C:\\GONE.INI was changed outside Talvero; nothing was written to it");
    EXPECT_FALSE(platform::PrfSaveAll());
    EXPECT_EQ(DirectoryNames(dir_), std::vector<std::string>{"GONE.INI"});
    EXPECT_TRUE(fs::is_empty(Host("GONE.INI")));
}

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
        if (talvero_test::LayerError() != "Could not save C:\\BIG.INI: File too large") ::_exit(12);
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
    platform::profile::StorageFault reason;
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

// The mode stays, and so does the owner where the saver may give it (root
// saving another user's profile).
TEST_F(ProfileSave, TheFilesPermissionsStay) {
    WriteBytes(Host("MODE.INI"), Serialised(LargeProfile('m')));
    ::chmod(Host("MODE.INI").c_str(), 0640);
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid();
    if (root) {
        ASSERT_EQ(::chown(Host("MODE.INI").c_str(), owner, 65534), 0);
    }
    const HINI h = PrfOpenProfile(0, "C:\\MODE.INI");
    PrfWriteProfileData(h, "A", "K", "v", 1);
    ASSERT_TRUE(PrfCloseProfile(h));
    struct stat st {};
    ASSERT_EQ(::stat(Host("MODE.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, owner);
}

// The new file is in place but its directory could not be flushed: told (the
// rename may not survive a power cut), and not written again behind that.
TEST_F(ProfileSave, ADirectoryThatCannotBeFlushedIsTold) {
    const HINI h = OpenWithAPendingChange("DIR.INI");
    int saves = 0;
    {
        talvero_test::ScopedSaveHook hook([&](SaveStep step, const std::string&) {
            saves += step == SaveStep::create ? 1 : 0;
            return step == SaveStep::syncDirectory ? EIO : 0;
        });
        EXPECT_FALSE(platform::PrfSaveProfile(h));
        EXPECT_EQ(talvero_test::LayerError(), "C:\\DIR.INI was written, but its directory could not be flushed "
                                            "(Input/output error); it may not survive a power cut");
        EXPECT_TRUE(platform::PrfSaveAll());
    }
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(StoredValue(Host("DIR.INI")), "new");
    EXPECT_EQ(DirectoryNames(dir_), std::vector<std::string>{"DIR.INI"});
}

// Tests whose result depends on who runs them; run as root, they run again
// as an ordinary user (tests/unprivileged.sh).
using ProfileSavePermissions = ProfileTest;

// The mode decides, for root too (a rescue console's usual user), although
// root could write the file and the directory would allow the rename.
TEST_F(ProfileSavePermissions, AReadOnlyFileIsNotReplaced) {
    const std::string old = Serialised(LargeProfile('r'));
    WriteBytes(Host("RO.INI"), old);
    ::chmod(Host("RO.INI").c_str(), 0444);
    const HINI h = PrfOpenProfile(0, "C:\\RO.INI");
    ASSERT_NE(h, 0);
    PrfWriteProfileData(h, "A", "K", "v", 1);
    EXPECT_FALSE(platform::PrfSaveProfile(h));
    EXPECT_EQ(talvero_test::LayerError(), "Could not save C:\\RO.INI: the file is read-only");
    EXPECT_EQ(ReadBytes(Host("RO.INI")), old);
}

// The rename fails because the profile's directory became read-only once the
// new file was written: reported, and the change pending.  The temporary file
// cannot be removed from a read-only directory; the next save that can write
// there removes it.
TEST_F(ProfileSavePermissions, ADirectoryMadeReadOnlyBeforeTheRenameFailsTheSave) {
    if (::geteuid() == 0) GTEST_SKIP() << "a read-only directory does not stop root";
    fs::create_directory(Host("SUB"));
    const HINI h = OpenWithAPendingChange("SUB\\RO.INI");
    {
        talvero_test::ScopedSaveHook hook([&](SaveStep step, const std::string&) {
            if (step == SaveStep::rename) ::chmod(Host("SUB").c_str(), 0555);
            return 0;
        });
        EXPECT_FALSE(platform::PrfSaveProfile(h));
        EXPECT_EQ(talvero_test::LayerError(), "Could not save C:\\SUB\\RO.INI: Permission denied");
        EXPECT_FALSE(platform::PrfSaveAll());
    }
    EXPECT_EQ(StoredValue(Host("SUB/RO.INI")), "old");
    ::chmod(Host("SUB").c_str(), 0755);
    EXPECT_TRUE(platform::PrfSaveAll());
    EXPECT_EQ(StoredValue(Host("SUB/RO.INI")), "new");
    EXPECT_EQ(DirectoryNames(Host("SUB")), std::vector<std::string>{"RO.INI"});
}

}  // namespace
}  // namespace profile_test
