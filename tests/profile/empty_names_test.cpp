// Empty application and key names: files that hold them are sound profiles,
// read alike by the quick and the careful reader, written back byte for byte,
// listed whole by PrfQueryEntries and kept across a save.  What is really
// broken around them is still refused.
#include "platform/profile/storage.h"
#include "profile_fixture.h"
#include "support/profile_bytes.h"
#include "support/failure_words.h"

namespace profile_test {
namespace {

using platform::PrfEntry;
using platform::profile::ByteBuffer;
using platform::profile::Profile;
using talvero_test::FixtureApp;
using talvero_test::LaidOut;

std::vector<PrfEntry> EntriesOf(const std::vector<FixtureApp>& apps) {
    std::vector<PrfEntry> entries;
    for (const FixtureApp& a : apps) {
        if (a.keys.empty()) entries.push_back({a.name, {}, {}, false});
        for (const auto& k : a.keys) entries.push_back({a.name, k.name, k.value, true});
    }
    return entries;
}

struct Fixture {
    const char* what;
    std::vector<FixtureApp> apps;
};
const Fixture kFixtures[] = {
    {"empty key name", talvero_test::EmptyKeyNameApps()},
    {"empty application name", talvero_test::EmptyAppNameApps()},
};

TEST(EmptyNames, BothReadersAcceptThemAndTheWriterGivesTheSameBytes) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.what);
        const std::string bytes = LaidOut(f.apps);
        Profile quick, careful;
        std::string fault;
        ASSERT_TRUE(ParseBytes(bytes, quick, fault)) << fault;
        ASSERT_TRUE(Profile::ParseCarefully(ByteBuffer(bytes.data(), bytes.size()), careful, fault)) << fault;
        EXPECT_TRUE(quick == careful);
        ASSERT_EQ(quick.AppCount(), f.apps.size());
        for (std::size_t a = 0; a < f.apps.size(); ++a) {
            EXPECT_EQ(quick.AppName(a), f.apps[a].name);
            ASSERT_EQ(quick.KeyCount(a), f.apps[a].keys.size());
            for (std::size_t k = 0; k < f.apps[a].keys.size(); ++k) {
                EXPECT_EQ(quick.KeyName(a, k), f.apps[a].keys[k].name);
                EXPECT_EQ(quick.Value(a, k), f.apps[a].keys[k].value);
            }
        }
        EXPECT_EQ(quick.SerialisedSize(), bytes.size());
        EXPECT_EQ(Serialised(quick), bytes);
    }
    // The empty names are found like any other.
    Profile p;
    std::string fault;
    ASSERT_TRUE(ParseBytes(LaidOut(talvero_test::EmptyAppNameApps()), p, fault)) << fault;
    EXPECT_EQ(p.FindApp(""), 1);
    ASSERT_TRUE(ParseBytes(LaidOut(talvero_test::EmptyKeyNameApps()), p, fault)) << fault;
    EXPECT_EQ(p.FindKey(1, ""), 1);
}

// Empty names may be there, but not twice, and the rest of the checks stand.
TEST(EmptyNames, WhatIsBrokenAroundThemIsStillRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    };
    const std::string emptyKey = LaidOut({{"App", {{"", "1"}}}});
    std::string noNul = emptyKey;  // the key name's length 0: not even its NUL
    noNul[20 + 20 + 4 + 8] = noNul[20 + 20 + 4 + 10] = 0;
    std::string lengthsDisagree = emptyKey;
    lengthsDisagree[20 + 20 + 4 + 10] = 2;
    const Case cases[] = {
        {"two empty key names", LaidOut({{"App", {{"", "1"}, {"", "2"}}}}),
         "an application has two keys of the same name"},
        {"two empty application names", LaidOut({{"", {{"a", "1"}}}, {"", {{"b", "2"}}}}),
         "two applications have the same name"},
        {"a name of length 0", noNul, "a key name lacks its NUL"},
        {"lengths that disagree", lengthsDisagree, "the two lengths of a key name disagree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile quick, careful;
        std::string fault, carefulFault;
        EXPECT_FALSE(ParseBytes(c.bytes, quick, fault));
        EXPECT_EQ(fault, c.fault);
        EXPECT_FALSE(Profile::ParseCarefully(ByteBuffer(c.bytes.data(), c.bytes.size()), careful, carefulFault));
        EXPECT_EQ(carefulFault, c.fault);
    }
}

class EmptyNamesOpened : public ProfileTest {};

// Through the profile services: the entries are all there, the name lists
// leave the empty name out and give every other, the empty names can be read
// and written, and a save keeps them.
TEST_F(EmptyNamesOpened, EveryEntryIsListedReadWrittenAndSaved) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.what);
        const std::string bytes = LaidOut(f.apps);
        WriteBytes(Host("EMPTY.INI"), bytes);
        const HINI h = PrfOpenProfile(0, "C:\\EMPTY.INI");
        ASSERT_NE(h, 0) << talvero_test::LayerError();
        std::vector<PrfEntry> entries;
        ASSERT_TRUE(platform::PrfQueryEntries(h, entries));
        EXPECT_EQ(entries, EntriesOf(f.apps));

        // The application list and each key list hold every non-empty name.
        char list[256];
        ULONG size = sizeof list;
        ASSERT_TRUE(PrfQueryProfileData(h, nullptr, nullptr, list, &size));
        std::string expected;
        for (const FixtureApp& a : f.apps)
            if (!a.name.empty()) expected += a.name + '\0';
        EXPECT_EQ(std::string(list, size), expected + '\0');
        ULONG need = 0;
        ASSERT_TRUE(PrfQueryProfileSize(h, nullptr, nullptr, &need));
        EXPECT_EQ(need, size);
        for (const FixtureApp& a : f.apps) {
            size = sizeof list;
            ASSERT_TRUE(PrfQueryProfileData(h, a.name.c_str(), nullptr, list, &size));
            expected.clear();
            for (const auto& k : a.keys)
                if (!k.name.empty()) expected += k.name + '\0';
            EXPECT_EQ(std::string(list, size), expected + '\0');
            for (const auto& k : a.keys) {
                size = sizeof list;
                ASSERT_TRUE(PrfQueryProfileData(h, a.name.c_str(), k.name.c_str(), list, &size));
                EXPECT_EQ(std::string(list, size), k.value);
            }
        }
        // Only read: the file is not written.
        ASSERT_TRUE(platform::PrfSaveProfile(h));
        EXPECT_EQ(ReadBytes(Host("EMPTY.INI")), bytes);

        // A change is saved with the empty names in their places.
        ASSERT_TRUE(PrfWriteProfileData(h, "", "", "both", 4));
        ASSERT_TRUE(PrfCloseProfile(h));
        Profile back;
        platform::profile::StorageFault reason;
        ASSERT_EQ(platform::profile::LoadFile(Host("EMPTY.INI"), back, reason), platform::profile::LoadStatus::ok)
            << reason;
        std::vector<FixtureApp> changed = f.apps;
        bool placed = false;
        for (FixtureApp& a : changed) {
            if (a.name.empty()) {
                a.keys.push_back({"", "both"});
                placed = true;
            }
        }
        if (!placed) changed.push_back({"", {{"", "both"}}});
        Profile want;
        ASSERT_TRUE(ParseBytes(LaidOut(changed), want, reason.detail)) << reason.detail;
        EXPECT_TRUE(back == want);
    }
}

TEST_F(EmptyNamesOpened, AnApplicationWithoutKeysIsAnEntryAndAHandleNotOpenHasNone) {
    WriteBytes(Host("KEYLESS.INI"), LaidOut({{"", {}}, {"Keys", {{"k", "v"}}}, {"No keys", {}}}));
    const HINI h = PrfOpenProfile(0, "C:\\KEYLESS.INI");
    ASSERT_NE(h, 0) << talvero_test::LayerError();
    std::vector<PrfEntry> entries;
    ASSERT_TRUE(platform::PrfQueryEntries(h, entries));
    EXPECT_EQ(entries, (std::vector<PrfEntry>{{"", "", "", false}, {"Keys", "k", "v", true}, {"No keys", "", "", false}}));
    entries = {{"stale", "", "", false}};
    EXPECT_FALSE(platform::PrfQueryEntries(4242, entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(platform::PrfQueryEntries(0, entries));
}

}  // namespace
}  // namespace profile_test
