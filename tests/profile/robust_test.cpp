// Profiles and program groups against what outside hands give them: links
// that lead off drive C:, stored program blocks whose lengths lie.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/profile/program_list.h"
#include "platform/profile/storage.h"
#include "platform/program_records.h"
#include "profile_fixture.h"
#include "support/failure_words.h"

namespace profile_test {
namespace {

class Robust : public ProfileTest {};

TEST_F(Robust, AProfileBehindALinkOffTheDriveIsNeitherOpenedNorWritten) {
    char tmpl[] = "/tmp/talvero-outside-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string outside = tmpl;
    WriteBytes(outside + "/OLD.INI", "");
    ASSERT_EQ(::symlink(outside.c_str(), Host("away").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/OLD.INI").c_str(), Host("OLD.INI").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/NEW.INI").c_str(), Host("LINKED.INI").c_str()), 0);
    fs::create_directory(Host("in"));
    ASSERT_EQ(::symlink(Host("in").c_str(), Host("inside").c_str()), 0);
    // A sibling whose path starts with the drive's: /x/C2 beside drive C: at /x/C.
    const std::string sibling = dir_ + "2";
    ASSERT_TRUE(fs::create_directory(sibling));
    WriteBytes(sibling + "/OLD.INI", "");
    ASSERT_EQ(::symlink(sibling.c_str(), Host("twin").c_str()), 0);
    ASSERT_EQ(::symlink((sibling + "/OLD.INI").c_str(), Host("TWIN.INI").c_str()), 0);

    // Directory links and file links that lead off the drive.
    for (const char* path : {"C:\\away\\NEW.INI", "C:\\OLD.INI", "C:\\twin\\NEW.INI", "C:\\TWIN.INI"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(PrfOpenProfile(0, path), 0u);
        EXPECT_NE(talvero_test::LayerError().find("it leads outside drive C:"), std::string::npos)
            << talvero_test::LayerError();
    }
    EXPECT_FALSE(fs::exists(outside + "/NEW.INI"));
    EXPECT_EQ(ReadBytes(outside + "/OLD.INI"), "");
    EXPECT_FALSE(fs::exists(sibling + "/NEW.INI"));
    EXPECT_EQ(ReadBytes(sibling + "/OLD.INI"), "");
    // A link that stays on the drive is followed as before.
    const HINI in = PrfOpenProfile(0, "C:\\inside\\A.INI");
    EXPECT_NE(in, 0u);
    EXPECT_TRUE(fs::exists(Host("in/A.INI")));
    PrfCloseProfile(in);
    // A link to nothing yet: the file is made in its place, on the drive.
    const HINI linked = PrfOpenProfile(0, "C:\\LINKED.INI");
    EXPECT_NE(linked, 0u);
    PrfCloseProfile(linked);
    EXPECT_FALSE(fs::exists(outside + "/NEW.INI"));
    std::error_code ec;
    fs::remove_all(outside, ec);
    fs::remove_all(sibling, ec);
}

TEST_F(Robust, EveryNameOfAFileResolvesToTheSamePath) {
    // Plain paths are taken as they are once an open that refuses links finds
    // the file; links anywhere on the way, dots and absent files are resolved.
    const std::string real = fs::canonical(dir_).string();
    fs::create_directory(Host("in"));
    WriteBytes(Host("in/A.INI"), "");
    ASSERT_EQ(::symlink(Host("in").c_str(), Host("dirlink").c_str()), 0);
    ASSERT_EQ(::symlink(Host("in/A.INI").c_str(), Host("in/FILELINK.INI").c_str()), 0);
    ASSERT_EQ(::symlink(Host("in/NONE.INI").c_str(), Host("in/DANGLING.INI").c_str()), 0);
    const struct {
        std::string path;
        std::string canonical;
    } cases[] = {
        {real + "/in/A.INI", real + "/in/A.INI"},
        {Host("dirlink/A.INI"), real + "/in/A.INI"},
        {Host("in/FILELINK.INI"), real + "/in/A.INI"},
        {Host("in/../in/./A.INI"), real + "/in/A.INI"},
        {Host("in//A.INI"), real + "/in/A.INI"},
        {Host("dirlink/NEW.INI"), real + "/in/NEW.INI"},
        {real + "/in/NEW.INI", real + "/in/NEW.INI"},
        {Host("in/DANGLING.INI"), real + "/in/DANGLING.INI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string canonical;
        platform::profile::StorageFault reason;
        ASSERT_TRUE(platform::profile::CanonicalPath(c.path, canonical, reason)) << reason;
        EXPECT_EQ(canonical, c.canonical);
    }
}

TEST_F(Robust, AStoredProgramWhoseLengthLiesIsNotListed) {
    const HINI h = PrfOpenProfile(0, "C:\\LIES.INI");
    const HPROGRAM group = PrfCreateGroup(h, "G", 0);
    std::string block;
    ASSERT_TRUE(platform::profile::BuildProgramDetails({0, "Editor", "e.exe", "", "", ""}, block));
    const std::string app = platform::profile::GroupAppName(group);
    // The length says less than the value holds: the title would be listed,
    // but its definition could not be read.
    const std::string trailing = block + "junk";
    PrfWriteProfileData(h, app.c_str(), "900", trailing.data(), static_cast<ULONG>(trailing.size()));
    PrfWriteProfileData(h, app.c_str(), "901", block.data(), static_cast<ULONG>(block.size()));
    unsigned char buffer[256];
    ULONG count = 0;
    const ULONG bytes = PrfQueryProgramTitles(h, group, buffer, sizeof buffer, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(bytes, 16u + 7u);
    EXPECT_EQ(buffer[0] | buffer[1] << 8, 901);
    char definition[256];
    EXPECT_EQ(PrfQueryDefinition(h, 901, definition, sizeof definition), block.size());
    EXPECT_EQ(PrfQueryDefinition(h, 900, definition, sizeof definition), 0u);
    PrfCloseProfile(h);
}

// Two groups that give one handle to two programs: the definition is not
// guessed (the first group's program would be copied as the second's); the
// same program twice is still read.
TEST_F(Robust, AHandleThatTwoGroupsGiveToTwoProgramsIsNotGuessed) {
    const HINI h = PrfOpenProfile(0, "C:\\TWICE.INI");
    const HPROGRAM a = PrfCreateGroup(h, "A", 0);
    const HPROGRAM b = PrfCreateGroup(h, "B", 0);
    std::string editor, mail;
    ASSERT_TRUE(platform::profile::BuildProgramDetails({0, "Editor", "e.exe", "", "", ""}, editor));
    ASSERT_TRUE(platform::profile::BuildProgramDetails({0, "Mail", "m.exe", "", "", ""}, mail));
    const std::string appA = platform::profile::GroupAppName(a), appB = platform::profile::GroupAppName(b);
    PrfWriteProfileData(h, appA.c_str(), "50", editor.data(), static_cast<ULONG>(editor.size()));
    PrfWriteProfileData(h, appB.c_str(), "50", mail.data(), static_cast<ULONG>(mail.size()));
    PrfWriteProfileData(h, appA.c_str(), "60", mail.data(), static_cast<ULONG>(mail.size()));
    PrfWriteProfileData(h, appB.c_str(), "60", mail.data(), static_cast<ULONG>(mail.size()));
    char buffer[256];
    EXPECT_EQ(PrfQueryDefinition(h, 50, buffer, sizeof buffer), 0u);
    EXPECT_NE(talvero_test::LayerError().find("different programs"), std::string::npos)
        << talvero_test::LayerError();
    ASSERT_EQ(PrfQueryDefinition(h, 60, buffer, sizeof buffer), mail.size());
    EXPECT_EQ(std::string(buffer, mail.size()), mail);
    PrfCloseProfile(h);
}

// Group records whose handle is 0 or whose title fills its field without a
// NUL: the first cannot be used and says so, the second is read to its field's end.
TEST_F(Robust, GroupRecordsWithoutAHandleOrANulAreReadSafely) {
    const HINI h = PrfOpenProfile(0, "C:\\RECORDS.INI");
    std::string list(2 * kGroupRecordSize + 5, '\0');
    std::memcpy(&list[kGroupTitleOffset], "Nowhere", 7);
    list[kGroupRecordSize + kGroupHandleOffset] = 9;
    std::fill(list.begin() + kGroupRecordSize + kGroupTitleOffset, list.begin() + 2 * kGroupRecordSize, 'T');
    PrfWriteProfileData(h, "PM_ProgramList000", "ProgramEntry", list.data(), static_cast<ULONG>(list.size()));
    EXPECT_EQ(PrfCreateGroup(h, "Nowhere", 0), 0u);
    EXPECT_NE(talvero_test::LayerError().find("Nowhere"), std::string::npos) << talvero_test::LayerError();
    // The 61-byte title is longer than a new group's may be, and is no new group's.
    EXPECT_EQ(PrfCreateGroup(h, std::string(61, 'T').c_str(), 0), 0u);
    const HPROGRAM fresh = PrfCreateGroup(h, std::string(60, 'T').c_str(), 0);
    EXPECT_GT(fresh, 9u);
    unsigned char buffer[64];
    ULONG count = 7;
    EXPECT_EQ(PrfQueryProgramTitles(h, 0, buffer, sizeof buffer, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(PrfQueryProgramTitles(h, 12345, buffer, sizeof buffer, &count), 0u);
    EXPECT_EQ(PrfQueryDefinition(h, 0, buffer, sizeof buffer), 0u);
    PrfCloseProfile(h);
}

}  // namespace
}  // namespace profile_test
