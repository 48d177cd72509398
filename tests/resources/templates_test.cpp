// The program's five dialog templates on the window system's cell screen:
// every dialog whole on the screen, every control inside its dialog, no two
// controls overlapping, and every text shown whole -- checked on the layout
// and on the rendered screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp850.h"
#include "platform/pm.h"
#include "platform/pm/dialog_layout.h"
#include "platform/pm/system.h"
#include "platform/resource.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "support/session.h"

namespace {

using platform::pm::CellRect;

// Both calls report their length through the same count, so the first array has to be copied into
// the vector before the second call overwrites it.
std::vector<const DlgTemplate*> Templates() {
    std::size_t count = 0;
    const DlgTemplate* const* all = AllDialogTemplates(&count);
    std::vector<const DlgTemplate*> templates(all, all + count);
    const DlgTemplate* const* browser = BrowserDialogTemplates(&count);
    templates.insert(templates.end(), browser, browser + count);
    return templates;
}

// Right and bottom edges are exclusive (x + w, y + h), and shared edges count as inside: an 80x25
// rectangle at 0,0 lies inside itself.
bool Inside(const CellRect& inner, const CellRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The comparisons are strict, so rectangles that only touch do not overlap: x 0 with w 10 covers
// columns 0 to 9, and a neighbour may start at x 10.
bool Overlap(const CellRect& a, const CellRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Lines of a word-wrapped text at the given width (whole words; none longer than a line).
int WrappedLines(const std::string& text, int width, bool& fits) {
    int lines = 0, used = 0;
    fits = true;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(' ', i);
        int word = static_cast<int>((j == std::string::npos ? text.size() : j) - i);
        i = j == std::string::npos ? text.size() : j + 1;
        // A word that is too long still counts as one line, so the line count alone can look
        // right; callers must check fits as well.
        if (word > width) fits = false;
        if (used == 0) {
            ++lines;
            used = word;
        } else if (used + 1 + word <= width) {
            used += 1 + word;
        } else {
            ++lines;
            used = word;
        }
    }
    return lines;
}

struct ScreenSize {
    int width;
    int height;
};

class TemplateGeometry : public ::testing::TestWithParam<ScreenSize> {};

// Works on the computed layout alone and opens no window. The screen height goes into the layout
// functions, while the width only bounds the outer rectangle.
TEST_P(TemplateGeometry, EveryTemplateShowsWholeWithoutOverlaps) {
    const ScreenSize screen = GetParam();
    const CellRect whole{0, 0, screen.width, screen.height};
    for (const DlgTemplate* dlg : Templates()) {
        SCOPED_TRACE("dialog " + std::to_string(dlg->id));
        CellRect outer = platform::pm::DialogOuterRect(*dlg, screen.height);
        CellRect inside = platform::pm::DialogInsideRect(*dlg, screen.height);
        EXPECT_TRUE(Inside(outer, whole));
        EXPECT_TRUE(Inside(inside, outer));
        if (dlg->title && *dlg->title) {
            // A title of 10 characters needs an outer rectangle at least 14 cells wide.
            EXPECT_LE(static_cast<int>(std::string(dlg->title).size()) + 2, outer.w - 2);
        }
        // Holds the rectangles of the controls already visited, so each pair is compared once.
        // rects[k] belongs to items[k], which is why the push below must come before the continue
        // for controls without text.
        std::vector<CellRect> rects;
        for (std::size_t i = 0; i < dlg->itemCount; ++i) {
            const DlgItemTemplate& item = dlg->items[i];
            SCOPED_TRACE("control " + std::to_string(item.id));
            CellRect r = platform::pm::DialogItemRect(*dlg, item, screen.height);
            // An empty rectangle could still pass Inside, so the size is checked on its own.
            EXPECT_GE(r.w, 1);
            EXPECT_GE(r.h, 1);
            EXPECT_TRUE(Inside(r, inside)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
            for (std::size_t k = 0; k < rects.size(); ++k) {
                EXPECT_FALSE(Overlap(r, rects[k])) << "overlaps control " << dlg->items[k].id;
            }
            rects.push_back(r);
            const std::string text = item.text ? item.text : "";
            if (text.empty()) continue;
            // Only word-break texts may use all rows of their control; any other text must fit in
            // one row.
            if (item.style & DT_WORDBREAK) {
                bool fits = true;
                EXPECT_LE(WrappedLines(text, r.w, fits), r.h);
                EXPECT_TRUE(fits);
            } else {
                EXPECT_LE(static_cast<int>(text.size()), r.w);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TemplateGeometry,
                         ::testing::Values(ScreenSize{80, 25}, ScreenSize{132, 43}, ScreenSize{100, 30}));

// The same at 80x25 as the user sees it: every dialog run for real, its
// title and every text of its statics and buttons on the screen.
MRESULT QuietDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    // Any command closes the dialog with the command's id as its result, so none of the program's
    // own dialog procedures run. This is how Esc comes back as DID_CANCEL.
    if (msg == WM_COMMAND) {
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Runs the program's dialog id under QuietDlgProc in the session.
void RunDialog(talvero_test::HeadlessSession& session, USHORT id) {
    session.Start([id] {
        // The resources must be installed before WinDlgBox, which looks the template up by id.
        // WinDlgBox returns only once the dialog is dismissed, and its result is the session's
        // result.
        platform::InstallResources(ProgramResources());
        HAB hab = WinInitialize(0);
        if (!hab) return -1;
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        int result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, QuietDlgProc, 0, id, nullptr);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        return result;
    });
}

TEST(TemplateScreens, EveryTextShowsWholeAt80x25) {
    for (const DlgTemplate* dlg : Templates()) {
        SCOPED_TRACE("dialog " + std::to_string(dlg->id));
        talvero_test::HeadlessSession session(80, 25);
        const USHORT id = dlg->id;
        RunDialog(session, id);
        // Stops the test here, since the text checks below would otherwise read some other screen.
        ASSERT_EQ(session.ActiveDialogId(), id);
        const std::string screen = session.Screen();
        if (dlg->title && *dlg->title) {
            // Template texts are in code page 850 and are converted to UTF-8 for the comparison
            // with the screen.
            EXPECT_TRUE(session.Shows(platform::Cp850ToUtf8(dlg->title))) << screen;
        }
        for (std::size_t i = 0; i < dlg->itemCount; ++i) {
            const DlgItemTemplate& item = dlg->items[i];
            std::string text = item.text ? item.text : "";
            if (text.empty()) continue;
            if (item.style & DT_WORDBREAK) {
                // A line may break at any blank, so each word is looked for by itself; this does
                // not check their order.
                std::size_t start = 0;
                while (start < text.size()) {
                    std::size_t end = text.find(' ', start);
                    std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
                    EXPECT_TRUE(session.Shows(word)) << word << "\n" << screen;
                    start = end == std::string::npos ? text.size() : end + 1;
                }
            } else {
                EXPECT_TRUE(session.Shows(platform::Cp850ToUtf8(text))) << text << "\n" << screen;
            }
        }
        session.Key(platform::VKey::Esc);
        EXPECT_EQ(session.Wait(), DID_CANCEL);
    }
}

// The texts that break into words over several rows read whole, in order,
// when the rows are joined.
TEST(TemplateScreens, WordBreakTextsShowWhole) {
    struct Case {
        USHORT dialog;
        USHORT id;
        const char* text;
    };
    const Case cases[] = {
        {IDD_BACKUP, IDT_BACKUPPROMPT, "Select drive/directory to create files OS2SV.INI and OS2SYSSV.INI"},
        {IDD_BACKUPRUN, IDT_RUNNING, "INI Backup Process Running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dialog " + std::to_string(c.dialog));
        talvero_test::HeadlessSession session(80, 25);
        RunDialog(session, c.dialog);
        ASSERT_EQ(session.ActiveDialogId(), c.dialog);
        std::string joined;
        const HWND dlg = session.ActiveDialog();
        // The lambda fills joined by reference. A failed ASSERT_NE leaves only the lambda, so
        // joined stays empty and the comparison after it fails too.
        session.OnProgramThread([&] {
            const platform::pm::Window* w = platform::pm::Find(WinWindowFromID(dlg, c.id));
            ASSERT_NE(w, nullptr);
            const platform::Grid& grid = platform::pm::Sys().grid;
            for (int row = 0; row < w->rect.h; ++row) {
                std::string line;
                for (int x = w->rect.x; x < w->rect.x + w->rect.w; ++x) {
                    // The expected texts are plain ASCII, so narrowing the cell's character to
                    // char loses nothing.
                    line += static_cast<char>(grid.At(x, w->rect.y + row).ch);
                }
                // Rows that hold only blanks add nothing; the others are trimmed and joined with
                // one blank, which stands for the one lost at the line break. With "INI Backup" in
                // columns 2 to 11, the length is 11 - 2 + 1 = 10.
                const auto first = line.find_first_not_of(' ');
                if (first == std::string::npos) continue;
                if (!joined.empty()) joined += ' ';
                joined += line.substr(first, line.find_last_not_of(' ') - first + 1);
            }
        });
        EXPECT_EQ(joined, c.text);
        session.Key(platform::VKey::Esc);
        session.Wait();
    }
}

}  // namespace
