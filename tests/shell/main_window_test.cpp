// The entry routine and the main window as the user meets them: the real
// program in a headless session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "common/appstate.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/pm/internal.h"
#include "platform/prf.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "support/session.h"
#include "support/failure_words.h"

namespace {

using platform::VKey;
using talvero_test::HeadlessSession;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.Start(TalveroMain);
        ASSERT_TRUE(session.Running());
    }
    void TearDown() override {
        if (session.Running()) {
            session.Alt('f');
            session.Char('x');
        }
        session.Wait();
    }
    AppState State() {
        AppState seen;
        session.OnProgramThread([&] { seen = app; });
        return seen;
    }
    // Marks the transfer endpoints, so that a test sees whether a command ran.
    void MarkEndpoints() {
        session.OnProgramThread([] {
            app.hiniSource = 4711;
            app.hiniTarget = 4712;
        });
    }
    void ExpectNoCommandRan() {
        EXPECT_TRUE(session.Running());
        EXPECT_EQ(session.ActiveDialogId(), 0);
        const AppState s = State();
        EXPECT_EQ(s.hiniSource, 4711);
        EXPECT_EQ(s.hiniTarget, 4712);
        EXPECT_EQ(s.workRemaining, kWorkAreaSize);
    }

    HeadlessSession session;
};

TEST_F(MainWindowTest, StartsWithTheWindowItsWorkAreaAndAWindowListEntry) {
    AppState s;
    void* block = nullptr;
    PID pid = 0;
    session.OnProgramThread([&] {
        s = app;
        block = SelectorToPointer(app.workSelector);
        TID tid = 0;
        WinQueryWindowProcess(app.hwndFrame, &pid, &tid);
    });
    EXPECT_STREQ(s.className, "TALVERO");
    EXPECT_NE(s.hwndFrame, 0u);
    EXPECT_NE(s.hwndClient, 0u);
    ASSERT_NE(s.workBase, nullptr);
    EXPECT_EQ(block, s.workBase);
    EXPECT_EQ(s.workFree, s.workBase);
    EXPECT_EQ(s.workRemaining, 16384u);
    EXPECT_EQ(s.hiniOpened, 0);
    EXPECT_STREQ(s.iniPath, "");

    EXPECT_EQ(s.switchEntry.hwnd, s.hwndFrame);
    EXPECT_EQ(s.switchEntry.idProcess, pid);
    EXPECT_EQ(s.switchEntry.uchVisibility, SWL_VISIBLE);
    EXPECT_EQ(s.switchEntry.fbJump, SWL_JUMPABLE);
    EXPECT_STREQ(s.switchEntry.szSwtitle, "OS2 INI File Management");
    EXPECT_EQ(s.switchEntry.hwndIcon, 0u);
    EXPECT_EQ(s.switchEntry.hprog, 0u);
    EXPECT_EQ(s.switchEntry.idSession, 0);
    EXPECT_EQ(session.TerminalTitle(), "OS2 INI File Management");

    EXPECT_TRUE(session.Shows("OS2 INI File Management"));
    EXPECT_TRUE(session.Shows("File"));
}

// Exit, the system menu's Close and Alt+F4 all end the program the same way:
// the opened profile closed, the work area freed, the loop ended, status 0.
TEST(MainWindowEnd, EveryWayOutClosesTheProfileFreesTheWorkAreaAndEndsWithZero) {
    struct Way {
        const char* what;
        std::function<void(HeadlessSession&)> leave;
    };
    const Way ways[] = {
        {"File, Exit", [](HeadlessSession& s) { s.Alt('f'); s.Char('x'); }},
        {"File, Exit by Enter", [](HeadlessSession& s) { s.Alt('f'); s.Key(VKey::End); s.Key(VKey::Enter); }},
        // The stand-in for Alt+F4 that the help and the README give.
        {"F10, Enter, x", [](HeadlessSession& s) { s.Key(VKey::F10); s.Key(VKey::Enter); s.Char('x'); }},
        {"system menu, Close", [](HeadlessSession& s) { s.Char(' ', true); s.Char('c'); }},
        {"Alt+F4", [](HeadlessSession& s) { s.Key(VKey::F4, true); }},
        {"WM_SYSCOMMAND SC_CLOSE",
         [](HeadlessSession& s) {
             s.OnProgramThread([] { WinPostMsg(app.hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0); });
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        HeadlessSession session;
        session.Start(TalveroMain);
        ASSERT_TRUE(session.Running());
        SEL selector = 0;
        HINI opened = 0;
        session.OnProgramThread([&] {
            app.hiniOpened = PrfOpenProfile(app.hab, "C:\\OPENED.INI");
            std::strcpy(app.iniPath, "C:\\OPENED.INI");
            opened = app.hiniOpened;
            PrfWriteProfileData(opened, "Left", "open", "yes", 4);
            selector = app.workSelector;
        });
        ASSERT_NE(opened, 0) << talvero_test::LayerError();
        ASSERT_NE(selector, 0);

        way.leave(session);
        EXPECT_EQ(session.Wait(), 0);
        EXPECT_FALSE(session.Running());
        // The close handling ran: profile closed, block freed.
        EXPECT_EQ(app.hiniOpened, 0);
        EXPECT_EQ(app.workBase, nullptr);
        EXPECT_EQ(app.workRemaining, 0u);
        EXPECT_EQ(SelectorToPointer(selector), nullptr);

        // What was written to the opened profile is on disk.
        const HINI check = PrfOpenProfile(0, "C:\\OPENED.INI");
        char value[8] = {};
        ULONG size = sizeof value;
        EXPECT_TRUE(PrfQueryProfileData(check, "Left", "open", value, &size)) << talvero_test::LayerError();
        EXPECT_STREQ(value, "yes");
        PrfCloseProfile(check);
        platform::PrfShutdown();
    }
}

// The opened profile's last changes cannot be saved when the program ends:
// the user is told once before it goes, and the exit status says so too.
TEST_F(MainWindowTest, AProfileThatCannotBeSavedAtTheEndIsReported) {
    const std::string dir = platform::DriveRoot() + "/gone";
    std::filesystem::create_directories(dir);
    session.OnProgramThread([&] {
        app.hiniOpened = PrfOpenProfile(app.hab, "C:\\gone\\LOST.INI");
        std::strcpy(app.iniPath, "C:\\gone\\LOST.INI");
        // The change is pending when its directory disappears.
        PrfWriteProfileData(app.hiniOpened, "App", "Key", "v", 2);
        std::filesystem::remove_all(dir);
    });
    session.Alt('f');
    session.Char('x');
    ASSERT_TRUE(session.Running());
    EXPECT_TRUE(session.MessageBoxUp());
    EXPECT_TRUE(session.Shows("C:\\gone\\LOST.INI")) << session.Screen();
    EXPECT_TRUE(session.Shows("Could not save")) << session.Screen();
    session.Key(VKey::Enter);
    EXPECT_EQ(session.Wait(), 2);
}

TEST_F(MainWindowTest, CloseForAnotherWindowDoesNothing) {
    MarkEndpoints();
    MRESULT result = 1;
    session.OnProgramThread([&] { result = WNDPROC(app.hwndFrame, WM_CLOSE, 0, 0); });
    EXPECT_EQ(result, 0u);
    ExpectNoCommandRan();
    EXPECT_NE(State().workBase, nullptr);
}

TEST_F(MainWindowTest, FileAloneGivesNoCommand) {
    MarkEndpoints();
    session.Alt('f');
    EXPECT_TRUE(session.Shows("Open .INI file..."));
    EXPECT_TRUE(session.Shows("Extract from system..."));
    EXPECT_TRUE(session.Shows("Reload to System..."));
    EXPECT_TRUE(session.Shows("Backup system INIs..."));
    EXPECT_TRUE(session.Shows("Exit"));
    session.Key(VKey::Esc);
    session.Key(VKey::Esc);
    EXPECT_FALSE(session.Shows("Backup system INIs..."));
    ExpectNoCommandRan();

    // F10 and Enter on "File", and a click on it, open the pulldown only.
    session.Key(VKey::F10);
    session.Key(VKey::Enter);
    EXPECT_TRUE(session.Shows("Backup system INIs..."));
    session.Key(VKey::Esc);
    session.Key(VKey::Esc);
    ExpectNoCommandRan();
    // "File" on the action bar, the row below the title (which holds "File" too).
    int titleX = 0, titleY = 0;
    ASSERT_TRUE(session.Find("OS2 INI File Management", titleX, titleY));
    const std::string bar = session.Row(titleY + 1);
    const std::size_t at = bar.find("File");
    ASSERT_NE(at, std::string::npos) << session.Screen();
    int column = 0;  // cells before it: UTF-8 lead bytes
    for (std::size_t i = 0; i < at; ++i) {
        column += (static_cast<unsigned char>(bar[i]) & 0xC0) != 0x80;
    }
    session.Click(column, titleY + 1);
    EXPECT_TRUE(session.Shows("Backup system INIs...")) << session.Screen();
    session.Key(VKey::Esc);
    session.Key(VKey::Esc);
    ExpectNoCommandRan();
}

TEST_F(MainWindowTest, UnknownCommandsDoNothing) {
    MarkEndpoints();
    for (USHORT id : {USHORT{0}, USHORT{1}, USHORT{2}, IDC_BACKUPDONE, IDM_FILE, USHORT{1049}, USHORT{1051},
                      USHORT{1300}, USHORT{0xFFFF}}) {
        SCOPED_TRACE(id);
        MRESULT result = 1;
        session.OnProgramThread([&] { result = WinSendMsg(app.hwndClient, WM_COMMAND, MPFROMSHORT(id), 0); });
        EXPECT_EQ(result, 0u);
        ExpectNoCommandRan();
    }
    MRESULT result = 1;
    session.OnProgramThread([&] { result = WinSendMsg(app.hwndClient, WM_SIZE, 0, 0); });
    EXPECT_EQ(result, 0u);
}

TEST_F(MainWindowTest, CommandsSetTheEndpointsFromTheOpenedProfile) {
    // Extraction before any file was opened: the target stays 0.
    session.Alt('f');
    session.Char('e');
    EXPECT_EQ(State().hiniSource, HINI_USERPROFILE);
    EXPECT_EQ(State().hiniTarget, 0);
    while (session.ActiveDialogId() != 0) {
        session.Key(VKey::Esc);
    }
    // With a file opened, both commands take its handle.
    HINI opened = 0;
    session.OnProgramThread([&] { opened = app.hiniOpened = PrfOpenProfile(app.hab, "C:\\ENDS.INI"); });
    ASSERT_NE(opened, 0);
    session.Alt('f');
    session.Char('e');
    EXPECT_EQ(State().hiniTarget, opened);
    while (session.ActiveDialogId() != 0) {
        session.Key(VKey::Esc);
    }
    session.Alt('f');
    session.Char('r');
    EXPECT_EQ(State().hiniSource, opened);
    EXPECT_EQ(State().hiniTarget, HINI_USERPROFILE);
    while (session.ActiveDialogId() != 0) {
        session.Key(VKey::Esc);
    }
}

// After a resize the whole client shows the background: every cell of the
// new client rectangle is a blank of the client's colour.
TEST_F(MainWindowTest, ResizingRepaintsTheWholeClient) {
    auto clientRect = [&] {
        platform::pm::CellRect r;
        session.OnProgramThread([&] { r = platform::pm::Find(app.hwndClient)->rect; });
        return r;
    };
    const platform::pm::CellRect before = clientRect();
    ASSERT_GT(before.w, 0);
    ASSERT_GT(before.h, 0);
    const platform::Attr background = session.AttrAt(before.x + before.w / 2, before.y + before.h / 2);

    for (auto [w, h] : {std::pair{120, 40}, std::pair{60, 20}, std::pair{80, 25}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        session.Resize(w, h);
        const platform::pm::CellRect r = clientRect();
        ASSERT_GT(r.w, 0);
        ASSERT_GT(r.h, 0);
        int wrong = 0;
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                wrong += session.AttrAt(x, y) != background;
            }
        }
        EXPECT_EQ(wrong, 0) << session.Screen();
    }
    EXPECT_TRUE(session.Running());
}

}  // namespace
