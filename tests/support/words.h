// Reading a message box off the screen: the box wraps its text across its
// lines wherever the words fall.
#pragma once

#include <algorithm>
#include <string>

namespace talvero_test {

// True when the screen shows the words of text in their order: the way a
// message box shows a text that it wraps across its lines.
inline bool ShowsWordsInOrder(const std::string& screen, const std::string& text) {
    std::size_t at = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t j = std::min(text.find(' ', i), text.size());
        const std::string word = text.substr(i, j - i);
        i = j + 1;
        if (word.empty()) {
            continue;
        }
        at = screen.find(word, at);
        if (at == std::string::npos) {
            return false;
        }
        at += word.size();
    }
    return true;
}

}  // namespace talvero_test
