// CopyWholeProfile on its own: profile files in a temporary drive C:, the
// work area a block of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "jobs/backup.h"
#include "backup/profiles.h"
#include "common/appstate.h"
#include "platform/dos.h"
#include "platform/prf.h"
#include "support/failure_words.h"
#include "support/files.h"
#include "support/saved_bytes.h"

using namespace backup_test;
using platform::profile::Profile;

namespace {

// What the last copy of a test could not copy.
CopyShortfall lastCopy;

class CopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDriveRoot(dir_.Path());
        app = AppState{};
        app.workBase = app.workFree = work_;
        app.workRemaining = kWorkAreaSize;
    }
    void TearDown() override {
        app = AppState{};
        platform::PrfShutdown();
    }

    // A source profile file made of entries, opened.
    HINI Source(const Entries& entries, const char* name = "C:\\SOURCE.INI") {
        const HINI h = PrfOpenProfile(0, name);
        EXPECT_NE(h, 0) << talvero_test::LayerError();
        EXPECT_TRUE(WriteEntries(h, entries));
        return h;
    }
    // Copies source into a fresh target and returns what the target holds.
    Entries CopyInto(HINI source, const char* target = "C:\\TARGET.INI") {
        const HINI h = PrfOpenProfile(0, target);
        EXPECT_NE(h, 0) << talvero_test::LayerError();
        lastCopy = CopyWholeProfile(source, h);
        EXPECT_TRUE(PrfCloseProfile(h)) << talvero_test::LayerError();
        return ReadProfileFile(target);
    }
    std::string Host(const char* name) const { return dir_.Path() + "/" + name; }

    TempDir dir_;
    BYTE work_[kWorkAreaSize] = {};
};

Entries Mixed() {
    return {
        {"PM_Colors", "Background", "255 255 255"},
        {"PM_Colors", "Empty", ""},
        {"PM_Colors", "Binary", std::string("\0\1\2\0\xff", 5)},
        {"Second app", "Key", std::string("value\0", 6)},
        {"Z last", "A", "1"},
        {"Z last", "B", "2"},
    };
}

// The copy is the source's applications and keys, keyless ones too, in its
// order, and its file holds what a save of the source writes, to the byte:
// a source in the layout a save writes is copied as its file is (the kernel
// copies it), one in another layout as a save lays it out.
TEST_F(CopyTest, TheTargetIsByteForByteWhatTheSourceSaves) {
    Profile built;
    built.Write("First", "One", "1");
    built.AddApp("No keys");
    built.Write("Last", "Two", std::string("2\0", 2));
    built.Write("Last", "Three", "");
    const std::string saved = talvero_test::SavedBytes(built);
    std::string unusual = saved;
    unusual[platform::profile::kHeaderSize + platform::profile::app_record::kReserved] = 1;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"as a save lays it out", saved}, {"with a reserved field set", unusual}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        talvero_test::WriteBytes(Host("BUILT.INI"), c.bytes);
        const HINI source = PrfOpenProfile(0, "C:\\BUILT.INI");
        ASSERT_NE(source, 0) << talvero_test::LayerError();
        ASSERT_EQ(AppNames(source), (std::vector<std::string>{"First", "No keys", "Last"}));
        const HINI target = platform::PrfOpenCopyTarget(0, "C:\\TARGET.INI");
        ASSERT_NE(target, 0) << talvero_test::LayerError();
        lastCopy = CopyWholeProfile(source, target);
        EXPECT_EQ(lastCopy.missed, 0u) << CopyShortfallText(lastCopy);
        EXPECT_TRUE(PrfCloseProfile(target)) << talvero_test::LayerError();
        PrfCloseProfile(source);
        EXPECT_EQ(talvero_test::ReadBytes(Host("TARGET.INI")), saved);
    }

    const HINI mixed = Source(Mixed(), "C:\\MIXED.INI");
    EXPECT_EQ(CopyInto(mixed, "C:\\MIXED2.INI"), Mixed());
    PrfCloseProfile(mixed);

    // An empty source is nothing to copy, not a failure.
    const HINI empty = Source({}, "C:\\EMPTY.INI");
    EXPECT_TRUE(CopyInto(empty, "C:\\EMPTY2.INI").empty());
    EXPECT_EQ(lastCopy.missed, 0u) << CopyShortfallText(lastCopy);
    PrfCloseProfile(empty);
}

// What a target held before is gone: an earlier backup of another desktop
// leaves none of its applications, keys or values behind.
TEST_F(CopyTest, AnExistingTargetIsReplaced) {
    const HINI pre = PrfOpenProfile(0, "C:\\TARGET.INI");
    ASSERT_TRUE(WriteEntries(pre, {{"Own", "Kept", "yes"}, {"PM_Colors", "Background", "old"},
                                   {"PM_Group:7", "Backup Files", "other desktop"}}));
    PrfCloseProfile(pre);
    const HINI source = Source(Mixed());
    EXPECT_EQ(CopyInto(source), Mixed());
    PrfCloseProfile(source);
}

// Lists and values larger than their rooms in the work area, and application
// lists that end just before, at and just after the block's end, where the
// key and value rooms shrink to nothing.
TEST_F(CopyTest, CopiesWhatDoesNotFitItsRoomWhole) {
    struct Case {
        const char* what;
        std::size_t appListBytes;  // about, with the terminators
        std::size_t keysInFirst;
        std::size_t valueBytes;
    };
    const Case cases[] = {
        {"60 KB value", 40, 3, 60 * 1024},
        {"value filling the block", 40, 1, 16384},
        {"key list over 16 KB", 40, 700, 8},
        {"application list over 16 KB", 17500, 2, 100},
        {"application list just below the block", 16370, 2, 100},
        {"application list at the block's end", 16383, 2, 100},
        {"application list at the block's end exactly", 16384, 2, 100},
        {"application list one past the block", 16385, 2, 100},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entries entries;
        for (std::size_t k = 0; k < c.keysInFirst; ++k) {
            char key[48];
            std::snprintf(key, sizeof key, "Key number %05zu of many", k);
            entries.push_back({"First application", key, Bytes(k == 0 ? c.valueBytes : 5, unsigned(k))});
        }
        // Fill the application list to about the wanted size: names of 40
        // characters, the last one taking what is left.
        std::size_t used = sizeof "First application";
        for (int i = 0; used < c.appListBytes; ++i) {
            const std::size_t left = c.appListBytes - used;
            char name[64];
            std::snprintf(name, sizeof name, "A%05d-", i);
            std::string appName = name;
            appName.resize(std::max(appName.size(), left >= 41 + 21 ? 40 : left - 1), 'x');
            entries.push_back({appName, "K", Bytes(3, unsigned(i))});
            used += appName.size() + 1;
        }
        char sourceName[32], targetName[32];
        std::snprintf(sourceName, sizeof sourceName, "C:\\S%d.INI", round);
        std::snprintf(targetName, sizeof targetName, "C:\\T%d.INI", round++);
        const HINI source = Source(entries, sourceName);
        EXPECT_EQ(CopyInto(source, targetName), entries);
        EXPECT_EQ(lastCopy.missed, 0u) << CopyShortfallText(lastCopy);
        PrfCloseProfile(source);
        EXPECT_EQ(app.workFree, app.workBase);
        EXPECT_EQ(app.workRemaining, kWorkAreaSize);
    }
}

// The copy runs on the worker's thread and leaves the work area to the main
// thread: what was reserved stays reserved (dialog 103 gives it all back
// once the worker has ended, tests/backup/dialog_test.cpp).
TEST_F(CopyTest, LeavesTheWorkAreaAsItWas) {
    app.workFree = app.workBase + 1000;
    app.workRemaining = kWorkAreaSize - 1000;
    const HINI source = Source(Mixed());
    EXPECT_EQ(CopyInto(source), Mixed());
    EXPECT_EQ(app.workFree, app.workBase + 1000);
    EXPECT_EQ(app.workRemaining, kWorkAreaSize - 1000);
    PrfCloseProfile(source);
}

TEST_F(CopyTest, WithoutAWorkAreaEverythingGoesThroughBuffers) {
    app.workBase = app.workFree = nullptr;
    app.workRemaining = 0;
    const HINI source = Source(Mixed());
    EXPECT_EQ(CopyInto(source), Mixed());
    EXPECT_EQ(lastCopy.missed, 0u);
    PrfCloseProfile(source);
}

TEST_F(CopyTest, FailingApplicationListCopiesNothingAndSaysSo) {
    const HINI notOpen = 0x5A5A;
    const HINI target = PrfOpenProfile(0, "C:\\TARGET.INI");
    ASSERT_NE(target, 0);
    ASSERT_TRUE(WriteEntries(target, {{"Own", "Kept", "yes"}}));
    lastCopy = CopyWholeProfile(notOpen, target);
    EXPECT_GE(lastCopy.missed, 1u);
    EXPECT_NE(CopyShortfallText(lastCopy).find("applications"), std::string::npos)
        << CopyShortfallText(lastCopy);
    EXPECT_EQ(ReadProfile(target), (Entries{{"Own", "Kept", "yes"}}));
    EXPECT_TRUE(PrfCloseProfile(target));
    EXPECT_EQ(app.workFree, app.workBase);
}

TEST_F(CopyTest, NoTargetWritesNothingAnywhere) {
    const HINI source = Source(Mixed());
    app.workFree = app.workBase + 10;
    app.workRemaining = kWorkAreaSize - 10;
    lastCopy = CopyWholeProfile(source, 0);
    EXPECT_EQ(ReadProfile(source), Mixed());
    EXPECT_EQ(app.workFree, app.workBase + 10);
    EXPECT_EQ(app.workRemaining, kWorkAreaSize - 10);
    PrfCloseProfile(source);
}

}  // namespace
