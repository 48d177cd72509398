// What the browser shows of values and how it finds, on values and profiles
// in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/find.h"
#include "browser/view.h"
#include "platform/profile/profile_format.h"

namespace {

using browser::ValueForm;

std::string Bytes(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(i * 7 + 0x20);
    return out;
}

// The dump's layout by size: the number of lines, the first and the last.
TEST(HexView, LinesBySize) {
    struct Case {
        std::size_t size;
        std::size_t lines;
        const char* last;  // the last line's offset and first byte
    };
    const Case cases[] = {
        {1, 1, "0000  20 "},
        {16, 1, "0000  20 "},
        {17, 2, "0010  90 "},
        {65535, 4096, "FFF0  B0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string value = Bytes(c.size);
        const std::vector<std::string> lines = browser::ValueLines(value, ValueForm::hex, 74);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.back().rfind(c.last, 0), 0u) << lines.back();
        // Offset, two blanks, 16 columns of hex and a blank between the halves, a blank, the characters.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t onLine = i + 1 < lines.size() ? 16 : c.size - 16 * i;
            EXPECT_EQ(lines[i].size(), 56 + onLine) << lines[i];
            EXPECT_EQ(lines[i].find('\0'), std::string::npos);
        }
    }
    // Empty: one line that says so, in every form.
    for (const ValueForm form : {ValueForm::text, ValueForm::hex, ValueForm::notation}) {
        EXPECT_EQ(browser::ValueLines("", form, 74), std::vector<std::string>{"(no bytes)"});
    }
}

TEST(HexView, AFullLineAndAShortOne) {
    const std::string value = std::string("Hello\0\x1b[2J\x7f\x80\xff", 13) + "ABCDE";
    const std::vector<std::string> lines = browser::ValueLines(value, ValueForm::hex, 74);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0000  48 65 6C 6C 6F 00 1B 5B  32 4A 7F 80 FF 41 42 43  Hello..[2J.\x80\xff" "ABC");
    EXPECT_EQ(lines[1], "0010  44 45                                             DE");
}

TEST(TextView, TextsAndTheirForms) {
    EXPECT_TRUE(browser::IsTextValue(std::string("255 255 255\0", 12)));
    EXPECT_TRUE(browser::IsTextValue(std::string("two\r\nlines\t\0", 12)));
    EXPECT_TRUE(browser::IsTextValue(std::string("\0", 1)));
    EXPECT_FALSE(browser::IsTextValue("no NUL"));
    EXPECT_FALSE(browser::IsTextValue(std::string("two\0NULs\0", 9)));
    EXPECT_FALSE(browser::IsTextValue(std::string("esc\x1b[0m\0", 8)));
    EXPECT_FALSE(browser::IsTextValue(""));

    const std::string text("first\r\nsecond \x82t\xe9\0", 18);
    EXPECT_EQ(browser::ValueLines(text, ValueForm::text, 74),
              (std::vector<std::string>{"first", "second \x82t\xe9"}));
    EXPECT_EQ(browser::ValueLines(std::string("abcdefg\nhi\0", 11), ValueForm::text, 3),
              (std::vector<std::string>{"abc", "def", "g", "hi"}));
    EXPECT_EQ(browser::NextForm(text, ValueForm::text), ValueForm::hex);
    EXPECT_EQ(browser::NextForm(text, ValueForm::notation), ValueForm::text);
    EXPECT_EQ(browser::NextForm("\x01", ValueForm::notation), ValueForm::hex);

    // The notation as the text form writes it, cut to the width, in code page 850.
    EXPECT_EQ(browser::ValueLines(std::string("caf\x82\0", 5), ValueForm::notation, 74),
              std::vector<std::string>{"\"caf\x82\""});
    const std::vector<std::string> cut = browser::ValueLines(std::string(100, 'x'), ValueForm::notation, 40);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0], "b\"" + std::string(38, 'x'));
}

TEST(HexBytes, ParsedAndWritten) {
    std::string bytes;
    EXPECT_TRUE(browser::ParseHexBytes("41 42 0a", bytes));
    EXPECT_EQ(bytes, "AB\n");
    EXPECT_TRUE(browser::ParseHexBytes("00FFfe", bytes));
    EXPECT_EQ(bytes, std::string("\0\xff\xfe", 3));
    EXPECT_TRUE(browser::ParseHexBytes("", bytes));
    EXPECT_TRUE(bytes.empty());
    for (const char* bad : {"4", "4 1", "xy", "41 4g", "0x41"}) {
        EXPECT_FALSE(browser::ParseHexBytes(bad, bytes)) << bad;
    }
    EXPECT_EQ(browser::HexBytes(std::string("\0\x7f\xff", 3)), "00 7F FF");
}

platform::profile::Profile Sample() {
    platform::profile::Profile p;
    p.Write("PM_Colors", "Background", std::string("255 255 255\0", 12));
    p.Write("PM_Colors", "Menu", std::string("Caf\x82\0", 5));
    p.Write("MyApp", "Blob", std::string("\x00\xff\x12\x34", 4));
    p.Write("MyApp", "Colour", std::string("blue\0", 5));
    p.Write("", "", std::string("empty names\0", 12));
    p.Write("Colours", "x", "y");
    return p;
}

// Finds from a place, forward and backward, round the end, across
// applications; texts without regard to case, in names and values; bytes
// in values alone.
TEST(Find, NextAndPreviousAcrossApplications) {
    const platform::profile::Profile p = Sample();
    using browser::Place;
    struct Case {
        const char* typed;
        Place from;
        bool forward;
        bool found;
        Place hit;
    };
    const Case cases[] = {
        {"colo", {0, -1}, true, true, {1, 1}},    // the key name Colour, past PM_Colors' own name
        {"colo", {1, 1}, true, true, {3, -1}},    // then the application Colours
        {"colo", {3, -1}, true, true, {0, -1}},   // round the end to PM_Colors
        {"colo", {0, -1}, false, true, {3, -1}},  // backwards round the start
        {"CAF\x90", {0, -1}, true, true, {0, 1}}, // é and É are one letter
        {"hex ff 12", {0, -1}, true, true, {1, 0}},
        {"hex 43 6F", {0, -1}, true, false, {}},  // bytes are not looked for in names
        {"EMPTY", {5, 9}, true, true, {2, 0}},    // a place past the end starts from the end
        {"nowhere", {0, -1}, true, false, {}},
        {"Background", {0, 0}, true, true, {0, 0}},  // the only place: found again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        browser::FindPattern pattern;
        ASSERT_EQ(browser::ParsePattern(c.typed, pattern), browser::PatternFault::none);
        Place hit;
        ASSERT_EQ(browser::FindFrom(p, pattern, c.from, c.forward, hit), c.found);
        if (c.found) {
            EXPECT_EQ(hit.app, c.hit.app);
            EXPECT_EQ(hit.key, c.hit.key);
        }
    }
    browser::FindPattern pattern;
    EXPECT_EQ(browser::ParsePattern("", pattern), browser::PatternFault::empty);
    EXPECT_EQ(browser::ParsePattern("hex 4", pattern), browser::PatternFault::badHex);
    EXPECT_EQ(browser::ParsePattern("hex ", pattern), browser::PatternFault::none);  // the text "hex "
    EXPECT_FALSE(pattern.hex);
    browser::Place hit;
    EXPECT_FALSE(browser::FindFrom(platform::profile::Profile{}, pattern, {}, true, hit));
}

}  // namespace
