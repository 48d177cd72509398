// Profiles changed, replaced, locked or left behind by others while they are
// open here: a save never writes over what another program put there, a
// second program is kept off a profile this one holds, and the temporary
// files of a killed process are cleaned up.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <climits>
#include <cstring>

#include "platform/profile/storage.h"
#include "profile/profile_fixture.h"
#include "support/save_hook.h"
#include "support/failure_words.h"

namespace {

using namespace profile_test;
using platform::profile::Profile;

std::string ProfileBytes(const std::string& app, const std::string& value) {
    Profile p;
    p.Write(app, "Key", value);
    return Serialised(p);
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A process id that no process has (any more).
pid_t DeadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

using Outside = ProfileTest;

// What another program may do to T.INI while it is open here with a change
// pending; the save that follows must leave its work alone and say so.
struct OutsideCase {
    const char* name;
    void (*act)(const std::string& path);
    const char* message;  // empty: the save goes ahead
    // Also seen when it lands between the save's last comparison and its
    // rename (all but a change that puts the old time stamp back).
    bool inTheLastMoment = true;
};

const OutsideCase kOutsideCases[] = {
    {"another profile", [](const std::string& path) { WriteBytes(path + ".new", ProfileBytes("Other", "x"));
                                                      fs::rename(path + ".new", path); },
     "C:\\T.INI was changed outside Talvero; nothing was written to it"},
    {"a text file", [](const std::string& path) { WriteBytes(path, "[Section]\nkey=value\n"); },
     "C:\\T.INI was changed outside Talvero; nothing was written to it"},
    {"deleted", [](const std::string& path) { fs::remove(path); },
     "C:\\T.INI was deleted outside Talvero; nothing was written, and it was not created again"},
    // The same size and the old time stamp put back: only the bytes tell.
    {"the same size, its time put back", [](const std::string& path) {
         struct stat st {};
         ::stat(path.c_str(), &st);
         std::string bytes = ReadBytes(path);
         bytes[bytes.size() - 1] ^= 1;  // the value, "1", its last byte
         WriteBytes(path, bytes);
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
     },
     "C:\\T.INI was changed outside Talvero; nothing was written to it", false},
    // The same size, rewritten in place at once: within the same tick of the
    // file system's clock as the save that wrote it, as a rule.
    {"the same size at once", [](const std::string& path) {
         std::string bytes = ReadBytes(path);
         bytes[bytes.size() - 1] ^= 1;
         const int fd = ::open(path.c_str(), O_WRONLY);
         (void)!::pwrite(fd, bytes.data(), bytes.size(), 0);
         ::close(fd);
     },
     "C:\\T.INI was changed outside Talvero; nothing was written to it"},
    // Touched, or its mode changed, but the same bytes: nothing is lost by the save.
    {"touched only", [](const std::string& path) {
         ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
         ::chmod(path.c_str(), 0640);
     },
     ""},
};

// Each change lands before the save, and again in the save's last moment:
// between its last comparison and the rename (through the save seam).
TEST_F(Outside, ASaveNeverWritesOverAnotherProgramsChange) {
    for (const bool lastMoment : {false, true})
    for (const OutsideCase& c : kOutsideCases) {
        if (lastMoment && !c.inTheLastMoment) continue;
        SCOPED_TRACE(std::string(c.name) + (lastMoment ? ", in the save's last moment" : ""));
        const std::string path = Host("T.INI");
        fs::remove(path);
        const HINI h = PrfOpenProfile(0, "C:\\T.INI");
        ASSERT_NE(h, 0);
        ASSERT_TRUE(PrfWriteProfileData(h, "Mine", "Key", "1", 1));
        ASSERT_TRUE(platform::PrfSaveProfile(h));
        ASSERT_TRUE(PrfWriteProfileData(h, "Mine", "Key", "2", 1));

        bool existed = false, acted = false;
        std::string theirs;
        const auto act = [&] {
            if (acted) return;
            acted = true;
            c.act(path);
            existed = fs::exists(path);
            theirs = existed ? ReadBytes(path) : "";
        };
        if (!lastMoment) act();
        talvero_test::ScopedSaveHook hook([&](talvero_test::SaveStep step, const std::string&) {
            if (step == talvero_test::SaveStep::rename) act();
            return 0;
        });
        if (*c.message) {
            EXPECT_FALSE(platform::PrfSaveProfile(h));
            EXPECT_EQ(talvero_test::LayerError(), c.message);
            EXPECT_EQ(fs::exists(path), existed);
            if (existed) {
                EXPECT_EQ(ReadBytes(path), theirs);
            }
            // The change stays pending, and is still not written.
            EXPECT_FALSE(PrfCloseProfile(h));
            EXPECT_EQ(fs::exists(path), existed);
            if (existed) {
                EXPECT_EQ(ReadBytes(path), theirs);
            }
            EXPECT_EQ(Names(dir_), existed ? std::vector<std::string>{"T.INI"} : std::vector<std::string>{});
            // Opened again, the file is read as the other program left it
            // (a text file is no profile, a deleted one is made anew).
            const HINI again = PrfOpenProfile(0, "C:\\T.INI");
            if (theirs.rfind("[Section]", 0) == 0) {
                EXPECT_EQ(again, 0u);
            } else {
                ASSERT_NE(again, 0u) << talvero_test::LayerError();
                char value[4] = {};
                ULONG size = sizeof value;
                PrfQueryProfileData(again, "Mine", "Key", value, &size);
                EXPECT_STRNE(value, "2") << "the pending change came back";
                EXPECT_TRUE(PrfCloseProfile(again));
            }
        } else {
            EXPECT_TRUE(platform::PrfSaveProfile(h)) << talvero_test::LayerError();
            EXPECT_NE(ReadBytes(path), theirs);
            EXPECT_TRUE(PrfCloseProfile(h));
        }
        platform::PrfShutdown();
    }
}

// Saved once and changed afterwards: the file that the last save wrote is
// the one that counts, and saves go on working while nobody else writes.
TEST_F(Outside, SavesGoOnWhileNobodyElseWrites) {
    const HINI h = PrfOpenProfile(0, "C:\\T.INI");
    for (char v = '0'; v < '5'; ++v) {
        ASSERT_TRUE(PrfWriteProfileData(h, "Mine", "Key", &v, 1));
        ASSERT_TRUE(platform::PrfSaveProfile(h)) << talvero_test::LayerError();
    }
    WriteBytes(Host("T.INI"), ProfileBytes("Other", "x"));
    ASSERT_TRUE(PrfWriteProfileData(h, "Mine", "Key", "9", 1));
    EXPECT_FALSE(platform::PrfSaveProfile(h));
    // Found changed, it is not even written aside again: the idle saves that
    // retry at every turn look first.
    int created = 0;
    talvero_test::ScopedSaveHook count([&](talvero_test::SaveStep step, const std::string&) {
        created += step == talvero_test::SaveStep::create ? 1 : 0;
        return 0;
    });
    EXPECT_FALSE(platform::PrfSaveAll());
    EXPECT_FALSE(platform::PrfSaveProfile(h));
    EXPECT_EQ(created, 0);
}

// The profile's lock: an open file description lock on the file, kept across
// the saves' renames, which another program (here: another description in
// this process) cannot take, and which goes with the last close.
TEST_F(Outside, AnOpenProfileIsLockedAcrossItsSaves) {
    auto lockedByOthers = [&] {
        const int fd = ::open(Host("T.INI").c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool locked = ::fcntl(fd, F_OFD_SETLK, &lock) != 0;
        ::close(fd);
        return locked;
    };
    const HINI h = PrfOpenProfile(0, "C:\\T.INI");
    ASSERT_NE(h, 0);
    EXPECT_TRUE(lockedByOthers());
    ASSERT_TRUE(PrfWriteProfileData(h, "Mine", "Key", "1", 1));
    ASSERT_TRUE(platform::PrfSaveProfile(h));
    EXPECT_TRUE(lockedByOthers()) << "the file that the save put in place is not locked";
    ASSERT_TRUE(PrfCloseProfile(h));
    EXPECT_FALSE(lockedByOthers());

    // Held by another: the open says which file is in use, and touches nothing.
    const std::string before = ReadBytes(Host("T.INI"));
    const int fd = ::open(Host("T.INI").c_str(), O_RDONLY);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    EXPECT_EQ(PrfOpenProfile(0, "C:\\T.INI"), 0u);
    EXPECT_EQ(talvero_test::LayerError(), "C:\\T.INI is in use by another program");
    EXPECT_EQ(ReadBytes(Host("T.INI")), before);
    ::close(fd);
    EXPECT_NE(PrfOpenProfile(0, "C:\\T.INI"), 0u);
}

// Temporary files of a process that is gone are removed when the profile is
// opened; those of a live process, of other files or of other patterns stay.
TEST_F(Outside, ATemporaryFileOfADeadProcessIsRemovedAtTheOpen) {
    const std::string dead = std::to_string(DeadPid());
    const std::string live = std::to_string(::getppid());
    const std::vector<std::string> kept = {"OTHER.INI.tmp-" + dead + "-0", "T.INI.tmp-" + live + "-3",
                                           "T.INI.tmp-" + dead, "T.INI.tmp-" + dead + "-1x", "T.INI.bak"};
    for (const std::string& name : kept) WriteBytes(Host(name), "x");
    WriteBytes(Host("T.INI.tmp-" + dead + "-0"), "half a profile");
    WriteBytes(Host("T.INI.tmp-" + dead + "-17"), "");
    WriteBytes(Host("T.INI"), ProfileBytes("A", "b"));

    ASSERT_NE(PrfOpenProfile(0, "C:\\T.INI"), 0u);
    std::vector<std::string> expected = kept;
    expected.push_back("T.INI");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir_), expected);
}

// A directory is not read again at an open while it is unchanged since a
// look that found no temporary file of the profile's pattern; a leftover
// made since, or one whose process was alive at the last look and is gone
// now, is still removed at the next open.
TEST_F(Outside, ALeftoverIsRemovedAtTheNextOpenAfterALookThatFoundNone) {
    WriteBytes(Host("T.INI"), ProfileBytes("A", "b"));
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    const std::string ofChild = "T.INI.tmp-" + std::to_string(child) + "-0";
    WriteBytes(Host(ofChild), "x");
    // Until the directory's times lie a tick of any clock back, no look is trusted.
    const auto waitTillOld = [this] {
        for (int i = 0; i < 100; ++i) {
            struct stat st {};
            if (::stat(dir_.c_str(), &st) != 0 || std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec) + 3 < ::time(nullptr))
                return;
            ::usleep(100'000);
        }
    };
    waitTillOld();
    HINI h = PrfOpenProfile(0, "C:\\T.INI");
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(PrfCloseProfile(h));
    EXPECT_TRUE(fs::exists(Host(ofChild))) << "a live process's temporary file was removed";

    // Its process ends; the directory is the same.
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    h = PrfOpenProfile(0, "C:\\T.INI");
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(PrfCloseProfile(h));
    EXPECT_FALSE(fs::exists(Host(ofChild)));

    // A leftover made after a look that found none.
    waitTillOld();
    for (int round = 0; round < 2; ++round) {
        h = PrfOpenProfile(0, "C:\\T.INI");
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(PrfCloseProfile(h));
    }
    const std::string leftover = "T.INI.tmp-" + std::to_string(DeadPid()) + "-0";
    WriteBytes(Host(leftover), "half a profile");
    h = PrfOpenProfile(0, "C:\\T.INI");
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(PrfCloseProfile(h));
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"T.INI"});
}

// A legal name of 244 characters: its temporary files fit NAME_MAX too, and
// its leftovers are found by the same cut name.
TEST_F(Outside, ALongFileNameSaves) {
    const std::string name = std::string(240, 'L') + ".INI";
    const std::string dead = std::to_string(DeadPid());
    const std::string leftover = platform::profile::TempFileName(Host(name), std::stoul(dead), 0);
    EXPECT_LE(fs::path(leftover).filename().string().size(), static_cast<std::size_t>(NAME_MAX));
    WriteBytes(leftover, "x");
    WriteBytes(Host(name), ProfileBytes("A", "b"));
    WriteBytes(Host("S.INI"), ProfileBytes("A", "b"));
    ScopedEnv user("USER_INI", Host(name).c_str());
    ScopedEnv system("SYSTEM_INI", Host("S.INI").c_str());
    platform::Failure error;
    ASSERT_TRUE(platform::PrfStartup(error)) << error;
    EXPECT_FALSE(fs::exists(leftover));
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "A", "K", "v", 1));
    EXPECT_TRUE(platform::PrfSaveProfile(HINI_USERPROFILE)) << talvero_test::LayerError();
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{name, "S.INI"}));
}

// A file that declares 4 GB but holds a few bytes (sparse) is refused unread,
// without taking memory for the size it declares.
TEST_F(Outside, ASparseFileOfFourGigabytesIsRefusedUnread) {
    std::string header = ProfileBytes("A", "b");
    const std::uint32_t declared = 0xFFFFFFFFu;
    std::memcpy(header.data() + 8, &declared, 4);
    WriteBytes(Host("SPARSE.INI"), header);
    ASSERT_EQ(::truncate(Host("SPARSE.INI").c_str(), declared), 0);
    EXPECT_EQ(PrfOpenProfile(0, "C:\\SPARSE.INI"), 0u);
    EXPECT_EQ(talvero_test::LayerError().rfind("C:\\SPARSE.INI is not a profile: it declares 4294967295 bytes", 0), 0u)
        << talvero_test::LayerError();
    EXPECT_EQ(fs::file_size(Host("SPARSE.INI")), declared);
}

// Files that Talvero did not write itself, as it meets them: one older than
// the clock's tick, whose times alone are trusted (no hash is kept), changed
// in place at the same size by another program, is not written over; one
// written just before it was opened (its bytes hashed), then only touched or
// given another mode, still saves.
TEST_F(Outside, FilesThatTalveroDidNotWriteAreJudgedByWhatChanged) {
    struct Case {
        const char* what;
        bool old;                              // its times lie far back when it is opened
        void (*act)(const std::string& path);  // what another program does meanwhile
        bool saves;
    };
    const Case cases[] = {
        {"old, rewritten in place at the same size", true,
         [](const std::string& path) {
             std::string bytes = ReadBytes(path);
             bytes[bytes.size() - 1] ^= 1;
             const int fd = ::open(path.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
             ::close(fd);
         },
         false},
        {"new, touched and given another mode", false,
         [](const std::string& path) {
             ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
             ::chmod(path.c_str(), 0640);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Host("T.INI");
        WriteBytes(path, ProfileBytes("Theirs", "1"));
        if (c.old) {
            const timespec hourAgo{std::time(nullptr) - 3600, 0};
            const timespec times[2] = {hourAgo, hourAgo};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        const HINI h = PrfOpenProfile(0, "C:\\T.INI");
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(PrfWriteProfileData(h, "Mine", "Key", "2", 1));
        c.act(path);
        const std::string theirs = ReadBytes(path);
        EXPECT_EQ(platform::PrfSaveProfile(h) != FALSE, c.saves);
        if (c.saves) {
            EXPECT_NE(ReadBytes(path).find("Mine"), std::string::npos);
        } else {
            EXPECT_EQ(ReadBytes(path), theirs);
        }
        platform::PrfShutdown();
    }
}

}  // namespace
