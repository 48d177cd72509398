// A save that fails at any of its steps (through the test seam) leaves the old
// file whole, no temporary file behind, and the change pending; a host error
// while the file is compared with the one read is told as that error.
#include <gtest/gtest.h>

#include <cerrno>

#include "profile/profile_fixture.h"
#include "support/save_hook.h"
#include "support/failure_words.h"

namespace {

namespace fs = std::filesystem;
using profile_test::ReadBytes;
using talvero_test::SaveStep;

class SaveSteps : public profile_test::ProfileTest, public ::testing::WithParamInterface<SaveStep> {};

TEST_P(SaveSteps, AFailureKeepsTheOldFileAndTheChange) {
    const HINI h = PrfOpenProfile(0, "C:\\T.INI");
    ASSERT_NE(h, 0);
    ASSERT_TRUE(PrfWriteProfileData(h, "App", "Key", "old", 3));
    ASSERT_TRUE(platform::PrfSaveProfile(h));
    const std::string before = ReadBytes(dir_ + "/T.INI");

    ASSERT_TRUE(PrfWriteProfileData(h, "App", "Key", "new", 3));
    {
        const SaveStep failing = GetParam();
        talvero_test::ScopedSaveHook hook(
            [failing](SaveStep step, const std::string&) { return step == failing ? EIO : 0; });
        EXPECT_FALSE(platform::PrfSaveProfile(h));
        EXPECT_EQ(talvero_test::LayerError(), "Could not save C:\\T.INI: Input/output error");
    }
    EXPECT_EQ(ReadBytes(dir_ + "/T.INI"), before);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 1u) << "a temporary file was left";

    EXPECT_TRUE(platform::PrfSaveProfile(h)) << "the change stayed pending";
    EXPECT_NE(ReadBytes(dir_ + "/T.INI"), before);
}

INSTANTIATE_TEST_SUITE_P(EachStep, SaveSteps,
                         ::testing::Values(SaveStep::create, SaveStep::write, SaveStep::fsync,
                                           SaveStep::compare, SaveStep::rename));

}  // namespace
