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
        session.AnswerNewFile();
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

// A typed name is refused, saying why, when a FAT volume of the desktop
// could not hold it as a file's name (the host would make a stray file:
// TOOLONGNAME.INI, A.B.INI, MY FILE.INI); nothing is made, the dialog stays.
TEST_F(OpenIniNames, TypedNamesThatNoFileMayHaveAreRefused) {
    const HINI kept = OpenKeep();
    ASSERT_NE(kept, 0);
    const std::string chars =
        "a FAT volume holds none of \" * + , / : ; < = > ? [ \\ ] | or control characters in a file name.";
    const std::string blank = "a FAT volume holds no blank in a file name.";
    const std::string dot = "a FAT volume holds no dot in a file name before .INI.";
    struct Case {
        std::string name;
        std::string says;
    };
    const Case cases[] = {
        {"toolongname", "The name \"toolongname\" cannot be used: a FAT volume holds at most 8 characters before "
                        ".INI."},
        {"a.b", "The name \"a.b\" cannot be used: " + dot},
        {".HIDDEN", "The name \".HIDDEN\" cannot be used: " + dot},
        {"MY FILE", "The name \"MY FILE\" cannot be used: " + blank},
        {" ", "The name \" \" cannot be used: " + blank},
        {". . ", "The name \". . \" cannot be used: " + dot},
        {"A\xFF" "B", "cannot be used: " + blank},  // code page 850's no-break space
        {"*", "The name \"*\" cannot be used: " + chars},
        {"Q?", "The name \"Q?\" cannot be used: " + chars},
        {"*.*", "The name \"*.*\" cannot be used: " + chars},
        {"A<B", "The name \"A<B\" cannot be used: " + chars},
        {"A>B", "The name \"A>B\" cannot be used: " + chars},
        {"A|B", "The name \"A|B\" cannot be used: " + chars},
        {"A\"B", "The name \"A\"B\" cannot be used: " + chars},
        {"A+B", "The name \"A+B\" cannot be used: " + chars},
        {"A;B", "The name \"A;B\" cannot be used: " + chars},
        {"[A]", "The name \"[A]\" cannot be used: " + chars},
        {std::string("A\tB"), "cannot be used: " + chars},
        {std::string("\x7F"), "cannot be used: " + chars},
        {"con", "The name \"con\" cannot be used: it is the name of a device of the system."},
        {"LPT1.INI", "The name \"LPT1.INI\" cannot be used: it is the name of a device of the system."},
        {".INI", "The name \".INI\" cannot be used: a file needs a name before .INI."},
        // A drive other than C: gets the drive list's answer, a directory
        // that is not there says so.
        {"A:X", "Drive A: is not available."},
        {"d:x", "Drive D: is not available."},
        {"NOWHERE\\X", "There is no directory NOWHERE\\. Nothing was opened."},
        {"NOWHERE/X", "There is no directory NOWHERE\\. Nothing was opened."},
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
    // Names of up to eight characters beyond ASCII, with .INI typed or not,
    // are asked for and made.
    for (const std::string name : {"\x84RGER", "B.INI", "c:x"}) {
        SCOPED_TRACE(name);
        TypeName(name);
        session.Key(VKey::Enter);
        EXPECT_TRUE(session.AnswerNewFile()) << session.Screen();
        EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
        EXPECT_NE(State().hiniOpened, 0);
        OpenDialog();
    }
    EXPECT_TRUE(fs::exists(Host("B.INI")));
    EXPECT_TRUE(fs::exists(Host("x.INI")));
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
    EXPECT_TRUE(session.AnswerNewFile()) << session.Screen();
    EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
    EXPECT_TRUE(fs::exists(Host(host + "/NEW.INI")));
    // The status line gives way in the path's middle: the file's name shows.
    EXPECT_TRUE(session.Shows("Opened C:\\..." + parent.substr(35) + "\\" + deep + "\\inner\\NEW.INI (created)"))
        << session.Screen();
}

// A typed name of a file that is not there is made only once the user says
// so: the box names the whole path; No (or N, or Esc) leaves the dialog with
// nothing made and the file opened before still open; Yes makes it.
TEST_F(OpenIniNames, ANewFileIsMadeOnlyWhenTheUserSaysYes) {
    const HINI kept = OpenKeep();
    fs::create_directories(Host("sub"));
    ChangeDir("C:\\sub");
    const std::set<std::string> before = Entries(Host("sub"));
    OpenDialog();
    for (const auto& answer : {std::string("No"), std::string("n"), std::string("Esc")}) {
        SCOPED_TRACE(answer);
        TypeName("toolongn");
        session.Key(VKey::Enter);
        ASSERT_TRUE(session.MessageBoxUp()) << session.Screen();
        EXPECT_TRUE(ShowsWordsInOrder(session.Screen(), "C:\\sub\\toolongn.INI does not exist. Create it as an "
                                                        "empty profile?"))
            << session.Screen();
        EXPECT_TRUE(session.Shows("[ Yes ]") && session.Shows("[ No ]"));
        EXPECT_NE(session.Screen().find("Y Yes  N/Esc No"), std::string::npos)
            << session.Screen();
        if (answer == "No") {
            session.Key(VKey::Tab);
            session.Key(VKey::Enter);
        } else if (answer == "n") {
            session.Char('n');
        } else {
            session.Key(VKey::Esc);
        }
        EXPECT_EQ(session.ActiveDialogId(), kDialog) << session.Screen();
        EXPECT_EQ(NameText(), "toolongn");
        EXPECT_EQ(Entries(Host("sub")), before);
        EXPECT_EQ(State().hiniOpened, kept);
        EXPECT_TRUE(IsOpen(kept));
    }
    session.Key(VKey::Enter);
    session.Key(VKey::Enter);  // Yes has the focus
    EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
    EXPECT_TRUE(fs::exists(Host("sub/toolongn.INI")));
    EXPECT_FALSE(IsOpen(kept));
    EXPECT_TRUE(session.Shows("Opened C:\\sub\\toolongn.INI (created)")) << session.Screen();
}

// The name field takes a path too: to a file (C:\sub\A.INI, ..\OTHER, with
// .INI or without), which opens in its directory, the lists moved there; or
// to a directory alone (C:\sub, .., sub, C:\sub\), which only moves the lists,
// as a pick of its line would.
TEST_F(OpenIniNames, ThePathTypedMovesTheListsThere) {
    fs::create_directories(Host("sub/inner"));
    WriteBytes(Host("sub/A.INI"), ValidProfile());
    WriteBytes(Host("OTHER.INI"), ValidProfile());
    struct Case {
        const char* from;   // the current directory
        const char* typed;
        const char* dir;    // the directory line afterwards
        const char* opened; // iniPath; null: the dialog stays, its name field empty
    };
    const Case cases[] = {
        {"C:\\", "C:\\sub\\A.INI", "C:\\sub\\", "C:\\sub\\A.INI"},
        {"C:\\", "\\sub\\a", "C:\\sub\\", "C:\\sub\\A.INI"},
        {"C:\\sub\\inner", "..\\..\\OTHER", "C:\\", "C:\\OTHER.INI"},
        {"C:\\sub", "../other.ini", "C:\\", "C:\\OTHER.INI"},
        {"C:\\", "C:\\sub", "C:\\sub\\", nullptr},
        {"C:\\", "sub", "C:\\sub\\", nullptr},
        {"C:\\sub", "inner\\", "C:\\sub\\inner\\", nullptr},
        {"C:\\sub\\inner", "..", "C:\\sub\\", nullptr},
        {"C:\\sub", "C:", "C:\\sub\\", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ChangeDir(c.from);
        OpenDialog();
        TypeName(c.typed);
        session.Key(VKey::Enter);
        EXPECT_FALSE(session.MessageBoxUp()) << session.Screen();
        if (c.opened != nullptr) {
            EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
            EXPECT_STREQ(State().iniPath, c.opened);
            EXPECT_NE(State().hiniOpened, 0);
            OpenDialog();
            EXPECT_EQ(DirText(), c.dir);
        } else {
            EXPECT_EQ(session.ActiveDialogId(), kDialog) << session.Screen();
            EXPECT_EQ(DirText(), c.dir);
            EXPECT_EQ(NameText(), "");
        }
        session.Key(VKey::Esc);
    }
    // A new file in the directory typed: asked for, made there.
    ChangeDir("C:\\");
    OpenDialog();
    TypeName("sub\\inner\\NEW");
    session.Key(VKey::Enter);
    EXPECT_TRUE(session.AnswerNewFile()) << session.Screen();
    EXPECT_STREQ(State().iniPath, "C:\\sub\\inner\\NEW.INI");
    EXPECT_TRUE(fs::exists(Host("sub/inner/NEW.INI")));
}

// A path typed deeper than the directory line shows (75 characters) is not
// entered, as a directory line would not be.
TEST_F(OpenIniNames, APathTypedTooDeepIsNotEntered) {
    const std::string parent(40, 'p'), deep(35, 'd');
    fs::create_directories(Host(parent + "/" + deep));
    ChangeDir("C:\\" + parent);
    OpenDialog();
    TypeName(deep);
    session.Key(VKey::Enter);
    ASSERT_TRUE(session.MessageBoxUp()) << session.Screen();
    const std::string box = DismissBox();
    EXPECT_TRUE(ShowsWordsInOrder(box, "Path too long: the directory " + deep + " would make a path of 76 "
                                       "characters"))
        << box;
    EXPECT_EQ(DirText(), "C:\\" + parent + "\\");
}

// Dialog 102 opens on its Enter button: a name typed at once goes to the name
// field, which takes the focus; Space still presses the button.
TEST_F(OpenIniNames, TypingOnAButtonGoesToTheNameField) {
    OpenDialog();
    ASSERT_EQ(session.FocusId(), DID_OK);
    session.Type("GAMES");
    EXPECT_EQ(session.FocusId(), kName);
    EXPECT_EQ(NameText(), "GAMES");
    session.Key(VKey::Tab);
    ASSERT_EQ(session.FocusId(), IDC_DRIVES);
    session.Key(VKey::BackTab);
    session.Key(VKey::BackTab);
    ASSERT_EQ(session.FocusId(), DID_CANCEL);
    session.Type("X");
    EXPECT_EQ(session.FocusId(), kName);
    EXPECT_EQ(NameText(), "GAMESX");
    session.Key(VKey::BackTab);
    session.Key(VKey::BackTab);
    ASSERT_EQ(session.FocusId(), DID_OK);
    session.Char(' ');  // presses Enter: GAMESX.INI is asked for
    EXPECT_TRUE(session.AnswerNewFile(false)) << session.Screen();
    EXPECT_EQ(session.ActiveDialogId(), kDialog);
}

// The directory list sorts by the names, not by the bracketed lines: [build]
// before [build-asan], which "]" after "-" would turn round; [..] first.
TEST_F(OpenIniNames, TheDirectoryListSortsByName) {
    for (const char* dir : {"build-tsan", "build", "Build2", "build-asan", "a", "_x"}) fs::create_directories(Host(std::string("sub/") + dir));
    ChangeDir("C:\\sub");
    OpenDialog();
    EXPECT_EQ(Lines(kDirs), (std::vector<std::string>{"[..]", "[a]", "[build]", "[build-asan]", "[build-tsan]",
                                                      "[Build2]", "[_x]"}));
}

// Where two files differ only in case (A.INI and a.INI), a typed name that
// one of them has exactly opens that one, not the other that sorts first.
TEST_F(OpenIniNames, ATypedNameThatExistsExactlyOpensThatFile) {
    fs::create_directories(Host("sub"));
    WriteBytes(Host("sub/A.INI"), ProfileBuilder({{"Which", {{"File", "upper"}}}}).Build());
    WriteBytes(Host("sub/a.INI"), ProfileBuilder({{"Which", {{"File", "lower"}}}}).Build());
    struct Case {
        const char* typed;
        const char* holds;  // the value of Which/File in the file opened
    };
    const Case cases[] = {{"a.INI", "lower"}, {"a", "lower"}, {"A.INI", "upper"}, {"A", "upper"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ChangeDir("C:\\sub");
        OpenDialog();
        TypeName(c.typed);
        session.Key(VKey::Enter);
        ASSERT_EQ(session.ActiveDialogId(), 0) << session.Screen();
        const HINI opened = State().hiniOpened;
        ASSERT_NE(opened, 0);
        char value[16] = {};
        ULONG size = sizeof value;
        session.OnProgramThread([&] { PrfQueryProfileData(opened, "Which", "File", value, &size); });
        EXPECT_EQ(std::string(value, size), c.holds);
    }
    EXPECT_EQ(ReadBytes(Host("sub/A.INI")), ProfileBuilder({{"Which", {{"File", "upper"}}}}).Build());
    EXPECT_EQ(ReadBytes(Host("sub/a.INI")), ProfileBuilder({{"Which", {{"File", "lower"}}}}).Build());
}

}  // namespace
}  // namespace openini_test
