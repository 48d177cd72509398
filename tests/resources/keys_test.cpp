// The key table against what the user reads: docs/keys.md lists each key
// under the heading of its place, the manual page names every key, and the
// help and the hints are made from the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/keys.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "Tab, Shift+Tab" is Tab and Shift+Tab.
void SplitKeys(const std::string& all, std::vector<std::string>& keys) {
    for (std::size_t at = 0; at <= all.size();) {
        const std::size_t end = std::min(all.find(", ", at), all.size());
        keys.push_back(all.substr(at, end - at));
        at = end + 2;
    }
}
std::vector<std::string> Keys(const KeyRow& row) {
    std::vector<std::string> keys;
    SplitKeys(row.keys, keys);
    return keys;
}

bool HasRows(KeyPlace place) {
    for (const KeyRow& row : KeyRows())
        if (row.place == place) return true;
    return false;
}

// The text under the heading "## title" (or "### title") up to the next
// heading of any level; empty when there is no such heading.
std::string Section(const std::string& doc, const std::string& title) {
    for (const char* level : {"\n## ", "\n### "}) {
        const std::size_t at = doc.find(level + title + "\n");
        if (at == std::string::npos) continue;
        const std::size_t body = at + 1 + title.size();
        const std::size_t end = doc.find("\n#", body);
        std::string text = doc.substr(body, end == std::string::npos ? std::string::npos : end - body);
        std::erase(text, '`');
        return text;
    }
    return {};
}

// The keys of a section's table rows: the first cell of each, split at ", ".
std::vector<std::string> TableKeys(const std::string& section) {
    std::vector<std::string> keys;
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("| ")) continue;
        SplitKeys(line.substr(2, line.find(" |", 2) - 2), keys);
    }
    return keys;
}

TEST(KeyTable, KeysMdListsEachKeyUnderItsPlace) {
    const std::string doc = ReadFile(TALVERO_SOURCE_DIR "/docs/keys.md");
    ASSERT_FALSE(doc.empty());
    for (const KeyRow& row : KeyRows()) {
        const std::string section = Section(doc, KeyPlaceTitle(row.place));
        ASSERT_FALSE(section.empty()) << "no heading \"" << KeyPlaceTitle(row.place) << "\" in docs/keys.md";
        const std::vector<std::string> listed = TableKeys(section);
        for (const std::string& key : Keys(row))
            EXPECT_NE(std::find(listed.begin(), listed.end(), key), listed.end())
                << KeyPlaceTitle(row.place) << ": " << key;
    }
}

// The manual page's source, its requests and quotes taken out: ".BR Ctrl+/
// ", " Ctrl+\e" reads "Ctrl+/ , Ctrl+\".
std::string ManualText() {
    std::istringstream page(ReadFile(TALVERO_SOURCE_DIR "/docs/talvero.1"));
    std::string text;
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with(".")) {
            const std::size_t blank = line.find(' ');
            line = blank == std::string::npos ? "" : line.substr(blank + 1);
        }
        for (std::size_t at; (at = line.find("\\e")) != std::string::npos;) line.replace(at, 2, "\\");
        std::erase(line, '"');
        text += line + ' ';
    }
    return text;
}

TEST(KeyTable, TheManualPageNamesEveryKey) {
    const std::string text = ManualText();
    const std::size_t begin = text.find("INTERACTIVE USE The main window");
    const std::size_t end = text.find("ENVIRONMENT", begin);
    ASSERT_NE(begin, std::string::npos);
    const std::string section = text.substr(begin, end - begin);
    for (const KeyRow& row : KeyRows())
        for (const std::string& key : Keys(row))
            EXPECT_NE(section.find(key), std::string::npos) << KeyPlaceTitle(row.place) << ": " << key;
}

TEST(KeyTable, TheHelpHasEveryRowUnderItsPlace) {
    const std::string help = KeyHelpText();
    std::size_t at = 0;
    for (const KeyRow& row : KeyRows()) {
        const std::string line = std::string(row.keys) + " - " + row.what + "\n";
        const std::size_t found = help.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        const std::size_t heading = help.rfind(std::string(KeyPlaceTitle(row.place)) + ":\n", found);
        EXPECT_NE(heading, std::string::npos) << line;
        at = found;
    }
    for (int p = 0; p <= static_cast<int>(KeyPlace::Mouse); ++p) {
        const auto place = static_cast<KeyPlace>(p);
        EXPECT_EQ(help.find(std::string(KeyPlaceTitle(place)) + ":\n") != std::string::npos, HasRows(place))
            << KeyPlaceTitle(place);
    }
}

TEST(KeyTable, HintsTakeTheInnermostPlaceFirstAndNameAKeyOnce) {
    struct Case {
        std::initializer_list<KeyPlace> places;
        const char* hints;
    };
    const Case cases[] = {
        {{KeyPlace::MainWindow}, "F1 Help  F10 Menu  Alt+F File  Alt+F4 Exit"},
        // The program list's own Enter (no hint) hides the list's and the dialog's.
        {{KeyPlace::ProgramList, KeyPlace::List, KeyPlace::Dialog},
         "F1 Help  Space Pick  Ctrl+/ All  Ctrl+\\ None  Tab to Enter  Esc Cancel"},
        {{KeyPlace::List, KeyPlace::Dialog}, "F1 Help  Enter Choose  Tab Next  Esc Cancel"},
        {{KeyPlace::Button, KeyPlace::FileDialog, KeyPlace::Dialog},
         "F1 Help  Enter Press  Type a name  Tab Next  Esc Cancel"},
        {{KeyPlace::EntryField, KeyPlace::FileDialog, KeyPlace::Dialog}, "F1 Help  Enter Open  Tab Next  Esc Cancel"},
        {{KeyPlace::MessageBox}, "F1 Help  Enter OK  Esc Close"},
        // A box that asks names Y and N; its Enter and Esc hide the plain box's.
        {{KeyPlace::Question, KeyPlace::MessageBox}, "F1 Help  Y Yes  N/Esc No"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyHints(c.places), c.hints);
}

}  // namespace
