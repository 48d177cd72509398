// What dialog 102 refuses and why, with the dialog staying open and the file
// opened before staying open: names typed that no file of the platform may
// have, a drive other than C:, Enter with no name, and a directory whose path
// the current-directory text could not show.
#include <filesystem>
#include <set>

#include "openini/dialog102.h"

namespace openini_test {
namespace {

namespace fs = std::filesystem;

class OpenIniNames : public Dialog102Test {
protected:
    // Opens KEEP.INI through the dialog: the file that every refusal leaves open.
    HINI OpenKeep() {
        OpenDialog();
        TypeName("KEEP");
        session.Key(VKey::Enter);
        EXPECT_EQ(session.ActiveDialogId(), 0);
        return State().hiniOpened;
    }
    // The names in a host directory.
    std::set<std::string> Entries(const std::string& dir) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }
    // Enter, then the box that refuses: it shows text, Enter dismisses it and
    // dialog 102 is there again with kept still open and nothing made.
    void ExpectRefused(const std::string& text, HINI kept, const std::set<std::string>& before,
                       const std::string& dir) {
        session.Key(VKey::Enter);
        ASSERT_EQ(session.ActiveDialogId(), kMessageBox) << session.Screen();
        const std::string box = DismissBox();
        EXPECT_TRUE(ShowsWordsInOrder(box, text)) << box;
        EXPECT_EQ(session.ActiveDialogId(), kDialog);
        EXPECT_EQ(State().hiniOpened, kept);
        EXPECT_TRUE(IsOpen(kept));
        EXPECT_STREQ(State().iniPath, "C:\\KEEP.INI");
        EXPECT_EQ(Entries(dir), before);
    }
};

TEST_F(OpenIniNames, TypedNamesThatNoFileMayHaveAreRefused) {
    const HINI kept = OpenKeep();
    ASSERT_NE(kept, 0);
    const std::string chars = "a file name cannot hold * ? : \\ / < > | \" or control characters.";
    const std::string dots = "a file name cannot be only dots and blanks.";
    struct Case {
        std::string name;
        std::string says;
    };
    const Case cases[] = {
        {"*", "The name \"*\" cannot be used: " + chars},
        {"Q?", "The name \"Q?\" cannot be used: " + chars},
        {"*.*", "The name \"*.*\" cannot be used: " + chars},
        {"C:X", "The name \"C:X\" cannot be used: " + chars},
        {"A\\B", "The name \"A\\B\" cannot be used: " + chars},
        {"A/B", "The name \"A/B\" cannot be used: " + chars},
        {"A<B", "The name \"A<B\" cannot be used: " + chars},
        {"A>B", "The name \"A>B\" cannot be used: " + chars},
        {"A|B", "The name \"A|B\" cannot be used: " + chars},
        {"A\"B", "The name \"A\"B\" cannot be used: " + chars},
        {std::string("A\tB"), "cannot be used: " + chars},
        {std::string("\x7F"), "cannot be used: " + chars},
        {".", "The name \".\" cannot be used: " + dots},
        {"..", "The name \"..\" cannot be used: " + dots},
        {" ", "The name \" \" cannot be used: " + dots},
        {". . ", "The name \". . \" cannot be used: " + dots},
        // A drive other than C: gets the drive list's answer.
        {"A:X", "Drive A: is not available."},
        {"d:x", "Drive D: is not available."},
    };
    const std::set<std::string> before = Entries(Root());
    OpenDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name.find_first_of("\t\x7F") != std::string::npos) {
            // Not typed: a control character reaches the field by a paste, say.
            session.OnProgramThread([&] { WinSetDlgItemText(session.ActiveDialog(), kName, c.name.c_str()); });
        } else {
            TypeName(c.name);
            ASSERT_EQ(NameText(), c.name);
        }
        ExpectRefused(c.says, kept, before, Root());
    }
    // Names that merely hold a dot, a blank or a character beyond ASCII open.
    for (const std::string name : {"A.B", "MY FILE", "\x84RGER", ".HIDDEN"}) {
        SCOPED_TRACE(name);
        TypeName(name);
        session.Key(VKey::Enter);
        EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
        EXPECT_NE(State().hiniOpened, 0);
        OpenDialog();
    }
    EXPECT_TRUE(fs::exists(Host("A.B.INI")));
    EXPECT_TRUE(fs::exists(Host("MY FILE.INI")));
    EXPECT_TRUE(fs::exists(Host(".HIDDEN.INI")));
}

// A host file with such a character is there to be picked, and opens.
TEST_F(OpenIniNames, APickedFileIsNotHeldToTheRulesOfTypedNames) {
    WriteBytes(Host("Q?.INI"), ValidProfile());
    OpenDialog();
    SelectLine(kFiles, "Q?.INI");
    ASSERT_EQ(NameText(), "Q?");
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
    EXPECT_STREQ(State().iniPath, "C:\\Q?.INI");
    EXPECT_EQ(ReadBytes(Host("Q?.INI")), ValidProfile());
}

TEST_F(OpenIniNames, EnterWithNoNameSaysSoAndKeepsTheOpenFile) {
    const HINI kept = OpenKeep();
    ASSERT_NE(kept, 0);
    const std::set<std::string> before = Entries(Root());
    OpenDialog();
    const std::string says = "No name: type one, or pick a file from the File Name list.";
    FocusOn(kName);
    ExpectRefused(says, kept, before, Root());
    FocusOn(DID_OK);
    ExpectRefused(says, kept, before, Root());
    // A name typed and rubbed out again is no name either.
    TypeName("GONE");
    TypeName("");
    ExpectRefused(says, kept, before, Root());
}

// Only C: is listed; a drive line that cannot be made current is answered
// like a typed name on that drive.
TEST_F(OpenIniNames, ADriveLineThatCannotBeUsedIsAnswered) {
    OpenDialog();
    session.OnProgramThread(
        [&] { WinSendDlgItemMsg(session.ActiveDialog(), kDrives, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(" A:")); });
    SelectLine(kDrives, " A:");
    session.Key(VKey::Enter);
    ASSERT_EQ(session.ActiveDialogId(), kMessageBox) << session.Screen();
    EXPECT_TRUE(ShowsWordsInOrder(DismissBox(), "Drive A: is not available."));
    EXPECT_EQ(session.ActiveDialogId(), kDialog);
    EXPECT_EQ(DirText(), "C:\\");
    EXPECT_EQ(Lines(kDrives), std::vector<std::string>{" C:"});
}

// A directory whose path the current-directory text cannot show (75
// characters of path) is not entered: the text, the lists and the file a name
// opens all stay with the directory shown.  One that just fits is entered.
TEST_F(OpenIniNames, ADirectoryTooDeepForThePathTextIsNotEntered) {
    const std::string parent(40, 'p');                // path "ppp...": 40 characters
    const std::string fits(34, 'f');                  // 40 + 1 + 34 = 75
    const std::string deep(35, 'd');                  // 40 + 1 + 35 = 76
    fs::create_directories(Host(parent + "/" + fits));
    fs::create_directories(Host(parent + "/" + deep));
    WriteBytes(Host(parent + "/" + deep + "/INNER.INI"), ValidProfile());
    WriteBytes(Host(parent + "/OUTER.INI"), ValidProfile());
    const HINI kept = OpenKeep();
    ChangeDir("C:\\" + parent);
    OpenDialog();
    const std::string shown = "C:\\" + parent + "\\";
    ASSERT_EQ(DirText(), shown);

    SelectLine(kDirs, "[" + deep + "]");
    session.Key(VKey::Enter);
    ASSERT_EQ(session.ActiveDialogId(), kMessageBox) << session.Screen();
    const std::string box = DismissBox();
    EXPECT_TRUE(ShowsWordsInOrder(box, "Path too long: the directory " + deep +
                                           " would make a path of 76 characters, but the directory line holds "
                                           "at most 75. It is not entered."))
        << box;
    EXPECT_EQ(session.ActiveDialogId(), kDialog);
    EXPECT_EQ(DirText(), shown);
    EXPECT_EQ(Lines(kFiles), std::vector<std::string>{"OUTER.INI"});
    EXPECT_EQ(State().hiniOpened, kept);
    char where[100] = {};
    session.OnProgramThread([&] {
        USHORT size = sizeof where;
        DosQCurDir(0, reinterpret_cast<BYTE*>(where), &size);
    });
    EXPECT_EQ(std::string(where), parent);

    // The file picked is the file opened: in the directory shown.
    SelectLine(kFiles, "OUTER.INI");
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
    EXPECT_EQ(std::string(State().iniPath), shown + "OUTER.INI");
    EXPECT_EQ(ReadBytes(Host(parent + "/" + deep + "/INNER.INI")), ValidProfile());
    EXPECT_FALSE(fs::exists(Host(parent + "/INNER.INI")));

    // 75 characters fit: the directory is entered and shown whole.
    OpenDialog();
    SelectLine(kDirs, "[" + fits + "]");
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), kDialog) << session.Screen();
    EXPECT_EQ(DirText(), shown + fits + "\\");
    EXPECT_EQ(DirText().size(), 79u);
}

// Started in a directory too deep for the text, the dialog shows its end, cut
// from the left after the drive, and works in it as before: a name typed is
// a file of that directory.
TEST_F(OpenIniNames, ADirectoryTooDeepForThePathTextShowsItsEnd) {
    const std::string parent(40, 'p'), deep(35, 'd');
    const std::string host = parent + "/" + deep + "/inner";  // 82 characters
    fs::create_directories(Host(host));
    ChangeDir("C:\\" + parent + "\\" + deep + "\\inner");
    OpenDialog();
    const std::string shown = "C:\xae\\" + deep + "\\inner\\";  // «: the end from a name's start, at most 60
    EXPECT_EQ(DirText(), shown);
    EXPECT_TRUE(session.Shows("inner\\")) << session.Screen();
    // A file there that is not a profile is named by its whole path, which
    // the box wraps, not by its name alone.
    WriteBytes(Host(host + "/TEXT.INI"), "[Section]\nkey=value\n");
    TypeName("TEXT");
    session.Key(VKey::Enter);
    const std::string box = DismissBox();
    EXPECT_TRUE(box.find("C:\\" + parent.substr(0, 30)) != std::string::npos) << box;
    EXPECT_TRUE(ShowsWordsInOrder(box, "\\inner\\TEXT.INI is not a profile: it is a text file")) << box;
    EXPECT_TRUE(session.Shows("C:\\...inner\\TEXT.INI is not a profile")) << "the status line: " << session.Screen();
    EXPECT_EQ(ReadBytes(Host(host + "/TEXT.INI")), "[Section]\nkey=value\n");
    ASSERT_EQ(session.ActiveDialogId(), kDialog);
    TypeName("NEW");
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
    EXPECT_TRUE(fs::exists(Host(host + "/NEW.INI")));
    // The status line gives way in the path's middle: the file's name shows.
    EXPECT_TRUE(session.Shows("Opened C:\\..." + parent.substr(35) + "\\" + deep + "\\inner\\NEW.INI (created)"))
        << session.Screen();
}

}  // namespace
}  // namespace openini_test
