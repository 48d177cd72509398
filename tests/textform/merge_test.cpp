// The text form's long values over several lines, its delete lines and the
// merge of a text into a profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/profile/profile_format.h"
#include "textform/diff.h"
#include "textform/text_form.h"

namespace {

using platform::profile::Profile;
using namespace std::string_literals;
namespace text = talvero::text;

// Splits at each newline and leaves it out. Anything after the last newline is dropped: "a\nb"
// gives only "a".
std::vector<std::string> LinesOf(const std::string& t) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t feed; (feed = t.find('\n', at)) != std::string::npos; at = feed + 1)
        lines.push_back(t.substr(at, feed - at));
    return lines;
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): the two bytes c3
// a9 count as one column.
std::size_t Columns(const std::string& line) {
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The text's profile and its delete lines; fails the test on a fault.
Profile Read(const std::string& t, std::vector<text::Deletion>* deletions = nullptr) {
    Profile p;
    text::Reader reader(p, deletions);
    text::Fault fault;
    // End runs only if Text succeeded, so the fault printed is the first one met. End is needed as
    // well, because a value still waiting for its next line is a fault only once the text is over.
    EXPECT_TRUE(reader.Text(t, fault) && reader.End(fault)) << fault.line << ":" << fault.column << " " << fault.reason;
    return p;
}

TEST(TextFormLines, LongBinaryValuesGoOverLinesOfAtMost80ColumnsAndOneByteChangesOneLine) {
    std::string binary(65535, '\0');
    for (std::size_t i = 0; i < binary.size(); i += 3) binary[i] = static_cast<char>(i * 7 % 251);  // hex
    std::string readable(3000, 'x');
    for (std::size_t i = 0; i < readable.size(); i += 10) readable[i] = '\x01';  // b"...", escapes and all
    // In the profile these are two separate code page 850 characters, and the dump writes each as
    // several UTF-8 bytes. That is why the width is measured with Columns and not with size().
    readable.replace(100, 2, "\xc3\xa9");                                        // code page 850 as UTF-8
    Profile p;
    p.Write("App", "binary", binary);
    p.Write("App", "readable", readable);
    p.Write("App", "text", std::string(500, 't') + '\0');  // a text stays one line
    const std::string dumped = text::Dump(p);
    const std::vector<std::string> lines = LinesOf(dumped);
    std::size_t widest = 0;
    for (const std::string& line : lines) {
        // The line with the 500 t's is left out of the maximum, as it is meant to be wider than 80
        // columns.
        if (line.find(std::string(500, 't')) == std::string::npos) widest = std::max(widest, Columns(line));
    }
    EXPECT_LE(widest, 80u);
    // 65,535 / 24 is 2,730 in whole numbers, so the dump must have more lines than that. At 24
    // bytes a line the binary value alone takes 2,731, the last of them holding 15 bytes.
    EXPECT_GT(lines.size(), 65535u / 24);
    EXPECT_TRUE(Read(dumped) == p);

    // The first byte shares its line with the key's name, 30,000 falls in the middle, and the last
    // byte sits in the short final line.
    for (const std::size_t at : {std::size_t{0}, std::size_t{30000}, binary.size() - 1}) {
        SCOPED_TRACE(at);
        Profile changed = p;
        std::string other = binary;
        // Flipping the lowest bit is sure to change the byte and keeps the length, so no later
        // byte moves to another line.
        other[at] = static_cast<char>(other[at] ^ 1);
        changed.Write("App", "binary", other);
        const std::vector<std::string> again = LinesOf(text::Dump(changed));
        // This has to be an ASSERT, because the loop below uses one index for both lists.
        ASSERT_EQ(again.size(), lines.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) differ += lines[i] != again[i] ? 1 : 0;
        EXPECT_EQ(differ, 1u);
    }
}

TEST(TextFormLines, ContinuedValuesReadAndTheirFaultsAreNamed) {
    const std::string h = "talvero profile text 1\napplication \"A\"\n";
    Profile expected;
    expected.Write("A", "h", "\x01\x02\x03\x04\x05"s);
    expected.Write("A", "b", "one two"s);
    // The s suffix keeps the NUL in the string; as a plain char pointer the literal would end
    // before it.
    expected.Write("A", "t", "one two\0"s);
    // Blanks may surround the line break, and hex digits may be grouped freely. A b"..." value
    // continues with a plain quoted piece, and a quoted text gets its closing NUL once, after the
    // last piece: "one " and "two" give "one two\0", with no NUL between them.
    EXPECT_TRUE(Read(h + "  \"h\" = hex 0102 \\\n   0304\t\\  \n\t05\n  \"b\" = b\"one\" \\\n \" two\"\n"
                         "  \"t\" = \"one \" \\\n    \"two\"\n") == expected);
    struct Case {
        std::string text;
        std::size_t line, column;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {h + "  \"h\" = hex 01 \\\n", 3, 1, "ends where the value"},
        {h + "  \"h\" = hex 01 \\\n\n", 4, 1, "goes on here"},
        {h + "  \"h\" = hex 01 \\\n# a comment\n", 4, 1, "goes on here"},
        {h + "  \"h\" = hex 01 \\ 02\n", 3, 18, "nothing may follow the \\"},
        {h + "  \"h\" = hex 0 \\\n1\n", 3, 13, "half a byte"},
        {h + "  \"b\" = b\"x\" \\\n  hex 01\n", 4, 3, "quoted piece"},
        {h + "  \"b\" = \"x\" \\\n  \"" + std::string(65535, 'y') + "\"\n", 4, 3, "at most 65,535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Profile p;
        text::Reader reader(p);
        text::Fault fault;
        EXPECT_FALSE(reader.Text(c.text, fault) && reader.End(fault));
        EXPECT_EQ(fault.line, c.line) << fault.reason;
        EXPECT_EQ(fault.column, c.column) << fault.reason;
        EXPECT_NE(fault.reason.find(c.reason), std::string::npos) << fault.reason;
    }
}

TEST(TextFormMerge, DeleteLinesAreReadOnlyForAMerge) {
    const std::string t = "talvero profile text 1\n"
                          "delete application \"Old\"\n"
                          "application \"Keep\"\n"
                          "  delete \"gone\"\n"
                          "  \"new\" = \"1\"\n";
    std::vector<text::Deletion> deletions;
    Read(t, &deletions);
    // The size is asserted first because the lines below index the list, which keeps the order of
    // the text.
    ASSERT_EQ(deletions.size(), 2u);
    EXPECT_TRUE(deletions[0].application);
    EXPECT_EQ(deletions[0].app, "Old");
    EXPECT_FALSE(deletions[1].application);
    EXPECT_EQ(deletions[1].app, "Keep");
    EXPECT_EQ(deletions[1].key, "gone");

    struct Case {
        std::string text;
        std::size_t line, column;
        std::string reason;
    };
    const std::string h = "talvero profile text 1\n";
    const std::vector<Case> cases = {
        {h + "delete \"k\"\n", 2, 8, "before any application"},
        {h + "application \"A\"\ndelete application \"A\"\n  \"k\" = \"v\"\n", 4, 3, "before any application"},
        {h + "delete Old\n", 2, 8, "delete takes"},
        {h + "delete application \"Old\" x\n", 2, 26, "nothing may follow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Profile p;
        std::vector<text::Deletion> d;
        text::Reader reader(p, &d);
        text::Fault fault;
        EXPECT_FALSE(reader.Text(c.text, fault) && reader.End(fault));
        EXPECT_EQ(fault.line, c.line) << fault.reason;
        EXPECT_EQ(fault.column, c.column) << fault.reason;
        EXPECT_NE(fault.reason.find(c.reason), std::string::npos) << fault.reason;
    }
    // A whole load takes no delete line.
    Profile p;
    text::Reader whole(p);
    text::Fault fault;
    EXPECT_FALSE(whole.Text(t, fault));
    EXPECT_EQ(fault.line, 2u);
    EXPECT_NE(fault.reason.find("--merge"), std::string::npos);
}

TEST(TextFormMerge, AddsReplacesAndDeletesWhatTheTextNamesAndKeepsTheRest) {
    Profile target;
    target.Write("Keep", "a", "1");
    target.Write("Keep", "gone", "2");
    target.Write("Keep", "b", "3");
    target.Write("Old", "x", "4");
    target.Write("Other", "y", "5");
    // The values are written as b"..." so that they carry no closing NUL and equal the plain
    // strings written to the expected profile.
    const std::string t = "talvero profile text 1\n"
                          "application \"Keep\"\n"
                          "  delete \"gone\"\n"
                          "  \"b\" = b\"three\"\n"
                          "  \"c\" = b\"new\"\n"
                          "delete application \"Old\"\n"
                          "delete application \"Never there\"\n"
                          "application \"Empty\"\n"
                          "application \"Only deletes\"\n"
                          "  delete \"k\"\n";
    std::vector<text::Deletion> deletions;
    const Profile entries = Read(t, &deletions);
    text::MergeCounts counts;
    ASSERT_TRUE(text::Merge(target, entries, deletions, counts));
    Profile expected;
    expected.Write("Keep", "a", "1");
    expected.Write("Keep", "b", "three");
    expected.Write("Keep", "c", "new");
    expected.Write("Other", "y", "5");
    // An application line with nothing under it creates the application, but "Only deletes", which
    // holds just a delete line, must not appear in the target.
    expected.AddApp("Empty");
    EXPECT_TRUE(target == expected) << text::Dump(target);
    // "c" is added, "b" replaced, "gone" and "Old" deleted, and "Empty" is the new application.
    // Deleting "Never there", or "k" in an application the target lacks, succeeds and is not
    // counted.
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.replaced, 1u);
    EXPECT_EQ(counts.deletedKeys, 1u);
    EXPECT_EQ(counts.deletedApps, 1u);
    EXPECT_EQ(counts.addedApps, 1u);

    // A profile's own dump merged into it changes nothing, and the dump of
    // named applications holds those alone, in the order asked.
    const std::string own = text::Dump(target);
    std::vector<text::Deletion> none;
    const Profile again = Read(own, &none);
    ASSERT_TRUE(text::Merge(target, again, none, counts));
    // counts still held the first merge's numbers when it was passed in again, so this passes only
    // if Merge starts them afresh.
    EXPECT_FALSE(counts.Changed());
    EXPECT_TRUE(target == expected);
    std::string part;
    // These are positions in the target, which now holds Keep, Other and Empty as 0, 1 and 2, so
    // Empty comes out before Keep.
    const std::vector<std::size_t> chosen = {2, 0};
    // The callback returns true to ask for more; false would end the dump.
    text::DumpTo(target, [&](std::string_view piece) { return part.append(piece), true; }, &chosen);
    EXPECT_EQ(part, "talvero profile text 1\napplication \"Empty\"\napplication \"Keep\"\n"
                    "  \"a\" = b\"1\"\n  \"b\" = b\"three\"\n  \"c\" = b\"new\"\n");
}

TEST(TextFormLines, ADiffOfALongValueShowsTheLinesThatChanged) {
    std::string value(65535, '\0');
    for (std::size_t i = 0; i < value.size(); i += 5) value[i] = static_cast<char>(i % 199);
    Profile a, b;
    a.Write("App", "big", value);
    value[30000] = static_cast<char>(value[30000] ^ 1);
    b.Write("App", "big", value);
    std::string diff;
    EXPECT_TRUE(text::Difference(a, b, [&](std::string_view piece) { diff += piece; }));
    const std::vector<std::string> lines = LinesOf(diff);
    ASSERT_EQ(lines.size(), 6u) << diff;
    EXPECT_EQ(lines[0], " application \"App\"");
    EXPECT_EQ(lines[1].substr(0, 16), "  \"big\" = hex 00");
    EXPECT_EQ(lines[2], "# 1,249 lines the same");
    EXPECT_EQ(lines[3].substr(0, 4), "-   ");
    EXPECT_EQ(lines[4].substr(0, 4), "+   ");
    EXPECT_EQ(lines[5], "# 1,480 lines the same");
    // A value whose length changed is shown whole, before and after.
    b.Write("App", "big", value.substr(1));
    // The callback appends, so the first diff has to be cleared or its lines would be counted too.
    diff.clear();
    text::Difference(a, b, [&](std::string_view piece) { diff += piece; });
    // Each of the two values takes 2,731 lines, 5,462 together, and 2 * 65,534 / 24 is 5,461, so
    // the count is reached only if neither side is shortened.
    EXPECT_GT(LinesOf(diff).size(), 2 * 65534u / 24);
}

}  // namespace
