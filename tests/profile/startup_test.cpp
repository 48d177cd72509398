// The user and system profiles: where they are found, the starter desktop of
// a first start, refusal of a profile that is not one, and a layer that can
// start again after it was shut down.
#include <unistd.h>

#include <cstring>

#include "platform/profile/program_list.h"
#include "platform/profile/storage.h"
#include "profile_fixture.h"
#include "support/failure_words.h"

namespace profile_test {
namespace {

using platform::profile::LoadStatus;
using platform::profile::Profile;

using ProfileStartup = ProfileTest;

// Asks for names only: a null key lists the keys of app, and a null app as well lists the
// applications. The answer is a run of NUL-ended names closed by an empty one, so "A\0B\0\0" gives
// A and B. A failed query gives an empty vector, which a caller cannot tell from a profile without
// names.
std::vector<std::string> NameList(HINI h, const char* app) {
    std::vector<char> buffer(16384);
    ULONG size = static_cast<ULONG>(buffer.size());
    std::vector<std::string> names;
    if (!PrfQueryProfileData(h, app, nullptr, buffer.data(), &size)) return names;
    // Steps over each name and its NUL, and stops at the empty name that ends the list.
    for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) names.emplace_back(p);
    return names;
}

// Starts with no profile named and an empty place to put them, then compares two views: the files
// read straight from disk and the names the running layer gives through its handles.
TEST_F(ProfileStartup, AFreshDefaultLocationGetsTheStarterDesktop) {
    ScopedEnv user("USER_INI", nullptr);
    ScopedEnv system("SYSTEM_INI", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", Host("config").c_str());
    platform::Failure error;
    ASSERT_TRUE(platform::PrfStartup(error)) << error;

    // Both are on disk at once, as valid profiles.
    Profile userFile, systemFile;
    platform::profile::StorageFault reason;
    // Read from the host path with no save or shutdown in between, so the files can only come from
    // the start-up itself.
    ASSERT_EQ(platform::profile::LoadFile(Host("config/talvero/OS2.INI"), userFile, reason), LoadStatus::ok)
        << reason;
    ASSERT_EQ(platform::profile::LoadFile(Host("config/talvero/OS2SYS.INI"), systemFile, reason), LoadStatus::ok)
        << reason;

    const auto groups = platform::profile::Groups(userFile);
    ASSERT_GE(groups.size(), 3u);
    EXPECT_EQ(groups[0].title, "Main Group");
    const std::vector<std::string> apps = NameList(HINI_USERPROFILE, nullptr);
    for (const char* expected : {"PM_ProgramList000", "PM_Colors", "PM_National"})
        EXPECT_NE(std::find(apps.begin(), apps.end(), expected), apps.end()) << expected;
    for (const auto& g : groups) {
        SCOPED_TRACE(g.title);
        std::vector<platform::profile::ProgramEntry> programs;
        // Groups and programs are taken from the file on disk, while the lists of names come from
        // the layer in memory; both must describe the same desktop.
        ASSERT_TRUE(platform::profile::Programs(userFile, g.handle, programs));
        EXPECT_GE(programs.size(), 2u);
        EXPECT_GE(NameList(HINI_USERPROFILE, g.title.c_str()).size(), 1u);  // the group's own application
        for (const auto& p : programs) {
            const std::string_view block = platform::profile::Definition(userFile, p.handle);
            platform::profile::ProgramInfo info;
            // The reader returns how many bytes the stored lengths account for. It must be the
            // whole block, since a definition whose length disagrees with its value would not be
            // listed.
            ASSERT_EQ(platform::profile::ReadProgramDetails(block.data(), block.size(), &info), block.size());
            // rfind with position 0 matches only at the start, so this asks for a path on drive C:
            // and not for "C:\" somewhere inside it.
            EXPECT_EQ(info.executable.rfind("C:\\", 0), 0u) << info.executable;
        }
    }
    const std::vector<std::string> sys = NameList(HINI_SYSTEMPROFILE, nullptr);
    EXPECT_NE(std::find(sys.begin(), sys.end(), "PM_SPOOLER"), sys.end());
    // The list of groups belongs to the user profile alone; a copy here would mean that the two
    // starters were mixed.
    EXPECT_TRUE(NameList(HINI_SYSTEMPROFILE, "PM_ProgramList000").empty());
}

TEST_F(ProfileStartup, DefaultLocationsUnderXdgConfigHomeOrHome) {
    ScopedEnv user("USER_INI", nullptr);
    ScopedEnv system("SYSTEM_INI", "");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", Host("config").c_str());
        platform::Failure error;
        ASSERT_TRUE(platform::PrfStartup(error)) << error;
        EXPECT_TRUE(fs::is_regular_file(Host("config/talvero/OS2.INI")));
        EXPECT_TRUE(fs::is_regular_file(Host("config/talvero/OS2SYS.INI")));
        // The layer must be down before the next block starts it in another place.
        platform::PrfShutdown();
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", Host("home").c_str());
        // Only the home directory is made here; .config and talvero below it are left for the
        // start-up to create.
        fs::create_directory(Host("home"));
        platform::Failure error;
        ASSERT_TRUE(platform::PrfStartup(error)) << error;
        EXPECT_TRUE(fs::is_regular_file(Host("home/.config/talvero/OS2.INI")));
        // The desktop, once made, is the user's: a later start reads it as it is.
        PrfWriteProfileData(HINI_USERPROFILE, "PM_Colors", "Background", "0 0 0", 6);
        // The changed colour is still pending here. The shutdown saves it, and the second start
        // must load that file instead of laying the starter desktop over it.
        platform::PrfShutdown();
        ASSERT_TRUE(platform::PrfStartup(error)) << error;
        // The colour was stored as 6 bytes, five characters and their NUL, so the value read back
        // is already a C string and can be compared as one.
        char value[16];
        ULONG size = sizeof value;
        ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "PM_Colors", "Background", value, &size));
        EXPECT_STREQ(value, "0 0 0");
    }
}

// One bad profile of the two fails the whole start: the message gives the file and the cause, no
// handle works afterwards, and the bad file keeps its bytes.
TEST_F(ProfileStartup, AnInvalidUserProfileStopsTheStartAndStaysUntouched) {
    const std::string text = "[PM_Colors]\nBackground=1\n";
    WriteStarterProfiles();
    // Written after the starter files, so that it replaces the user profile and leaves the system
    // profile valid; the failure can then have one cause only.
    WriteBytes(Host("OS2.INI"), text);
    ScopedEnv user("USER_INI", Host("OS2.INI").c_str());
    ScopedEnv system("SYSTEM_INI", Host("OS2SYS.INI").c_str());
    platform::Failure error;
    EXPECT_FALSE(platform::PrfStartup(error));
    EXPECT_EQ(FailureText(error), Host("OS2.INI") + " is not a profile: it is a text file, not a binary profile");
    ULONG size = 10;
    char buffer[10];
    EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, nullptr, nullptr, buffer, &size));
    // A refused query also sets the size to 0, so a caller that ignores the result does not read
    // 10 bytes that were never filled.
    EXPECT_EQ(size, 0u);
    platform::PrfShutdown();
    EXPECT_EQ(ReadBytes(Host("OS2.INI")), text);

    // An invalid system profile alike, after a good user profile.
    WriteBytes(Host("GOOD.INI"), Serialised(Profile()));
    ScopedEnv user2("USER_INI", Host("GOOD.INI").c_str());
    // The length of 8 is given because the bytes contain NULs; taken as a C string, the text would
    // end after five bytes.
    WriteBytes(Host("OS2SYS.INI"), std::string("\xFF\xFF\xFF\xFF\x14\0\0\0", 8));
    EXPECT_FALSE(platform::PrfStartup(error));
    EXPECT_EQ(FailureText(error), Host("OS2SYS.INI") + " is not a profile: its header is truncated");
    // The user profile was good this time, yet its handle must not work: a start that fails at the
    // second file does not leave the first one open.
    EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, nullptr, nullptr, buffer, &size));

    // Mended, the layer starts again.
    WriteBytes(Host("OS2SYS.INI"), Serialised(platform::profile::StarterSystemProfile()));
    EXPECT_TRUE(platform::PrfStartup(error)) << error;
    // The failed queries left the size at 0, so the buffer's 10 bytes have to be announced again.
    size = sizeof buffer;
    EXPECT_TRUE(PrfQueryProfileData(HINI_SYSTEMPROFILE, "PM_SPOOLER", "QUEUE", buffer, &size));
}

// A file that USER_INI or SYSTEM_INI names must be there: a desktop made up
// in its place would be taken for the machine's.  Nothing is created.
TEST_F(ProfileStartup, ANamedProfileThatIsMissingStopsTheStartAndNothingIsMadeUp) {
    WriteStarterProfiles();
    fs::create_directory(Host("dir"));
    // The link's target is never made, so following the link ends at a missing file.
    fs::create_symlink(Host("GONE.INI"), Host("LINK.INI"));
    struct Case {
        const char* user;    // relative to the drive's root
        const char* system;
        const char* variable;  // the one the message names
        const char* missing;
    };
    // Each row spoils one name and keeps the other valid, so the variable in the message is
    // settled. The rows differ in what is missing: the file, its directory, the file in a
    // directory that exists, or the target of a link.
    const Case cases[] = {
        {"OS2.IN", "OS2SYS.INI", "USER_INI", "OS2.IN"},
        {"NOWHERE/OS2.INI", "OS2SYS.INI", "USER_INI", "NOWHERE/OS2.INI"},
        {"dir/OS2.INI", "OS2SYS.INI", "USER_INI", "dir/OS2.INI"},
        {"OS2.INI", "OS2SY.INI", "SYSTEM_INI", "OS2SY.INI"},
        {"LINK.INI", "OS2SYS.INI", "USER_INI", "LINK.INI"},  // a link to nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        ScopedEnv user("USER_INI", Host(c.user).c_str());
        ScopedEnv system("SYSTEM_INI", Host(c.system).c_str());
        platform::Failure error;
        EXPECT_FALSE(platform::PrfStartup(error));
        // For the first row this is "USER_INI names", the host path of OS2.IN, and "which does not
        // exist". For the link, the message gives the link's own name, not its target's.
        EXPECT_EQ(FailureText(error), std::string(c.variable) + " names " + Host(c.missing) + ", which does not exist");
        EXPECT_FALSE(fs::exists(Host(c.missing)));
        // A file created through the link would appear under the target's name.
        EXPECT_FALSE(fs::exists(Host("GONE.INI")));
        ULONG size = 0;
        EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, nullptr, nullptr, &size));
        // Called although the start failed, so that every row begins with the layer shut down.
        platform::PrfShutdown();
    }
    // Catches files of any name, such as a temporary one, which the checks for single names would
    // miss.
    EXPECT_TRUE(fs::is_empty(Host("dir")));

    // The default location that cannot be made is named too.
    WriteBytes(Host("plain"), "a file, not a directory");
    ScopedEnv user("USER_INI", nullptr);
    ScopedEnv system("SYSTEM_INI", nullptr);
    // The path runs through a regular file, so making the talvero directory below it fails with
    // "Not a directory".
    ScopedEnv xdg("XDG_CONFIG_HOME", Host("plain").c_str());
    platform::Failure error;
    EXPECT_FALSE(platform::PrfStartup(error));
    EXPECT_EQ(FailureText(error), "Could not create the directory " + Host("plain/talvero") + ": Not a directory");
}

// A start-up and an open that only read: no lock (a holder of the file does
// not stop them), every write refused, nothing saved or created.
TEST_F(ProfileStartup, ProfilesOnlyReadAreNeverWrittenAndTakeNoLock) {
    WriteStarterProfiles();
    const std::string user = ReadBytes(Host("OS2.INI"));
    ScopedEnv userEnv("USER_INI", Host("OS2.INI").c_str());
    ScopedEnv systemEnv("SYSTEM_INI", Host("OS2SYS.INI").c_str());
    Profile held;
    platform::profile::StorageFault reason;
    // Stays in scope to the end of the test, so the file is held during the start, the open and
    // the shutdown below.
    platform::profile::ProfileFile lock;  // another program's lock on the user profile
    ASSERT_EQ(platform::profile::LoadFile(Host("OS2.INI"), held, reason, &lock), LoadStatus::ok) << reason;
    platform::Failure error;
    platform::PrfStartupOptions readOnly;
    readOnly.readOnly = true;
    ASSERT_TRUE(platform::PrfStartup(error, readOnly)) << error;
    // Opens the same file that the user profile came from, so the loop below tries both ways of
    // getting a read-only handle.
    const HINI file = platform::PrfOpenHostProfile(Host("OS2.INI"), platform::HostOpen::readOnly);
    ASSERT_NE(file, 0) << talvero_test::LayerError();
    EXPECT_EQ(platform::PrfOpenHostProfile(Host("NONE.INI"), platform::HostOpen::readOnly), 0);
    EXPECT_FALSE(fs::exists(Host("NONE.INI")));
    for (const HINI h : {HINI_USERPROFILE, file}) {
        EXPECT_FALSE(PrfWriteProfileData(h, "A", "k", "v", 1));
        EXPECT_NE(talvero_test::LayerError().find("was opened for reading only"), std::string::npos)
            << talvero_test::LayerError();
        EXPECT_EQ(PrfCreateGroup(h, "New", 0), 0u);
        // An empty list is refused too: the handle decides, not whether there is anything to
        // change.
        EXPECT_FALSE(platform::PrfReplaceEntries(h, {}));
        EXPECT_FALSE(platform::PrfReplaceContent(h, platform::profile::Profile()));
        platform::PrfCopyShortfall shortfall;
        EXPECT_FALSE(platform::PrfCopyProfile(HINI_SYSTEMPROFILE, h, shortfall));
    }
    EXPECT_TRUE(PrfCloseProfile(file));
    // True because the refused writes left nothing pending; a change kept in memory would have to
    // be saved here.
    EXPECT_TRUE(platform::PrfSaveAll());
    platform::PrfShutdown();
    // Compared after the shutdown, which is the last moment at which a pending change would be
    // written.
    EXPECT_EQ(ReadBytes(Host("OS2.INI")), user);
    // Without the starter, an absent default location makes nothing.
    ScopedEnv noUser("USER_INI", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", Host("config").c_str());
    platform::PrfStartupOptions none;
    none.starter = false;
    none.advice = "name one";
    // SYSTEM_INI still names a valid file, so only the user profile is missing. The advice given
    // in the options ends the message after a semicolon.
    EXPECT_FALSE(platform::PrfStartup(error, none));
    EXPECT_EQ(FailureText(error), "There is no user profile at " + Host("config/talvero/OS2.INI") + "; name one");
    // Not even the directory may appear, although an ordinary start would create it.
    EXPECT_FALSE(fs::exists(Host("config")));
}

// Follows one profile through two handles: a write through either is seen by both, closing one
// leaves the other usable, and the shutdown saves what is pending and ends both.
TEST_F(ProfileStartup, ShutdownSavesAndTheUserProfileIsSharedWithAnOpen) {
    WriteStarterProfiles();
    ScopedEnv user("USER_INI", Host("OS2.INI").c_str());
    ScopedEnv system("SYSTEM_INI", Host("OS2SYS.INI").c_str());
    platform::Failure error;
    ASSERT_TRUE(platform::PrfStartup(error)) << error;
    const HINI same = PrfOpenProfile(0, "C:\\OS2.INI");
    ASSERT_NE(same, 0);
    EXPECT_TRUE(PrfWriteProfileData(same, "Written", "through", "open", 4));
    char buffer[8];
    ULONG size = sizeof buffer;
    ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Written", "through", buffer, &size));
    EXPECT_TRUE(PrfCloseProfile(same));
    // This write comes after the other handle was closed and is not saved by any call here, so it
    // reaches the disk only through the shutdown.
    EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Written", "later", "yes", 3));
    platform::PrfShutdown();
    // Handles of the last session are gone.
    EXPECT_FALSE(PrfWriteProfileData(HINI_USERPROFILE, "Written", "after", "no", 2));
    EXPECT_FALSE(PrfWriteProfileData(same, "Written", "after", "no", 2));
    Profile p;
    platform::profile::StorageFault reason;
    ASSERT_EQ(platform::profile::LoadFile(Host("OS2.INI"), p, reason), LoadStatus::ok);
    const auto app = p.FindApp("Written");
    ASSERT_GE(app, 0);
    // The two keys are "through" and "later"; a third would be "after", written with a handle that
    // had ended.
    EXPECT_EQ(p.KeyCount(static_cast<std::size_t>(app)), 2u);
}

// USER_INI and SYSTEM_INI naming one file, by the same name or through a
// link: both handles work on one profile in memory, so neither save writes
// over what was written through the other.
TEST_F(ProfileStartup, OneFileAsBothProfilesKeepsTheWritesOfEach) {
    ASSERT_EQ(::symlink(Host("OS2.INI").c_str(), Host("LINK.INI").c_str()), 0);
    for (const char* system : {"OS2.INI", "LINK.INI"}) {
        SCOPED_TRACE(system);
        // Starts each round from an empty profile; otherwise the second round could find the keys
        // that the first one left.
        WriteBytes(Host("OS2.INI"), Serialised(Profile()));
        ScopedEnv userEnv("USER_INI", Host("OS2.INI").c_str());
        ScopedEnv systemEnv("SYSTEM_INI", Host(system).c_str());
        platform::Failure error;
        ASSERT_TRUE(platform::PrfStartup(error)) << error;
        EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Both", "user", "u", 1));
        EXPECT_TRUE(PrfWriteProfileData(HINI_SYSTEMPROFILE, "Both", "system", "s", 1));
        platform::PrfShutdown();
        Profile p;
        platform::profile::StorageFault reason;
        ASSERT_EQ(platform::profile::LoadFile(Host("OS2.INI"), p, reason), LoadStatus::ok) << reason;
        const auto app = p.FindApp("Both");
        ASSERT_GE(app, 0);
        EXPECT_EQ(p.FindKey(static_cast<std::size_t>(app), "user"), 0);
        // Keys keep the order of writing, so "user" is 0 and "system" is 1. With two separate
        // copies in memory, the later save would leave a file with only one of them.
        EXPECT_EQ(p.FindKey(static_cast<std::size_t>(app), "system"), 1);
        // The save must replace the file behind the link; a rename onto the link's own name would
        // turn it into a second, separate profile.
        EXPECT_TRUE(fs::is_symlink(Host("LINK.INI")));
    }
}

}  // namespace
}  // namespace profile_test
