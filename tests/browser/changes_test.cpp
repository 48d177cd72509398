// The browser's changes as a user makes them on the headless screen, each
// checked in the file on disk: a text changed, the bytes of a dump's line,
// a key added, a key and an application deleted (and a delete cancelled), an
// application copied into another profile, and undo of each, the last first.
#include <gtest/gtest.h>

#include <string>

#include "platform/pm.h"
#include "platform/prf.h"
#include "platform/cp850.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "support/files.h"
#include "support/profile_bytes.h"
#include "support/session.h"
#include "support/words.h"

namespace {

using namespace std::string_literals;
using platform::VKey;
using talvero_test::HeadlessSession;
using talvero_test::ProfileBuilder;

constexpr USHORT kMessageBox = ID_MESSAGEBOX;

std::string Text(const std::string& s) { return s + '\0'; }

// The file's entries as "app/key=value" lines; "unreadable" when it is not a profile.
std::string OnDisk(const std::string& path) {
    platform::profile::Profile p;
    std::string fault;
    const std::string bytes = talvero_test::ReadBytes(path);
    if (!platform::profile::Profile::Parse(std::vector<char>(bytes.begin(), bytes.end()), p, fault)) {
        return "unreadable: " + fault;
    }
    std::string out;
    for (std::size_t a = 0; a < p.AppCount(); ++a) {
        if (p.KeyCount(a) == 0) out += std::string(p.AppName(a)) + "/\n";
        for (std::size_t k = 0; k < p.KeyCount(a); ++k) {
            out += std::string(p.AppName(a)) + "/" + std::string(p.KeyName(a, k)) + "=" +
                   std::string(p.Value(a, k)) + "\n";
        }
    }
    return out;
}

class BrowserChanges : public ::testing::Test {
protected:
    BrowserChanges() : session(80, 24) {
        user = session.TempDir() + "/USER.INI";
        talvero_test::WriteBytes(user, ProfileBuilder({
                                           {"PM_Colors", {{"Background", Text("255 255 255")}, {"Menu", Text("Cafe")}}},
                                           {"MyApp", {{"Blob", std::string("\x00\x01\x02\x03", 4)}}},
                                       })
                                           .Build());
        session.SetEnv("USER_INI", user);
        session.Start(TalveroMain);
        session.Alt('b');
        session.Char('u');
    }
    std::string Status() const { return session.Row(23); }
    void Answer(VKey key) {
        EXPECT_EQ(session.ActiveDialogId(), kMessageBox) << session.Screen();
        session.Key(key);
    }
    void Undo() { session.Key(VKey::Backspace, true); }

    HeadlessSession session;
    std::string user;
};

TEST_F(BrowserChanges, ChangeAddDeleteAndUndoEachOnDisk) {
    ASSERT_EQ(session.ActiveDialogId(), IDD_BROWSER);
    const std::string original = OnDisk(user);

    // A text: the field holds it without its NUL; the new one gets its NUL.
    session.Key(VKey::Tab);
    session.Key(VKey::F2);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRCHANGE);
    EXPECT_TRUE(session.Shows("New text of \"Background\" (11 characters):"));
    for (int i = 0; i < 3; ++i) session.Key(VKey::Backspace);
    session.Type("000");
    session.Key(VKey::Enter);
    EXPECT_NE(Status().find("Changed \"Background\" of \"PM_Colors\" in the user profile"), std::string::npos)
        << Status();
    EXPECT_TRUE(session.Shows("255 255 000"));
    const std::string changed = OnDisk(user);
    EXPECT_NE(changed.find(std::string("PM_Colors/Background=255 255 000") + '\0'), std::string::npos) << changed;

    // A key added to the application shown.
    session.Key(VKey::Insert);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRADD);
    EXPECT_EQ(session.FocusId(), IDC_ADDKEY);
    session.Type("Border");
    session.Key(VKey::Tab);
    session.Type("hex 01 02");
    session.Key(VKey::Enter);
    EXPECT_NE(Status().find("Added \"Border\" to \"PM_Colors\""), std::string::npos) << Status();
    EXPECT_NE(OnDisk(user).find("PM_Colors/Border=\x01\x02\n"), std::string::npos) << OnDisk(user);
    EXPECT_TRUE(session.Shows("Keys of \"PM_Colors\": 3"));

    // Adding it again is refused with the reason, nothing written.
    session.Key(VKey::Insert);
    session.Type("Border");
    session.Key(VKey::Enter);
    Answer(VKey::Enter);
    EXPECT_NE(Status().find("holds a key \"Border\" already"), std::string::npos) << Status();

    // A key deleted once the box naming it is answered; Cancel keeps it.
    session.Key(VKey::Delete);
    ASSERT_EQ(session.ActiveDialogId(), kMessageBox);
    EXPECT_TRUE(session.Shows("Delete the key \"Border\" of \"PM_Colors\" from the user")) << session.Screen();
    session.Key(VKey::Esc);
    EXPECT_NE(OnDisk(user).find("PM_Colors/Border="), std::string::npos);
    session.Key(VKey::F8);
    Answer(VKey::Enter);
    EXPECT_EQ(OnDisk(user).find("PM_Colors/Border="), std::string::npos) << OnDisk(user);

    // An application deleted from the applications list.
    session.Key(VKey::Tab, false, true);
    session.Key(VKey::Down);
    session.Key(VKey::Delete);
    EXPECT_TRUE(session.Shows("Delete the application \"MyApp\" and its 1 key")) << session.Screen();
    Answer(VKey::Enter);
    EXPECT_EQ(OnDisk(user).find("MyApp"), std::string::npos);
    EXPECT_TRUE(session.Shows("Applications: 1, keys: 2"));

    // Undo, the last change first, each on disk.
    Undo();
    EXPECT_NE(Status().find("Undone: deleted the application \"MyApp\""), std::string::npos) << Status();
    EXPECT_NE(OnDisk(user).find("MyApp/Blob="), std::string::npos);
    Undo();  // the key deleted
    EXPECT_NE(OnDisk(user).find("PM_Colors/Border="), std::string::npos);
    Undo();  // the key added
    EXPECT_EQ(OnDisk(user), changed);
    Undo();  // the text changed
    EXPECT_EQ(OnDisk(user), original);
    Undo();
    EXPECT_NE(Status().find("Nothing to undo"), std::string::npos) << Status();
    // Undo is also a button.
    EXPECT_TRUE(session.ClickText("<Undo>"));
    EXPECT_NE(Status().find("Nothing to undo"), std::string::npos) << Status();
}

// In the dump, F2 changes the bytes of the line chosen; more bytes grow the value.
// A character the profiles' code page lacks is not typed, and the status
// line says why; what is typed around it stays.
TEST_F(BrowserChanges, ACharacterCodePage850LacksIsNotTypedButSaid) {
    session.Key(VKey::Tab);
    session.Key(VKey::F2);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRCHANGE);
    session.Char('a');
    session.Lacking(U'\u20ac');
    EXPECT_NE(Status().find("U+20AC is not in code page 850"), std::string::npos) << Status();
    session.Char('b');
    EXPECT_TRUE(session.Shows("255 255 255ab")) << session.Screen();
    session.Key(VKey::Esc);
    EXPECT_EQ(session.ActiveDialogId(), IDD_BROWSER);
}

// Another program rewrites the file while it is shown: the change is refused
// on save, the other program's bytes stay, and the box says nothing was written
// (not that it is saved later).
TEST_F(BrowserChanges, AChangeAfterAnOutsideWriteSaysNothingWasWritten) {
    ASSERT_EQ(session.ActiveDialogId(), IDD_BROWSER);
    const std::string theirs = ProfileBuilder({{"Other", {{"Key", Text("theirs")}}}}).Build();
    talvero_test::WriteBytes(user, theirs);
    session.Key(VKey::Tab);
    session.Key(VKey::F2);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRCHANGE);
    session.Type("x");
    session.Key(VKey::Enter);
    ASSERT_TRUE(session.MessageBoxUp()) << session.Screen();
    EXPECT_TRUE(talvero_test::ShowsWordsInOrder(session.Screen(), "was changed outside Talvero; nothing was written"))
        << session.Screen();
    EXPECT_TRUE(talvero_test::ShowsWordsInOrder(session.Screen(), "it is not saved")) << session.Screen();
    EXPECT_FALSE(session.Shows("saved again")) << session.Screen();
    EXPECT_EQ(talvero_test::ReadBytes(user), theirs);
}

TEST_F(BrowserChanges, TheBytesOfADumpLine) {
    session.Key(VKey::Down);  // MyApp, its binary Blob
    EXPECT_TRUE(session.Shows("0000  00 01 02 03"));
    session.Key(VKey::Tab);
    session.Key(VKey::Tab);
    ASSERT_EQ(session.FocusId(), IDL_BRVALUE);
    session.Key(VKey::Down);
    session.Key(VKey::F2);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRCHANGE);
    EXPECT_TRUE(session.Shows("Bytes 0000-0003 of \"Blob\" in hex (more or fewer grow or shrink it):"))
        << session.Screen();  // whole at 80 columns
    EXPECT_TRUE(session.Shows("[00 01 02 03"));
    session.Key(VKey::Backspace);
    session.Type("F 41 42");
    session.Key(VKey::Enter);
    EXPECT_NE(OnDisk(user).find(std::string("MyApp/Blob=\x00\x01\x02\x0f" "AB\n", 11)), std::string::npos)
        << OnDisk(user);
    EXPECT_TRUE(session.Shows("0000  00 01 02 0F 41 42"));

    // Digits that are not bytes are refused, the value kept; the dialog stays
    // open with what was typed, so the user mends it there.
    session.Key(VKey::F2);
    session.Type("4");
    session.Key(VKey::Enter);
    Answer(VKey::Enter);
    EXPECT_NE(OnDisk(user).find(std::string("MyApp/Blob=\x00\x01\x02\x0f" "AB\n", 11)), std::string::npos);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRCHANGE) << session.Screen();
    EXPECT_EQ(session.FocusId(), IDC_CHANGETEXT);
    EXPECT_TRUE(session.Shows("00 01 02 0F 41 424")) << session.Screen();
    session.Key(VKey::Backspace);
    session.Type(" 43");
    session.Key(VKey::Enter);
    EXPECT_NE(OnDisk(user).find(std::string("MyApp/Blob=\x00\x01\x02\x0f" "ABC\n", 12)), std::string::npos)
        << OnDisk(user);
}

// A value whose bytes are refused keeps the Add dialog open with all that
// was typed; the bytes mended there are added.
TEST_F(BrowserChanges, RefusedBytesKeepTheAddDialog) {
    const std::string original = OnDisk(user);
    session.Key(VKey::Insert);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRADD);
    session.Type("Border");
    session.Key(VKey::Tab);
    session.Type("hex 4");
    session.Key(VKey::Enter);
    EXPECT_TRUE(session.Shows("After hex come the bytes")) << session.Screen();
    Answer(VKey::Enter);
    EXPECT_EQ(OnDisk(user), original);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRADD) << session.Screen();
    EXPECT_EQ(session.FocusId(), IDC_ADDVALUE);
    EXPECT_TRUE(session.Shows("Border")) << session.Screen();
    EXPECT_TRUE(session.Shows("hex 4")) << session.Screen();
    session.Type("1");
    session.Key(VKey::Enter);
    EXPECT_NE(Status().find("Added \"Border\" to \"PM_Colors\""), std::string::npos) << Status();
    EXPECT_NE(OnDisk(user).find("PM_Colors/Border=A\n"), std::string::npos) << OnDisk(user);
}

// F5 copies the application into another profile (dialog 102 opens it),
// merged; undo takes the copy back out of that file.
TEST_F(BrowserChanges, CopyIntoAnotherProfileAndUndo) {
    session.Key(VKey::F5);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRCOPY);
    EXPECT_TRUE(session.Shows("Copy the application \"PM_Colors\" into:"));
    session.Key(VKey::Enter);  // "Other file...", as no .INI file is open
    ASSERT_EQ(session.ActiveDialogId(), IDD_OPENINI);
    session.Key(VKey::Tab);
    session.Key(VKey::Tab);
    session.Type("COPY");
    session.Key(VKey::Enter);
    EXPECT_TRUE(session.AnswerNewFile());  // COPY.INI is made once the user says so
    ASSERT_EQ(session.ActiveDialogId(), IDD_BROWSER) << session.Screen();
    const std::string copy = session.TempDir() + "/root/COPY.INI";
    EXPECT_NE(Status().find("Copied the application \"PM_Colors\" into C:\\COPY.INI (merged)"), std::string::npos)
        << Status();
    EXPECT_EQ(OnDisk(copy), "PM_Colors/Background=255 255 255\0\nPM_Colors/Menu=Cafe\0\n"s);

    // A key into the opened file, now offered first.
    session.Key(VKey::Tab);
    session.Key(VKey::Down);
    session.Key(VKey::F2);
    session.Type("!");
    session.Key(VKey::Enter);  // Menu is "Cafe!" here
    session.Key(VKey::F5);
    EXPECT_TRUE(session.Shows("Copy the key \"Menu\" of \"PM_Colors\" into:"));
    session.Key(VKey::Enter);
    EXPECT_NE(OnDisk(copy).find("PM_Colors/Menu=Cafe!\0"s), std::string::npos) << OnDisk(copy);

    session.Key(VKey::Backspace, true);
    EXPECT_NE(OnDisk(copy).find("PM_Colors/Menu=Cafe\0"s), std::string::npos) << OnDisk(copy);
    session.Key(VKey::Backspace, true);  // the change of the browsed profile
    EXPECT_NE(OnDisk(user).find("PM_Colors/Menu=Cafe\0"s), std::string::npos);
    session.Key(VKey::Backspace, true);  // the copy of the application
    EXPECT_EQ(OnDisk(copy), "");
}

}  // namespace

namespace {

std::vector<std::string> ProgramsOf(const std::string& path, const std::string& group) {
    platform::profile::Profile p;
    std::string fault;
    const std::string bytes = talvero_test::ReadBytes(path);
    std::vector<std::string> titles;
    if (!platform::profile::Profile::Parse(std::vector<char>(bytes.begin(), bytes.end()), p, fault)) return titles;
    for (const platform::profile::GroupInfo& g : platform::profile::Groups(p)) {
        if (g.title != group) continue;
        std::vector<platform::profile::ProgramEntry> entries;
        platform::profile::Programs(p, g.handle, entries);
        for (const platform::profile::ProgramEntry& e : entries) titles.push_back(e.title);
        titles.insert(titles.begin(), "(group)");
    }
    return titles;
}

// F9 on the starter desktop: a program of a group picked and removed, then
// the whole group; undo brings each back, on disk.
TEST(BrowserGroups, RemoveProgramsOrTheGroupAndUndo) {
    HeadlessSession session(80, 24);
    session.Start(TalveroMain);
    const std::string user = session.TempDir() + "/config/talvero/OS2.INI";
    const std::vector<std::string> games = ProgramsOf(user, "Games");
    ASSERT_GE(games.size(), 3u);  // the group and its programs
    session.Alt('b');
    session.Char('u');
    session.Key(VKey::F9);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRGROUPS) << session.Screen();
    session.Char('G');  // Games
    ASSERT_TRUE(session.Shows(platform::Cp850ToUtf8(games[1]))) << session.Screen();
    session.Key(VKey::Enter);  // to its programs
    EXPECT_EQ(session.FocusId(), IDL_RMPROGRAMS);
    session.Char(' ');
    session.Key(VKey::Enter);
    ASSERT_TRUE(session.MessageBoxUp()) << session.Screen();
    EXPECT_TRUE(session.Shows("Remove 1 program of the group \"Games\"")) << session.Screen();
    session.Key(VKey::Enter);
    EXPECT_NE(session.Row(23).find("Removed 1 program of the group \"Games\""), std::string::npos) << session.Row(23);
    std::vector<std::string> left = games;
    left.erase(left.begin() + 1);
    EXPECT_EQ(ProgramsOf(user, "Games"), left);

    session.Key(VKey::F9);
    session.Char('G');
    session.Key(VKey::Tab);
    session.Key(VKey::Tab);
    session.Key(VKey::Enter);  // "Remove" with nothing picked: the group
    EXPECT_TRUE(session.Shows("Remove the group \"Games\" with its programs")) << session.Screen();
    session.Key(VKey::Enter);
    EXPECT_TRUE(ProgramsOf(user, "Games").empty());

    session.Key(VKey::Backspace, true);
    EXPECT_EQ(ProgramsOf(user, "Games"), left);
    session.Key(VKey::Backspace, true);
    EXPECT_EQ(ProgramsOf(user, "Games"), games);
}

}  // namespace

namespace {

// While the browser shows the opened .INI file, a copy into "Other file..."
// (which dialog 102 would open in its place, closing it) is refused with
// the reason, and the file shown stays open; one into itself is refused too.
TEST(BrowserCopyTargets, TheFileShownIsNeitherClosedNorItsOwnTarget) {
    HeadlessSession session(80, 24);
    const std::string file = session.TempDir() + "/root/APP.INI";
    talvero_test::WriteBytes(file, ProfileBuilder({{"MyApp", {{"Path", Text("C:\\APPS")}}}}).Build());
    session.Start([file] {
        StartRequest start;
        start.browse = true;
        start.browseFile = file;
        return TalveroStart(start);
    });
    ASSERT_EQ(session.ActiveDialogId(), IDD_BROWSER);
    const std::string before = talvero_test::ReadBytes(file);
    session.Key(VKey::F5);
    ASSERT_EQ(session.ActiveDialogId(), IDD_BRCOPY);
    session.Key(VKey::End);  // "Other file..."
    session.Key(VKey::Enter);
    ASSERT_EQ(session.ActiveDialogId(), kMessageBox) << session.Screen();
    EXPECT_TRUE(session.Shows("opening another would close")) << session.Screen();
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), IDD_BROWSER);

    session.Key(VKey::F5);
    session.Key(VKey::Enter);  // "The opened .INI file", chosen first: the file shown itself
    ASSERT_EQ(session.ActiveDialogId(), kMessageBox) << session.Screen();
    EXPECT_TRUE(session.Shows("nothing was copied")) << session.Screen();
    session.Key(VKey::Enter);
    EXPECT_EQ(talvero_test::ReadBytes(file), before);
    EXPECT_TRUE(session.Shows("MyApp  1"));
}

}  // namespace
