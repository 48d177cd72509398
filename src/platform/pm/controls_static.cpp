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
        std::vector<std::string> rows = WrapText(w.text, w.rect.w);
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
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
