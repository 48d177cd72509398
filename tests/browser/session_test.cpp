// The browser as a user meets it: the real program on the headless screen,
// reached from the Browse menu, driven by keys and the mouse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/pm.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "support/files.h"
#include "support/profile_bytes.h"
#include "support/session.h"

namespace {

using platform::VKey;
using talvero_test::HeadlessSession;
using talvero_test::ProfileBuilder;

std::string Text(const std::string& s) { return s + '\0'; }

// A profile with an application's own settings, a binary value, empty
// names, and names and values that hold escape sequences.
std::string SampleProfile() {
    ProfileBuilder builder({
        {"PM_Colors", {{"Background", Text("255 255 255")}, {"Menu", Text("Caf\x82")}}},
        {"MyApp", {{"Blob", std::string("\x00\xff\x12\x34" "ABCDEFGHIJKLMNOP", 20)}, {"Path", Text("C:\\APPS")}}},
        {"", {{"", Text("empty names")}}},
        {"\x1b]0;owned\x07", {{"\x1b[2J", std::string("\x1b[31mred\x1b[0m", 12)}}},
    });
    return builder.Build();
}

class BrowserSession : public ::testing::Test {
protected:
    explicit BrowserSession(int width = 80, int height = 24) : session(width, height), height_(height) {
        talvero_test::WriteBytes(session.TempDir() + "/USER.INI", SampleProfile());
        session.SetEnv("USER_INI", session.TempDir() + "/USER.INI");
        session.Start(TalveroMain);
    }
    void OpenOnUserProfile() {
        session.Alt('b');
        session.Char('u');
        ASSERT_EQ(session.ActiveDialogId(), IDD_BROWSER) << session.Screen();
    }
    std::string Status() const { return session.Row(height_ - 1); }

    HeadlessSession session;
    int height_;
};

TEST_F(BrowserSession, ListsApplicationsKeysAndTheValue) {
    OpenOnUserProfile();
    EXPECT_TRUE(session.Shows("Profile: the user profile"));
    EXPECT_TRUE(session.Shows("Applications: 4, keys: 6"));
    EXPECT_TRUE(session.Shows("PM_Colors  2"));
    EXPECT_TRUE(session.Shows("\"\"  1"));  // the empty name
    EXPECT_TRUE(session.Shows("Keys of \"PM_Colors\": 2"));
    EXPECT_TRUE(session.Shows("Background  12"));
    EXPECT_TRUE(session.Shows("Value of \"Background\": 12 bytes, text (F6: hex)"));
    EXPECT_TRUE(session.Shows("255 255 255"));
    EXPECT_EQ(session.FocusId(), IDL_BRAPPS);

    session.Key(VKey::Down);  // MyApp: its keys follow, and its first value as a dump
    EXPECT_TRUE(session.Shows("Keys of \"MyApp\": 2"));
    EXPECT_TRUE(session.Shows("Blob  20"));
    EXPECT_TRUE(session.Shows("Value of \"Blob\": 20 bytes, hex (F6: notation)"));
    EXPECT_TRUE(session.Shows("0000  00 FF 12 34 41 42 43 44  45 46 47 48 49 4A 4B 4C  .\u00a0.4ABCDEFGHIJKL"))
        << session.Screen();
    EXPECT_TRUE(session.Shows("0010  4D 4E 4F 50"));
    session.Key(VKey::F6);
    EXPECT_TRUE(session.Shows("b\"\\0\\xff\\x124ABCDEFGHIJKLMNOP\""));
    session.Key(VKey::F6);
    EXPECT_TRUE(session.Shows("0010  4D 4E 4F 50"));

    session.Key(VKey::Enter);  // to the keys
    EXPECT_EQ(session.FocusId(), IDL_BRKEYS);
    session.Key(VKey::Down);
    EXPECT_TRUE(session.Shows("C:\\APPS"));
    session.Key(VKey::F6);  // a text's dump, then its notation
    EXPECT_TRUE(session.Shows("0000  43 3A 5C 41 50 50 53 00"));
    session.Key(VKey::F6);
    EXPECT_TRUE(session.Shows("\"C:\\\\APPS\""));
    session.Key(VKey::Enter);
    EXPECT_EQ(session.FocusId(), IDL_BRVALUE);

    // The accented letter of code page 850 shows as itself.
    session.Key(VKey::Tab, false, true);
    session.Key(VKey::Tab, false, true);
    session.Key(VKey::Up);
    session.Key(VKey::Tab);
    session.Key(VKey::Down);
    EXPECT_TRUE(session.Shows("Café"));

    session.Key(VKey::Esc);
    EXPECT_EQ(session.ActiveDialog(), 0u);
    EXPECT_TRUE(session.Shows("OS2 INI File Management"));
}

// Names and values that hold escape sequences show their glyphs; none of
// their control characters reaches the screen.
TEST_F(BrowserSession, ControlCharactersShowAsGlyphs) {
    OpenOnUserProfile();
    session.Key(VKey::End);
    const std::string screen = session.Screen();
    for (const char c : screen) {
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << static_cast<int>(c);
    }
    EXPECT_TRUE(session.Shows("←]0;owned•  1")) << screen;
    EXPECT_TRUE(session.Shows("←[2J  12"));
    EXPECT_TRUE(session.Shows("1B 5B 33 31 6D 72 65 64  1B 5B 30 6D" + std::string(14, ' ') + ".[31mred.[0m"))
        << screen;
    // Named in the labels, control characters are dots.
    EXPECT_TRUE(session.Shows("Keys of \".]0;owned.\": 1"));
}

TEST_F(BrowserSession, TheMouseChoosesAndScrolls) {
    OpenOnUserProfile();
    ASSERT_TRUE(session.ClickText("MyApp  2"));
    EXPECT_TRUE(session.Shows("Keys of \"MyApp\": 2"));
    ASSERT_TRUE(session.ClickText("Path  8"));
    EXPECT_TRUE(session.Shows("Value of \"Path\": 8 bytes, text"));
    ASSERT_TRUE(session.ClickText("Close"));
    EXPECT_EQ(session.ActiveDialog(), 0u);
}

// Find: across applications, next and previous, in names and values, and
// bytes; the status line says where, or that it is nowhere.
TEST_F(BrowserSession, FindsNextAndPrevious) {
    OpenOnUserProfile();
    session.Ctrl('f');
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRFIND);
    session.Type("APPS");
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), IDD_BROWSER);
    EXPECT_NE(Status().find("Found \"APPS\": key \"Path\" of \"MyApp\""), std::string::npos) << Status();
    EXPECT_TRUE(session.Shows("C:\\APPS"));
    EXPECT_EQ(session.FocusId(), IDL_BRKEYS);

    session.Key(VKey::F7);  // the field holds the last text, the cursor at its end
    for (int i = 0; i < 4; ++i) session.Key(VKey::Backspace);
    session.Type("hex 1b 5b 33");
    session.Key(VKey::Enter);
    EXPECT_NE(Status().find("Found \"hex 1b 5b 33\": key \".[2J\" of \".]0;owned.\""), std::string::npos)
        << Status();

    // Shift+F3 goes back round the start; a text matches names too.
    session.Ctrl('f');
    for (int i = 0; i < 12; ++i) session.Key(VKey::Backspace);
    session.Type("e");
    session.Key(VKey::Enter);  // from the key of the last application, round the end
    EXPECT_NE(Status().find("Found \"e\": key \"Menu\" of \"PM_Colors\""), std::string::npos) << Status();
    session.Key(VKey::F3);  // "ABCDE..." in the value of Blob
    EXPECT_NE(Status().find("key \"Blob\" of \"MyApp\""), std::string::npos) << Status();
    session.Key(VKey::F3, false, true);
    EXPECT_NE(Status().find("key \"Menu\""), std::string::npos) << Status();
    session.Key(VKey::F3, false, true);
    EXPECT_NE(Status().find("key \".[2J\""), std::string::npos) << Status();

    session.Ctrl('f');
    session.Type("zz");  // the field keeps the last text: "ezz"
    session.Key(VKey::Enter);
    EXPECT_NE(Status().find("Not found: \"ezz\" in the user profile"), std::string::npos) << Status();

    // A find that cannot be read keeps the dialog open and says why.
    session.Ctrl('f');
    for (int i = 0; i < 3; ++i) session.Key(VKey::Backspace);
    session.Type("hex 4");
    session.Key(VKey::Enter);
    EXPECT_TRUE(session.MessageBoxUp());
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), IDD_BRFIND);
    session.Key(VKey::Esc);
    EXPECT_EQ(session.ActiveDialogId(), IDD_BROWSER);
}

class SmallBrowserSession : public BrowserSession {
protected:
    SmallBrowserSession() : BrowserSession(76, 20) {}
};

TEST_F(SmallBrowserSession, ATerminalTooSmallIsToldWhatTheBrowserNeeds) {
    OpenOnUserProfile();
    EXPECT_NE(Status().find("Terminal 76x20: 79x24 needed to show the browser whole"), std::string::npos)
        << Status();
    session.Key(VKey::Esc);
    session.Resize(80, 24);
    height_ = 24;
    OpenOnUserProfile();
    EXPECT_EQ(Status().find("Terminal"), std::string::npos) << Status();
    EXPECT_TRUE(session.Shows("Applications: 4, keys: 6"));
    EXPECT_TRUE(session.Shows("<Close>"));
    // Made too small while it is open: told again.
    session.Resize(78, 23);
    height_ = 23;
    EXPECT_NE(Status().find("Terminal 78x23: 79x24 needed to show the browser whole"), std::string::npos)
        << Status();
    // Made big enough again, the notice goes; closed while too small, it stays behind neither.
    session.Resize(80, 24);
    height_ = 24;
    EXPECT_EQ(Status().find("Terminal"), std::string::npos) << Status();
    session.Resize(78, 23);
    height_ = 23;
    session.Key(VKey::Esc);
    EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
    EXPECT_EQ(Status().find("Terminal"), std::string::npos) << Status();  // 78x23 holds the dialogs
}

}  // namespace

namespace {

// talvero browse FILE: the program starts with the browser open on the
// file, which is the opened .INI file; one that is not there ends the start.
TEST(BrowseStart, OpensTheBrowserOnTheFileNamed) {
    HeadlessSession session(80, 24);
    const std::string file = session.TempDir() + "/APP.INI";
    talvero_test::WriteBytes(file, SampleProfile());
    session.Start([file] {
        StartRequest start;
        start.browse = true;
        start.browseFile = file;
        return TalveroStart(start);
    });
    ASSERT_EQ(session.ActiveDialogId(), IDD_BROWSER) << session.Screen();
    EXPECT_TRUE(session.Shows("Profile: " + file.substr(0, 20))) << session.Screen();
    EXPECT_TRUE(session.Shows("PM_Colors  2"));
    session.Key(VKey::Esc);
    EXPECT_EQ(session.ActiveDialog(), 0u);
    EXPECT_NE(session.Row(23).find("APP.INI"), std::string::npos) << session.Row(23);  // the opened file
    session.Alt('f');
    session.Char('x');
    EXPECT_EQ(session.Wait(), 0);
}

TEST(BrowseStart, AFileThatIsNotThereEndsTheStart) {
    HeadlessSession session(80, 24);
    const std::string file = session.TempDir() + "/MISSING.INI";
    session.Start([file] {
        StartRequest start;
        start.browse = true;
        start.browseFile = file;
        return TalveroStart(start);
    });
    EXPECT_EQ(session.Wait(), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace

namespace {

// A resize while the browser is open lays it out again; it keeps its place
// and its keys, and with NO_COLOR the chosen lines still stand out.
TEST(BrowserScreen, ResizeAndNoColor) {
    HeadlessSession session(80, 24);
    talvero_test::WriteBytes(session.TempDir() + "/USER.INI", SampleProfile());
    session.SetEnv("USER_INI", session.TempDir() + "/USER.INI");
    session.SetEnv("NO_COLOR", "1");
    session.Start(TalveroMain);
    session.Alt('b');
    session.Char('u');
    session.Key(VKey::Down);
    session.Resize(120, 40);
    EXPECT_TRUE(session.Shows("Keys of \"MyApp\": 2")) << session.Screen();
    EXPECT_TRUE(session.Shows("<Close>"));
    int x = 0, y = 0;
    ASSERT_TRUE(session.Find("MyApp  2", x, y));
    EXPECT_NE(session.AttrAt(x, y), session.AttrAt(x, y - 1));  // the selected line
    session.Key(VKey::Down);
    EXPECT_TRUE(session.Shows("Keys of \"\": 1"));
    session.Resize(80, 24);
    EXPECT_TRUE(session.Shows("empty names"));
    session.Key(VKey::Esc);
    EXPECT_EQ(session.ActiveDialog(), 0u);
}

}  // namespace
