// The status line and the help as the user meets them: the real program in a
// headless session, the bottom row read after each command.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/appstate.h"
#include "common/status.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "resources/ids.h"
#include "resources/keys.h"
#include "shell/shell.h"
#include "support/files.h"
#include "support/session.h"

namespace {

using platform::VKey;
using talvero_test::HeadlessSession;

constexpr USHORT kHelpWindow = ID_HELPWINDOW;
constexpr USHORT kMessageBox = ID_MESSAGEBOX;
const char kHints[] = "F1 Help  F10 Menu  Alt+F File  Alt+F4 Exit";

class StatusLineTest : public ::testing::Test {
protected:
    explicit StatusLineTest(int width = 80, int height = 24) : session(width, height), height_(height) {}
    void SetUp() override {
        session.Start(TalveroMain);
        ASSERT_TRUE(session.Running());
    }
    void TearDown() override {
        for (int i = 0; i < 4 && session.ActiveDialog() != 0; ++i) session.Key(VKey::Esc);
        if (session.Running()) {
            session.Alt('f');
            session.Char('x');
        }
        session.Wait();
    }
    // The status line without the blank it starts with and the blanks behind.
    std::string Status() const {
        const std::string row = session.Row(height_ - 1);
        const auto first = row.find_first_not_of(' ');
        if (first == std::string::npos) return {};
        return row.substr(first, row.find_last_not_of(' ') - first + 1);
    }
    // The left side; kHints for the keys of wherever the focus is.
    std::string Said() const {
        const std::string left = session.StatusLeft();
        return left.starts_with("F1 Help") ? std::string(kHints) : left;
    }
    void Command(char letter, USHORT dialog) {
        session.Alt('f');
        session.Char(letter);
        ASSERT_EQ(session.ActiveDialogId(), dialog) << session.Screen();
    }
    std::string DialogText(USHORT id) {
        const HWND dlg = session.ActiveDialog();
        char text[100] = {};
        session.OnProgramThread([&] { WinQueryDlgItemText(dlg, id, sizeof text, text); });
        return text;
    }
    // Dialog 102: the name typed into the field, then Enter.
    void OpenFile(const std::string& name) {
        session.Key(VKey::Tab);
        session.Key(VKey::Tab);
        ASSERT_EQ(session.FocusId(), IDC_NAME);
        session.Type(name);
        session.Key(VKey::Enter);
        session.AnswerNewFile();
    }
    // Dialogs 100 and 101: the first group, every program (Ctrl+/), Enter.
    // Returns the group's title and the number of its programs.
    std::pair<std::string, int> TransferFirstGroup() {
        session.Key(VKey::Tab);
        session.Key(VKey::Tab);
        session.Key(VKey::Down);
        session.Key(VKey::Enter);
        EXPECT_EQ(session.ActiveDialogId(), IDD_PROGRAMS) << session.Screen();
        const std::string title = DialogText(IDT_GROUPTITLE);
        const HWND dlg = session.ActiveDialog();
        int programs = 0;
        session.OnProgramThread([&] {
            programs = SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDL_PROGRAMS, LM_QUERYITEMCOUNT, 0, 0));
        });
        session.Key(VKey::Tab);
        session.Key(VKey::Tab);
        session.Ctrl('/');
        session.Key(VKey::Tab);
        session.Key(VKey::Enter);
        return {title, programs};
    }

    HeadlessSession session;
    int height_;
};

TEST_F(StatusLineTest, TheHintsAndTheFilesShowOnTheBottomRowBelowTheMainWindow) {
    // The first start made the starter desktop (below config/, off drive C:)
    // and says so until a command begins.
    // A path too long for the row (a long TMPDIR) is cut in its middle.
    const std::string said = Said(), dir = session.TempDir() + "/config/talvero";
    if (said.find("...") == std::string::npos) {
        EXPECT_EQ(said, "New desktop created at " + dir);
    } else {
        EXPECT_TRUE(said.starts_with("New desktop created at /")) << said;
        EXPECT_TRUE(dir.ends_with(said.substr(said.find("...") + 3))) << said;
    }
    Command('o', IDD_OPENINI);
    session.Key(VKey::Esc);
    EXPECT_EQ(Said(), kHints);
    EXPECT_NE(Status().find("OS2.INI"), std::string::npos) << Status();
    EXPECT_NE(Status().find("OS2SYS.INI"), std::string::npos) << Status();
    // The main window leaves the bottom row free, as it did before.
    int x = 0, y = 0;
    ASSERT_TRUE(session.Find("└", x, y));
    EXPECT_EQ(y, height_ - 3);
    EXPECT_EQ(session.AttrAt(0, height_ - 1), platform::Attr::StatusLine);
}

// After each of the four commands the status line says what was done, to
// which file; a failure's box is repeated there.
TEST_F(StatusLineTest, EachCommandAndAFailureSayWhatWasDone) {
    Command('o', IDD_OPENINI);
    EXPECT_EQ(Said(), kHints);  // a command that has done nothing yet says nothing
    OpenFile("GAMES");
    EXPECT_EQ(session.ActiveDialog(), 0u) << session.Screen();
    EXPECT_EQ(Said(), "Opened C:\\GAMES.INI (created)");
    EXPECT_NE(Status().find("C:\\GAMES.INI"), std::string::npos) << Status();  // and on the right

    Command('e', IDD_GROUPS);
    const auto [extracted, programs] = TransferFirstGroup();
    ASSERT_GT(programs, 1);
    EXPECT_EQ(session.ActiveDialogId(), IDD_GROUPS) << session.Screen();
    EXPECT_EQ(Said(), extracted + ": group and " + std::to_string(programs) + " programs written to C:\\GAMES.INI");
    session.Key(VKey::Esc);

    Command('r', IDD_GROUPS);
    // The reload's dialog 100 looks as the extraction's: the status line says
    // which file's groups it lists and where the one chosen goes.
    EXPECT_EQ(Said(), "Reload: the groups of C:\\GAMES.INI; the one chosen goes into the user profile");
    const auto [reloaded, again] = TransferFirstGroup();
    EXPECT_EQ(reloaded, extracted);
    EXPECT_EQ(Said(), reloaded + ": group and " + std::to_string(again) + " programs written into the user profile");
    session.Key(VKey::Esc);

    ULONG userApps = 0, systemApps = 0;
    session.OnProgramThread([&] {
        for (auto [hini, count] : {std::pair{HINI_USERPROFILE, &userApps}, std::pair{HINI_SYSTEMPROFILE, &systemApps}}) {
            std::vector<platform::PrfEntry> entries;
            ASSERT_TRUE(platform::PrfQueryEntries(hini, entries));
            for (std::size_t i = 0; i < entries.size(); ++i) {
                *count += entries[i].hasKey && (i == 0 || entries[i].app != entries[i - 1].app);
            }
        }
    });
    Command('b', IDD_BACKUP);
    session.Key(VKey::Enter);
    ASSERT_TRUE(session.WaitUntil([&] { return session.ActiveDialog() == 0; }));
    session.WaitIdle();
    EXPECT_EQ(Said(), "Backup: " + std::to_string(userApps) + " applications to C:\\OS2SV.INI, " +
                          std::to_string(systemApps) + " to C:\\OS2SYSSV.INI");

    // A file that is not a profile: the box says why, the status line repeats it.
    talvero_test::WriteBytes(session.TempDir() + "/root/NOTES.INI", "[Section]\nkey=value\n");
    Command('o', IDD_OPENINI);
    OpenFile("NOTES");
    ASSERT_EQ(session.ActiveDialogId(), kMessageBox) << session.Screen();
    const std::string said = Said();
    EXPECT_NE(said.find("C:\\NOTES.INI"), std::string::npos) << said;
    EXPECT_TRUE(session.Shows(said.substr(0, 30))) << session.Screen();  // the box shows the same
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), IDD_OPENINI);
    EXPECT_EQ(Said(), said);
    session.Key(VKey::Esc);
    // The next command starts afresh.
    Command('b', IDD_BACKUP);
    EXPECT_EQ(Said(), kHints);
}

// A later start says nothing of the profiles it found; a start that made
// only one of them names that one.
TEST(FirstStart, OnlyAProfileMadeAtTheStartIsTold) {
    char tmpl[] = "/tmp/talvero-first-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string kept = tmpl;
    // The status line of a start, wide enough for the session's paths.
    const auto status = [](HeadlessSession& session) {
        session.Start(TalveroMain);
        const std::string row = session.Row(29);
        session.Alt('f');
        session.Char('x');
        EXPECT_EQ(session.Wait(), 0);
        return row.substr(1);
    };
    {
        HeadlessSession first(160, 30);
        const std::string row = status(first);
        EXPECT_TRUE(row.starts_with("New desktop created at " + first.TempDir() + "/config/talvero  ")) << row;
        std::filesystem::copy(first.TempDir() + "/config", kept + "/config", std::filesystem::copy_options::recursive);
    }
    {
        HeadlessSession again(160, 30);
        again.SetEnv("XDG_CONFIG_HOME", kept + "/config");
        const std::string row = status(again);
        EXPECT_TRUE(row.starts_with(std::string(kHints) + "  ")) << row;
    }
    {
        HeadlessSession systemOnly(160, 30);
        systemOnly.SetEnv("USER_INI", kept + "/config/talvero/OS2.INI");
        const std::string row = status(systemOnly);
        EXPECT_TRUE(row.starts_with("New system profile created at " + systemOnly.TempDir() +
                                    "/config/talvero/OS2SYS.INI  ")) << row;
    }
    std::filesystem::remove_all(kept);
}

// A text too long for the status line shortens its paths in their middle,
// so that the file names, which tell what was done, stay in view; a text
// that fits, as on a wider screen, shows whole.
TEST_F(StatusLineTest, ALongPathIsShortenedInItsMiddleAndKeepsItsFileName) {
    const std::string dir = "C:\\desktop-profiles\\saved-groups\\machine-two\\";
    std::filesystem::create_directories(session.TempDir() + "/root/desktop-profiles/saved-groups/machine-two");
    Command('o', IDD_OPENINI);
    for (const char* name : {"[desktop-profiles]", "[saved-groups]", "[machine-two]"})
        ASSERT_TRUE(session.ClickText(name, true)) << name << "\n" << session.Screen();
    for (int i = 0; i < 6 && session.FocusId() != IDC_NAME; ++i) session.Key(VKey::Tab);
    ASSERT_EQ(session.FocusId(), IDC_NAME);
    session.Type("GAMES");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    ASSERT_EQ(session.ActiveDialog(), 0u) << session.Screen();
    EXPECT_EQ(Said(), "Opened " + dir + "GAMES.INI (created)");  // it fits: unchanged

    Command('e', IDD_GROUPS);
    const auto [title, programs] = TransferFirstGroup();
    const std::string whole =
        title + ": group and " + std::to_string(programs) + " programs written to " + dir + "GAMES.INI";
    ASSERT_GT(whole.size(), 78u);
    EXPECT_EQ(Said(), title + ": group and " + std::to_string(programs) + " programs written to C:\\..." +
                          whole.substr(whole.size() - (78 - whole.find("C:\\") - 6)));
    EXPECT_EQ(Said().size(), 78u);
    session.Key(VKey::Esc);
    session.Resize(120, 24);
    EXPECT_EQ(Said(), whole);
    session.Resize(80, 24);

    Command('b', IDD_BACKUP);
    session.Key(VKey::Enter);
    ASSERT_TRUE(session.WaitUntil([&] { return session.ActiveDialog() == 0; }));
    session.WaitIdle();
    // Both paths give way, the longer first, each keeping its drive and its file.
    const std::string said = Said();
    EXPECT_LE(said.size(), 78u);
    EXPECT_EQ(said.rfind("Backup: ", 0), 0u) << said;
    EXPECT_NE(said.find(" applications to C:\\...", 0), std::string::npos) << said;
    EXPECT_NE(said.find("\\OS2SV.INI, "), std::string::npos) << said;
    EXPECT_NE(said.find(" to C:\\..."), std::string::npos) << said;
    EXPECT_TRUE(said.ends_with("\\OS2SYSSV.INI")) << said;
    EXPECT_LT(said.find("\\OS2SV.INI, "), said.rfind(" to C:\\...")) << said;

    // The paths of a directory deeper than the dialogs' path text (the
    // program started there) are longer still: both keep their file names.
    const std::string deep = "C:\\" + std::string(150, 'x') + "\\";
    session.OnProgramThread([&] {
        StatusSayPaths({deep + "OS2SV.INI", deep + "OS2SYSSV.INI"}, "Backup: 1 applications to %sOS2SV.INI, 2 to %sOS2SYSSV.INI",
                       deep.c_str(), deep.c_str());
    });
    EXPECT_EQ(Said(), "Backup: 1 applications to C:\\...xxxxxx\\OS2SV.INI, 2 to C:\\...xxxx\\OS2SYSSV.INI");
}

// F1 from the main window and from inside a dialog: the help tells what the
// four commands do and which keys do what, scrolls, and Esc goes back to
// where F1 was pressed.
TEST_F(StatusLineTest, F1OpensTheHelpFromTheMainWindowAndFromADialog) {
    session.Key(VKey::F1);
    ASSERT_EQ(session.ActiveDialogId(), kHelpWindow) << session.Screen();
    for (const char* text : {"Open .INI file...", "Extract from system...", "Reload to System...",
                             "Backup system INIs..."}) {
        EXPECT_TRUE(session.Shows(text)) << text << "\n" << session.Screen();
    }
    EXPECT_FALSE(session.Shows("Alt+Space then Close"));
    session.Key(VKey::End);
    EXPECT_TRUE(session.Shows("Shift+wheel - scrolls")) << session.Screen();
    EXPECT_TRUE(session.Shows("Desktop terminals often keep Alt+F4")) << session.Screen();
    EXPECT_TRUE(session.Shows("Alt+Space then Close")) << session.Screen();
    session.Key(VKey::Esc);
    EXPECT_EQ(session.ActiveDialog(), 0u);
    EXPECT_EQ(session.FocusId(), 0x8008);  // the main window's client again

    Command('o', IDD_OPENINI);
    session.Key(VKey::Tab);
    const USHORT focus = session.FocusId();
    session.Key(VKey::F1);
    ASSERT_EQ(session.ActiveDialogId(), kHelpWindow) << session.Screen();
    session.Key(VKey::F1);  // F1 again closes it too
    EXPECT_EQ(session.ActiveDialogId(), IDD_OPENINI);
    EXPECT_EQ(session.FocusId(), focus);
    EXPECT_TRUE(session.Running());
}

// With nothing to say, the status line shows the keys of where the focus is,
// as the key table gives them: the main window's, a dialog's by its focused
// control, a message box's.
TEST_F(StatusLineTest, TheHintsFollowTheFocus) {
    session.OnProgramThread([] { StatusNewCommand(); });  // past the first start's news
    session.Key(VKey::F10);  // the action bar, then its pulldown: the menu's keys
    EXPECT_EQ(session.StatusLeft(), "F1 Help  Up/Down Move  Enter Choose  Esc Close");
    session.Key(VKey::Enter);
    EXPECT_EQ(session.StatusLeft(), KeyHints({KeyPlace::Menu}));
    session.Key(VKey::Esc);
    session.Key(VKey::Esc);
    EXPECT_EQ(session.StatusLeft(), kHints);
    Command('o', IDD_OPENINI);
    const std::string fileButton = KeyHints({KeyPlace::Button, KeyPlace::FileDialog, KeyPlace::Dialog});
    EXPECT_EQ(session.StatusLeft(), fileButton);
    session.Key(VKey::Tab);
    session.Key(VKey::Tab);
    ASSERT_EQ(session.FocusId(), IDC_NAME);
    EXPECT_EQ(session.StatusLeft(), KeyHints({KeyPlace::EntryField, KeyPlace::FileDialog, KeyPlace::Dialog}));
    session.Key(VKey::Tab);
    EXPECT_EQ(session.StatusLeft(), KeyHints({KeyPlace::List, KeyPlace::Dialog}));
    session.Key(VKey::Esc);
    EXPECT_EQ(session.StatusLeft(), kHints);

    Command('e', IDD_GROUPS);
    session.Key(VKey::Tab);
    session.Key(VKey::Tab);
    session.Key(VKey::Down);
    session.Key(VKey::Enter);
    ASSERT_EQ(session.ActiveDialogId(), IDD_PROGRAMS) << session.Screen();
    EXPECT_EQ(session.StatusLeft(), KeyHints({KeyPlace::Button, KeyPlace::Dialog}));
    session.Key(VKey::Tab);
    session.Key(VKey::Tab);
    // Dialog 101's list, where Enter does nothing: the hints say Tab to Enter.
    EXPECT_EQ(session.StatusLeft(), "F1 Help  Space Pick  Ctrl+/ All  Ctrl+\\ None  Tab to Enter  Esc Cancel");
    session.Key(VKey::Esc);
    session.Key(VKey::Esc);

}

class SmallTerminalTest : public StatusLineTest {
protected:
    SmallTerminalTest() : StatusLineTest(60, 20) {}
};

// Too small for the dialogs: the status line says so; at 80x24 and at the
// size needed it shows the hints, and the main window is where it was.
TEST_F(SmallTerminalTest, TheStatusLineSaysWhenTheDialogsDoNotFit) {
    // The first start's news goes first; a command, whose dialog is cut, brings the notice.
    EXPECT_EQ(Said().rfind("New desktop created at ", 0), 0u) << Said();
    Command('o', IDD_OPENINI);
    EXPECT_EQ(Said(), "Terminal 60x20: 76x20 needed to show the dialogs whole");
    session.Key(VKey::Esc);
    session.Resize(80, 24);
    height_ = 24;
    EXPECT_EQ(Said(), kHints);
    int x = 0, y = 0;
    ASSERT_TRUE(session.Find("└", x, y));
    EXPECT_EQ(y, 21);
    Command('o', IDD_OPENINI);
    OpenFile("GAMES");
    EXPECT_EQ(Said(), "Opened C:\\GAMES.INI (created)");
    session.Resize(76, 19);  // made too small, the notice takes the outcome's place
    height_ = 19;
    EXPECT_EQ(Said(), "Terminal 76x19: 76x20 needed to show the dialogs whole");
    session.Resize(76, 20);
    height_ = 20;
    EXPECT_EQ(Said(), kHints);
}

}  // namespace
