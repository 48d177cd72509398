// The profile operations as their callers use them: sizes in and out, name
// lists, small capacities, handles that are not open, writes, and handles
// that share one profile.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <tuple>

#include "platform/profile/storage.h"
#include "profile_fixture.h"
#include "support/failure_words.h"

namespace profile_test {
namespace {

using platform::profile::Profile;
using namespace std::string_literals;

// Runs the Prf calls against real files in a temporary directory that stands for drive C:. Before
// a test body starts, the fixture writes OPS.INI from serialised bytes and opens it, and most
// tests then query or change it through that handle. Results are checked through further calls or,
// once the handle is closed and its changes saved, by parsing the file afresh; reading the file
// before the close could miss changes still in memory. The reason for a refused call is read back
// as text with LayerError, which belongs to the calling thread.
constexpr unsigned char kGuard = 0xAA;

// Starts a test from a small known profile holding a value with a NUL in it, an empty value and an
// application without keys. Expected sizes and name lists in the tests count on exactly these
// names in this order.
class ProfileOperations : public ProfileTest {
protected:
    void SetUp() override {
        // Must come first: it makes the directory and sets the drive root that both Host and the
        // C: path below depend on.
        ProfileTest::SetUp();
        // "Alpha": k1 = "v1\0", empty = ""; "Beta": no keys.
        Profile p;
        // The explicit length keeps the NUL as the third byte of the value; built from the bare
        // literal, the string would stop at "v1".
        p.Write("Alpha", "k1", std::string("v1\0", 3));
        p.Write("Alpha", "empty", "");
        p.AddApp("Beta");
        WriteBytes(Host("OPS.INI"), Serialised(p));
        h_ = PrfOpenProfile(0, "C:\\OPS.INI");
        ASSERT_NE(h_, 0) << talvero_test::LayerError();
    }
    // Tests may leave this open, since the base TearDown shuts the layer down before it removes
    // the directory.
    HINI h_ = 0;
};

// One query and its outcome. A null app asks for the application names, an app with a null key
// asks for that application's key names, and both together ask for a value.
struct QueryCase {
    const char* name;
    int handle;  // 1: the open profile; 0; 2: a handle never given; 3: a closed handle
    const char* app;
    const char* key;
    ULONG capacity;
    bool ok;
    std::string placed;  // the bytes placed; the reported size is their count
};

// A list is its names, each with a NUL, then one more NUL. The application list needs 6 + 5 + 1 =
// 12 bytes and the key list of Alpha 3 + 6 + 1 = 10, so capacities of 11 and 9 just miss. A list
// without names is the single closing NUL, while an empty value needs no room at all. The row
// names matter too: the word "missing" in one steers the size check in the test.
const QueryCase kQueries[] = {
    {"application list", 1, nullptr, nullptr, 100, true, std::string("Alpha\0Beta\0\0", 12)},
    {"application list, exact room", 1, nullptr, nullptr, 12, true, std::string("Alpha\0Beta\0\0", 12)},
    {"application list, a byte short", 1, nullptr, nullptr, 11, false, ""},
    {"application list, no room", 1, nullptr, nullptr, 0, false, ""},
    {"key list", 1, "Alpha", nullptr, 100, true, std::string("k1\0empty\0\0", 10)},
    {"key list, a byte short", 1, "Alpha", nullptr, 9, false, ""},
    {"key list of an application without keys", 1, "Beta", nullptr, 100, true, std::string("\0", 1)},
    {"key list of a missing application", 1, "Gamma", nullptr, 100, false, ""},
    {"value", 1, "Alpha", "k1", 100, true, std::string("v1\0", 3)},
    {"value, exact room", 1, "Alpha", "k1", 3, true, std::string("v1\0", 3)},
    {"value, a byte short", 1, "Alpha", "k1", 2, false, ""},
    {"empty value, no room", 1, "Alpha", "empty", 0, true, ""},
    {"missing key", 1, "Alpha", "k2", 100, false, ""},
    {"key of a missing application", 1, "Gamma", "k1", 100, false, ""},
    {"handle 0", 0, nullptr, nullptr, 100, false, ""},
    {"handle 0, value", 0, "Alpha", "k1", 100, false, ""},
    {"handle never given", 2, "Alpha", "k1", 100, false, ""},
    {"closed handle", 3, nullptr, nullptr, 100, false, ""},
    {"user profile before start-up", -1, nullptr, nullptr, 100, false, ""},
};

// Puts each row through both calls: the data query, which depends on the room given, and the size
// query, which depends only on whether the thing asked for exists.
TEST_F(ProfileOperations, QueryResultsTable) {
    // Opening and closing a second profile yields a handle that was once valid, a different case
    // from 4242, which was never given out.
    HINI closed = PrfOpenProfile(0, "C:\\OTHER.INI");
    ASSERT_TRUE(PrfCloseProfile(closed));
    for (const QueryCase& c : kQueries) {
        SCOPED_TRACE(c.name);
        // Codes 1, 2 and 3 are translated; 0 and -1 go to the call as they stand.
        const HINI h = c.handle == 1 ? h_ : c.handle == 2 ? 4242 : c.handle == 3 ? closed : c.handle;
        unsigned char buffer[128];
        // The fill byte occurs in no expected result, so a stray write shows, even of a NUL. The
        // buffer is 128 bytes while the largest capacity is 100, which leaves 28 bytes to catch an
        // overrun.
        std::memset(buffer, kGuard, sizeof buffer);
        ULONG size = c.capacity;
        const BOOL ok = PrfQueryProfileData(h, c.app, c.key, buffer, &size);
        EXPECT_EQ(ok != 0, c.ok);
        // Size goes in as the capacity and comes back as the count placed, which is 0 after a
        // failure, as failing rows have nothing in placed.
        EXPECT_EQ(size, c.placed.size());
        EXPECT_LE(size, c.capacity);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), c.placed);
        // Nothing past the bytes placed: a failure places nothing at all.
        for (std::size_t i = size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], kGuard) << "byte " << i;
        if (!c.ok) {
            EXPECT_FALSE(talvero_test::LayerError().empty());
        }

        // The size query tells what the matching query needs.
        ULONG need = 77;
        const BOOL known = PrfQueryProfileSize(h, c.app, c.key, &need);
        // A row that fails just for lack of room still names something that exists, so its size
        // query must succeed. Such rows are told apart by using the open handle and not having
        // "missing" in their name; a new row for an absent key or application needs that word.
        const bool exists =
            c.ok || (c.handle == 1 && std::string(c.name).find("missing") == std::string::npos);
        EXPECT_EQ(known != 0, exists);
        // Rows that were short of room have an empty placed, so the size they need can't be
        // compared from the table.
        if (c.ok) {
            EXPECT_EQ(need, c.placed.size());
        }
        if (!exists) {
            EXPECT_EQ(need, 0u);
        }
    }
}

// Walks the list as a caller does, name by name until an empty one. With 52 names the list takes 6
// + 5 + 10 * 5 + 40 * 6 + 1 = 302 bytes, so the walk ends at offset 301, on the closing NUL.
TEST_F(ProfileOperations, NameListsCanBeWalkedToTheirEmptyName) {
    for (int i = 0; i < 50; ++i) {
        const std::string app = "App" + std::to_string(i);
        PrfWriteProfileData(h_, app.c_str(), "key", "v", 1);
    }
    // Filled with a byte other than NUL, so the walk can stop only at a NUL that the query placed.
    std::vector<char> buffer(4096, '\x55');
    ULONG size = static_cast<ULONG>(buffer.size());
    ASSERT_TRUE(PrfQueryProfileData(h_, nullptr, nullptr, buffer.data(), &size));
    // The walk stops at the empty name, within size + 1 bytes.
    std::vector<std::string> names;
    std::size_t at = 0;
    while (buffer[at] != '\0') {
        names.emplace_back(&buffer[at]);
        at += names.back().size() + 1;
        ASSERT_LT(at, size + 1u);
    }
    EXPECT_LE(at + 1, size + 1u);
    ASSERT_EQ(names.size(), 52u);
    EXPECT_EQ(names[0], "Alpha");
    EXPECT_EQ(names[1], "Beta");
    EXPECT_EQ(names[2], "App0");  // in the order they were made
    EXPECT_EQ(names[51], "App49");
}

TEST_F(ProfileOperations, NullArgumentsFailHarmlessly) {
    EXPECT_FALSE(PrfQueryProfileData(h_, nullptr, nullptr, nullptr, nullptr));
    ULONG size = 10;
    EXPECT_FALSE(PrfQueryProfileData(h_, nullptr, nullptr, nullptr, &size));
    // Even with no buffer to fill, the size is set to 0, so a caller that ignores the result
    // doesn't take 10 bytes as placed.
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(PrfQueryProfileSize(h_, nullptr, nullptr, nullptr));
    EXPECT_FALSE(PrfWriteProfileData(h_, nullptr, "k", "v", 1));
    EXPECT_FALSE(PrfWriteProfileData(h_, "a", nullptr, "v", 1));
    EXPECT_FALSE(PrfWriteProfileData(h_, "a", "k", nullptr, 1));
    EXPECT_FALSE(PrfOpenProfile(0, nullptr));
    EXPECT_FALSE(PrfCloseProfile(0));
    EXPECT_FALSE(PrfCloseProfile(4242));
    EXPECT_FALSE(platform::PrfSaveProfile(0));
    EXPECT_FALSE(PrfWriteProfileData(0, "a", "k", "v", 1));
    EXPECT_EQ(PrfCreateGroup(0, "Group", 0), 0u);
    ULONG count = 9;
    EXPECT_EQ(PrfQueryProgramTitles(0, 1, nullptr, 100, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(PrfQueryDefinition(0, 1, nullptr, 100), 0u);
    EXPECT_EQ(PrfAddProgram(0, "x", 1), 0u);
    EXPECT_FALSE(PrfCloseProfile(HINI_USERPROFILE));
    // The profile is untouched by all of it.
    ASSERT_TRUE(PrfCloseProfile(h_));
    Profile p;
    platform::profile::StorageFault reason;
    ASSERT_EQ(platform::profile::LoadFile(Host("OPS.INI"), p, reason), platform::profile::LoadStatus::ok);
    // Still just Alpha and Beta: the refused writes that named an application "a" didn't create it
    // on their way to failing.
    EXPECT_EQ(p.AppCount(), 2u);
}

TEST_F(ProfileOperations, WritesCreateAndReplace) {
    // With its NUL this name takes 65,535 bytes, the most a length field holds; the next string is
    // one character over.
    const std::string longest(65534, 'n');
    const std::string tooLong(65535, 'n');
    // One buffer serves both value limits: the length passed with it, 65535 or 65536, decides
    // whether the write is accepted.
    const std::string big(65536, 'b');
    struct Write {
        std::string app;
        std::string key;
        std::string value;
        ULONG length;
        bool ok;
    };
    const Write writes[] = {
        {"Alpha", "k1", "replaced", 8, true},    // replaced in its place
        {"Gamma", "new", "x", 1, true},          // creates the application
        {"Alpha", "k3", "", 0, true},            // an empty value
        {"Alpha", longest, "v", 1, true},        // the longest name
        {"Alpha", tooLong, "v", 1, false},       // a name too long
        {longest, "k", "v", 1, true},            // the longest application name
        {tooLong, "k", "v", 1, false},           // an application name too long
        {"Alpha", "big", big, 65535, true},      // the largest value
        {"Alpha", "bigger", big, 65536, false},  // too large a value
    };
    for (const Write& w : writes) {
        // Cut to ten characters so that a failure message doesn't carry a name of 65,534.
        SCOPED_TRACE(w.app.substr(0, 10) + " " + w.key.substr(0, 10));
        EXPECT_EQ(PrfWriteProfileData(h_, w.app.c_str(), w.key.c_str(), w.value.data(), w.length) != 0, w.ok);
    }
    // The longest name pushes both lists past 65,535 bytes: the keys take 3 + 6 + 3 + 65,535 + 4 +
    // 1 = 65,552 and the applications 65,553.
    std::vector<char> buffer(70000);
    ULONG size = static_cast<ULONG>(buffer.size());
    ASSERT_TRUE(PrfQueryProfileData(h_, "Alpha", nullptr, buffer.data(), &size));
    const std::string keys(buffer.data(), size);
    // k1 keeps its first place after being replaced, new keys follow in the order written, and the
    // refused names are absent.
    EXPECT_EQ(keys, "k1\0empty\0k3\0"s + longest + "\0big\0\0"s);
    size = static_cast<ULONG>(buffer.size());
    ASSERT_TRUE(PrfQueryProfileData(h_, "Alpha", "k1", buffer.data(), &size));
    EXPECT_EQ(std::string(buffer.data(), size), "replaced");
    size = static_cast<ULONG>(buffer.size());
    ASSERT_TRUE(PrfQueryProfileData(h_, nullptr, nullptr, buffer.data(), &size));
    EXPECT_EQ(std::string(buffer.data(), size), "Alpha\0Beta\0Gamma\0"s + longest + "\0\0"s);
    // The last failure was the value of 65536 bytes. Its text is still there after three
    // successful queries, so success doesn't clear it.
    EXPECT_NE(talvero_test::LayerError().find("65,535"), std::string::npos);
    // The longest names fill their length fields (65,535 with the NUL) on disk too.
    ASSERT_TRUE(PrfCloseProfile(h_));
    Profile p;
    platform::profile::StorageFault reason;
    ASSERT_EQ(platform::profile::LoadFile(Host("OPS.INI"), p, reason), platform::profile::LoadStatus::ok) << reason;
    const auto alpha = p.FindApp("Alpha");
    // A negative index means the name wasn't found, so this has to be checked before the cast to
    // an unsigned index.
    ASSERT_GE(alpha, 0);
    EXPECT_GE(p.FindKey(static_cast<std::size_t>(alpha), longest), 0);
    EXPECT_GE(p.FindApp(longest), 0);
}

TEST_F(ProfileOperations, AnUnchangedProfileIsNeverRewritten) {
    struct stat before {};
    ASSERT_EQ(::stat(Host("OPS.INI").c_str(), &before), 0);
    char buffer[64];
    ULONG size = sizeof buffer;
    PrfQueryProfileData(h_, "Alpha", "k1", buffer, &size);
    // Writing what is already there is no change either.
    EXPECT_TRUE(PrfWriteProfileData(h_, "Alpha", "k1", "v1\0", 3));
    EXPECT_TRUE(platform::PrfSaveAll());
    EXPECT_TRUE(platform::PrfSaveProfile(h_));
    EXPECT_TRUE(PrfCloseProfile(h_));
    struct stat after {};
    ASSERT_EQ(::stat(Host("OPS.INI").c_str(), &after), 0);
    // Putting a new file in the old one's place would change the inode, and writing into the same
    // file would change its time, so both are compared.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A whole profile read where the layer holds it, and a whole one put in its
// place: the content goes in only when every name and value passes the
// checks of a write, and then reaches the file at the next save.
TEST_F(ProfileOperations, WholeContentIsReadInPlaceAndReplacedOnlyWhenSound) {
    std::size_t apps = 0;
    Profile copy;
    // The content is reached by reference inside the callback; the copy outlives the call and
    // serves below as the state that refused replacements must leave alone.
    EXPECT_TRUE(platform::PrfReadContent(h_, [&](const Profile& content) {
        apps = content.AppCount();
        copy = content;
    }));
    EXPECT_EQ(apps, 2u);
    EXPECT_EQ(copy.Value(0, 0), std::string("v1\0", 3));
    bool called = false;
    for (const HINI closed : {HINI(0), HINI(4242)}) {
        EXPECT_FALSE(platform::PrfReadContent(closed, [&](const Profile&) { called = true; }));
    }
    // For a handle that isn't open the callback must not run at all, as there is no content to
    // hand it.
    EXPECT_FALSE(called);

    // Each fault refuses the whole content; the profile keeps what it held.
    struct Unsound {
        const char* what;
        std::string app, key, value;
        const char* message;
    };
    // Profile's own Write takes these names and values unchecked, which is what lets the test
    // build content that the replacement then has to refuse.
    const Unsound unsound[] = {
        {"a NUL in a key name", "A", "k\0x"s, "v", "at most 65,534 characters and no NUL"},
        {"a NUL in an application name", "A\0x"s, "k", "v", "at most 65,534 characters and no NUL"},
        {"a key name too long", "A", std::string(platform::profile::kMaxNameLength + 1, 'k'), "v",
         "at most 65,534 characters"},
        {"a value too long", "A", "k", std::string(platform::profile::kMaxValueLength + 1, 'v'),
         "at most 65,535 bytes, not 65536"},
    };
    for (const Unsound& u : unsound) {
        SCOPED_TRACE(u.what);
        Profile content;
        // A sound entry goes in ahead of the bad one, so a replacement that copied entries while
        // checking them would leave "Sound" behind and fail the comparison below.
        content.Write("Sound", "k", "v");
        content.Write(u.app, u.key, u.value);
        EXPECT_FALSE(platform::PrfReplaceContent(h_, std::move(content)));
        EXPECT_NE(talvero_test::LayerError().find(u.message), std::string::npos) << talvero_test::LayerError();
        EXPECT_TRUE(platform::PrfReadContent(h_, [&](const Profile& now) { EXPECT_TRUE(now == copy); }));
    }

    Profile content;
    // Empty names are within the rules, for a key and for an application alike; only length and
    // NULs are grounds for refusal here.
    content.Write("New", "", "empty key name");
    content.AddApp("");
    // Copied before the move, after which content can't be relied on for the comparison.
    const Profile expected = content;
    EXPECT_TRUE(platform::PrfReplaceContent(h_, std::move(content)));
    EXPECT_TRUE(PrfCloseProfile(h_));
    Profile saved;
    std::string fault;
    ASSERT_TRUE(ParseBytes(ReadBytes(Host("OPS.INI")), saved, fault)) << fault;
    EXPECT_TRUE(saved == expected);
}

TEST_F(ProfileOperations, LookupsInAnyOrderAndAcrossHandlesFindTheirValues) {
    // Lookups try the place after the last one found first: in order, backwards,
    // repeated, skipping, alternating between two profiles and two applications.
    const HINI other = PrfOpenProfile(0, "C:\\OTHER.INI");
    ASSERT_NE(other, 0);
    for (int i = 0; i < 6; ++i) {
        const std::string key = "m" + std::to_string(i);
        // Values are three bytes, a letter for the profile and application followed by the key,
        // such as "hm0" or "am0", so an answer from the wrong place shows at once.
        ASSERT_TRUE(PrfWriteProfileData(h_, "Many", key.c_str(), ("h" + key).c_str(), 3));
        ASSERT_TRUE(PrfWriteProfileData(other, "Many", key.c_str(), ("o" + key).c_str(), 3));
        ASSERT_TRUE(PrfWriteProfileData(other, "Alpha", key.c_str(), ("a" + key).c_str(), 3));
    }
    // Holds a run forwards, a repeat (2, 2), a skip (2 to 5), a run backwards (5, 4, 3) and jumps.
    const int order[] = {0, 1, 2, 2, 5, 4, 3, 0, 5, 1, 1, 3};
    for (const int i : order) {
        const std::string key = "m" + std::to_string(i);
        for (const auto& [handle, app, mark] : {std::tuple{h_, "Many", 'h'}, std::tuple{other, "Many", 'o'},
                                                 std::tuple{other, "Alpha", 'a'}}) {
            char buffer[8] = {};
            ULONG size = sizeof buffer;
            ASSERT_TRUE(PrfQueryProfileData(handle, app, key.c_str(), buffer, &size)) << app << " " << key;
            EXPECT_EQ(std::string(buffer, size), mark + key);
        }
        char buffer[8];
        ULONG size = sizeof buffer;
        // The lookup just before found this same key under Alpha in the other profile; a
        // remembered place must not answer for this one.
        EXPECT_FALSE(PrfQueryProfileData(h_, "Alpha", key.c_str(), buffer, &size));  // only in the other
    }
    ASSERT_TRUE(PrfCloseProfile(other));
    char buffer[8];
    ULONG size = sizeof buffer;
    // A closed handle fails even though its profile was searched moments ago, and the handle still
    // open goes on working.
    EXPECT_FALSE(PrfQueryProfileData(other, "Many", "m0", buffer, &size));
    // Reset because the failed query left 0 in it, which would now count as no room.
    size = sizeof buffer;
    EXPECT_TRUE(PrfQueryProfileData(h_, "Many", "m0", buffer, &size));
}

TEST_F(ProfileOperations, TwoHandlesOfOneFileShareTheProfile) {
    fs::create_directory(Host("SUB"));
    ::symlink(Host("OPS.INI").c_str(), Host("LINK.INI").c_str());
    // Reaches OPS.INI by a path through a subdirectory, and the next open by a symbolic link with
    // a lower-case drive letter. Sharing must therefore follow the file itself, not the spelling
    // of its path.
    const HINI second = PrfOpenProfile(0, "C:\\SUB\\..\\OPS.INI");
    const HINI third = PrfOpenProfile(0, "c:\\LINK.INI");
    ASSERT_NE(second, 0);
    ASSERT_NE(third, 0);
    // The handles differ although the profile is one, so each can be closed on its own.
    EXPECT_NE(second, h_);
    EXPECT_TRUE(PrfWriteProfileData(h_, "Shared", "key", "one", 3));
    char buffer[16];
    ULONG size = sizeof buffer;
    ASSERT_TRUE(PrfQueryProfileData(second, "Shared", "key", buffer, &size));
    EXPECT_EQ(std::string(buffer, size), "one");
    // Closing one handle saves and keeps the others working.
    EXPECT_TRUE(PrfCloseProfile(h_));
    EXPECT_TRUE(PrfWriteProfileData(third, "Shared", "key", "two", 3));
    size = sizeof buffer;
    ASSERT_TRUE(PrfQueryProfileData(second, "Shared", "key", buffer, &size));
    EXPECT_EQ(std::string(buffer, size), "two");
    EXPECT_FALSE(PrfQueryProfileData(h_, "Shared", "key", buffer, &size));
    EXPECT_TRUE(PrfCloseProfile(second));
    EXPECT_TRUE(PrfCloseProfile(third));
    EXPECT_FALSE(PrfCloseProfile(third));
    // The link still leads to the one saved file.
    EXPECT_TRUE(fs::is_symlink(Host("LINK.INI")));
    Profile p;
    platform::profile::StorageFault reason;
    ASSERT_EQ(platform::profile::LoadFile(Host("OPS.INI"), p, reason), platform::profile::LoadStatus::ok);
    const auto app = p.FindApp("Shared");
    ASSERT_GE(app, 0);
    EXPECT_EQ(p.Value(static_cast<std::size_t>(app), 0), "two");
}

TEST_F(ProfileOperations, AnAbsentFileIsCreatedAtTheOpen) {
    const HINI h = PrfOpenProfile(0, "C:\\NEW.INI");
    ASSERT_NE(h, 0);
    // Checked before any write or close, so the bytes come from the open itself. The explicit
    // length is needed because the content has NULs in it.
    EXPECT_EQ(ReadBytes(Host("NEW.INI")),
              std::string("\xFF\xFF\xFF\xFF\0\0\0\0\x14\0\0\0\0\0\0\0\0\0\0\0", 20));
    ULONG size = 10;
    char buffer[10];
    ASSERT_TRUE(PrfQueryProfileData(h, nullptr, nullptr, buffer, &size));
    EXPECT_EQ(size, 1u);
    EXPECT_TRUE(PrfCloseProfile(h));
}

// The message repeats the path as the caller wrote it, then gives the system's reason: a plain
// file used as a directory, or a directory that isn't there. Drive D: is turned down as a path,
// with a text of the layer's own.
TEST_F(ProfileOperations, AnOpenThatCannotCreateTellsWhy) {
    WriteBytes(Host("FILE"), "not a directory");
    EXPECT_EQ(PrfOpenProfile(0, "C:\\FILE\\X.INI"), 0);
    EXPECT_EQ(talvero_test::LayerError(), "Cannot open C:\\FILE\\X.INI: Not a directory");
    EXPECT_EQ(PrfOpenProfile(0, "C:\\MISSING\\X.INI"), 0);
    EXPECT_EQ(talvero_test::LayerError(), "Cannot open C:\\MISSING\\X.INI: No such file or directory");
    EXPECT_EQ(PrfOpenProfile(0, "D:\\X.INI"), 0);
    EXPECT_EQ(talvero_test::LayerError(), "Cannot open D:\\X.INI: not a valid path on drive C:");
}

// Tests whose result depends on who runs them; run as root, they run again
// as an ordinary user (tests/unprivileged.sh).
using ProfileOperationsPermissions = ProfileOperations;

// The alias gives these tests a suite name of their own on the same fixture, so they can be picked
// out for the second run.
TEST_F(ProfileOperationsPermissions, AnOpenInAReadOnlyDirectoryTellsWhy) {
    if (::geteuid() == 0) GTEST_SKIP() << "a read-only directory does not stop root";
    fs::create_directory(Host("RO"));
    ::chmod(Host("RO").c_str(), 0555);
    EXPECT_EQ(PrfOpenProfile(0, "C:\\RO\\X.INI"), 0);
    // Mode 0555 still allows names to be looked up, so the file is found to be absent and it is
    // the creation that fails; hence the different wording from the opens above.
    EXPECT_EQ(talvero_test::LayerError(), "Could not create C:\\RO\\X.INI: Permission denied");
    ::chmod(Host("RO").c_str(), 0755);
}

TEST_F(ProfileOperations, ErrorsAreKeptPerThread) {
    EXPECT_FALSE(PrfCloseProfile(4242));
    const std::string mine = talvero_test::LayerError();
    EXPECT_FALSE(mine.empty());
    // Starts as a text that LayerError wouldn't give, so an empty result shows that the thread ran
    // and found no error of its own.
    std::string theirs = "unset";
    std::thread([&] { theirs = talvero_test::LayerError(); }).join();
    EXPECT_EQ(theirs, "");
    EXPECT_EQ(talvero_test::LayerError(), mine);
}

TEST_F(ProfileOperations, AWriterThreadAndIdleSavesTogether) {
    const HINI target = PrfOpenProfile(0, "C:\\TARGET.INI");
    ASSERT_NE(target, 0);
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            const std::string key = "k" + std::to_string(i);
            PrfWriteProfileData(target, "Copy", key.c_str(), key.c_str(), static_cast<ULONG>(key.size()));
        }
    });
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(platform::PrfSaveAll());
    // Joined before the close, or late writes would meet a closed handle and be lost from the
    // count.
    worker.join();
    ASSERT_TRUE(PrfCloseProfile(target));
    Profile p;
    platform::profile::StorageFault reason;
    ASSERT_EQ(platform::profile::LoadFile(Host("TARGET.INI"), p, reason), platform::profile::LoadStatus::ok);
    // Every key must be there, whichever of the 50 saves ran between or during the writes.
    EXPECT_EQ(p.TotalKeys(), 2000u);
}

}  // namespace
}  // namespace profile_test
