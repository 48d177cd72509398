// The diff's comparison on profiles in memory: the lines it gives for each
// kind of difference, nothing for the same profile, and whole lines in
// pieces for a large one.
#include <gtest/gtest.h>

#include <string>

#include "platform/profile/profile_format.h"
#include "textform/diff.h"
#include "textform/text_form.h"

namespace {

using platform::profile::Profile;
namespace text = talvero::text;

// Callers pass the body only, since the header line is added here. EXPECT_TRUE stands in for
// ASSERT_TRUE, which cannot be used in a function that returns a value, so after a fault the test
// goes on with whatever profile Load left.
Profile FromText(const std::string& body) {
    Profile profile;
    text::Fault fault;
    EXPECT_TRUE(text::Load("talvero profile text 1\n" + body, profile, fault)) << fault.reason;
    return profile;
}

// The lines that Difference gives, and whether it said the profiles differ.
std::string Lines(const Profile& a, const Profile& b, bool& differ) {
    std::string out;
    differ = text::Difference(a, b, [&](std::string_view piece) { out += piece; });
    return out;
}

TEST(Difference, SaysEachKindOfChangeInTheTextFormsNotation) {
    const std::string base = "application \"A\"\n  \"k\" = \"1\"\n  \"l\" = \"2\"\napplication \"B\"\n  \"x\" = \"y\"\n";
    // The first column of each expected line carries the meaning: a space for context, - for A, +
    // for B, # for a remark. Changing "l" from 2 to 3 gives the application as context, then one -
    // and one + line, while the unchanged "k" is not shown.
    struct Case {
        const char* what;
        std::string b;
        std::string lines;
    } cases[] = {
        {"the same", base, ""},
        {"a value changed", "application \"A\"\n  \"k\" = \"1\"\n  \"l\" = \"3\"\napplication \"B\"\n  \"x\" = \"y\"\n",
         " application \"A\"\n- \"l\" = \"2\"\n+ \"l\" = \"3\"\n"},
        {"an application only in A", "application \"A\"\n  \"k\" = \"1\"\n  \"l\" = \"2\"\n",
         "-application \"B\"\n- \"x\" = \"y\"\n"},
        {"a key only in B",
         "application \"A\"\n  \"k\" = \"1\"\n  \"l\" = \"2\"\n  \"m\" = hex 00ff\napplication \"B\"\n  \"x\" = \"y\"\n",
         " application \"A\"\n+ \"m\" = hex 00ff\n"},
        {"an application only in B", base + "application \"C\"\n", "+application \"C\"\n"},
        {"keys in another order", "application \"A\"\n  \"l\" = \"2\"\n  \"k\" = \"1\"\napplication \"B\"\n  \"x\" = \"y\"\n",
         " application \"A\"\n# the keys are the same, in another order\n"},
        {"applications in another order", "application \"B\"\n  \"x\" = \"y\"\napplication \"A\"\n  \"k\" = \"1\"\n  \"l\" = \"2\"\n",
         "# the applications are the same, in another order\n"},
    };
    const Profile a = FromText(base);
    for (const Case& c : cases) {
        bool differ = false;
        EXPECT_EQ(Lines(a, FromText(c.b), differ), c.lines) << c.what;
        // The return value must agree with the output. A change of order alone counts as a
        // difference too, though it gives no - or + line for a key.
        EXPECT_EQ(differ, !c.lines.empty()) << c.what;
    }
}

TEST(Difference, HandsALargeDiffOverInWholeLines) {
    std::string body = "application \"Big\"\n";
    // A line is up to 23 bytes long, so the 20,000 keys come to about 449 KB, which has to arrive
    // in more than one piece.
    for (int i = 0; i < 20000; ++i) body += "  \"key" + std::to_string(i) + "\" = \"value\"\n";
    // An empty body leaves the header alone, so this profile has no applications and the diff
    // consists of + lines.
    const Profile empty = FromText("");
    const Profile big = FromText(body);
    std::size_t pieces = 0;
    std::string all;
    EXPECT_TRUE(text::Difference(empty, big, [&](std::string_view piece) {
        ++pieces;
        // back() needs a piece that is not empty, so the check relies on Difference handing over
        // no empty piece.
        EXPECT_EQ(piece.back(), '\n');
        all += piece;
    }));
    EXPECT_GT(pieces, 1u);
    // rfind with position 0 tries the start of the string alone, which makes this a prefix test.
    EXPECT_EQ(all.rfind("+application \"Big\"\n+ \"key0\" = \"value\"\n", 0), 0u);
    EXPECT_TRUE(all.ends_with("\n+ \"key19999\" = \"value\"\n"));
}

}  // namespace
