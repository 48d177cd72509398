// The static text class (WC_STATIC, SS_TEXT): left, centred or right-aligned
// text; with DT_WORDBREAK wrapped at spaces into rows from the top, otherwise
// one row (a line feed among the others shown as its character), where
// right-aligned text that is too long shows its end, and any text cut to its
// row shows "..." where it was cut.
#include <string>
#include <string_view>
#include <vector>

#include "platform/pm.h"
#include "platform/pm/internal.h"

namespace platform::pm {
namespace {

// The rows of a word-broken text at the given width: breaks at spaces (and at
// line ends); a word longer than a row is cut into pieces.
std::vector<std::string> WrapText(const std::string& text, int width) {
    std::vector<std::string> rows;
    if (width <= 0) return rows;
    const auto w = static_cast<std::size_t>(width);
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string row;
        std::size_t i = pos;
        while (i < end) {
            std::size_t wordEnd = text.find(' ', i);
            if (wordEnd == std::string::npos || wordEnd > end) wordEnd = end;
            std::string word = text.substr(i, wordEnd - i);
            i = wordEnd + 1;
            while (word.size() > w) {
                if (!row.empty()) rows.push_back(std::move(row));
                row.clear();
                rows.push_back(word.substr(0, w));
                word.erase(0, w);
            }
            if (word.empty()) continue;
            if (row.empty()) {
                row = std::move(word);
            } else if (row.size() + 1 + word.size() <= w) {
                row += ' ';
                row += word;
            } else {
                rows.push_back(std::move(row));
                row = std::move(word);
            }
        }
        rows.push_back(std::move(row));
        pos = end + 1;
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

int AlignedX(ULONG style, int width, int length) {
    if (style & DT_RIGHT) return width - length;
    if (style & DT_CENTER) return (width - length) / 2;
    return 0;
}

void Paint(Window& w) {
    Painter p = PainterFor(w.hwnd);
    const Attr attr = (w.style & WS_DISABLED) ? Attr::Disabled : Attr::Static;
    p.Fill(0, 0, w.rect.w, w.rect.h, attr);
    if (w.style & DT_WORDBREAK) {
        const std::vector<std::string> rows = WrapText(w.text, w.rect.w);
        for (std::size_t y = 0; y < rows.size() && static_cast<int>(y) < w.rect.h; ++y) {
            const int len = static_cast<int>(rows[y].size());
            p.Text(std::max(0, AlignedX(w.style, w.rect.w, len)), static_cast<int>(y), rows[y], attr);
        }
        return;
    }
    // One row: a line feed in it (a directory's name may hold one) shows as
    // its character, so that the text is not taken for its part before it.
    const std::string& line = w.text;
    const int len = static_cast<int>(line.size());
    // A text too long for its row shows "..." where it is cut, so that a cut
    // path is not taken for a whole one.
    constexpr std::string_view kCut = "...";
    const auto room = static_cast<std::size_t>(std::max(0, w.rect.w));
    const bool marked = len > w.rect.w && room > 2 * kCut.size();
    if (len > w.rect.w && (w.style & DT_RIGHT)) {
        // Too long: the end shows (the tail of a long directory, say).
        const std::size_t keep = marked ? room - kCut.size() : room;
        p.Text(0, 0, (marked ? std::string(kCut) : std::string()) + line.substr(line.size() - keep), attr);
    } else if (marked) {
        p.Text(0, 0, line.substr(0, room - kCut.size()) + std::string(kCut), attr);
    } else {
        p.Text(std::max(0, AlignedX(w.style, w.rect.w, len)), 0, line, attr, w.rect.w);
    }
}

}  // namespace

MRESULT StaticProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_PAINT:
        Paint(*w);
        return 0;
    case WM_TEXTCHANGED:
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::pm
