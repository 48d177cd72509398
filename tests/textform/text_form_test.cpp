// The text form: dump then load gives back the profile entry for entry, for
// every valid profile of the fuzzer's corpus and for profiles that use every
// byte the format allows; the notation of values; the faults of a text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "textform/text_form.h"
#include "platform/profile/profile_format.h"
#include "support/files.h"

namespace {

using platform::profile::Profile;
namespace text = talvero::text;

using talvero_test::ReadBytes;

// Dumps, loads the dump and expects the same profile and the same dump again.
void ExpectRoundTrip(const Profile& profile, const std::string& what) {
    const std::string dump = text::Dump(profile);
    Profile back;
    text::Fault fault;
    ASSERT_TRUE(text::Load(dump, back, fault)) << what << ": line " << fault.line << ", column " << fault.column
                                               << ": " << fault.reason;
    EXPECT_TRUE(back == profile) << what;
    EXPECT_EQ(text::Dump(back), dump) << what;
    std::vector<char> a, b;
    ASSERT_TRUE(profile.Serialise(a));
    ASSERT_TRUE(back.Serialise(b));
    EXPECT_EQ(a, b) << what << ": the saved files differ";
}

TEST(TextForm, EveryValidProfileOfTheCorpusComesBack) {
    int valid = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TALVERO_SOURCE_DIR "/fuzz/corpus")) {
        const std::string bytes = ReadBytes(entry.path());
        Profile profile;
        std::string fault;
        if (!Profile::Parse(std::vector<char>(bytes.begin(), bytes.end()), profile, fault)) continue;
        ++valid;
        ExpectRoundTrip(profile, entry.path().filename().string());
    }
    EXPECT_GT(valid, 10) << "the corpus holds valid profiles";
}

// A dump handed over in pieces: whole lines each, none much past the piece's
// size, together the whole text; a writer that fails gets nothing more.
TEST(TextForm, ADumpInPiecesIsTheWholeTextInWholeLines) {
    Profile p;
    for (int a = 0; a < 40; ++a) {
        for (int k = 0; k < 100; ++k) p.Write("App " + std::to_string(a), "Key " + std::to_string(k), std::string(60, 'v') + '\0');
    }
    p.Write("Largest", "hex", std::string(platform::profile::kMaxValueLength, '\x01'));  // one line of 160 KB
    p.AddApp("No keys at the end");
    std::vector<std::string> pieces;
    ASSERT_TRUE(text::DumpTo(p, [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }));
    ASSERT_GT(pieces.size(), 3u);
    std::string whole;
    for (const std::string& piece : pieces) {
        ASSERT_FALSE(piece.empty());
        EXPECT_EQ(piece.back(), '\n');
        if (piece.find("hex 0101") == std::string::npos) {
            EXPECT_LT(piece.size(), text::kDumpPiece + 1024);
        }
        whole += piece;
    }
    EXPECT_EQ(whole, text::Dump(p));
    EXPECT_TRUE(whole.ends_with("application \"No keys at the end\"\n"));

    std::size_t calls = 0;
    EXPECT_FALSE(text::DumpTo(p, [&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2u);
}

// Names of every byte 1-255 (one name a byte, and one name of all of them),
// values of every length class: empty, one NUL, NULs inside, the largest.
TEST(TextForm, EveryByteOfNamesAndValuesComesBack) {
    Profile p;
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    ASSERT_EQ(p.Write(all, all, all + '\0'), Profile::WriteResult::changed);
    for (int b = 1; b < 256; ++b) {
        const std::string name(1, static_cast<char>(b));
        p.Write("single bytes", name, name);
    }
    std::string big(platform::profile::kMaxValueLength, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
    p.Write("sizes", "largest", big);
    std::string bigText(platform::profile::kMaxValueLength - 1, 'x');
    p.Write("sizes", "largest text", bigText + '\0');
    p.Write("sizes", "empty", "");
    p.Write("sizes", "one NUL", std::string(1, '\0'));
    p.Write("sizes", "two NULs", std::string(2, '\0'));
    p.Write("sizes", "NUL inside", std::string("ab\0cd\0", 6));
    p.Write("sizes", "no NUL", "plain");
    p.Write("sizes", "binary", std::string("\x01\x02\x03\xff\xfe\x00\x10", 7));
    p.AddApp("no keys");
    std::string longName(platform::profile::kMaxNameLength, 'n');
    p.Write(longName, longName, "v");
    ExpectRoundTrip(p, "every byte");
}

TEST(TextForm, EmptyNamesComeBack) {
    if (!Profile::ValidName("")) GTEST_SKIP() << "the profile format does not take empty names yet";
    Profile p;
    p.Write("before", "k", std::string("1\0", 2));
    p.Write("", "", std::string("empty application, empty key\0", 29));
    p.Write("", "k", "x");
    p.Write("after", "", std::string("empty key\0", 10));
    p.AddApp("");
    ExpectRoundTrip(p, "empty names");
    EXPECT_NE(text::Dump(p).find("application \"\"\n  \"\" = \"empty application, empty key\"\n"), std::string::npos);
}

TEST(TextForm, ValuesReadAsTextWhereTheyAreText) {
    struct Case {
        std::string value;
        std::string notation;
    };
    const std::vector<Case> cases = {
        {std::string("255 255 255\0", 12), "\"255 255 255\""},
        {std::string("\0", 1), "\"\""},
        {std::string("C:\\OS2 \"x\"\n\t\0", 13), "\"C:\\\\OS2 \\\"x\\\"\\n\\t\""},
        {std::string("\x80\x81\xe1\0", 4), "\"\xc3\x87\xc3\xbc\xc3\x9f\""},  // code page 850 as UTF-8
        {std::string("no-break\xff soft\xf0 hyphen\0", 23), "\"no-break\\xff soft\\xf0 hyphen\""},  // unseen: escaped
        // A short value that is not all text is a number or a structure of them.
        {std::string("\x84\xa1\x01\0", 4), "hex 84a10100"},
        {std::string("\xff\xf0\x1b\0", 4), "hex fff01b00"},
        {"", "b\"\""},
        {"no terminator", "b\"no terminator\""},
        {std::string("two\0\0", 5), "hex 74776f00 00"},
        {std::string("two and more, long enough\0\0", 27), "b\"two and more, long enough\\0\\0\""},
        {std::string("\x01text of some length\0", 21), "\"\\x01text of some length\""},
        {std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9), "hex 01020304 05060708 09"},
    };
    for (const Case& c : cases) EXPECT_EQ(text::ValueNotation(c.value), c.notation);
}

TEST(TextForm, HandWrittenTextsLoad) {
    const std::string written =
        "talvero profile text 1\r\n"
        "# a comment, and blank lines\n"
        "\n"
        "application \"PM_Colors\"\n"
        "\t\"Background\"=\"204 204 204\"\n"
        "  \"Raw\" = b\"a\\x00b\"   \n"
        "  \"Hex\" = hex 00 FF 1a\n"
        "  \"Nothing\" = hex\n"
        "application \"Caf\xc3\xa9\"\n";
    Profile p;
    text::Fault fault;
    ASSERT_TRUE(text::Load(written, p, fault)) << fault.line << ":" << fault.column << " " << fault.reason;
    Profile expected;
    expected.Write("PM_Colors", "Background", std::string("204 204 204\0", 12));
    expected.Write("PM_Colors", "Raw", std::string("a\0b", 3));
    expected.Write("PM_Colors", "Hex", std::string("\x00\xff\x1a", 3));
    expected.Write("PM_Colors", "Nothing", "");
    expected.AddApp("Caf\x82");
    EXPECT_TRUE(p == expected) << text::Dump(p);
}

TEST(TextForm, FaultsNameTheirLineAndColumn) {
    struct Case {
        std::string text;
        std::size_t line, column;
        std::string reason;  // a part of it
    };
    const std::string h = "talvero profile text 1\n";
    const std::vector<Case> cases = {
        {"", 1, 1, "empty"},
        {"[PM_Colors]\n", 1, 1, "first line"},
        {"talvero profile text 7\n", 1, 22, "version 7"},
        {h + "  \"k\" = \"v\"\n", 2, 3, "before any application"},
        {h + "application PM\n", 2, 13, "quoted text was expected"},
        {h + "application \"A\n", 2, 13, "does not end"},
        {h + "application \"A\" x\n", 2, 17, "nothing may follow"},
        {h + "application \"A\"\napplication \"A\"\n", 3, 13, "appears twice"},
        {h + "application \"A\"\n  \"k\" = \"1\"\n  \"k\" = \"2\"\n", 4, 3, "appears twice"},
        {h + "application \"A\"\n  \"k\" \"v\"\n", 3, 7, "\"=\""},
        {h + "application \"A\"\n  \"k\" = v\n", 3, 9, "a value was expected"},
        {h + "application \"A\"\n  \"k\" = \"\\q\"\n", 3, 10, "unknown escape"},
        {h + "application \"A\"\n  \"k\" = \"\\x4\"\n", 3, 10, "two hexadecimal digits"},
        {h + "application \"A\"\n  \"k\" = hex 0g\n", 3, 14, "hexadecimal digit"},
        {h + "application \"A\"\n  \"k\" = hex 012\n", 3, 15, "half a byte"},
        {h + "application \"\xc3\xa9\xe4\xb8\xad\"\n", 2, 15, "code page 850 has no character"},
        {h + "application \"\xff\"\n", 2, 14, "not UTF-8"},
        // A message shows what cannot be seen by its number, and never hands
        // the text's control characters to the terminal.
        {h + "application \"\xe2\x80\x8b\"\n", 2, 14, "no character \"\xe2\x80\x8b\" (U+200B);"},
        {h + "application \"\xc2\x9b\"\n", 2, 14, "no character U+009B;"},
        {h + "application \"\xc0\x80\"\n", 2, 14, "not UTF-8"},  // an overlong NUL
        {h + "application \"\xed\xa0\x80\"\n", 2, 14, "not UTF-8"},  // a surrogate
        {"talvero profile text 2\x1b]0;title\x07\n", 1, 22, "this version of the text form is not known"},
        {"talvero profile text " + std::string(100000, '9') + "\n", 1, 22, "this version"},
        {h + "application \"a\\0b\"\n", 2, 13, "cannot hold a NUL"},
        {h + "application \"A\"\n  \"k\" = hex " + std::string(2 * 65536, 'a') + "\n", 3, 9, "at most 65,535"},
        {h + "application \"A\"\n  \"k\" = \"" + std::string(65535, 'a') + "\"\n", 3, 9, "at most 65,535 bytes; this one has 65,536"},
        {h + "application \"" + std::string(65535, 'a') + "\"\n", 2, 13, "at most 65,534"},
        {h + "application \"A\"\n  \"k\" = \"v\" x\n", 3, 13, "nothing may follow"},
        {h + "apple\n", 2, 1, "expected an application line"},
    };
    for (const Case& c : cases) {
        Profile p;
        text::Fault fault;
        EXPECT_FALSE(text::Load(c.text, p, fault)) << c.reason;
        EXPECT_EQ(fault.line, c.line) << c.reason << ": " << fault.reason;
        EXPECT_EQ(fault.column, c.column) << c.reason << ": " << fault.reason;
        EXPECT_NE(fault.reason.find(c.reason), std::string::npos) << fault.reason;
        for (const char ch : fault.reason) EXPECT_FALSE(ch >= 0 && ch < ' ') << c.reason << ": " << fault.reason;
        EXPECT_LT(fault.reason.size(), 200u) << c.reason;
    }
}

// The longest key the writer makes (every byte of its name an escape, its
// value half escapes) fits the reader's line bound; a line past the bound is
// refused as soon as its bytes pass it, with its place, long before an
// endless input would fill the memory.
TEST(TextForm, ALineIsBoundedByTheLongestKeyItCanHold) {
    Profile p;
    std::string value;
    for (std::size_t i = 0; i < platform::profile::kMaxValueLength; ++i) value += i % 2 ? '\x01' : '\n';
    ASSERT_EQ(p.Write("A", std::string(platform::profile::kMaxNameLength, '\x01'), value),
              Profile::WriteResult::changed);
    ExpectRoundTrip(p, "the longest key");

    Profile out;
    text::Reader reader(out);
    text::Fault fault;
    ASSERT_TRUE(reader.Text("talvero profile text 1\napplication \"A\"\n  \"k\" = \"", fault));
    const std::string piece(65536, 'a');
    std::size_t fed = 0;
    while (reader.Text(piece, fault)) ASSERT_LT(++fed, 100u) << "an endless line is held";
    EXPECT_EQ(fed, text::kMaxLineBytes / piece.size());
    EXPECT_EQ(fault.line, 3u);
    EXPECT_EQ(fault.column, text::kMaxLineBytes + 1);
    EXPECT_NE(fault.reason.find("the line is longer than"), std::string::npos) << fault.reason;
}

}  // namespace
