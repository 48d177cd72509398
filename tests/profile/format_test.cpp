// The binary format: round trips, files laid out by other writers, and the
// table of files that are not profiles (refused, and left byte-identical).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ostream>

#include "platform/profile/storage.h"
#include "profile_fixture.h"
#include "support/failure_words.h"

namespace profile_test {
namespace {

using platform::profile::Profile;

void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
std::uint32_t Get32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Every byte value but NUL, in names and values; applications without keys;
// empty and largest values.
Profile AwkwardProfile() {
    Profile p;
    std::string every;
    for (int c = 1; c < 256; ++c) every.push_back(static_cast<char>(c));
    p.AddApp("NoKeys");
    p.Write(every, "every byte", every);
    for (int c = 1; c < 256; ++c)
        p.Write("Single", std::string(1, static_cast<char>(c)), std::string(1, '\0'));
    p.Write("Values", "empty", "");
    p.Write("Values", "largest", std::string(65535, '\xA5'));
    p.Write("Values", "nuls", std::string("\0a\0b\0", 5));
    p.AddApp("NoKeysEither");
    return p;
}

TEST(ProfileFormat, RoundTripKeepsEverythingInOrder) {
    const Profile p = AwkwardProfile();
    const std::string bytes = Serialised(p);
    Profile back;
    std::string fault;
    ASSERT_TRUE(ParseBytes(bytes, back, fault)) << fault;
    EXPECT_TRUE(back == p);
    EXPECT_EQ(Serialised(back), bytes);
    ASSERT_EQ(back.AppCount(), 5u);
    EXPECT_EQ(back.AppName(0), "NoKeys");
    EXPECT_EQ(back.KeyCount(0), 0u);
    EXPECT_EQ(back.AppName(4), "NoKeysEither");
    EXPECT_EQ(back.KeyCount(2), 255u);
    EXPECT_EQ(back.KeyName(2, 0), "\x01");
    EXPECT_EQ(back.KeyName(2, 254), "\xFF");
    const auto values = static_cast<std::size_t>(back.FindApp("Values"));
    EXPECT_EQ(back.Value(values, static_cast<std::size_t>(back.FindKey(values, "largest"))).size(), 65535u);
    EXPECT_EQ(back.Value(values, static_cast<std::size_t>(back.FindKey(values, "empty"))), "");
}

TEST(ProfileFormat, CopiesWithinOneProfileSurviveItsStoreMovingAndCompacting) {
    Profile p;
    p.Write("Source", "Key", std::string(60000, 'x'));
    for (int i = 0; i < 40; ++i) {
        // Names and values taken from the profile itself while it grows.
        p.Write(p.AppName(0), "Copy" + std::to_string(i), p.Value(0, 0));
        p.Write("Names", p.KeyName(0, static_cast<std::size_t>(i)), p.KeyName(0, 0));
    }
    // Replacing one value again and again leaves garbage to compact away.
    for (int i = 0; i < 60; ++i) p.Write("Source", "Key", std::string(60000, static_cast<char>('a' + i % 26)));
    ASSERT_EQ(p.KeyCount(0), 41u);
    EXPECT_EQ(p.Value(0, 0), std::string(60000, static_cast<char>('a' + 59 % 26)));
    for (std::size_t k = 1; k < 41; ++k) EXPECT_EQ(p.Value(0, k), std::string(60000, 'x'));
    const auto names = static_cast<std::size_t>(p.FindApp("Names"));
    ASSERT_EQ(p.KeyCount(names), 40u);
    EXPECT_EQ(p.KeyName(names, 0), "Key");
    EXPECT_EQ(p.KeyName(names, 39), "Copy38");
    EXPECT_EQ(p.Value(names, 39), "Key");
    Profile back;
    std::string fault;
    ASSERT_TRUE(ParseBytes(Serialised(p), back, fault)) << fault;
    EXPECT_TRUE(back == p);
    EXPECT_EQ(back.SerialisedSize(), p.SerialisedSize());
}

TEST(ProfileFormat, WriterUsesTheUsualLayout) {
    Profile p;
    p.Write("A", "K", "xy");
    p.AddApp("B");
    const std::string b = Serialised(p);
    // Header, app record + "A", key record + "K" + value, app record + "B".
    ASSERT_EQ(b.size(), 20u + 20 + 2 + 24 + 2 + 2 + 20 + 2);
    EXPECT_EQ(b.substr(0, 8), std::string("\xFF\xFF\xFF\xFF\x14\0\0\0", 8));
    EXPECT_EQ(Get32(b, 8), b.size());
    EXPECT_EQ(Get32(b, 12), 0u);
    EXPECT_EQ(Get32(b, 16), 0u);
    EXPECT_EQ(Get32(b, 20), 70u);  // next application
    EXPECT_EQ(Get32(b, 24), 42u);  // first key, right behind the name
    EXPECT_EQ(Get32(b, 36), 40u);  // the name right behind its record
    EXPECT_EQ(Get32(b, 42), 0u);   // the only key
    EXPECT_EQ(Get32(b, 54), 66u);
    EXPECT_EQ(Get32(b, 62), 68u);
    EXPECT_EQ(b.substr(66, 4), std::string("K\0xy", 4));
    EXPECT_EQ(Get32(b, 74), 0u);  // B has no key
    EXPECT_EQ(Get32(b, 70), 0u);  // the last application
    EXPECT_EQ(b.substr(90, 2), std::string("B\0", 2));
}

// The header and the records of a file laid out by hand; every reserved
// field 0.
void PutHeader(std::string& b, std::uint32_t firstApp) {
    namespace h = platform::profile::header;
    Put32(b, h::kSignature, platform::profile::kSignature);
    Put32(b, h::kFirstApp, firstApp);
    Put32(b, h::kFileSize, static_cast<std::uint32_t>(b.size()));
    Put32(b, h::kReserved1, 0);
    Put32(b, h::kReserved2, 0);
}
void PutApp(std::string& b, std::size_t at, std::uint32_t next, std::uint32_t firstKey, std::uint16_t nameLength,
            std::uint32_t name) {
    namespace r = platform::profile::app_record;
    Put32(b, at + r::kNext, next);
    Put32(b, at + r::kFirstKey, firstKey);
    Put32(b, at + r::kReserved, 0);
    Put16(b, at + r::kNameLength, nameLength);
    Put16(b, at + r::kNameLength2, nameLength);
    Put32(b, at + r::kName, name);
}
void PutKey(std::string& b, std::size_t at, std::uint32_t next, std::uint16_t nameLength, std::uint32_t name,
            std::uint16_t valueLength, std::uint32_t value) {
    namespace r = platform::profile::key_record;
    Put32(b, at + r::kNext, next);
    Put32(b, at + r::kReserved, 0);
    Put16(b, at + r::kNameLength, nameLength);
    Put16(b, at + r::kNameLength2, nameLength);
    Put32(b, at + r::kName, name);
    Put16(b, at + r::kValueLength, valueLength);
    Put16(b, at + r::kValueLength2, valueLength);
    Put32(b, at + r::kValue, value);
}

// Records after their names, key before application, gaps of junk between:
// "First" (at 150) without keys, then "Second" (at 100) with "Key" = "value".
std::string ScatteredBytes() {
    std::string b(200, '\x5A');
    PutHeader(b, 150);
    std::memcpy(&b[30], "Second\0", 7);
    std::memcpy(&b[40], "Key\0", 4);
    std::memcpy(&b[50], "value", 5);
    PutKey(b, 60, 0, 4, 40, 5, 50);
    std::memcpy(&b[90], "First\0", 6);
    PutApp(b, 150, 100, 0, 6, 90);
    PutApp(b, 100, 0, 60, 7, 30);
    return b;
}

TEST(ProfileFormat, ReadsScatteredRecordsAsOtherWritersLeaveThem) {
    const std::string b = ScatteredBytes();
    Profile p;
    std::string fault;
    ASSERT_TRUE(ParseBytes(b, p, fault)) << fault;
    ASSERT_EQ(p.AppCount(), 2u);
    EXPECT_EQ(p.AppName(0), "First");
    EXPECT_EQ(p.KeyCount(0), 0u);
    EXPECT_EQ(p.AppName(1), "Second");
    EXPECT_EQ(p.KeyName(1, 0), "Key");
    EXPECT_EQ(p.Value(1, 0), "value");
}

TEST(ProfileFormat, NamesOfEveryLengthAreFoundAndANulInsideAnyIsRefused) {
    // Lengths around every word boundary the reader's name scan meets.
    Profile p;
    std::vector<std::string> names;
    for (std::size_t length = 1; length <= 40; ++length) {
        std::string name;
        for (std::size_t i = 0; i < length; ++i) name.push_back(static_cast<char>('a' + (i * 7 + length) % 26));
        names.push_back(name);
        p.Write("Lengths", name, std::to_string(length));
        p.Write(name, "k", "v");
    }
    Profile back;
    std::string fault;
    ASSERT_TRUE(ParseBytes(Serialised(p), back, fault)) << fault;
    EXPECT_TRUE(back == p);
    const auto lengths = static_cast<std::size_t>(back.FindApp("Lengths"));
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(back.FindKey(lengths, names[i]), static_cast<std::int64_t>(i)) << names[i];
        EXPECT_EQ(back.FindApp(names[i]), static_cast<std::int64_t>(i + 1)) << names[i];
        std::string other = names[i];
        other.back() = '0';  // differs in its last byte only
        EXPECT_EQ(back.FindKey(lengths, other), -1) << other;
    }

    // "A" then one key: the application name stands at 40, the key name at
    // 42 + 20 + 24 = 66 + the name's length.
    for (std::size_t length = 2; length <= 40; ++length) {
        Profile one;
        one.Write(std::string(length, 'A'), std::string(length, 'K'), "v");
        const std::string bytes = Serialised(one);
        for (std::size_t at = 0; at < length; ++at) {
            std::string broken = bytes;
            broken[40 + at] = '\0';
            Profile q;
            EXPECT_FALSE(ParseBytes(broken, q, fault));
            EXPECT_EQ(fault, "an application name holds a NUL before its end") << length << " " << at;
            broken = bytes;
            broken[20 + 20 + length + 1 + 24 + at] = '\0';
            EXPECT_FALSE(ParseBytes(broken, q, fault));
            EXPECT_EQ(fault, "a key name holds a NUL before its end") << length << " " << at;
        }
    }
}

TEST(ProfileFormat, KeysOfAReadProfileAreFoundWhateverComesFirst) {
    // A read profile's key indexes are built when first needed: by a lookup,
    // by a write of a new key, by a write that replaces one.
    Profile source;
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 50; ++k)
            source.Write("App" + std::to_string(a), "Key" + std::to_string(k), std::to_string(a * 100 + k));
    Profile p;
    std::string fault;
    ASSERT_TRUE(ParseBytes(Serialised(source), p, fault)) << fault;
    EXPECT_EQ(p.Write("App0", "New", "n"), Profile::WriteResult::changed);
    EXPECT_EQ(p.Write("App1", "Key7", "replaced"), Profile::WriteResult::changed);
    EXPECT_EQ(p.Write("App2", "Key9", "209"), Profile::WriteResult::unchanged);
    for (std::size_t a = 0; a < 3; ++a) {
        for (int k = 49; k >= 0; --k) {
            const std::int64_t key = p.FindKey(a, "Key" + std::to_string(k));
            ASSERT_EQ(key, k);
            const std::string expected = a == 1 && k == 7 ? "replaced" : std::to_string(a * 100 + k);
            EXPECT_EQ(p.Value(a, static_cast<std::size_t>(key)), expected);
        }
    }
    EXPECT_EQ(p.FindKey(0, "New"), 50);
    EXPECT_EQ(p.KeyCount(0), 51u);
    EXPECT_EQ(p.FindKey(1, "New"), -1);
}

TEST(ProfileFormat, KeysAddedUnlookedAreFiledByTheNextLookOrWrite) {
    // WriteNewKey adds without filing the key in the application's index;
    // whatever comes next (a look, a write of that key or another, a new
    // application, a removal or a move) finds every key, never adds one of
    // a name twice, and saves the same bytes as plain writes would.
    Profile p;
    Profile plain;
    const auto both = [&](const std::string& app, const std::string& key, const std::string& value) {
        EXPECT_EQ(p.WriteNewKey(app, key, value), Profile::WriteResult::changed) << app << " " << key;
        plain.Write(app, key, value);
    };
    p.Write("Group", "1", "filed");
    plain.Write("Group", "1", "filed");
    for (int k = 2; k < 300; ++k) both("Group", std::to_string(k), "v" + std::to_string(k));
    both("Fresh", "1", "a new application");
    EXPECT_EQ(p.Write("Group", "150", "replaced"), Profile::WriteResult::changed);
    plain.Write("Group", "150", "replaced");
    EXPECT_EQ(p.Write("Group", "299", "v299"), Profile::WriteResult::unchanged);
    for (int k = 300; k < 310; ++k) both("Group", std::to_string(k), "later");
    EXPECT_EQ(p.KeyCount(0), 309u);
    for (int k = 1; k < 310; ++k) ASSERT_EQ(p.FindKey(0, std::to_string(k)), k - 1) << k;
    EXPECT_EQ(p.Value(0, static_cast<std::size_t>(p.FindKey(0, "150"))), "replaced");
    EXPECT_EQ(p.FindKey(0, "310"), -1);
    EXPECT_TRUE(p == plain);
    EXPECT_EQ(Serialised(p), Serialised(plain));

    // Keys added unlooked after a removal and a move are found in their new places.
    p.EraseKey(0, 0);
    plain.EraseKey(0, 0);
    both("Group", "400", "after the removal");
    p.MoveKey(0, p.KeyCount(0) - 1, 0);
    plain.MoveKey(0, plain.KeyCount(0) - 1, 0);
    both("Group", "401", "after the move");
    EXPECT_EQ(p.FindKey(0, "400"), 0);
    EXPECT_EQ(p.FindKey(0, "401"), static_cast<std::int64_t>(p.KeyCount(0) - 1));
    EXPECT_EQ(p.FindKey(0, "1"), -1);
    EXPECT_EQ(p.FindKey(0, "2"), 1);
    EXPECT_TRUE(p == plain);
}

TEST(ProfileFormat, TwoKeysOfOneNameAreFoundInALargeApplicationAfterASmallOne) {
    // The search for two keys of one name sizes its table for the largest
    // application so far, and more sparely once large: a duplicate at the
    // end of 20,000 keys still shows, and names may repeat across applications.
    Profile source;
    for (int k = 0; k < 3; ++k) source.Write("Small", "K" + std::to_string(10000 + k), "s");
    for (int k = 0; k < 20000; ++k) source.Write("Large", "K" + std::to_string(10000 + k), "v");
    source.Write("After", "K10000", "a");
    const std::string bytes = Serialised(source);
    Profile p;
    std::string fault;
    ASSERT_TRUE(ParseBytes(bytes, p, fault)) << fault;
    EXPECT_TRUE(p == source);

    std::string twice = bytes;
    const std::size_t last = twice.rfind("K29999");
    ASSERT_NE(last, std::string::npos);
    twice.replace(last, 6, "K10000");
    for (const bool quick : {true, false}) {
        Profile q;
        std::string qFault;
        platform::profile::ByteBuffer copy(twice.data(), twice.size());
        EXPECT_FALSE(quick ? Profile::Parse(std::move(copy), q, qFault)
                           : Profile::ParseCarefully(std::move(copy), q, qFault));
        EXPECT_EQ(qFault, "an application has two keys of the same name");
    }
}

TEST(ProfileFormat, SerialisingIntoRawMemoryWritesEveryByte) {
    const Profile p = AwkwardProfile();
    std::vector<char> cleared;
    ASSERT_TRUE(p.Serialise(cleared));
    std::vector<char> dirty(cleared.size(), '\xAA');
    p.SerialiseInto(dirty.data());
    EXPECT_TRUE(dirty == cleared);
}

// Applications taken whole from another profile share its bytes: the result
// is what writing each key would give, and a change to either profile
// afterwards leaves the other as it was.
TEST(ProfileFormat, ApplicationsTakenWholeShareTheBytesUntilAChange) {
    Profile source = AwkwardProfile();
    source.AddApp("Keyless");
    source.Write("", "", "empty names");
    Profile taken;
    Profile written;
    for (std::size_t a = 0; a < source.AppCount(); ++a) {
        if (source.KeyCount(a) == 0) continue;
        ASSERT_TRUE(taken.TakeApp(source, a));
        for (std::size_t k = 0; k < source.KeyCount(a); ++k)
            written.Write(source.AppName(a), source.KeyName(a, k), source.Value(a, k));
    }
    EXPECT_FALSE(taken.TakeApp(source, 1));  // held already
    EXPECT_TRUE(taken == written);
    EXPECT_EQ(taken.SerialisedSize(), written.SerialisedSize());
    EXPECT_EQ(Serialised(taken), Serialised(written));

    const Profile sourceBefore = source;  // a copy shares the bytes too
    taken.Write(source.AppName(1), source.KeyName(1, 0), "changed in the copy");
    written.Write(source.AppName(1), source.KeyName(1, 0), "changed in the copy");
    source.Write("New", "Key", std::string(70000 % 65535, 's'));
    EXPECT_TRUE(taken == written);
    EXPECT_EQ(Serialised(taken), Serialised(written));
    Profile expectSource = sourceBefore;
    expectSource.Write("New", "Key", std::string(70000 % 65535, 's'));
    EXPECT_TRUE(source == expectSource);
    EXPECT_EQ(sourceBefore.Value(1, 0), AwkwardProfile().Value(1, 0));

    // A profile with bytes of its own takes nothing whole: its keys are written.
    Profile own;
    own.Write("Mine", "K", "v");
    EXPECT_FALSE(own.TakeApp(source, 1));
}

// A save lays the file out a window at a time: the pieces, joined, are the
// file, whether records are small or as large as the format allows, and the
// first piece the writer refuses is the last one handed over.
TEST(ProfileFormat, SerialisingInPiecesGivesTheSameBytes) {
    Profile p = AwkwardProfile();
    const std::string longest(platform::profile::kMaxNameLength, 'n');
    p.Write(longest, longest, std::string(platform::profile::kMaxValueLength, 'v'));
    for (int i = 0; i < 3000; ++i) p.Write("Many", "Key" + std::to_string(i), std::string(i % 300, 'x'));
    p.Write("", "", "");
    std::vector<char> whole;
    ASSERT_TRUE(p.Serialise(whole));
    std::vector<char> window(Profile::kMaxRecordSize);
    std::vector<char> joined;
    int pieces = 0;
    ASSERT_TRUE(p.SerialiseInPieces(window.data(), window.size(), [&](const char* bytes, std::size_t n) {
        joined.insert(joined.end(), bytes, bytes + n);
        ++pieces;
        return true;
    }));
    EXPECT_TRUE(joined == whole);
    EXPECT_GT(pieces, 2);
    int handed = 0;
    EXPECT_FALSE(p.SerialiseInPieces(window.data(), window.size(), [&](const char*, std::size_t) {
        ++handed;
        return false;
    }));
    EXPECT_EQ(handed, 1);
}

// A valid file to break: "A" with keys "K" = "vvvv" and "L" = "w", then "B"
// with key "M" = "z".  Offsets: app A 20 (name 40), key K 42 (name 66, value
// 68), key L 72 (name 96, value 98), app B 99 (name 119), key M 121 (name 145,
// value 147); size 148.
std::string SampleBytes() {
    Profile p;
    p.Write("A", "K", "vvvv");
    p.Write("A", "L", "w");
    p.Write("B", "M", "z");
    return Serialised(p);
}

struct Corruption {
    const char* name;
    std::string bytes;
    const char* fault;  // what the refusal says
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

std::vector<Corruption> Corruptions() {
    const std::string s = SampleBytes();
    auto with32 = [&](std::size_t at, std::uint32_t v) {
        std::string b = s;
        Put32(b, at, v);
        return b;
    };
    auto with16 = [&](std::size_t at, std::uint16_t v) {
        std::string b = s;
        Put16(b, at, v);
        return b;
    };
    auto withByte = [&](std::size_t at, char c) {
        std::string b = s;
        b[at] = c;
        return b;
    };
    std::string innerNul = s;  // "A\0" claimed as 4 bytes with a NUL in front
    Put16(innerNul, 32, 4);
    Put16(innerNul, 34, 4);
    innerNul[40] = 0;
    return {
        {"empty", "", "the file is empty"},
        {"truncated header", s.substr(0, 12), "its header is truncated"},
        {"text with sections", "[PM_Colors]\r\nBackground=204 204 204\r\n",
         "it is a text file, not a binary profile"},
        {"short text", "[A]\n", "it is a text file, not a binary profile"},
        // Text for a while, then binary: no text file, as the first 512 bytes show.
        {"printable start", std::string(100, 'P') + std::string("\1\2\3\0", 4),
         "it does not start with the profile signature"},
        {"signature", withByte(0, 0), "it does not start with the profile signature"},
        {"4 GB size field", with32(8, 0xFFFFFFFF),
         "its size field says 4294967295 bytes but the file has 148"},
        {"cut short", s.substr(0, 100), "its size field says 148 bytes but the file has 100"},
        {"grown", s + "x", "its size field says 148 bytes but the file has 149"},
        {"first application past the end", with32(4, 140), "an application record lies outside the file"},
        {"first application in the header", with32(4, 4), "an application record lies outside the file"},
        {"application chain loops", with32(99, 20), "the application chain loops"},
        {"application loops on itself", with32(20, 20), "the application chain loops"},
        {"key chain loops", with32(72, 42), "a key chain loops"},
        {"key loops on itself", with32(42, 42), "a key chain loops"},
        {"key shared by two applications", with32(103, 42), "two applications share a key record"},
        {"key record past the end", with32(42, 130), "a key record lies outside the file"},
        {"key record in the header", with32(24, 4), "a key record lies outside the file"},
        {"application name lengths disagree", with16(32, 3),
         "the two lengths of an application name disagree"},
        {"key name lengths disagree", with16(52, 1), "the two lengths of a key name disagree"},
        {"value lengths disagree", with16(60, 5), "the two lengths of a value disagree"},
        {"name without its NUL", withByte(41, 'x'), "an application name lacks its NUL"},
        {"name of length 0", with16(50, 0).replace(52, 2, std::string(2, '\0')), "a key name lacks its NUL"},
        {"key name without its NUL", withByte(67, 'x'), "a key name lacks its NUL"},
        {"name with a NUL inside", innerNul, "an application name holds a NUL before its end"},
        {"name past the end", with32(36, 147), "an application name lies outside the file"},
        {"value past the end", with32(62, 146), "a value lies outside the file"},
        {"value offset far away", with32(62, 0xFFFFFFF0), "a value lies outside the file"},
        {"two applications of one name", withByte(119, 'A'), "two applications have the same name"},
        {"two keys of one name", withByte(96, 'K'), "an application has two keys of the same name"},
        // L's value made K's four bytes: the keys claim more than the file holds.
        {"two keys share one value", [&] {
             std::string b = with16(88, 4);
             Put16(b, 90, 4);
             Put32(b, 92, 68);
             return b;
         }(),
         "its values or names overlap each other or its records"},
        {"a value over the records", [&] {
             std::string b = with16(88, 60);
             Put16(b, 90, 60);
             Put32(b, 92, 20);
             return b;
         }(),
         "its values or names overlap each other or its records"},
    };
}

class CorruptFile : public ProfileTest, public ::testing::WithParamInterface<Corruption> {};

TEST_P(CorruptFile, IsRefusedWithItsFaultAndLeftByteIdentical) {
    const Corruption& c = GetParam();
    const std::string& bytes = c.bytes;
    {
        Profile p;
        std::string fault;
        EXPECT_FALSE(ParseBytes(bytes, p, fault));
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(p.AppCount(), 0u);
    }
    WriteBytes(Host("BAD.INI"), bytes);
    ::chmod(Host("BAD.INI").c_str(), 0644);
    struct stat before {};
    ::stat(Host("BAD.INI").c_str(), &before);

    EXPECT_EQ(PrfOpenProfile(0, "C:\\BAD.INI"), 0);
    EXPECT_EQ(talvero_test::LayerError(), std::string("C:\\BAD.INI is not a profile: ") + c.fault);
    EXPECT_TRUE(platform::PrfSaveAll());

    // Given as the user profile, it stops the start-up and stays untouched.
    {
        WriteStarterProfiles();
        ScopedEnv user("USER_INI", Host("BAD.INI").c_str());
        ScopedEnv system("SYSTEM_INI", Host("OS2SYS.INI").c_str());
        platform::Failure error;
        EXPECT_FALSE(platform::PrfStartup(error));
        EXPECT_EQ(FailureText(error), Host("BAD.INI") + " is not a profile: " + c.fault);
        platform::PrfShutdown();
    }
    EXPECT_EQ(ReadBytes(Host("BAD.INI")), bytes);
    struct stat after {};
    ::stat(Host("BAD.INI").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

INSTANTIATE_TEST_SUITE_P(Table, CorruptFile, ::testing::ValuesIn(Corruptions()),
                         [](const ::testing::TestParamInfo<Corruption>& param) {
                             std::string name;
                             for (const char* p = param.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

using ProfileFiles = ProfileTest;

TEST_F(ProfileFiles, DirectoryAndOtherNonFilesAreRefused) {
    fs::create_directory(Host("DIR.INI"));
    EXPECT_EQ(PrfOpenProfile(0, "C:\\DIR.INI"), 0);
    EXPECT_EQ(talvero_test::LayerError(), "C:\\DIR.INI is not a profile: it is a directory");
    EXPECT_TRUE(fs::is_directory(Host("DIR.INI")));
    ASSERT_EQ(::mkfifo(Host("PIPE.INI").c_str(), 0644), 0);
    EXPECT_EQ(PrfOpenProfile(0, "C:\\PIPE.INI"), 0);
    EXPECT_EQ(talvero_test::LayerError(), "C:\\PIPE.INI is not a profile: it is not a regular file");
}

// A key record ahead of its application (so the careful reader reads it),
// key "K" of application "A" whose value of `value.size()` bytes ends the
// file: at its very end, where an empty value lies at the file's size.
std::string LastValueEndsTheFile(const std::string& value) {
    std::string b(68 + value.size(), '\0');
    PutHeader(b, 44);
    PutKey(b, 20, 0, 2, 66, static_cast<std::uint16_t>(value.size()), 68);
    PutApp(b, 44, 0, 20, 2, 64);
    std::memcpy(&b[64], "A\0K\0", 4);
    std::memcpy(&b[68], value.data(), value.size());
    return b;
}

TEST_F(ProfileFiles, AValueThatEndsTheFileInAnUnusualLayoutIsRead) {
    for (const std::string value : {"", "xyz"}) {
        SCOPED_TRACE(value.size());
        const std::string bytes = LastValueEndsTheFile(value);
        Profile p;
        std::string fault;
        ASSERT_TRUE(ParseBytes(bytes, p, fault)) << fault;
        ASSERT_EQ(p.AppCount(), 1u);
        EXPECT_EQ(p.KeyName(0, 0), "K");
        EXPECT_EQ(p.Value(0, 0), value);
        WriteBytes(Host("END.INI"), bytes);
        const HINI h = PrfOpenProfile(0, "C:\\END.INI");
        ASSERT_NE(h, 0u) << talvero_test::LayerError();
        char buffer[8] = {};
        ULONG size = sizeof buffer;
        EXPECT_TRUE(PrfQueryProfileData(h, "A", "K", buffer, &size));
        EXPECT_EQ(std::string(buffer, size), value);
        PrfCloseProfile(h);
    }
}

// Every profile of the suite, sound or not: the fixtures above and the
// fuzzer's seed corpus.  Each reader the format has (the quick reading with
// its careful fallback, the careful reading alone, the file read from disk)
// gives the same profile or the same fault, and a profile written out again
// reads back the same.
TEST_F(ProfileFiles, EveryFixtureReadsTheSameThroughEveryReader) {
    struct Fixture {
        std::string name;
        std::string bytes;
        std::optional<bool> valid;  // unknown for the corpus
    };
    std::vector<Fixture> fixtures = {
        {"awkward", Serialised(AwkwardProfile()), true},
        {"sample", SampleBytes(), true},
        {"scattered", ScatteredBytes(), true},
        {"empty value ending the file", LastValueEndsTheFile(""), true},
        {"value ending the file", LastValueEndsTheFile("xyz"), true},
    };
    for (const Corruption& c : Corruptions()) fixtures.push_back({c.name, c.bytes, false});
    const fs::path corpus = fs::path(TALVERO_SOURCE_DIR) / "fuzz" / "corpus";
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    for (const auto& e : fs::directory_iterator(corpus))
        fixtures.push_back({"corpus/" + e.path().filename().string(), ReadBytes(e.path().string()), {}});

    for (const auto& [name, bytes, valid] : fixtures) {
        SCOPED_TRACE(name);
        Profile quick, careful, loaded;
        std::string quickFault, carefulFault;
        platform::profile::StorageFault loadFault;
        const bool parsed = ParseBytes(bytes, quick, quickFault);
        if (valid) {
            EXPECT_EQ(parsed, *valid) << quickFault;
        }
        EXPECT_EQ(Profile::ParseCarefully(platform::profile::ByteBuffer(bytes.data(), bytes.size()), careful,
                                          carefulFault),
                  parsed);
        EXPECT_EQ(carefulFault, quickFault);
        EXPECT_TRUE(careful == quick);
        EXPECT_EQ(careful.SerialisedSize(), quick.SerialisedSize());
        WriteBytes(Host("FIXTURE.INI"), bytes);
        const auto status = platform::profile::LoadFile(Host("FIXTURE.INI"), loaded, loadFault);
        EXPECT_EQ(status, parsed ? platform::profile::LoadStatus::ok : platform::profile::LoadStatus::notProfile);
        EXPECT_EQ(loadFault.detail, quickFault);
        EXPECT_TRUE(loaded == quick);
        if (!parsed) continue;
        const std::string again = Serialised(quick);
        EXPECT_EQ(again.size(), quick.SerialisedSize());
        Profile back;
        std::string fault;
        EXPECT_TRUE(ParseBytes(again, back, fault)) << fault;
        EXPECT_TRUE(back == quick);
    }
}

TEST_F(ProfileFiles, RoundTripThroughTheOperationsAndTheDisk) {
    HINI h = PrfOpenProfile(0, "C:\\ROUND.INI");
    ASSERT_NE(h, 0) << talvero_test::LayerError();
    std::string every;
    for (int c = 1; c < 256; ++c) every.push_back(static_cast<char>(c));
    const std::string large(65535, '\x01');
    EXPECT_TRUE(PrfWriteProfileData(h, every.c_str(), every.c_str(), every.data(), 255));
    EXPECT_TRUE(PrfWriteProfileData(h, "Values", "empty", "", 0));
    EXPECT_TRUE(PrfWriteProfileData(h, "Values", "large", large.data(), 65535));
    ASSERT_TRUE(PrfCloseProfile(h));

    Profile p;
    platform::profile::StorageFault reason;
    ASSERT_EQ(platform::profile::LoadFile(Host("ROUND.INI"), p, reason), platform::profile::LoadStatus::ok)
        << reason;
    h = PrfOpenProfile(0, "C:\\ROUND.INI");
    std::string buffer(70000, '\0');
    ULONG size = static_cast<ULONG>(buffer.size());
    ASSERT_TRUE(PrfQueryProfileData(h, every.c_str(), every.c_str(), buffer.data(), &size));
    EXPECT_EQ(buffer.substr(0, size), every);
    size = static_cast<ULONG>(buffer.size());
    ASSERT_TRUE(PrfQueryProfileData(h, "Values", "large", buffer.data(), &size));
    EXPECT_EQ(buffer.substr(0, size), large);
    size = 5;
    ASSERT_TRUE(PrfQueryProfileData(h, "Values", "empty", buffer.data(), &size));
    EXPECT_EQ(size, 0u);
    PrfCloseProfile(h);
}

TEST_F(ProfileFiles, FileCommandCallsItAnOs2Ini) {
    if (std::system("command -v file >/dev/null 2>&1") != 0) GTEST_SKIP() << "file(1) is not installed";
    HINI h = PrfOpenProfile(0, "C:\\TYPE.INI");
    ASSERT_NE(h, 0);
    PrfWriteProfileData(h, "PM_Colors", "Background", "204 204 204", 12);
    ASSERT_TRUE(PrfCloseProfile(h));
    const std::string command = "file -b '" + Host("TYPE.INI") + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    ASSERT_TRUE(got);
    EXPECT_NE(std::string(line).find("OS/2 INI"), std::string::npos) << line;
}

}  // namespace
}  // namespace profile_test
