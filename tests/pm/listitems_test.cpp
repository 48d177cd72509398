// The list box's line store, against a plain vector model.
#include "platform/pm/listitems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::pm::ListItems;

struct ModelLine {
    std::string text;
    bool selected = false;
};

// The order the list promises, written out plainly.
bool ModelLess(const std::string& a, const std::string& b) {
    std::string fa = a;
    std::string fb = b;
    for (char& c : fa) c = static_cast<char>(ListItems::Fold(static_cast<std::uint8_t>(c)));
    for (char& c : fb) c = static_cast<char>(ListItems::Fold(static_cast<std::uint8_t>(c)));
    // Bytes are ordered as unsigned values, so a code page letter such as 0x82 sorts above all of
    // ASCII whether or not char is signed here.
    auto ua = [](const std::string& s) { return std::basic_string<unsigned char>(s.begin(), s.end()); };
    // The folded texts decide first and the raw bytes only break a tie. "abc" comes before "ABD"
    // because C is below D, while "ABC" comes before "abc" because the folded texts are equal and
    // 0x41 is below 0x61.
    if (fa != fb) return ua(fa) < ua(fb);
    return ua(a) < ua(b);
}

// Checks count, texts, flags and selection chain against the model. A failed ASSERT returns from
// this helper alone, so the calling test carries on after it.
void ExpectSame(const ListItems& items, const std::vector<ModelLine>& model) {
    ASSERT_EQ(items.Count(), static_cast<int>(model.size()));
    int selected = 0;
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(items.Text(static_cast<int>(i)), model[i].text) << "line " << i;
        ASSERT_EQ(items.Selected(static_cast<int>(i)), model[i].selected) << "line " << i;
        selected += model[i].selected ? 1 : 0;
    }
    ASSERT_EQ(items.SelectedCount(), selected);
    // The selection chain, from the start and from every line.
    for (int after = -1; after < static_cast<int>(model.size()); ++after) {
        int expect = ListItems::kNone;
        for (std::size_t j = static_cast<std::size_t>(after + 1); j < model.size(); ++j) {
            if (model[j].selected) {
                expect = static_cast<int>(j);
                break;
            }
        }
        ASSERT_EQ(items.NextSelected(after), expect) << "after " << after;
    }
}

// Makes a text of zero to four characters from an alphabet of 15. With so small a range, empty
// texts, duplicates and pairs that differ only in case turn up often, and these are the hard cases
// for sorting and letter search.
std::string RandomText(std::mt19937& rng) {
    static const std::string letters = "abcABC\x82\x90\x81\x9a_[]1 ";  // é É ü Ü among them
    std::string s(rng() % 5, ' ');
    for (char& c : s) c = letters[rng() % letters.size()];
    return s;
}

TEST(ListItems, MixedOperationsMatchAVector) {
    // The fixed seed gives the same sequence of operations on each run, so a failure can be
    // repeated.
    std::mt19937 rng(12345);
    ListItems items;
    std::vector<ModelLine> model;
    for (int round = 0; round < 30000; ++round) {
        // Half of the rounds add a line and 15 in 100 erase one, so the list grows between the
        // rare calls of Clear, about one in 2000 rounds. On an empty list the draws 50 to 94 fail
        // their n > 0 tests and fall through to DeselectAll, which is thereby also tried with no
        // lines.
        const unsigned op = rng() % 100;
        const int n = static_cast<int>(model.size());
        if (op < 35) {
            // The modulus is size + 1 because a position just past the last line is valid for an
            // insertion, and 0 is the one choice on an empty list.
            const int at = static_cast<int>(rng() % (model.size() + 1));
            const std::string text = RandomText(rng);
            ASSERT_EQ(items.Insert(at, text), at);
            model.insert(model.begin() + at, {text, false});
        } else if (op < 50) {
            const std::string text = RandomText(rng);
            ASSERT_EQ(items.Append(text), n);
            model.push_back({text, false});
        } else if (op < 65 && n > 0) {
            const int at = static_cast<int>(rng() % model.size());
            items.Erase(at);
            model.erase(model.begin() + at);
        } else if (op < 85 && n > 0) {
            const int at = static_cast<int>(rng() % model.size());
            const bool on = rng() % 3 != 0;
            // Select reports whether the flag changed, so setting a flag to the value it already
            // has must give false. The check reads the model's old value and has to come before
            // the assignment below.
            ASSERT_EQ(items.Select(at, on), model[at].selected != on);
            model[at].selected = on;
        } else if (op < 95 && n > 0) {
            const int at = static_cast<int>(rng() % model.size());
            const std::string text = RandomText(rng) + RandomText(rng);
            // Replacing a text must leave the selection as it was, so the model changes the text
            // alone. Two random texts joined reach up to eight characters, so lines can grow as
            // well as shrink.
            items.SetText(at, text);
            model[at].text = text;
        } else if (op < 96) {
            items.DeselectAll();
            for (ModelLine& l : model) l.selected = false;
        } else if (op < 97 && rng() % 20 == 0) {
            items.Clear();
            model.clear();
        } else if (n > 0) {
            const int from = static_cast<int>(rng() % model.size());
            const auto ch = static_cast<std::uint8_t>("aBc\x82_"[rng() % 5]);
            int expect = ListItems::kNone;
            // The search begins on the line after from, wraps past the end and tries from itself
            // last. With three lines and from at 1 the order is 2, 0, 1, so a lone match on the
            // current line is still found.
            for (int step = 1; step <= n; ++step) {
                const std::string& t = model[(from + step) % n].text;
                const std::size_t inner = t.find_first_not_of(" [");  // " C:", "[many]"
                const auto starts = [&](std::size_t at) {
                    return at < t.size() &&
                           ListItems::Fold(static_cast<std::uint8_t>(t[at])) == ListItems::Fold(ch);
                };
                // Either the very first character or the first one past blanks and opening
                // brackets may match. A line such as "[ [" has no such inner character and can
                // match by its first one alone.
                if (starts(0) || (inner != std::string::npos && starts(inner))) {
                    expect = (from + step) % n;
                    break;
                }
            }
            ASSERT_EQ(items.NextStartingWith(from, ch), expect);
        }
        // The full comparison looks ahead from each line in turn, so its cost can grow with the
        // square of the length. It runs every 2500 rounds, 12 times in the loop, and once more at
        // the end.
        if (round % 2500 == 0) ExpectSame(items, model);
    }
    ExpectSame(items, model);
}

// Sorted insertions (and deletions among them) keep the order the list
// promises, equal lines in the order they came, for texts short and long:
// many share their first eight characters, which decide most comparisons.
TEST(ListItems, SortedInsertionsMatchASortedVector) {
    std::mt19937 rng(4242);
    ListItems items;
    std::vector<ModelLine> model;
    for (int round = 0; round < 20000; ++round) {
        if (rng() % 5 == 0 && !model.empty()) {
            const int at = static_cast<int>(rng() % model.size());
            items.Erase(at);
            model.erase(model.begin() + at);
            continue;
        }
        std::string text = RandomText(rng);
        // These texts are 11 to 19 characters long. Where the random middle part is empty they
        // begin with F00ABCDE, so the first eight characters tie and the rest has to decide.
        if (rng() % 2) text = "F00" + RandomText(rng) + "ABCDEFGH" + RandomText(rng);
        // upper_bound gives the first line that sorts after the text, so an equal text lands
        // behind those already there. It relies on a sorted model, which erasing lines does not
        // disturb.
        const auto at = std::upper_bound(model.begin(), model.end(), text, [](const std::string& t, const ModelLine& l) {
            return ModelLess(t, l.text);
        });
        ASSERT_EQ(items.InsertSorted(text), at - model.begin()) << text;
        model.insert(at, {text, false});
    }
    ExpectSame(items, model);
}

// A batch of texts sorted at once gives the lines, order and letter search of
// the same texts inserted one by one: into an empty list (sorted by keys)
// and into one holding lines, in order or not (each text on its own).
TEST(ListItems, BatchInsertionMatchesOneAtATime) {
    // Some literals are split, as in "\x81" "ber", because a hex escape takes in all the hex
    // digits that follow it, and b and e are such digits.
    const std::vector<std::string> awkward = {
        "beta", "Beta", "BETA", "beta", "alpha", "", "ABC", "abc", "Abc", "abc",  // case, duplicates
        "\x82t\x82", "\x90T\x90", "\x90t\x82", "\x81" "ber", "\x9A" "BER", "\xA4u", "\xA5U", "nz",  // code page letters
        "F0012345A.INI", "f0012345a.ini", "F0012345B.INI", "F0012345.INI", "F0012345", "F001234",  // 8 shared
        "F0012345A.INI", "[..]", "[.]", "[Apps]", "[apps]", "[APPS]x", " C:", "        x", "[[[[[[[[Zed]",
        "        [", "_under", "Zed", "\xFF", "a\xFF", "A\xFE"};
    std::mt19937 rng(99);
    std::vector<std::string> texts = awkward;
    for (int i = 0; i < 20000; ++i)
        texts.push_back(rng() % 2 ? RandomText(rng) : "F00" + RandomText(rng) + "ABCDEFGH" + RandomText(rng));
    // The shuffle begins behind the awkward texts, so they keep the front of the vector and the
    // table pass below can take them as the first awkward.size() entries.
    std::shuffle(texts.begin() + static_cast<std::ptrdiff_t>(awkward.size()), texts.end(), rng);
    std::vector<const char*> all;
    // The pointers refer to characters owned by texts, so they are collected after the last
    // push_back and the shuffle. Either of those could move the characters and leave the pointers
    // dangling.
    for (const std::string& t : texts) all.push_back(t.c_str());
    for (const bool table : {true, false}) {
        const std::size_t n = table ? awkward.size() : texts.size();
        const std::span<const char* const> batch(all.data(), n);
        for (const std::vector<std::string>& before :
             {std::vector<std::string>{}, std::vector<std::string>{"abc", "beta", "zz"},
              std::vector<std::string>{"zz", "abc", "beta"}}) {
            ListItems single, batched;
            for (const std::string& b : before) {
                single.Append(b);
                batched.Append(b);
            }
            // The last of the old lines is selected, so its flag has to move down with it as new
            // lines come in above.
            single.Select(static_cast<int>(before.size()) - 1, true);
            batched.Select(static_cast<int>(before.size()) - 1, true);
            int follow = static_cast<int>(before.size()) - 1;
            int expectFollow = follow;
            for (const char* t : batch) {
                const int at = single.InsertSorted(std::string_view(t));
                // A line inserted at or above the followed one pushes it down by one. With the
                // followed line at 2, an insertion at 2 makes it 3, while an insertion at 3 leaves
                // it alone. With no old lines it starts at -1 and stays there.
                if (expectFollow >= at) ++expectFollow;
            }
            batched.InsertSorted(batch, &follow);
            ASSERT_EQ(batched.Count(), single.Count());
            for (int i = 0; i < single.Count(); ++i) {
                ASSERT_EQ(batched.Text(i), single.Text(i)) << "line " << i << " of " << n << " after " << before.size();
                ASSERT_EQ(batched.Selected(i), single.Selected(i)) << "line " << i;
            }
            EXPECT_EQ(follow, expectFollow);
            // The letter search is compared for the short table alone. It tries 223 characters
            // from every seventh line, and that work would become very large with more than 20,000
            // lines.
            if (!table) continue;
            for (int ch = 0x21; ch < 0x100; ++ch)
                for (int from = ListItems::kNone; from < single.Count(); from += 7)
                    ASSERT_EQ(batched.NextStartingWith(from, static_cast<std::uint8_t>(ch)),
                              single.NextStartingWith(from, static_cast<std::uint8_t>(ch)))
                        << "letter " << ch << " from " << from;
        }
    }
    // A batch makes a list like any other: it takes single insertions and
    // deletions after it.
    ListItems items;
    items.InsertSorted(all);
    std::vector<ModelLine> model;
    // The model takes over the order the batch made, and upper_bound below needs that order to be
    // sorted by ModelLess.
    for (int i = 0; i < items.Count(); ++i) model.push_back({std::string(items.Text(i)), false});
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(rng) + "F00";
        const auto at = std::upper_bound(model.begin(), model.end(), text,
                                         [](const std::string& t, const ModelLine& l) { return ModelLess(t, l.text); });
        ASSERT_EQ(items.InsertSorted(text), at - model.begin());
        model.insert(at, {text, false});
        // The insertion just above keeps the model from being empty, so the modulus is valid. One
        // line in and one line out per round leaves the length constant.
        const int gone = static_cast<int>(rng() % model.size());
        items.Erase(gone);
        model.erase(model.begin() + gone);
    }
    ExpectSame(items, model);
}

// A typed letter finds drive and directory lines by their name: " C:" by c,
// "[many]" by m; the bracket and the dot still find what starts with them.
TEST(ListItems, LettersFindDriveAndDirectoryLinesByTheirName) {
    ListItems items;
    for (const char* text : {" C:", "[..]", "[Apps]", "[many]", "Main.INI", "[]"}) items.Append(text);
    struct Case {
        int from;
        std::uint8_t ch;
        int expect;
    };
    for (const Case c : {Case{ListItems::kNone, 'c', 0}, Case{ListItems::kNone, 'm', 3}, Case{3, 'M', 4},
                         Case{4, 'm', 3}, Case{ListItems::kNone, 'a', 2}, Case{ListItems::kNone, '.', 1},
                         Case{1, '[', 2}, Case{ListItems::kNone, ' ', 0}, Case{ListItems::kNone, ']', 5},
                         Case{ListItems::kNone, 'x', ListItems::kNone}})
        EXPECT_EQ(items.NextStartingWith(c.from, c.ch), c.expect) << "from " << c.from << " by " << c.ch;
}

TEST(ListItems, SortedInsertionKeepsThePlatformOrder) {
    std::mt19937 rng(7);
    ListItems items;
    std::vector<std::string> inserted;
    for (int i = 0; i < 5000; ++i) {
        const std::string text = RandomText(rng);
        const int at = items.InsertSorted(text);
        ASSERT_GE(at, 0);
        ASSERT_EQ(items.Text(at), text);
        inserted.push_back(text);
    }
    std::vector<std::string> expect = inserted;
    // Texts that ModelLess ranks equal have identical bytes, so this checks the sorted sequence
    // and cannot tell which of two equal lines came first. The next test tells them apart by a
    // selection flag.
    std::stable_sort(expect.begin(), expect.end(), ModelLess);
    for (int i = 0; i < items.Count(); ++i) ASSERT_EQ(items.Text(i), expect[i]) << "line " << i;
}

TEST(ListItems, EqualLinesGoAfterTheOnesAlreadyThere) {
    ListItems items;
    items.InsertSorted("beta");
    items.InsertSorted("alpha");
    EXPECT_EQ(items.InsertSorted("beta"), 2);
    items.Select(1, true);  // the first "beta"
    EXPECT_EQ(items.InsertSorted("beta"), 3);
    EXPECT_TRUE(items.Selected(1));
    EXPECT_FALSE(items.Selected(2));
}

TEST(ListItems, CaseFoldsLettersOfTheCodePage) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"apple", "BANANA", -1},    // case does not order
        {"Zed", "_under", -1},      // letters fold to upper case, below '_'
        {"ABC", "abc", -1},         // equal when folded: bytes break the tie
        {"abc", "abc", 0},
        {"ab", "ABC", -1},          // a prefix first
        {"\x82t\x82", "\x90T\x90", -1}, // été before ÉTÉ: equal folded, byte 0x82 below 0x90
        {"\x82z", "\x90" "a", 1},   // é folds to É: compares by its second letter
        {"[dir]", "a.ini", 1},      // '[' comes after the capitals
    };
    for (const Case& c : cases) {
        const int r = ListItems::Compare(c.a, c.b);
        // Just the sign of the result counts, so it is reduced to -1, 0 or 1: a result of 7 gives
        // 1 - 0 = 1. Swapping the arguments below must turn the sign round.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        const int back = ListItems::Compare(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
    EXPECT_EQ(ListItems::Fold('q'), 'Q');
    EXPECT_EQ(ListItems::Fold(0x82), 0x90);  // é É
    EXPECT_EQ(ListItems::Fold(0x81), 0x9A);  // ü Ü
    EXPECT_EQ(ListItems::Fold(0xA4), 0xA5);  // ñ Ñ
    EXPECT_EQ(ListItems::Fold('1'), '1');
}

TEST(ListItems, SelectionChainStaysFastAndRightInALongList) {
    ListItems items;
    for (int i = 0; i < 100000; ++i) items.Append("line " + std::to_string(i));
    for (int at : {99999, 3, 50000, 777}) items.Select(at, true);
    std::vector<int> chain;
    // The lines were selected out of order, yet the chain has to come back ascending. Passing
    // kNone asks for the first selected line, and getting kNone back ends the loop.
    for (int i = items.NextSelected(ListItems::kNone); i != ListItems::kNone; i = items.NextSelected(i))
        chain.push_back(i);
    EXPECT_EQ(chain, (std::vector<int>{3, 777, 50000, 99999}));
    EXPECT_EQ(items.NextStartingWith(99999, 'L'), 0);  // wraps round
    EXPECT_EQ(items.NextStartingWith(5, 'x'), ListItems::kNone);
    EXPECT_EQ(items.Text(100000), "");
    EXPECT_EQ(items.Text(-1), "");
}

}  // namespace
