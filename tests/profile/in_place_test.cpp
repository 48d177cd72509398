// Profile files read in place, as a command reads its large files: the same
// profile as a read gives, changes kept in memory and never in the file, and
// a file that another program cuts short while it is held read as zeros
// rather than ending the process.
#include <fcntl.h>
#include <unistd.h>

#include "platform/profile/storage.h"
#include "profile_fixture.h"

namespace profile_test {
namespace {

using platform::profile::ByteBuffer;
using platform::profile::LoadFile;
using platform::profile::LoadStatus;
using platform::profile::Profile;
using platform::profile::StorageFault;

// About 1.5 MB, past the size from which files are read in place.
Profile BigProfile() {
    Profile p;
    for (int a = 0; a < 60; ++a) {
        for (int k = 0; k < 100; ++k)
            p.Write("Application" + std::to_string(a), "Key" + std::to_string(k), std::string(220, 'a' + a % 26));
    }
    return p;
}

class InPlace : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        platform::profile::ReadFilesInPlace(true);
    }
    void TearDown() override {
        platform::profile::ReadFilesInPlace(false);
        ProfileTest::TearDown();
    }
};

TEST_F(InPlace, TheProfileIsTheOneAReadGivesAndItsChangesStayInMemory) {
    const Profile big = BigProfile();
    const std::string bytes = Serialised(big);
    ASSERT_GT(bytes.size(), 1u << 20);
    WriteBytes(Host("BIG.INI"), bytes);
    Profile p;
    StorageFault reason;
    platform::profile::ProfileFile file;
    ASSERT_EQ(LoadFile(Host("BIG.INI"), p, reason, &file), LoadStatus::ok) << reason.detail;
    EXPECT_TRUE(p == big);
    EXPECT_TRUE(p.LaidOutAsSaved());
    p.Write("Application7", "Key7", "changed");
    p.Write("New", "key", std::string(5000, 'n'));
    EXPECT_EQ(p.Value(7, 7), "changed");
    EXPECT_EQ(ReadBytes(Host("BIG.INI")), bytes);
    EXPECT_EQ(platform::profile::SaveFile(Host("BIG.INI"), p, reason, &file), platform::profile::SaveStatus::ok);
    Profile stored;
    platform::profile::ReadFilesInPlace(false);
    ASSERT_EQ(LoadFile(Host("BIG.INI"), stored, reason), LoadStatus::ok) << reason.detail;
    EXPECT_TRUE(stored == p);

    // A damaged file is refused as when read.
    std::string damaged = bytes;
    damaged[20 + 12] = 'x';  // the first application's name length
    WriteBytes(Host("BAD.INI"), damaged);
    platform::profile::ReadFilesInPlace(true);
    EXPECT_EQ(LoadFile(Host("BAD.INI"), stored, reason), LoadStatus::notProfile);
}

TEST_F(InPlace, AFileCutShortWhileHeldReadsAsZerosAndIsCounted) {
    WriteBytes(Host("BIG.INI"), Serialised(BigProfile()));
    Profile p;
    StorageFault reason;
    ASSERT_EQ(LoadFile(Host("BIG.INI"), p, reason), LoadStatus::ok) << reason.detail;
    const unsigned long lostBefore = platform::profile::PagesLostInPlace();
    ASSERT_EQ(::truncate(Host("BIG.INI").c_str(), 0), 0);
    std::size_t zeros = 0;
    for (std::size_t a = 0; a < p.AppCount(); ++a) {
        for (std::size_t k = 0; k < p.KeyCount(a); ++k) zeros += p.Value(a, k).find_first_not_of('\0') == std::string::npos;
    }
    EXPECT_EQ(zeros, p.TotalKeys());
    EXPECT_GT(platform::profile::PagesLostInPlace(), lostBefore);
    // What the process holds of its own is not lost: changes move the
    // profile's bytes into its own memory.
    p.Write("Mine", "key", "mine");
    const auto mine = p.FindApp("Mine");
    ASSERT_GE(mine, 0);
    EXPECT_EQ(p.Value(static_cast<std::size_t>(mine), 0), "mine");
}

// Once another program cuts short a file read in place (its lost pages read
// as zeros) or writes into it, a profile may hold bytes that were never
// checked (this one read from it, or another copied from it): no save writes
// over a file, neither that one nor another (a restore's profile), and each
// keeps what it held.  Reads in place switched on anew (the next command)
// save again.
TEST_F(InPlace, NoSaveWritesOverAFileOnceAFileReadInPlaceIsChanged) {
    const Profile big = BigProfile();
    Profile other;
    other.Write("Other", "key", "value");
    const std::string otherBytes = Serialised(other);
    for (const talvero_test::OutsideChange& change : talvero_test::kOutsideChanges) {
        SCOPED_TRACE(change.what);
        WriteBytes(Host("BIG.INI"), Serialised(big));
        WriteBytes(Host("OTHER.INI"), otherBytes);
        StorageFault reason;
        {
            Profile p;
            platform::profile::ProfileFile file;
            ASSERT_EQ(LoadFile(Host("BIG.INI"), p, reason, &file), LoadStatus::ok) << reason.detail;
            ASSERT_TRUE(change.make(Host("BIG.INI")));
            const std::string changed = ReadBytes(Host("BIG.INI"));
            EXPECT_EQ(platform::profile::SaveFile(Host("OTHER.INI"), p, reason), platform::profile::SaveStatus::failed);
            EXPECT_TRUE(ReadBytes(Host("OTHER.INI")) == otherBytes);
            EXPECT_NE(platform::profile::SaveFile(Host("BIG.INI"), p, reason, &file), platform::profile::SaveStatus::ok);
            EXPECT_TRUE(ReadBytes(Host("BIG.INI")) == changed);
        }
        // Let go of, it is still told until the next command.
        EXPECT_EQ(platform::profile::SaveFile(Host("OTHER.INI"), big, reason), platform::profile::SaveStatus::failed);
        platform::profile::ReadFilesInPlace(true);
        EXPECT_EQ(platform::profile::SaveFile(Host("OTHER.INI"), big, reason), platform::profile::SaveStatus::ok);
        EXPECT_TRUE(ReadBytes(Host("OTHER.INI")) == Serialised(big));
    }
}

// A buffer lent by another owner is given back once, and its first growth
// moves its bytes into memory of its own.
TEST(LentBytes, AreGivenBackOnceAndMovedOutOnGrowth) {
    static int givenBack = 0;
    givenBack = 0;
    char lent[4] = {'a', 'b', 'c', 'd'};
    {
        ByteBuffer b = ByteBuffer::Lent(lent, 4, [](char*, std::size_t, std::uintptr_t) { ++givenBack; }, 0);
        ByteBuffer moved = std::move(b);
        moved.Append("ef", 2);
        EXPECT_EQ(givenBack, 1);
        EXPECT_FALSE(moved.IsLent());
        EXPECT_EQ(std::string(moved.data(), moved.size()), "abcdef");
    }
    EXPECT_EQ(givenBack, 1);
    {
        ByteBuffer b = ByteBuffer::Lent(lent, 4, [](char*, std::size_t, std::uintptr_t) { ++givenBack; }, 0);
    }
    EXPECT_EQ(givenBack, 2);
}

}  // namespace
}  // namespace profile_test
