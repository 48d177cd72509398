// The control classes as a dialog meets them: real templates run by a small
// dialog procedure in a headless session, driven by keys and clicks, with the
// owner's notifications recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/pm.h"
#include "platform/pm/internal.h"
#include "platform/pm/system.h"
#include "platform/term/look.h"
#include "support/session.h"
#include "test_resources.h"

namespace {

using platform::VKey;
using talvero_test::HeadlessSession;

struct Note {
    USHORT id;
    USHORT code;
    bool operator==(const Note&) const = default;
};

// Written and read on the program thread only.
std::vector<Note> g_notes;
std::vector<USHORT> g_commands;

MRESULT TestDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CONTROL:
        g_notes.push_back({SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)});
        return 0;
    case WM_COMMAND:
        g_commands.push_back(SHORT1FROMMP(mp1));
        return 0;
    case WM_CLOSE:
        WinDismissDlg(hwnd, 0);
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// One of the test dialogs (test_resources.h), open under TestDlgProc.
class DialogRun {
public:
    explicit DialogRun(USHORT templateId) {
        session.Start([templateId] {
            g_notes.clear();
            g_commands.clear();
            platform::InstallResources(pm_test::TestResources());
            const HAB hab = WinInitialize(0);
            if (!hab) return -1;
            const HMQ hmq = WinCreateMsgQueue(hab, 0);
            const USHORT result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, 0, templateId, nullptr);
            WinDestroyMsgQueue(hmq);
            WinTerminate(hab);
            return static_cast<int>(result);
        });
        dlg = session.ActiveDialog();
    }
    ~DialogRun() {
        if (session.Running()) {
            session.OnProgramThread([this] { WinPostMsg(dlg, WM_CLOSE, 0, 0); });
            session.Wait();
        }
    }
    DialogRun(const DialogRun&) = delete;
    DialogRun& operator=(const DialogRun&) = delete;

    MRESULT Send(USHORT id, USHORT msg, MPARAM mp1 = 0, MPARAM mp2 = 0) {
        MRESULT r = 0;
        session.OnProgramThread([&] { r = WinSendDlgItemMsg(dlg, id, msg, mp1, mp2); });
        return r;
    }
    int Insert(USHORT id, const std::string& text, SHORT where = LIT_END) {
        const MPARAM at = MPFROMSHORT(static_cast<USHORT>(where));
        return SHORT1FROMMR(Send(id, LM_INSERTITEM, at, MPFROMP(text.c_str())));
    }
    std::string ItemText(USHORT id, int line) {
        char buffer[256] = {};
        Send(id, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(line), sizeof buffer), MPFROMP(buffer));
        return buffer;
    }
    std::vector<std::string> Lines(USHORT id) {
        std::vector<std::string> lines;
        const int n = SHORT1FROMMR(Send(id, LM_QUERYITEMCOUNT));
        for (int i = 0; i < n; ++i) lines.push_back(ItemText(id, i));
        return lines;
    }
    // The selection chain from LIT_FIRST until LIT_NONE (or, in a
    // single-selection list, until the answer repeats).
    std::vector<int> Selection(USHORT id) {
        std::vector<int> chain;
        SHORT at = LIT_FIRST;
        for (;;) {
            const MPARAM from = MPFROMSHORT(static_cast<USHORT>(at));
            const SHORT next = SHORT1FROMMR(Send(id, LM_QUERYSELECTION, from));
            if (next == LIT_NONE || next <= at) break;
            chain.push_back(next);
            at = next;
        }
        return chain;
    }
    void Select(USHORT id, int line, bool on = true) {
        Send(id, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(line)), on ? TRUE : FALSE);
    }
    void Focus(USHORT id) {
        session.OnProgramThread([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, id)); });
    }
    std::vector<Note> TakeNotes() {
        std::vector<Note> notes;
        session.OnProgramThread([&] { notes.swap(g_notes); });
        return notes;
    }
    std::vector<USHORT> Commands() {
        std::vector<USHORT> commands;
        session.OnProgramThread([&] { commands = g_commands; });
        return commands;
    }
    platform::pm::CellRect Rect(USHORT id) {
        platform::pm::CellRect r;
        session.OnProgramThread([&] {
            if (platform::pm::Window* w = platform::pm::Find(WinWindowFromID(dlg, id))) r = w->rect;
        });
        return r;
    }
    std::string Text(USHORT id) {
        char buffer[256] = {};
        session.OnProgramThread([&] { WinQueryWindowText(WinWindowFromID(dlg, id), sizeof buffer, buffer); });
        return buffer;
    }
    void SetText(USHORT id, const std::string& text) {
        session.OnProgramThread([&] { WinSetWindowText(WinWindowFromID(dlg, id), text.c_str()); });
    }
    // The characters (code page 850) that a control's row shows on the screen.
    std::string Cells(USHORT id, int row = 0) {
        const platform::pm::CellRect r = Rect(id);
        std::string cells;
        session.OnProgramThread([&] {
            const platform::Grid& grid = platform::pm::Sys().grid;
            for (int x = r.x; x < r.x + r.w; ++x) cells += static_cast<char>(grid.At(x, r.y + row).ch);
        });
        return cells;
    }

    HeadlessSession session;
    HWND dlg = 0;
};

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

using namespace pm_test;
constexpr USHORT kGroups = kSingleList;   // kListDialog, single selection
constexpr USHORT kPrograms = kMultiList;  // kMultiDialog, multiple selection
constexpr USHORT kName = kEntry;          // kFormDialog, entry field (ES_RIGHT, ES_MARGIN)
constexpr USHORT kDirs = kDirList;        // kFormDialog, single selection
constexpr USHORT kFiles = kFileList;      // kFormDialog, single selection
constexpr USHORT kPath = kRightText;      // kFormDialog, static text, DT_RIGHT

TEST(Controls, SortedAndAppendedInsertion) {
    DialogRun run(kFormDialog);
    ASSERT_NE(run.dlg, 0u);
    std::vector<int> at;
    for (const char* text : {"pear", "Apple", "banana", "apple", "Banana"})
        at.push_back(run.Insert(kFiles, text, LIT_SORTASCENDING));
    EXPECT_EQ(at, (std::vector<int>{0, 0, 1, 1, 2}));
    EXPECT_EQ(run.Lines(kFiles), (std::vector<std::string>{"Apple", "apple", "Banana", "banana", "pear"}));

    for (const char* text : {"[z]", "[a]", "[m]"}) run.Insert(kDirs, text);
    EXPECT_EQ(run.Insert(kDirs, "[x]", 1), 1);
    EXPECT_EQ(run.Lines(kDirs), (std::vector<std::string>{"[z]", "[x]", "[a]", "[m]"}));
    EXPECT_EQ(SHORT1FROMMR(run.Send(kDirs, LM_DELETEITEM, MPFROMSHORT(0))), 3);
    EXPECT_EQ(run.Lines(kDirs), (std::vector<std::string>{"[x]", "[a]", "[m]"}));
    EXPECT_NE(run.Send(kDirs, LM_SETITEMTEXT, MPFROMSHORT(2), MPFROMP("[n]")), 0u);
    EXPECT_EQ(run.ItemText(kDirs, 2), "[n]");
    run.Send(kDirs, LM_DELETEALL);
    EXPECT_EQ(SHORT1FROMMR(run.Send(kDirs, LM_QUERYITEMCOUNT)), 0);
    EXPECT_EQ(SHORT1FROMMR(run.Send(kDirs, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)))),
              LIT_NONE);
}

// Many lines in one request: sorted ones among the list's own, each after
// the lines equal to it; at an index or the end, in their order.  The
// selected line stays selected where the new lines put it.
TEST(Controls, ManyLinesInOneRequest) {
    DialogRun run(kFormDialog);
    ASSERT_NE(run.dlg, 0u);
    const auto InsertMany = [&](USHORT id, SHORT where, std::vector<const char*> texts) {
        LBOXINFO info{where, static_cast<ULONG>(texts.size()), 0, 0};
        return static_cast<std::int32_t>(run.Send(id, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(texts.data())));
    };
    EXPECT_EQ(InsertMany(kFiles, LIT_SORTASCENDING, {"pear", "Apple", "banana", "apple", "Banana"}), 5);
    EXPECT_EQ(run.Lines(kFiles), (std::vector<std::string>{"Apple", "apple", "Banana", "banana", "pear"}));
    run.Select(kFiles, 3);  // "banana"
    EXPECT_EQ(InsertMany(kFiles, LIT_SORTASCENDING, {"banana", "cherry", "APPLE", "aa"}), 4);
    EXPECT_EQ(run.Lines(kFiles),
              (std::vector<std::string>{"aa", "APPLE", "Apple", "apple", "Banana", "banana", "banana", "cherry", "pear"}));
    EXPECT_EQ(SHORT1FROMMR(run.Send(kFiles, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)))), 5);

    for (const char* text : {"[z]", "[a]"}) run.Insert(kDirs, text);
    run.Select(kDirs, 1);
    EXPECT_EQ(InsertMany(kDirs, 1, {"[y]", "[x]"}), 2);
    EXPECT_EQ(InsertMany(kDirs, LIT_END, {"[m]"}), 1);
    EXPECT_EQ(InsertMany(kDirs, LIT_END, {}), 0);
    EXPECT_EQ(run.Lines(kDirs), (std::vector<std::string>{"[z]", "[y]", "[x]", "[a]", "[m]"}));
    EXPECT_EQ(SHORT1FROMMR(run.Send(kDirs, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)))), 3);
    EXPECT_EQ(run.Send(kDirs, LM_INSERTMULTITEMS, 0, 0), 0u);
}

TEST(Controls, MultipleSelectionChainsAscend) {
    DialogRun run(kMultiDialog);
    for (int i = 0; i < 8; ++i) run.Insert(kPrograms, "Program " + std::to_string(i));
    for (int line : {5, 1, 3}) run.Select(kPrograms, line);
    EXPECT_EQ(run.Selection(kPrograms), (std::vector<int>{1, 3, 5}));
    // From a line: the first selected one after it.
    EXPECT_EQ(SHORT1FROMMR(run.Send(kPrograms, LM_QUERYSELECTION, MPFROMSHORT(3))), 5);
    EXPECT_EQ(SHORT1FROMMR(run.Send(kPrograms, LM_QUERYSELECTION, MPFROMSHORT(5))), LIT_NONE);
    run.Select(kPrograms, 3, false);
    EXPECT_EQ(run.Selection(kPrograms), (std::vector<int>{1, 5}));
    // Deleting a line moves the selection with the lines behind it.
    run.Send(kPrograms, LM_DELETEITEM, MPFROMSHORT(0));
    EXPECT_EQ(run.Selection(kPrograms), (std::vector<int>{0, 4}));
}

TEST(Controls, IndexesPastTheEndAndOutOfRangeAskNothingOfTheLines) {
    DialogRun run(kMultiDialog);
    const auto Long = [](MRESULT r) { return static_cast<std::int32_t>(r); };
    for (int i = 0; i < 3; ++i) run.Insert(kPrograms, "P" + std::to_string(i));
    run.Select(kPrograms, 1);
    // 32-bit starts past the list (the largest ones among them) find no selected line.
    for (const ULONG after : {0x7FFFFFFFu, 0x80000000u, 0xFFFEFFFFu, 3u})
        EXPECT_EQ(Long(run.Send(kPrograms, LM_QUERYSELECTION, MPFROMLONG(after))), LIT_NONE) << after;
    EXPECT_EQ(Long(run.Send(kPrograms, LM_QUERYSELECTION, MPFROMLONG(0))), 1);
    // Out-of-range lines and limits of 0 and 1 write nothing or just the NUL.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(Long(run.Send(kPrograms, LM_QUERYITEMTEXT, MPFROM2SHORT(1, 0), MPFROMP(buffer))), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(Long(run.Send(kPrograms, LM_QUERYITEMTEXT, MPFROM2SHORT(1, 1), MPFROMP(buffer))), 0);
    EXPECT_EQ(std::string(buffer, 2), std::string("\0x", 2));
    EXPECT_EQ(Long(run.Send(kPrograms, LM_QUERYITEMTEXT, MPFROM2SHORT(9, 8), MPFROMP(buffer))), 0);
    EXPECT_EQ(Long(run.Send(kPrograms, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(0x80000000u))), LIT_NONE);
    EXPECT_EQ(run.Send(kPrograms, LM_SETTOPINDEX, MPFROMLONG(0xFFFFFFF0u)), 0);
    EXPECT_EQ(run.Send(kPrograms, LM_SELECTITEM, MPFROMLONG(0x80000000u), TRUE), 0);
    EXPECT_EQ(run.Lines(kPrograms), (std::vector<std::string>{"P0", "P1", "P2"}));
}

TEST(Controls, SingleSelectionKeepsOneLineWhateverTheStart) {
    DialogRun run(kListDialog);
    for (int i = 0; i < 6; ++i) run.Insert(kGroups, "Group " + std::to_string(i));
    run.Select(kGroups, 2);
    for (SHORT start : {LIT_FIRST, SHORT{0}, SHORT{2}, SHORT{4}})
        EXPECT_EQ(SHORT1FROMMR(run.Send(kGroups, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(start)))),
                  2);
    run.Select(kGroups, 4);
    EXPECT_EQ(SHORT1FROMMR(run.Send(kGroups, LM_QUERYSELECTION, MPFROMSHORT(0))), 4);
    run.Select(kGroups, 4, false);
    EXPECT_EQ(SHORT1FROMMR(run.Send(kGroups, LM_QUERYSELECTION, MPFROMSHORT(0))), LIT_NONE);
}

TEST(Controls, ItemTextKeepsToTheCallersLimit) {
    DialogRun run(kListDialog);
    const std::string longLine(100, 'x');
    run.Insert(kGroups, longLine);
    char buffer[80];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    // 61 bytes with the NUL: 60 characters, and the byte after them untouched.
    EXPECT_EQ(SHORT1FROMMR(run.Send(kGroups, LM_QUERYITEMTEXT, MPFROM2SHORT(0, 61), MPFROMP(buffer))), 60);
    EXPECT_EQ(std::string(buffer), std::string(60, 'x'));
    EXPECT_EQ(buffer[61], '#');
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(SHORT1FROMMR(run.Send(kGroups, LM_QUERYITEMTEXT, MPFROM2SHORT(0, 0), MPFROMP(buffer))), 0);
    EXPECT_EQ(buffer[0], '#');
    // A line that is not there reads as empty.
    EXPECT_EQ(SHORT1FROMMR(run.Send(kGroups, LM_QUERYITEMTEXT, MPFROM2SHORT(7, 61), MPFROMP(buffer))), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(SHORT1FROMMR(run.Send(kGroups, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(0))), 100);
}

TEST(Controls, ListNotifiesItsOwner) {
    DialogRun run(kListDialog);
    for (int i = 0; i < 20; ++i)
        run.Insert(kGroups, "Line " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    run.TakeNotes();
    int x = 0, y = 0;
    ASSERT_TRUE(run.session.Find("Line 01", x, y));
    run.session.Click(x, y);
    EXPECT_EQ(run.TakeNotes(), (std::vector<Note>{{kGroups, LN_SETFOCUS}, {kGroups, LN_SELECT}}));
    EXPECT_EQ(run.Selection(kGroups), std::vector<int>{1});
    run.session.Click(x, y);  // the same line again: selected anew, and said so
    EXPECT_EQ(run.TakeNotes(), (std::vector<Note>{{kGroups, LN_SELECT}}));
    EXPECT_EQ(run.Selection(kGroups), std::vector<int>{1});

    run.session.Key(VKey::Down);
    EXPECT_EQ(run.TakeNotes(), (std::vector<Note>{{kGroups, LN_SELECT}}));
    EXPECT_EQ(run.Selection(kGroups), std::vector<int>{2});

    run.session.Key(VKey::End);
    std::vector<Note> notes = run.TakeNotes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), Note{kGroups, LN_SCROLL}), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), Note{kGroups, LN_SELECT}), notes.end());
    EXPECT_EQ(run.Selection(kGroups), std::vector<int>{19});
    EXPECT_TRUE(run.session.Shows("Line 19"));
    EXPECT_FALSE(run.session.Shows("Line 01"));

    run.session.Key(VKey::Enter);
    EXPECT_EQ(run.TakeNotes(), (std::vector<Note>{{kGroups, LN_ENTER}}));
    EXPECT_TRUE(run.Commands().empty());  // the list used the Enter

    const int topBefore = SHORT1FROMMR(run.Send(kGroups, LM_QUERYTOPINDEX));
    ASSERT_TRUE(run.session.Find("Line 19", x, y));
    run.session.Wheel(x, y, -1);
    EXPECT_EQ(run.TakeNotes(), (std::vector<Note>{{kGroups, LN_SCROLL}}));
    EXPECT_LT(SHORT1FROMMR(run.Send(kGroups, LM_QUERYTOPINDEX)), topBefore);

    ASSERT_TRUE(run.session.Find("Line 14", x, y));
    run.session.DoubleClick(x, y);
    notes = run.TakeNotes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), (Note{kGroups, LN_ENTER}));
    EXPECT_EQ(run.Selection(kGroups), std::vector<int>{14});

    run.Send(kGroups, LM_SETTOPINDEX, MPFROMSHORT(10));
    EXPECT_EQ(run.TakeNotes(), (std::vector<Note>{{kGroups, LN_SCROLL}}));
    EXPECT_EQ(SHORT1FROMMR(run.Send(kGroups, LM_QUERYTOPINDEX)), 10);
    EXPECT_TRUE(run.session.Shows("Line 10"));
    EXPECT_FALSE(run.session.Shows("Line 09"));

    run.session.Key(VKey::Tab);
    EXPECT_EQ(run.TakeNotes(), (std::vector<Note>{{kGroups, LN_KILLFOCUS}}));
    EXPECT_NE(run.session.FocusId(), kGroups);
}

TEST(Controls, LettersJumpAndSpaceTogglesInAMultipleSelectionList) {
    DialogRun run(kMultiDialog);
    for (const char* text : {"alpha", "Beta", "bravo", "charlie", "delta"}) run.Insert(kPrograms, text);
    run.Focus(kPrograms);
    run.session.Char(' ');  // the cursor starts on the top line
    EXPECT_EQ(run.Selection(kPrograms), std::vector<int>{0});
    run.session.Char(' ');
    EXPECT_TRUE(run.Selection(kPrograms).empty());
    run.session.Char('b');
    run.session.Char(' ');
    EXPECT_EQ(run.Selection(kPrograms), std::vector<int>{1});
    run.session.Char('B');  // the next line with b
    run.session.Char(' ');
    EXPECT_EQ(run.Selection(kPrograms), (std::vector<int>{1, 2}));
    run.session.Char('b');  // round to the first again
    run.session.Char(' ');
    EXPECT_EQ(run.Selection(kPrograms), std::vector<int>{2});
    run.session.Char('z');  // no such line: the cursor stays
    run.session.Char(' ');
    EXPECT_EQ(run.Selection(kPrograms), (std::vector<int>{1, 2}));
    run.session.Key(VKey::Down);  // moves the cursor, selects nothing
    run.session.Key(VKey::Down);
    EXPECT_EQ(run.Selection(kPrograms), (std::vector<int>{1, 2}));
    run.session.Char(' ');
    EXPECT_EQ(run.Selection(kPrograms), (std::vector<int>{1, 2, 3}));
    std::vector<Note> notes = run.TakeNotes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), Note{kPrograms, LN_SELECT}), 7);
    // A click toggles a line.
    int x = 0, y = 0;
    ASSERT_TRUE(run.session.Find("alpha", x, y));
    run.session.Click(x, y);
    run.session.Click(x, y + 1);  // Beta off again
    EXPECT_EQ(run.Selection(kPrograms), (std::vector<int>{0, 2, 3}));
    // Tab is the dialog's.
    run.session.Key(VKey::Tab);
    EXPECT_NE(run.session.FocusId(), kPrograms);
}

TEST(Controls, SingleSelectionListFollowsTheKeys) {
    DialogRun run(kFormDialog);
    for (const char* text : {"A.INI", "B.INI", "C.INI", "D.INI", "E.INI", "F.INI", "G.INI"})
        run.Insert(kFiles, text);
    run.Focus(kFiles);
    run.session.Key(VKey::Down);  // nothing selected yet: the first line
    EXPECT_EQ(run.Selection(kFiles), std::vector<int>{0});
    run.session.Key(VKey::PageDown);
    const int page = run.Selection(kFiles).at(0);
    EXPECT_GE(page, 3);  // at least four lines show
    run.session.Key(VKey::Home);
    EXPECT_EQ(run.Selection(kFiles), std::vector<int>{0});
    for (const char* text : {"A.INI", "B.INI", "C.INI", "D.INI"})
        EXPECT_TRUE(run.session.Shows(text)) << text;
    run.session.Char('e');
    EXPECT_EQ(run.Selection(kFiles), std::vector<int>{4});
    run.session.Key(VKey::Up);
    EXPECT_EQ(run.Selection(kFiles), std::vector<int>{3});
    run.session.Key(VKey::End);
    EXPECT_EQ(run.Selection(kFiles), std::vector<int>{6});
    // The selected line shows as the cursor while the list has the focus, as
    // selected without it.
    int x = 0, y = 0;
    ASSERT_TRUE(run.session.Find("G.INI", x, y));
    EXPECT_EQ(run.session.AttrAt(x, y), platform::Attr::ListSelectedCursor);
    ASSERT_TRUE(run.session.Find("F.INI", x, y));
    EXPECT_EQ(run.session.AttrAt(x, y), platform::Attr::List);
    run.session.Key(VKey::Tab);
    ASSERT_TRUE(run.session.Find("G.INI", x, y));
    EXPECT_EQ(run.session.AttrAt(x, y), platform::Attr::ListSelected);
}

// The focus shows on a list also while it has no selected line, or no line at
// all: its box (or its two rails) take the focus colour, and give it up with
// the focus.
TEST(Controls, AFocusedListShowsItsFocusWithoutASelection) {
    struct Case {
        USHORT templateId;
        USHORT list;
        bool withLines;
    };
    for (const Case c : {Case{kFormDialog, kFiles, false}, Case{kFormDialog, kFiles, true},
                         Case{kListDialog, kGroups, false}, Case{kListDialog, kGroups, true},
                         Case{kMultiDialog, kPrograms, false}}) {
        SCOPED_TRACE(testing::Message() << "dialog " << c.templateId << ", list " << c.list
                                        << (c.withLines ? " with lines" : " empty"));
        DialogRun run(c.templateId);
        if (c.withLines) {
            for (const char* text : {"A.INI", "B.INI"}) run.Insert(c.list, text);
        }
        const platform::pm::CellRect r = run.Rect(c.list);
        const int midY = r.y + r.h / 2;  // a row of the rails, whether boxed or not
        EXPECT_EQ(run.session.AttrAt(r.x, midY), platform::Attr::Border);
        run.Focus(c.list);
        ASSERT_EQ(run.session.FocusId(), c.list);
        EXPECT_TRUE(run.Selection(c.list).empty());
        EXPECT_EQ(run.session.AttrAt(r.x, midY), platform::Attr::ButtonFocus);
        EXPECT_EQ(run.session.AttrAt(r.x + r.w - 1, midY), platform::Attr::ButtonFocus);
        run.session.Key(VKey::Tab);
        EXPECT_NE(run.session.FocusId(), c.list);
        EXPECT_EQ(run.session.AttrAt(r.x, midY), platform::Attr::Border);
    }
}

// In the drive and directory lists a letter finds the name behind the space
// or the bracket, as the user reads it.
TEST(Controls, LettersFindDirectoriesAndDrivesByName) {
    DialogRun run(kFormDialog);
    for (const char* text : {"[..]", "[apps]", "[many]", "[More]"}) run.Insert(kDirs, text);
    run.Insert(kDriveList, " C:");
    run.Focus(kDirs);
    run.session.Char('m');
    EXPECT_EQ(run.Selection(kDirs), std::vector<int>{2});
    run.session.Char('m');
    EXPECT_EQ(run.Selection(kDirs), std::vector<int>{3});
    run.session.Char('.');
    EXPECT_EQ(run.Selection(kDirs), std::vector<int>{0});
    run.Focus(kDriveList);
    run.session.Char('c');
    EXPECT_EQ(run.Selection(kDriveList), std::vector<int>{0});
}

// A resize while a dialog is open lays it out again where its template puts
// it (from the bottom of the new screen), with its controls, the typed text
// and the focus as they were; it keeps working.
TEST(Controls, ADialogLivesThroughAResize) {
    DialogRun run(kFormDialog);
    run.Insert(kFiles, "A.INI");
    run.Focus(kName);
    run.session.Type("ABC");
    const platform::pm::CellRect before = run.Rect(kFiles);
    for (const auto& [w, h] : {std::pair{120, 40}, std::pair{80, 24}, std::pair{80, 25}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        run.session.Resize(w, h);
        const platform::pm::CellRect r = run.Rect(kFiles);
        EXPECT_EQ(r.x, before.x);
        EXPECT_EQ(r.y - before.y, h - 25);
        EXPECT_EQ(r.w, before.w);
        EXPECT_EQ(r.h, before.h);
        EXPECT_EQ(run.session.FocusId(), kName);
        EXPECT_EQ(Trim(run.Text(kName)), "ABC");
        EXPECT_TRUE(run.session.Shows("A.INI"));
        EXPECT_TRUE(run.session.Shows("Third List"));
        EXPECT_TRUE(run.session.Shows("<Cancel>"));
    }
    run.session.Type("D");
    EXPECT_EQ(run.Text(kName), "ABCD");
    run.session.Key(VKey::Enter);  // the default button, as before
    EXPECT_EQ(run.Commands(), std::vector<USHORT>{DID_OK});
}

// A line wider than its list shows its beginning, cut at the end with a
// mark.  Two lines that would then look the same show, after their
// beginning, a tilde and the stretch where they differ.  Left and Right (and
// the wheel with Shift) scroll the focused list sideways until the end of
// its longest line shows.  The line's text stays whole.
TEST(Controls, ALongLineIsCutAtItsEndAndScrollsSideways) {
    DialogRun run(kFormDialog);
    const std::string first = "[project_backup_of_the_desktop_2024_01]";
    const std::string second = "[project_backup_of_the_desktop_2024_02]";
    const std::string other = "[another_long_directory_of_profiles]";
    run.Insert(kDirs, first);
    run.Insert(kDirs, second);
    run.Insert(kDirs, other);
    run.Insert(kDirs, "[short]");
    const platform::pm::CellRect r = run.Rect(kDirs);
    const auto width = static_cast<std::size_t>(r.w - 2);  // inside the box
    ASSERT_LT(width, other.size());
    const auto row = [&](int line) { return run.Cells(kDirs, 1 + line).substr(1, width); };
    const std::string cutEnd(1, static_cast<char>(0xAF)), cutStart(1, static_cast<char>(0xAE));
    EXPECT_EQ(row(2), other.substr(0, width - 1) + cutEnd);
    EXPECT_EQ(platform::term::AsciiFallback(0xAF), '>');
    EXPECT_EQ(platform::term::AsciiFallback(0xAE), '<');
    EXPECT_EQ(Trim(row(3)), "[short]");
    // The twins: their beginning, the tilde, and where they differ.
    const std::string head = first.substr(0, width / 3) + "~";
    EXPECT_EQ(row(0).substr(0, head.size()), head);
    EXPECT_EQ(row(1).substr(0, head.size()), head);
    EXPECT_NE(row(0).find("2024_01"), std::string::npos) << row(0);
    EXPECT_NE(row(1).find("2024_02"), std::string::npos) << row(1);

    run.Focus(kDirs);
    for (int i = 0; i < 10; ++i) run.session.Key(VKey::Right);  // stops at the end
    EXPECT_EQ(row(0), cutStart + first.substr(first.size() - width + 1));
    EXPECT_EQ(row(1), cutStart + second.substr(second.size() - width + 1));
    EXPECT_EQ(row(3), cutStart + std::string(width - 1, ' '));  // "[short]" is left of the view
    for (int i = 0; i < 10; ++i) run.session.Key(VKey::Left);
    EXPECT_EQ(row(2), other.substr(0, width - 1) + cutEnd);

    run.session.Wheel(r.x + 2, r.y + 1, 1, true);  // Shift+wheel: eight columns to the right
    EXPECT_EQ(row(2), cutStart + other.substr(9, width - 2) + cutEnd);
    EXPECT_NE(row(0), row(1));
    run.session.Wheel(r.x + 2, r.y + 1, -1, true);
    EXPECT_EQ(row(2), other.substr(0, width - 1) + cutEnd);
    EXPECT_EQ(run.ItemText(kDirs, 0), first);
    // Refilled (a change of directory), the list starts at the left again.
    run.session.Key(VKey::Right);
    run.Send(kDirs, LM_DELETEALL);
    run.Insert(kDirs, other);
    EXPECT_EQ(row(0), other.substr(0, width - 1) + cutEnd);
}

// Twenty titles too long for the program list that differ only in their
// middle show twenty different lines, each cut at its end with the mark;
// twenty that differ only at their end show apart too.
TEST(Controls, LongTitlesThatDifferInTheMiddleLookDifferent) {
    DialogRun run(kMultiDialog);
    std::vector<std::string> titles;
    for (int i = 1; i <= 20; ++i) {
        char title[96];
        std::snprintf(title, sizeof title, "Project group number %02d with a rather long and descriptive title", i);
        titles.push_back(title);
        run.Insert(kPrograms, title);
    }
    const platform::pm::CellRect r = run.Rect(kPrograms);
    const auto width = static_cast<std::size_t>(r.w - 2);
    ASSERT_LT(width, titles[0].size());
    std::vector<std::string> rows;
    for (int line = 0; line + 2 < r.h; ++line) rows.push_back(run.Cells(kPrograms, 1 + line).substr(1, width));
    ASSERT_GE(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], titles[i].substr(0, width - 1) + static_cast<char>(0xAF));
        if (i > 0) {
            EXPECT_NE(rows[i], rows[i - 1]);
        }
    }

    run.Send(kPrograms, LM_DELETEALL);
    for (int i = 1; i <= 20; ++i) {
        char title[96];
        std::snprintf(title, sizeof title, "A project group with a rather long and descriptive title, number %02d", i);
        run.Insert(kPrograms, title);
    }
    std::vector<std::string> ends;
    for (int line = 0; line + 2 < r.h; ++line) ends.push_back(run.Cells(kPrograms, 1 + line).substr(1, width));
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const std::string number = (i + 1 < 10 ? "number 0" : "number ") + std::to_string(i + 1);
        EXPECT_NE(ends[i].find(number), std::string::npos) << ends[i];
        EXPECT_EQ(ends[i].rfind("A project group", 0), 0u) << ends[i];
    }
}

// Ctrl+/ selects every line of a multiple-selection list and Ctrl+\ none;
// a single-selection list leaves both alone.
TEST(Controls, CtrlSlashAndBackslashSelectAllAndNone) {
    DialogRun run(kMultiDialog);
    for (const char* text : {"alpha", "bravo", "charlie"}) run.Insert(kPrograms, text);
    run.Focus(kPrograms);
    run.TakeNotes();
    run.session.Ctrl('/');
    EXPECT_EQ(run.Selection(kPrograms), (std::vector<int>{0, 1, 2}));
    run.session.Ctrl('/');  // nothing more to select: no second notice
    run.session.Ctrl('\\');
    EXPECT_TRUE(run.Selection(kPrograms).empty());
    EXPECT_EQ(run.TakeNotes(), (std::vector<Note>{{kPrograms, LN_SELECT}, {kPrograms, LN_SELECT}}));

}

TEST(Controls, CtrlSlashLeavesASingleSelectionListAlone) {
    DialogRun run(kFormDialog);
    run.Insert(kFiles, "A.INI");
    run.Insert(kFiles, "B.INI");
    run.Focus(kFiles);
    run.session.Ctrl('/');
    EXPECT_TRUE(run.Selection(kFiles).empty());
}

// The scroll indicator of a long list shows where the list stands, also on a
// console without UTF-8, where the thumb and the track fall back to ASCII.
TEST(Controls, TheScrollIndicatorShowsInAscii) {
    DialogRun run(kFormDialog);
    for (int i = 0; i < 40; ++i) run.Insert(kFiles, "F" + std::to_string(10 + i) + ".INI");
    const platform::pm::CellRect r = run.Rect(kFiles);
    const auto column = [&] {
        std::string ascii;
        for (int row = 1; row < r.h - 1; ++row) {
            const char cell = run.Cells(kFiles, row).back();
            ascii += platform::term::AsciiFallback(static_cast<std::uint8_t>(cell));
        }
        return ascii;
    };
    const std::string top = column();
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top.front(), '#') << top;  // the thumb, at the top
    EXPECT_EQ(top.substr(1), std::string(top.size() - 1, '|')) << top;
    run.Focus(kFiles);
    run.session.Key(VKey::End);
    const std::string bottom = column();
    EXPECT_EQ(bottom.back(), '#') << bottom;
    EXPECT_EQ(bottom.substr(0, bottom.size() - 1), std::string(bottom.size() - 1, '|')) << bottom;
}

TEST(Controls, EntryFieldLimitAndEditingKeys) {
    DialogRun run(kFormDialog);
    run.Send(kName, EM_SETTEXTLIMIT, MPFROMSHORT(8));
    run.Focus(kName);
    run.session.Type("ABCDEFGHIJ");
    EXPECT_EQ(run.Text(kName), "ABCDEFGH");
    run.session.Key(VKey::Home);
    run.session.Key(VKey::Delete);
    EXPECT_EQ(run.Text(kName), "BCDEFGH");
    run.session.Key(VKey::End);
    run.session.Key(VKey::Backspace);
    EXPECT_EQ(run.Text(kName), "BCDEFG");
    run.session.Key(VKey::Left);
    run.session.Key(VKey::Left);
    run.session.Char('x');
    EXPECT_EQ(run.Text(kName), "BCDExFG");
    run.session.Key(VKey::Insert);  // overwrite
    run.session.Char('y');
    EXPECT_EQ(run.Text(kName), "BCDExyG");
    run.session.Key(VKey::Insert);  // insert again, up to the limit
    run.session.Type("12");
    EXPECT_EQ(run.Text(kName), "BCDExy1G");
    EXPECT_NE(run.Send(kName, EM_QUERYCHANGED), 0u);
    EXPECT_EQ(run.Send(kName, EM_QUERYCHANGED), 0u);
    // A text set from outside stays whole, and the caret goes to its end.
    run.SetText(kName, "LONGFILENAME");
    EXPECT_EQ(run.Text(kName), "LONGFILENAME");
    run.session.Key(VKey::Backspace);
    EXPECT_EQ(run.Text(kName), "LONGFILENAM");
    // A text wider than the field scrolls with the caret: the end shows.
    run.Send(kName, EM_SETTEXTLIMIT, MPFROMSHORT(32));
    run.SetText(kName, "");
    run.session.Type("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(run.Text(kName), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The field's margins hold its brackets.
    const auto inside = [&] {
        const std::string cells = run.Cells(kName);
        EXPECT_EQ(cells.front(), '[');
        EXPECT_EQ(cells.back(), ']');
        return Trim(cells.substr(1, cells.size() - 2));
    };
    const std::string shown = inside();
    EXPECT_LT(shown.size(), 26u);
    EXPECT_EQ(shown, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(26 - shown.size()));
    run.session.Key(VKey::Home);
    EXPECT_EQ(inside(), std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(0, shown.size()));
    // Enter belongs to the dialog: its default button.
    run.session.Key(VKey::Enter);
    EXPECT_EQ(run.Commands(), std::vector<USHORT>{DID_OK});
}

TEST(Controls, RightAlignedTexts) {
    DialogRun run(kFormDialog);
    run.SetText(kName, "AB");
    const std::string field = run.Cells(kName);
    ASSERT_GE(field.size(), 4u);
    EXPECT_EQ(field.substr(field.size() - 3), "AB]");  // flush right, inside the margin
    EXPECT_EQ(field.front(), '[');  // the margins bracket the field, which shows without the focus
    EXPECT_EQ(Trim(field.substr(1, field.size() - 2)), "AB");

    const std::string path = "C:\\home\\someone\\a\\rather\\deep\\directory\\for\\profiles\\here\\";
    run.SetText(kPath, path);
    const std::string shown = run.Cells(kPath);
    ASSERT_LT(shown.size(), path.size());
    // The tail shows, behind "..." where the path is cut.
    EXPECT_EQ(shown, "..." + path.substr(path.size() - (shown.size() - 3)));
    run.SetText(kPath, "C:\\OS2\\");
    EXPECT_EQ(run.Cells(kPath), std::string(run.Rect(kPath).w - 7, ' ') + "C:\\OS2\\");
    // A directory whose name holds a line feed shows whole, not cut at it.
    run.SetText(kPath, "C:\\a\nb\\");
    EXPECT_EQ(run.Cells(kPath), std::string(run.Rect(kPath).w - 7, ' ') + "C:\\a\nb\\");
}

// A left-aligned text too long for its row (as the backup dialog's path) shows
// its beginning and "..." where it is cut; one that fits shows whole.
TEST(Controls, ACutTextSaysSo) {
    DialogRun run(kTextDialog);
    constexpr USHORT kBackupPath = kLongText;
    const int width = run.Rect(kBackupPath).w;
    const std::string path = "C:\\" + std::string(static_cast<std::size_t>(width), 'd') + "\\";
    run.SetText(kBackupPath, path);
    EXPECT_EQ(run.Cells(kBackupPath), path.substr(0, static_cast<std::size_t>(width) - 3) + "...");
    const std::string fits = path.substr(0, static_cast<std::size_t>(width));
    run.SetText(kBackupPath, fits);
    EXPECT_EQ(run.Cells(kBackupPath), fits);
}

TEST(Controls, PushButtonsPressByKeyAndClick) {
    DialogRun run(kListDialog);
    run.Focus(DID_CANCEL);
    run.session.Char(' ');
    EXPECT_EQ(run.Commands(), std::vector<USHORT>{DID_CANCEL});
    run.session.Key(VKey::Enter);
    EXPECT_EQ(run.Commands(), (std::vector<USHORT>{DID_CANCEL, DID_CANCEL}));
    ASSERT_TRUE(run.session.ClickText("Enter"));
    EXPECT_EQ(run.Commands(), (std::vector<USHORT>{DID_CANCEL, DID_CANCEL, DID_OK}));
    EXPECT_EQ(run.session.FocusId(), DID_OK);
    EXPECT_FALSE(run.session.Shows("~"));
}

TEST(Controls, LongListsStayWhole) {
    DialogRun run(kFormDialog);
    run.session.OnProgramThread([&] {
        for (int i = 0; i < 40000; ++i) {
            const std::string text = "F" + std::to_string(100000 + i) + ".INI";
            WinSendDlgItemMsg(run.dlg, kFiles, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                              MPFROMP(text.c_str()));
        }
    });
    EXPECT_EQ(LONGFROMMP(run.Send(kFiles, LM_QUERYITEMCOUNT)), 40000u);
    run.Focus(kFiles);
    run.session.Key(VKey::End);
    EXPECT_EQ(LONGFROMMP(run.Send(kFiles, LM_QUERYSELECTION)), 39999u);
    EXPECT_TRUE(run.session.Shows("F139999.INI"));
    // Lines past 32,767 are named by their unsigned 16-bit index.
    EXPECT_EQ(run.ItemText(kFiles, 35000), "F135000.INI");
}

}  // namespace
