// Changes to the user profile that could not be saved (its directory went
// away after a reload, say) are not lost without a word when the program
// ends: a last save is tried, and when it fails too the user is told before
// the program goes, and it ends with status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/prf.h"
#include "platform/profile/starter.h"
#include "platform/profile/storage.h"
#include "shell/shell.h"
#include "support/session.h"
#include "support/failure_words.h"

namespace {

using platform::VKey;

TEST(MainWindowEnd, UserProfileChangesThatCannotBeSavedAreReportedAtTheEnd) {
    talvero_test::HeadlessSession session(80, 25);
    const std::string dir = session.TempDir() + "/userdir";
    std::filesystem::create_directories(dir);
    platform::profile::Profile starter = platform::profile::StarterUserProfile();
    platform::profile::StorageFault reason;
    ASSERT_EQ(platform::profile::SaveFile(dir + "/OS2.INI", starter, reason), platform::profile::SaveStatus::ok)
        << reason;
    session.SetEnv("USER_INI", dir + "/OS2.INI");
    session.Start(TalveroMain);
    ASSERT_TRUE(session.Running());
    session.OnProgramThread([&] {
        PrfWriteProfileData(HINI_USERPROFILE, "Talvero", "Pending", "v", 2);
        std::filesystem::remove_all(dir);  // before the change reaches the disk
    });
    session.Alt('f');
    session.Char('x');
    ASSERT_TRUE(session.Running());
    EXPECT_TRUE(session.MessageBoxUp()) << session.Screen();
    EXPECT_TRUE(session.Shows("Could not save")) << session.Screen();
    EXPECT_TRUE(session.Shows("OS2.INI")) << session.Screen();
    session.Key(VKey::Enter);
    EXPECT_EQ(session.Wait(), 2);
}

// A user profile without unsaved changes ends without a word, as before.
TEST(MainWindowEnd, AUserProfileThatIsSavedEndsQuietly) {
    talvero_test::HeadlessSession session(80, 25);
    session.Start(TalveroMain);
    session.OnProgramThread([] { PrfWriteProfileData(HINI_USERPROFILE, "Talvero", "Saved", "v", 2); });
    session.Alt('f');
    session.Char('x');
    EXPECT_EQ(session.Wait(), 0) << session.Screen();
}

}  // namespace
