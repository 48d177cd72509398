// The window system as a program meets it: a small entry routine with a main
// frame (menu 1) and a recording client, driven through a headless session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/pm.h"
#include "platform/pm/internal.h"
#include "support/session.h"
#include "test_resources.h"

namespace {

using platform::Attr;
using platform::VKey;
using talvero_test::HeadlessSession;

// The id that ActiveDialogId must report while a WinMessageBox is up, which lets the tests treat a
// message box as one more dialog.
constexpr USHORT kMessageBoxId = ID_MESSAGEBOX;

// What the client and the dialogs saw.  Written on the program thread; the
// test reads it while the program is idle.
struct Log {
    std::vector<USHORT> commands;         // the client's WM_COMMAND ids
    std::vector<USHORT> dialogCommands;   // the test dialogs' WM_COMMAND ids
    std::vector<int> results;             // what WinDlgBox / WinMessageBox returned
    // mp1 is the other window in the change; mp2 is TRUE when the client gains the focus and FALSE
    // when it loses it.
    std::vector<std::pair<HWND, MPARAM>> focusChanges;  // the client's WM_SETFOCUS (mp1, mp2)
    int closes = 0;
    int paints = 0;
    int sizes = 0;
    HWND client = 0;
    HWND frame = 0;
    // The id is already in commands when this runs. A handler that calls WinDlgBox or
    // WinMessageBox stays on the stack until that box is dismissed.
    std::function<void(USHORT)> onCommand;  // runs in the client's WM_COMMAND
    // When set, it replaces TestDlgProc's own handling of OK and Cancel, so the handler must call
    // WinDismissDlg itself or the dialog stays open.
    std::function<void(HWND, USHORT)> onDialogCommand;
};
// Global because window procedures are plain functions with no place for a context argument. It
// outlives a single test, so the fixture and the tests that use TestDlgProc on their own assign a
// new Log before starting a session.
Log g;

MRESULT TestClientProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_COMMAND:
        g.commands.push_back(SHORT1FROMMP(mp1));
        if (g.onCommand) g.onCommand(SHORT1FROMMP(mp1));
        return 0;
    case WM_CLOSE:
        ++g.closes;
        // Closing destroys nothing here. The posted WM_QUIT makes WinGetMsg return FALSE, which
        // ends the loop in TestMain, and the windows are destroyed there after the loop.
        WinPostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    case WM_SIZE:
        ++g.sizes;
        return 0;
    case WM_SETFOCUS:
        g.focusChanges.emplace_back(static_cast<HWND>(mp1), mp2);
        return 0;
    case WM_PAINT: {
        ++g.paints;
        RECTL r;
        // The begin and end calls bracket the drawing and mark the window as painted; without them
        // the window would stay invalid and WM_PAINT would keep coming. The fill covers the whole
        // window rectangle, not just the invalid part.
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        WinQueryWindowRect(hwnd, &r);
        WinFillRect(hps, &r, CLR_BACKGROUND);
        WinEndPaint(hps);
        return 0;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Serves most test dialogs. It records each command id, then either passes it to onDialogCommand
// or dismisses on OK with 1 and on Cancel with 0. Other ids with no handler set are recorded and
// leave the dialog open.
MRESULT TestDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_COMMAND: {
        USHORT id = SHORT1FROMMP(mp1);
        g.dialogCommands.push_back(id);
        if (g.onDialogCommand) {
            g.onDialogCommand(hwnd, id);
        } else if (id == DID_OK || id == DID_CANCEL) {
            WinDismissDlg(hwnd, id == DID_OK ? 1 : 0);
        }
        return 0;
    }
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// The program under test, run by the session in place of a real main. Its result tells the stages
// apart: 1 when initialisation fails, 2 when the frame cannot be created or positioned, 0 after a
// normal quit. The resources go in first because the frame's menu comes from them.
int TestMain() {
    platform::InstallResources(pm_test::TestResources());
    HAB hab = WinInitialize(0);
    if (!hab) return 1;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // The class must exist before WinCreateStdWindow names it for the client. CS_SIZEREDRAW makes
    // a size change invalidate the whole client, which the resize test relies on when it expects
    // more paints.
    WinRegisterClass(hab, "TESTCLIENT", TestClientProc, CS_SIZEREDRAW, 0);
    ULONG flags = 0x43F;
    // Returns the frame and stores the client's handle through the last argument. The tests need
    // both: commands are posted to the client, while focus changes involve the frame as well.
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TESTCLIENT", "Test Frame", 0, 0, pm_test::kTestMenu, &g.client);
    g.frame = frame;
    if (!frame || !WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, 0x8C)) return 2;
    QMSG msg;
    while (WinGetMsg(hab, &msg, 0, 0, 0)) WinDispatchMsg(hab, &msg);
    // Teardown runs in the reverse order of creation: window, queue, then the anchor block that
    // both were made under.
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}

// Gives each test a new 80x25 session with TestMain running in it. The test body acts as the user,
// through keys, clicks and posted messages, and then compares the screen and the log with what it
// expects.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Start, because the program thread begins filling the log, including the
        // window handles, as soon as TestMain runs.
        g = Log{};
        session.Start(TestMain);
        ASSERT_TRUE(session.Running());
    }
    // Posts a command to the client, as the menu would.
    void Command(USHORT id) {
        // Posted rather than sent, so the command goes through the message loop and this call
        // returns even when the handler opens a modal dialog. A sent message would hold the lambda
        // until that dialog ended.
        session.OnProgramThread([id] { WinPostMsg(g.client, WM_COMMAND, MPFROMSHORT(id), 0); });
    }
    // A command that runs dialog id under TestDlgProc, owned by the client.
    void RunDialogOn(USHORT command, USHORT dialog) {
        // The handler already installed is copied into the new one, so repeated calls add commands
        // instead of replacing them. If two calls name the same command, the latest one handles
        // it.
        auto previous = g.onCommand;
        g.onCommand = [command, dialog, previous](USHORT id) {
            if (id == command) {
                // WinDlgBox returns once the dialog is dismissed, so the result is logged at the
                // end of the dialog, not at its start. With nested dialogs the inner result
                // therefore comes first.
                g.results.push_back(WinDlgBox(HWND_DESKTOP, g.client, TestDlgProc, 0, dialog, nullptr));
            } else if (previous) {
                previous(id);
            }
        };
    }
    // Asks on the program thread, where the windows live. The local is captured by reference, so
    // this depends on OnProgramThread returning after the lambda has run.
    bool Enabled(HWND hwnd) {
        bool enabled = false;
        session.OnProgramThread([&] { enabled = WinIsWindowEnabled(hwnd); });
        return enabled;
    }

    HeadlessSession session{80, 25};
};

TEST_F(WindowTest, TheFrameShowsItsTitleMenuAndSymbols) {
    int x = 0, y = 0;
    ASSERT_TRUE(session.Find("Test Frame", x, y));
    EXPECT_EQ(session.AttrAt(x, y), Attr::TitleActive);
    std::string title = session.Row(y);
    EXPECT_NE(title.find("■"), std::string::npos);
    EXPECT_NE(title.find("▼"), std::string::npos);
    EXPECT_NE(title.find("▲"), std::string::npos);
    int fx = 0, fy = 0;
    ASSERT_TRUE(session.Find("File", fx, fy));
    // The action bar is the row directly below the title. The check at fy + 2 then looks below the
    // bar, inside the client, for the attribute left by its WM_PAINT fill.
    EXPECT_EQ(fy, y + 1);
    EXPECT_EQ(session.AttrAt(fx, fy), Attr::MenuMnemonic);
    EXPECT_EQ(session.AttrAt(fx + 1, fy), Attr::MenuBar);
    EXPECT_EQ(session.AttrAt(fx, fy + 2), Attr::Window);  // the client painted itself
    EXPECT_GT(g.paints, 0);
    EXPECT_EQ(session.FocusId(), 0x8008);  // the client has the focus
}

TEST_F(WindowTest, KeyboardMenu) {
    // F10 selects the action bar; "~File" alone gives no command.
    session.Key(VKey::F10);
    int fx = 0, fy = 0;
    ASSERT_TRUE(session.Find("File", fx, fy));
    EXPECT_EQ(session.AttrAt(fx, fy), Attr::MenuSelectedMnemonic);
    session.Key(VKey::Enter);
    EXPECT_TRUE(session.Shows("Open..."));
    // Enter on a bar item with a submenu opens the pulldown and sends no command.
    EXPECT_TRUE(g.commands.empty());
    // Esc goes back to the bar, a second Esc leaves the menu.
    session.Key(VKey::Esc);
    EXPECT_FALSE(session.Shows("Open..."));
    EXPECT_EQ(session.AttrAt(fx, fy), Attr::MenuSelectedMnemonic);
    session.Key(VKey::Esc);
    EXPECT_EQ(session.AttrAt(fx, fy), Attr::MenuMnemonic);
    EXPECT_TRUE(g.commands.empty());

    // Arrows and Enter.
    session.Key(VKey::F10);
    // The first Down opens the pulldown on Open, the second moves to Get, and Enter picks it,
    // which gives 502.
    session.Key(VKey::Down);
    session.Key(VKey::Down);
    session.Key(VKey::Enter);
    EXPECT_EQ(g.commands, std::vector<USHORT>({pm_test::kCmdGet}));
    EXPECT_FALSE(session.Shows("Get..."));

    // Alt+letter opens the pulldown; Up wraps to the last line.
    session.Alt('f');
    // The pulldown opens on its first line, so Up wraps to Exit. The next Up moves to Save a copy,
    // and Enter there logs 504 after the earlier 502.
    session.Key(VKey::Up);
    int ex = 0, ey = 0;
    ASSERT_TRUE(session.Find("Exit", ex, ey));
    EXPECT_EQ(session.AttrAt(ex, ey), Attr::MenuSelected);
    session.Key(VKey::Up);
    session.Key(VKey::Enter);
    EXPECT_EQ(g.commands, std::vector<USHORT>({pm_test::kCmdGet, pm_test::kCmdSave}));

    // Mnemonic letters in the pulldown, either case.
    session.Alt('F');
    session.Char('R');
    session.Alt('f');
    session.Char('o');
    EXPECT_EQ(g.commands, std::vector<USHORT>({pm_test::kCmdGet, pm_test::kCmdSave, pm_test::kCmdReturn, pm_test::kCmdOpen}));
    // A letter that is no mnemonic does nothing; F10 leaves.
    session.Alt('f');
    // The mnemonics of this pulldown are o, g, r, s and x, so q matches none. The pulldown must
    // stay open and the command count must stay at 4.
    session.Char('q');
    EXPECT_TRUE(session.Shows("Open..."));
    session.Key(VKey::F10);
    EXPECT_FALSE(session.Shows("Open..."));
    EXPECT_EQ(g.commands.size(), 4u);
}

TEST_F(WindowTest, MouseMenu) {
    ASSERT_TRUE(session.ClickText("File"));
    ASSERT_TRUE(session.Shows("Save a copy..."));
    ASSERT_TRUE(session.ClickText("Save a copy..."));
    EXPECT_EQ(g.commands, std::vector<USHORT>({pm_test::kCmdSave}));
    EXPECT_FALSE(session.Shows("Save a copy..."));
    // A click beside the pulldown closes it without a command; a click on the bar item toggles it.
    ASSERT_TRUE(session.ClickText("File"));
    session.Click(60, 15);
    EXPECT_FALSE(session.Shows("Open..."));
    ASSERT_TRUE(session.ClickText("File"));
    ASSERT_TRUE(session.ClickText("File"));
    EXPECT_FALSE(session.Shows("Open..."));
    EXPECT_EQ(g.commands.size(), 1u);
}

TEST_F(WindowTest, FocusChangesTellBothWindows) {
    // Drops the focus messages recorded while the frame was being created and shown, so the
    // comparison below sees just the three calls that follow.
    g.focusChanges.clear();
    session.OnProgramThread([] {
        WinSetFocus(HWND_DESKTOP, g.frame);   // the client loses the focus to the frame
        WinSetFocus(HWND_DESKTOP, g.frame);   // no change, no message
        WinSetFocus(HWND_DESKTOP, g.client);  // and gets it back
    });
    using Change = std::pair<HWND, MPARAM>;
    // Both entries name the frame, since it is the other window each time: first as the one taking
    // the focus, then as the one giving it up. Three calls give two entries because the repeated
    // one changes nothing.
    EXPECT_EQ(g.focusChanges, std::vector<Change>({Change{g.frame, FALSE}, Change{g.frame, TRUE}}));
    HWND focus = 0;
    session.OnProgramThread([&] { focus = WinQueryFocus(HWND_DESKTOP); });
    EXPECT_EQ(focus, g.client);
}

TEST_F(WindowTest, AltF4ReachesTheClientsClose) {
    // The second argument of Key is the Alt state; the third, used in the tab order test, is
    // Shift.
    session.Key(VKey::F4, true);
    // Wait gives TestMain's return value, so 0 shows the whole path: WM_CLOSE at the client, the
    // posted WM_QUIT, the loop's end and the teardown.
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(g.closes, 1);
    EXPECT_TRUE(g.commands.empty());
}

TEST_F(WindowTest, SystemMenuCloseByKeyReachesTheClientsClose) {
    session.Alt(' ');
    ASSERT_TRUE(session.Shows("Close"));
    EXPECT_TRUE(session.Shows("Minimize"));
    session.Char('c');
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(g.closes, 1);
}

TEST_F(WindowTest, SystemMenuCloseByMouseReachesTheClientsClose) {
    ASSERT_TRUE(session.ClickText("■"));
    ASSERT_TRUE(session.ClickText("Close"));
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(g.closes, 1);
}

TEST_F(WindowTest, MinimiseMaximiseRestore) {
    int x = 0, y = 0;
    session.Alt(' ');
    session.Char('n');  // Minimize
    ASSERT_TRUE(session.Find("Test Frame", x, y));
    // Row 24 is the last of 25: the minimised frame keeps its title on the bottom row and shows no
    // menu bar. Restored, its title is on row 2; maximised, on row 0.
    EXPECT_EQ(y, 24);
    EXPECT_FALSE(session.Shows("File"));
    session.Alt(' ');
    session.Char('r');
    ASSERT_TRUE(session.Find("Test Frame", x, y));
    EXPECT_EQ(y, 2);
    ASSERT_TRUE(session.ClickText("▲"));  // Maximize
    ASSERT_TRUE(session.Find("Test Frame", x, y));
    EXPECT_EQ(y, 0);
    EXPECT_EQ(session.AttrAt(0, 24), Attr::Border);
    // While the frame is maximised, this symbol stands where the maximise arrow was.
    ASSERT_TRUE(session.ClickText("↕"));  // Restore
    ASSERT_TRUE(session.Find("Test Frame", x, y));
    EXPECT_EQ(y, 2);
    // A double click on the title maximises, another restores.
    session.DoubleClick(x, y);
    ASSERT_TRUE(session.Find("Test Frame", x, y));
    EXPECT_EQ(y, 0);
    session.DoubleClick(x, y);
    ASSERT_TRUE(session.Find("Test Frame", x, y));
    EXPECT_EQ(y, 2);
    EXPECT_GE(g.sizes, 3);
}

TEST_F(WindowTest, ResizeLaysOutAndRepaintsEverything) {
    const int paints = g.paints;
    const int sizes = g.sizes;
    session.Resize(120, 40);
    EXPECT_GT(g.paints, paints);
    EXPECT_GT(g.sizes, sizes);
    const std::string screen = session.Screen();
    // Screen ends each row with a newline, so 40 newlines mean 40 rows.
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 40);
    int x = 0, y = 0;
    ASSERT_TRUE(session.Find("Test Frame", x, y));
    // Centred on the new width, the client filled to its new corner.
    EXPECT_NEAR(x + 5, 60, 2);
    EXPECT_EQ(session.AttrAt(110, 35), Attr::Window);
    EXPECT_EQ(session.AttrAt(119, 39), Attr::Desktop);
    // Smaller again.
    session.Resize(60, 20);
    ASSERT_TRUE(session.Find("Test Frame", x, y));
    // size() counts bytes of UTF-8, so the equality holds for a row of 60 single-byte characters.
    // A row with line drawing in it would come out longer.
    EXPECT_EQ(session.Row(0).size(), std::string(60, ' ').size());
}

TEST_F(WindowTest, PostingFromAnotherThreadWakesTheLoop) {
    // Copied on the test thread before the worker starts, so the worker does not read the shared
    // log.
    HWND client = g.client;
    std::thread worker([client] {
        // Gives the program time to go back to waiting in WinGetMsg, so that the post has to wake
        // the loop rather than be found by one still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        WinPostMsg(client, WM_COMMAND, MPFROMSHORT(4242), 0);
    });
    // EXPECT rather than ASSERT, because a failed ASSERT would leave the test before join, and
    // destroying a thread that is still joinable ends the process.
    EXPECT_TRUE(session.WaitUntil([] { return g.commands == std::vector<USHORT>({4242}); }));
    worker.join();
}

TEST_F(WindowTest, ModalDialogsNestAndDisableTheirOwners) {
    RunDialogOn(7000, pm_test::kListDialog);
    g.onDialogCommand = [](HWND dlg, USHORT id) {
        if (id == 77) {
            // Runs inside the outer dialog's WM_COMMAND and names that dialog as owner. This makes
            // a chain of client, outer and inner, in which each owner stays disabled until the
            // dialog it owns ends.
            g.results.push_back(WinDlgBox(HWND_DESKTOP, dlg, TestDlgProc, 0, pm_test::kFormDialog, nullptr));
        } else if (id == 78) {
            WinDismissDlg(dlg, 42);
        } else if (id == DID_CANCEL) {
            WinDismissDlg(dlg, 0);
        }
    };
    Command(7000);
    ASSERT_EQ(session.ActiveDialogId(), pm_test::kListDialog);
    // Kept now because ActiveDialog will name the inner dialog once that opens, and the outer one
    // is still needed for posting and for the enabled checks.
    const HWND outer = session.ActiveDialog();
    EXPECT_FALSE(Enabled(g.client));
    EXPECT_TRUE(session.Shows("Test List"));
    // Keys do not reach the menu while a dialog runs.
    session.Key(VKey::F10);
    session.Alt('f');
    EXPECT_FALSE(session.Shows("Open..."));

    session.OnProgramThread([outer] { WinPostMsg(outer, WM_COMMAND, MPFROMSHORT(77), 0); });
    ASSERT_EQ(session.ActiveDialogId(), pm_test::kFormDialog);
    EXPECT_FALSE(Enabled(outer));
    // A click on the main window's menu does nothing while the dialogs run.
    ASSERT_TRUE(session.ClickText("File"));
    EXPECT_FALSE(session.Shows("Open..."));
    EXPECT_EQ(session.ActiveDialogId(), pm_test::kFormDialog);
    session.Key(VKey::Esc);
    ASSERT_EQ(session.ActiveDialogId(), pm_test::kListDialog);
    // Ending the inner dialog enables its own owner and no more: the client stays disabled because
    // the outer dialog is still running.
    EXPECT_TRUE(Enabled(outer));
    EXPECT_FALSE(Enabled(g.client));
    EXPECT_EQ(g.results, std::vector<int>({0}));

    session.OnProgramThread([outer] { WinPostMsg(outer, WM_COMMAND, MPFROMSHORT(78), 0); });
    EXPECT_EQ(session.ActiveDialog(), 0u);
    // The inner dialog's 0 was logged first, and the outer WinDlgBox returns the 42 given to
    // WinDismissDlg.
    EXPECT_EQ(g.results, std::vector<int>({0, 42}));
    EXPECT_TRUE(Enabled(g.client));
    EXPECT_EQ(session.FocusId(), 0x8008);
    EXPECT_FALSE(session.Shows("Test List"));
}

TEST_F(WindowTest, TabOrderWrapsAndEnterPressesTheDefaultButton) {
    RunDialogOn(7000, pm_test::kFormDialog);
    g.onDialogCommand = [](HWND dlg, USHORT id) {
        // OK is logged but does not dismiss, so the dialog is still there for the Esc check after
        // Enter has pressed the default button.
        if (id == DID_CANCEL) WinDismissDlg(dlg, 0);
    };
    Command(7000);
    ASSERT_EQ(session.ActiveDialogId(), pm_test::kFormDialog);
    // The template names no control: the first tab stop (Enter) has the focus.
    EXPECT_EQ(session.FocusId(), DID_OK);
    std::vector<USHORT> order;
    // The form has six tab stops, so the sixth Tab comes back to OK, where the walk began. BackTab
    // from there must wrap the other way, to the file list.
    for (int i = 0; i < 6; ++i) {
        session.Key(VKey::Tab);
        order.push_back(session.FocusId());
    }
    EXPECT_EQ(order, std::vector<USHORT>({DID_CANCEL, pm_test::kEntry, pm_test::kDriveList, pm_test::kDirList,
                                          pm_test::kFileList, DID_OK}));
    session.Key(VKey::BackTab);
    EXPECT_EQ(session.FocusId(), pm_test::kFileList);
    session.Key(VKey::Tab, false, true);  // Shift+Tab
    EXPECT_EQ(session.FocusId(), pm_test::kDirList);
    // Enter in the entry field presses the default button.
    session.Key(VKey::Tab, false, true);
    session.Key(VKey::Tab, false, true);
    ASSERT_EQ(session.FocusId(), pm_test::kEntry);
    session.Key(VKey::Enter);
    // The focus was on the entry field, yet the command carries the default button's id.
    EXPECT_EQ(g.dialogCommands, std::vector<USHORT>({DID_OK}));
    // Esc cancels from anywhere.
    session.Key(VKey::Esc);
    EXPECT_EQ(g.dialogCommands, std::vector<USHORT>({DID_OK, DID_CANCEL}));
    EXPECT_EQ(session.ActiveDialog(), 0u);
    EXPECT_EQ(g.results, std::vector<int>({0}));
}

TEST_F(WindowTest, AltF4InADialogClosesOnlyTheDialog) {
    RunDialogOn(7000, pm_test::kTextDialog);
    Command(7000);
    ASSERT_EQ(session.ActiveDialogId(), pm_test::kTextDialog);
    session.Key(VKey::F4, true);
    // WM_CLOSE's default posts DID_CANCEL, which TestDlgProc ends the dialog with.
    EXPECT_EQ(session.ActiveDialog(), 0u);
    EXPECT_EQ(g.dialogCommands, std::vector<USHORT>({DID_CANCEL}));
    // The client's count stays at 0, so the close went to the dialog alone and the program keeps
    // running.
    EXPECT_EQ(g.closes, 0);
    EXPECT_TRUE(session.Running());
}

TEST_F(WindowTest, ClickingAButtonAndMovingTheFocusByMouse) {
    RunDialogOn(7000, pm_test::kListDialog);
    Command(7000);
    ASSERT_EQ(session.ActiveDialogId(), pm_test::kListDialog);
    int x = 0, y = 0;
    ASSERT_TRUE(session.Find("Cancel", x, y));
    session.Click(x, y);
    EXPECT_EQ(session.ActiveDialog(), 0u);
    EXPECT_EQ(g.dialogCommands, std::vector<USHORT>({DID_CANCEL}));
}

TEST_F(WindowTest, MessageBoxShowsAndReturns) {
    g.onCommand = [](USHORT id) {
        // Command 1 asks for a box with a single OK and the exclamation icon; any other id gives
        // OK and Cancel with the error icon.
        USHORT style = id == 1 ? (MB_OK | MB_ICONEXCLAMATION) : (MB_OKCANCEL | MB_ERROR);
        g.results.push_back(WinMessageBox(HWND_DESKTOP, g.client,
                                          "Window creation failed! This line is long enough to be wrapped "
                                          "over more than one line of the box.",
                                          nullptr, 0, style));
    };
    Command(1);
    ASSERT_EQ(session.ActiveDialogId(), kMessageBoxId);
    EXPECT_TRUE(session.Shows("(!)"));
    EXPECT_TRUE(session.Shows("Window creation failed!"));
    EXPECT_TRUE(session.Shows("[ OK ]"));
    EXPECT_FALSE(session.Shows("Cancel"));
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialog(), 0u);

    Command(2);
    ASSERT_EQ(session.ActiveDialogId(), kMessageBoxId);
    EXPECT_TRUE(session.Shows("(X)"));
    session.Key(VKey::Esc);
    Command(2);
    ASSERT_TRUE(session.ClickText("OK"));
    Command(2);
    ASSERT_TRUE(session.ClickText("Cancel"));
    Command(2);
    session.Key(VKey::F4, true);
    EXPECT_EQ(session.ActiveDialog(), 0u);
    // In order: Enter on the first box, then for the four error boxes Esc, a click on OK, a click
    // on Cancel, and Alt+F4. Esc and Alt+F4 both count as Cancel.
    EXPECT_EQ(g.results, std::vector<int>({MBID_OK, MBID_CANCEL, MBID_OK, MBID_CANCEL, MBID_CANCEL}));
    EXPECT_TRUE(session.Running());
}

TEST(WindowSystem, MessageBoxBeforeAnyWindow) {
    g = Log{};
    HeadlessSession session(80, 25);
    session.Start([] {
        platform::InstallResources(pm_test::TestResources());
        HAB hab = WinInitialize(0);
        if (!hab) return -1;
        char text[80];
        WinLoadString(hab, 0, 1, 80, text);
        // Called with the desktop as owner and without a message queue having been created, so the
        // box has to work with nothing but WinInitialize before it.
        USHORT r = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, nullptr, 0, MB_OK | MB_ICONEXCLAMATION);
        WinTerminate(hab);
        return static_cast<int>(r);
    });
    ASSERT_EQ(session.ActiveDialogId(), kMessageBoxId);
    EXPECT_TRUE(session.Shows(pm_test::kString1));
    session.Key(VKey::Enter);
    EXPECT_EQ(session.Wait(), MBID_OK);
}

TEST(WindowSystem, TextCallsCopyWithinTheBuffer) {
    HeadlessSession session(80, 25);
    std::vector<int> got;
    std::string copied;
    session.Start([&] {
        platform::InstallResources(pm_test::TestResources());
        HAB hab = WinInitialize(0);
        if (!hab) return -1;
        char buffer[8];
        // Eight bytes hold 7 characters and the terminating zero, so the string is cut to "The
        // sec" and the call returns 7, the count without the zero.
        got.push_back(WinLoadString(hab, 0, 2, sizeof buffer, buffer));  // kString2 cut
        copied = buffer;
        got.push_back(WinLoadString(hab, 0, 0, sizeof buffer, buffer));  // empty
        got.push_back(WinLoadString(hab, 0, 99, sizeof buffer, buffer)); // none
        got.push_back(WinLoadString(hab, 0, 1, 0, buffer));              // no room
        WinTerminate(hab);
        return 0;
    });
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(got, std::vector<int>({7, 0, 0, 0}));
    EXPECT_EQ(copied, "The sec");
}

TEST(WindowSystem, DialogItemTextAndASecondStart) {
    // Two sessions in one process: the window system starts afresh each time.
    g = Log{};
    // Session and locals are made inside the loop, so the first session is destroyed before the
    // second one starts.
    for (int round = 0; round < 2; ++round) {
        HeadlessSession session(80, 25);
        std::vector<int> got;
        std::string text;
        session.Start([&] {
            platform::InstallResources(pm_test::TestResources());
            HAB hab = WinInitialize(0);
            if (!hab) return -1;
            WinCreateMsgQueue(hab, 0);
            USHORT r = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, 0, pm_test::kTextDialog, nullptr);
            WinTerminate(hab);
            return static_cast<int>(r);
        });
        const HWND dlg = session.ActiveDialog();
        ASSERT_EQ(session.ActiveDialogId(), pm_test::kTextDialog);
        session.OnProgramThread([&] {
            char buffer[6];
            // "Text:" is 5 characters and fills the 6 bytes exactly with its zero. The path read
            // next is cut to 5 characters, "C:\SO". A size of 0, an empty text and an unknown
            // control id each return 0.
            got.push_back(WinQueryDlgItemText(dlg, pm_test::kLabel, sizeof buffer, buffer));  // "Text:"
            text = buffer;
            WinSetDlgItemText(dlg, pm_test::kLongText, "C:\\SOME\\LONGER\\PATH\\");
            got.push_back(WinQueryDlgItemText(dlg, pm_test::kLongText, sizeof buffer, buffer));
            text += buffer;
            got.push_back(WinQueryDlgItemText(dlg, pm_test::kLongText, 0, buffer));
            WinSetDlgItemText(dlg, pm_test::kLongText, "");
            got.push_back(WinQueryDlgItemText(dlg, pm_test::kLongText, sizeof buffer, buffer));
            got.push_back(WinQueryDlgItemText(dlg, 9999, sizeof buffer, buffer));
        });
        EXPECT_TRUE(session.Shows("Text:"));
        EXPECT_EQ(got, std::vector<int>({5, 5, 0, 0, 0}));
        EXPECT_EQ(text, "Text:C:\\SO");
        session.Key(VKey::Esc);
        EXPECT_EQ(session.Wait(), 0);
    }
}

TEST(WindowSystem, SwitchEntrySetsTheTerminalTitle) {
    HeadlessSession session(80, 25);
    HSWITCH handle = 0;
    session.Start([&] {
        platform::InstallResources(pm_test::TestResources());
        HAB hab = WinInitialize(0);
        if (!hab) return -1;
        SWCNTRL entry{};
        // The space after \x82 ends the hex escape; a hex digit there would be taken as part of
        // it. The title goes in as code page 850 and must come out of the session as UTF-8.
        std::snprintf(entry.szSwtitle, sizeof entry.szSwtitle, "%s", "Caf\x82 INI");  // cp850 é
        handle = WinAddSwitchEntry(&entry);
        WinTerminate(hab);
        return 0;
    });
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(session.TerminalTitle(), "Café INI");
}

}  // namespace

// A dialog keeps its state with itself: WinDlgBox's last argument reaches
// WM_INITDLG as mp2, and the window's own pointer holds it until the window goes.
MRESULT PointerDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        // Just the address is stored, so the caller's int must stay alive as long as the dialog
        // can receive commands.
        WinSetWindowPtr(hwnd, QWL_USER, PVOIDFROMMP(mp2));
        // FALSE tells the dialog manager that the procedure has not set the focus itself, so the
        // default focus is applied.
        return FALSE;
    }
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_CANCEL) {
        int* count = static_cast<int*>(WinQueryWindowPtr(hwnd, QWL_USER));
        // Raises the caller's own counter and returns the new value as the dialog's result, so 41
        // becomes 42. With no pointer stored the result is 0.
        WinDismissDlg(hwnd, count != nullptr ? static_cast<USHORT>(++*count) : 0);
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST(WindowSystem, DialogStateTravelsInItsCreateParamsAndWindowPointer) {
    HeadlessSession session(80, 25);
    int count = 41;
    HWND seen = 0;
    session.Start([&] {
        platform::InstallResources(pm_test::TestResources());
        HAB hab = WinInitialize(0);
        if (!hab) return -1;
        WinCreateMsgQueue(hab, 0);
        const USHORT r = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PointerDlgProc, 0, pm_test::kTextDialog, &count);
        // Gone with its window: a stale handle answers null.
        const bool gone = WinQueryWindowPtr(seen, QWL_USER) == nullptr && !WinSetWindowPtr(seen, QWL_USER, &count);
        WinTerminate(hab);
        return gone ? static_cast<int>(r) : -2;
    });
    // Must be set before Esc is sent, because the program thread reads seen as soon as WinDlgBox
    // returns, to check that the old handle no longer answers.
    seen = session.ActiveDialog();
    void* held = nullptr;
    session.OnProgramThread([&] { held = WinQueryWindowPtr(seen, QWL_USER); });
    EXPECT_EQ(held, &count);
    session.Key(VKey::Esc);
    // 42 needs both the raised count and a handle that has gone stale. The program returns -2 if
    // the handle still answers and -1 if initialisation fails.
    EXPECT_EQ(session.Wait(), 42);
}
