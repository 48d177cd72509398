// Dialog 102 as the user meets it: the real program, "~Open .INI file...",
// typing or picking a name, moving through drives and directories, and the
// cases in which the dialog refuses and stays open.
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "openini/dialog102.h"
#include "platform/prf.h"
#include "support/save_hook.h"

namespace openini_test {
namespace {

namespace fs = std::filesystem;

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class OpenIniTest : public Dialog102Test {};

TEST_F(OpenIniTest, TypedNameOpensCurrentDirectoryNameIniAndEndsTheDialog) {
    OpenDialog();
    EXPECT_TRUE(session.Shows("Select \"Restore from\" or \"Save to\" Ini File"));
    EXPECT_EQ(DirText(), "C:\\");
    EXPECT_EQ(NameText(), "");
    TypeName("ABC");
    EXPECT_EQ(NameText(), "ABC");
    session.Key(VKey::Enter);  // in the name field: the default button
    session.AnswerNewFile();

    EXPECT_EQ(session.ActiveDialogId(), 0);
    const AppState s = State();
    EXPECT_STREQ(s.iniPath, "C:\\ABC.INI");
    EXPECT_NE(s.hiniOpened, 0);
    EXPECT_TRUE(IsOpen(s.hiniOpened));
    EXPECT_TRUE(fs::is_regular_file(Host("ABC.INI")));
    // Dialog 102 uses the free region only as scratch.
    EXPECT_EQ(s.workFree, s.workBase);
    EXPECT_EQ(s.workRemaining, kWorkAreaSize);

    // In a subdirectory, reached through the directory list.
    fs::create_directories(Host("os2"));
    OpenDialog();
    SelectLine(kDirs, "[os2]");
    session.Key(VKey::Enter);
    EXPECT_EQ(DirText(), "C:\\os2\\");
    TypeName("MYGROUPS");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    EXPECT_EQ(session.ActiveDialogId(), 0);
    EXPECT_STREQ(State().iniPath, "C:\\os2\\MYGROUPS.INI");
    EXPECT_TRUE(fs::is_regular_file(Host("os2/MYGROUPS.INI")));
}

// The field takes a path as long as the directory line's (75 characters);
// a long name picked from the list is kept whole, and once a short one is
// picked typing is held to the 75 again.
TEST_F(OpenIniTest, NameFieldTakesAPathOfSeventyFiveCharacters) {
    const std::string typed(80, 'A');
    OpenDialog();
    TypeName(typed);
    EXPECT_EQ(NameText(), typed.substr(0, 75));
    const std::string longName = std::string(70, 'L') + ".INI";
    WriteBytes(Host(longName), ValidProfile());
    WriteBytes(Host("TEST.INI"), ValidProfile());
    session.Key(VKey::Esc);
    OpenDialog();
    SelectLine(kFiles, longName);
    EXPECT_EQ(NameText(), std::string(70, 'L'));
    SelectLine(kFiles, "TEST.INI");
    EXPECT_EQ(NameText(), "TEST");
    TypeName(typed);
    EXPECT_EQ(NameText(), typed.substr(0, 75));
}

// Picking a listed file: its name up to the first "." goes to the name field;
// Enter on the line or a double click opens it at once.
TEST_F(OpenIniTest, ChosenFileFillsTheNameAndEnterOrDoubleClickOpensIt) {
    struct Case {
        const char* file;
        const char* name;      // what the name field shows
        const char* opened;    // the path opened
        bool doubleClick;
    };
    const Case cases[] = {
        {"TEST.INI", "TEST", "C:\\TEST.INI", false},
        {"TEST.INI", "TEST", "C:\\TEST.INI", true},
        {"A.B.INI", "A", "C:\\A.INI", false},
        {"LONGPROFILENAME.INI", "LONGPROFILENAME", "C:\\LONGPROFILENAME.INI", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.doubleClick ? " by double click" : " by Enter"));
        const std::string bytes = ValidProfile();
        WriteBytes(Host(c.file), bytes);
        OpenDialog();
        ASSERT_TRUE(Has(Lines(kFiles), c.file));
        SelectLine(kFiles, c.file);
        EXPECT_EQ(NameText(), c.name);
        EXPECT_EQ(session.ActiveDialogId(), kDialog);  // selecting alone opens nothing
        if (c.doubleClick) {
            ASSERT_TRUE(session.ClickText(c.file, true));
        } else {
            session.Key(VKey::Enter);
        }
        // A.B.INI gives the name A, and A.INI is not there: it is asked for.
        EXPECT_EQ(session.AnswerNewFile(), std::string(c.opened) == "C:\\A.INI");
        EXPECT_EQ(session.ActiveDialogId(), 0);
        const AppState s = State();
        EXPECT_STREQ(s.iniPath, c.opened);
        EXPECT_TRUE(IsOpen(s.hiniOpened));
        EXPECT_EQ(ReadBytes(Host(c.file)), bytes);  // opening changes nothing
        fs::remove(Host(c.file));
    }
    EXPECT_TRUE(fs::is_regular_file(Host("A.INI")));
}

// A file line that an item-text request cannot address (its index travels in
// 16 bits, and the top two values are LIT_ codes) is not read as another line:
// its name is not taken and nothing is opened.  Lines below work, past 32767
// too.
TEST_F(OpenIniTest, FileLinesBeyondTheItemTextIndexesAreNotTakenForOthers) {
    WriteBytes(Host("WRONG.INI"), ValidProfile());
    WriteBytes(Host("RIGHT.INI"), ValidProfile());
    OpenDialog();
    constexpr int kFar = 0x10000 + 1;  // cut to 16 bits: line 1
    session.OnProgramThread([&] {
        const HWND dlg = session.ActiveDialog();
        WinSendDlgItemMsg(dlg, kFiles, LM_DELETEALL, 0, 0);
        for (int i = 0; i <= kFar; ++i) {
            const char* line = i == 1 ? "WRONG.INI" : i == 40000 ? "RIGHT.INI" : i == kFar ? "FAR.INI" : "LAST.INI";
            WinSendDlgItemMsg(dlg, kFiles, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line));
        }
    });
    FocusOn(kFiles);
    for (int line : {kFar, 0xFFFF, 0xFFFE}) {
        SCOPED_TRACE(line);
        session.OnProgramThread([&] {
            WinSendDlgItemMsg(session.ActiveDialog(), kFiles, LM_SELECTITEM, MPFROMLONG(static_cast<ULONG>(line)),
                              TRUE);
        });
        session.Key(VKey::Enter);
        EXPECT_EQ(session.ActiveDialogId(), kDialog);
        EXPECT_EQ(NameText(), "");
        EXPECT_EQ(State().hiniOpened, 0);
    }
    session.OnProgramThread([&] {
        WinSendDlgItemMsg(session.ActiveDialog(), kFiles, LM_SELECTITEM, MPFROMLONG(40000), TRUE);
    });
    EXPECT_EQ(NameText(), "RIGHT");
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), 0);
    EXPECT_STREQ(State().iniPath, "C:\\RIGHT.INI");
}

TEST_F(OpenIniTest, AnyFileListNotificationWithASelectionReplacesTheTypedName) {
    WriteBytes(Host("TEST.INI"), ValidProfile());
    OpenDialog();
    TypeName("XYZ");
    // A single click selects the line.
    ASSERT_TRUE(session.ClickText("TEST.INI"));
    EXPECT_EQ(NameText(), "TEST");
    EXPECT_EQ(session.ActiveDialogId(), kDialog);
    // Typed again, then the focus comes back to the list: the line's name wins.
    FocusOn(kName);
    session.Key(VKey::End);
    session.Key(VKey::Backspace);
    session.Type("Q");
    EXPECT_EQ(NameText(), "TESQ");
    FocusOn(kFiles);
    EXPECT_EQ(NameText(), "TEST");
}

TEST_F(OpenIniTest, EnterOnADriveOrDirectoryLineRefillsAndEmptiesTheName) {
    fs::create_directories(Host("sub/deeper"));
    WriteBytes(Host("sub/INSIDE.INI"), ValidProfile());
    OpenDialog();
    EXPECT_FALSE(Has(Lines(kDirs), "[..]"));  // none at the root
    EXPECT_EQ(Lines(kDrives), std::vector<std::string>{" C:"});

    // A single click on a directory line changes nothing.
    TypeName("ABC");
    ASSERT_TRUE(session.ClickText("[sub]"));
    EXPECT_EQ(DirText(), "C:\\");
    EXPECT_EQ(NameText(), "ABC");

    session.Key(VKey::Enter);  // the focus is in the directory list
    EXPECT_EQ(session.ActiveDialogId(), kDialog);
    EXPECT_EQ(DirText(), "C:\\sub\\");
    EXPECT_EQ(NameText(), "");
    EXPECT_TRUE(Has(Lines(kDirs), "[..]"));
    EXPECT_TRUE(Has(Lines(kDirs), "[deeper]"));
    EXPECT_EQ(Lines(kFiles), std::vector<std::string>{"INSIDE.INI"});

    // [..] goes up.
    TypeName("DEF");
    SelectLine(kDirs, "[..]");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    EXPECT_EQ(DirText(), "C:\\");
    EXPECT_EQ(NameText(), "");

    // Enter on the drive line: drive C: stays current with its directory.
    ChangeDir("C:\\sub");
    session.Key(VKey::Esc);
    OpenDialog();
    TypeName("GHI");
    SelectLine(kDrives, " C:");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    EXPECT_EQ(DirText(), "C:\\sub\\");
    EXPECT_EQ(NameText(), "");

    // The place stays after the dialog ends, even by Cancel.
    session.Key(VKey::Esc);
    OpenDialog();
    EXPECT_EQ(DirText(), "C:\\sub\\");
}

TEST_F(OpenIniTest, CancelAndClosingLeaveTheOpenedProfileAlone) {
    OpenDialog();
    TypeName("KEPT");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    const HINI kept = State().hiniOpened;
    ASSERT_NE(kept, 0);

    const std::function<void()> ways[] = {
        [&] { session.Key(VKey::Esc); },
        [&] { FocusOn(DID_CANCEL); session.Key(VKey::Enter); },
        [&] { ASSERT_TRUE(session.ClickText("Cancel")); },
        [&] { session.Key(VKey::F4, true); },  // Alt+F4: WM_CLOSE, then Cancel
    };
    for (const auto& cancel : ways) {
        OpenDialog();
        TypeName("OTHER");
        cancel();
        EXPECT_EQ(session.ActiveDialogId(), 0);
        EXPECT_EQ(State().hiniOpened, kept);
        EXPECT_STREQ(State().iniPath, "C:\\KEPT.INI");
        EXPECT_TRUE(IsOpen(kept));
    }
    EXPECT_FALSE(fs::exists(Host("OTHER.INI")));
}

TEST_F(OpenIniTest, ASecondOpenClosesTheFirstEvenWhenItFails) {
    OpenDialog();
    TypeName("FIRST");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    const HINI first = State().hiniOpened;
    ASSERT_TRUE(IsOpen(first));

    OpenDialog();
    TypeName("SECOND");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    const HINI second = State().hiniOpened;
    EXPECT_TRUE(IsOpen(second));
    EXPECT_STREQ(State().iniPath, "C:\\SECOND.INI");
    if (second != first) {
        EXPECT_FALSE(IsOpen(first));
    }

    // A file that is not a profile: refused with a reason, the dialog stays.
    WriteBytes(Host("BROKEN.INI"), "[section]\nkey=value\n");
    OpenDialog();
    TypeName("BROKEN");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    const std::string reason = LastProfileError();
    EXPECT_NE(reason.find("C:\\BROKEN.INI"), std::string::npos) << reason;
    const std::string box = DismissBox();
    EXPECT_TRUE(ShowsWordsInOrder(box, reason)) << box;
    EXPECT_EQ(session.ActiveDialogId(), kDialog);
    EXPECT_EQ(State().hiniOpened, 0);
    EXPECT_FALSE(IsOpen(second));
    session.Key(VKey::Esc);
    EXPECT_EQ(State().hiniOpened, 0);
    EXPECT_EQ(ReadBytes(Host("BROKEN.INI")), "[section]\nkey=value\n");
}

// The close of the file opened before fails (a full disk): the box names it
// once, by the path it was opened by, whole: through a link, and in a
// directory too deep for the path text that is no longer the current one.
TEST_F(OpenIniTest, AFailedSaveAtTheCloseNamesTheFileAsItWasOpened) {
    const std::string deep = std::string(40, 'p') + "/" + std::string(40, 'q');
    fs::create_directories(Host("REAL"));
    fs::create_directories(Host(deep));
    fs::create_directory_symlink(Host("REAL"), Host("LINK"));
    struct Case {
        std::string dir;                 // where the file is opened
        std::vector<std::string> named;  // how the box names it, in the pieces that its rows may wrap into
    };
    const Case cases[] = {
        {"C:\\LINK", {"Could not save C:\\LINK\\A.INI: No space left on device"}},
        {"C:\\" + std::string(40, 'p') + "\\" + std::string(40, 'q'),
         {"Could not save", "C:\\" + std::string(40, 'p') + "\\q", std::string(20, 'q') + "\\A.INI: No space left"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        ChangeDir(c.dir);
        OpenDialog();
        TypeName("A");
        session.Key(VKey::Enter);
        session.AnswerNewFile();
        ASSERT_EQ(session.ActiveDialogId(), 0) << session.Screen();
        const HINI first = State().hiniOpened;
        ChangeDir("C:\\");
        {
            talvero_test::ScopedSaveHook full([](talvero_test::SaveStep step, const std::string& path) {
                return step == talvero_test::SaveStep::write && path.ends_with("/A.INI") ? ENOSPC : 0;
            });
            session.OnProgramThread([&] { PrfWriteProfileData(first, "Talvero", "Pending", "1", 1); });
            OpenDialog();
            TypeName("B");
            session.Key(VKey::Enter);
            session.AnswerNewFile();
            std::string box = DismissBox();
            box.erase(box.rfind('\n', box.size() - 2));  // the status line, which repeats the box
            for (const std::string& piece : c.named) EXPECT_NE(box.find(piece), std::string::npos) << piece << box;
            EXPECT_EQ(box.find("Could not save"), box.rfind("Could not save")) << "named once: " << box;
            EXPECT_EQ(box.find("C:\\REAL"), std::string::npos) << box;
        }
        EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
        session.Key(VKey::Tab);  // an idle save, with room again, writes A.INI
        EXPECT_NE(ReadBytes(Host(c.dir == "C:\\LINK" ? "REAL/A.INI" : deep + "/A.INI")).find("Pending"),
                  std::string::npos);
    }
}

// A file that cannot be opened: the reason shows, the dialog stays open and
// another name can be tried from it.
// Its second case depends on who runs it; run as root, it runs again as an
// ordinary user (tests/unprivileged.sh).
using OpenIniPermissions = OpenIniTest;

TEST_F(OpenIniPermissions, AFailedOpenShowsTheReasonAndKeepsTheDialogOpen) {
    struct Case {
        const char* what;
        std::function<void()> prepare;  // leaves the program in the directory to try
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"a directory in the way",
         [&] { fs::create_directories(Host("INTHEWAY.INI")); },
         false},
        {"a directory that cannot be written",
         [&] {
             fs::create_directories(Host("locked"));
             fs::permissions(Host("locked"), fs::perms::owner_read | fs::perms::owner_exec);
             ChangeDir("C:\\locked");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && ::geteuid() == 0) {
            GTEST_SKIP() << c.what << ": root writes into read-only directories";
        }
        c.prepare();
        OpenDialog();
        TypeName("INTHEWAY");
        session.Key(VKey::Enter);
        session.AnswerNewFile();
        const std::string reason = LastProfileError();
        EXPECT_NE(reason.find("INTHEWAY.INI"), std::string::npos) << reason;
        const std::string box = DismissBox();
        EXPECT_TRUE(ShowsWordsInOrder(box, reason)) << box;
        EXPECT_EQ(session.ActiveDialogId(), kDialog);
        EXPECT_EQ(State().hiniOpened, 0);
        // Another name in a writable place works from the same dialog.
        if (DirText() != "C:\\") {
            SelectLine(kDirs, "[..]");
            session.Key(VKey::Enter);
        }
        TypeName("NEW");
        session.Key(VKey::Enter);
        session.AnswerNewFile();
        EXPECT_EQ(session.ActiveDialogId(), 0);
        EXPECT_STREQ(State().iniPath, "C:\\NEW.INI");
    }
    if (fs::exists(Host("locked"))) {
        fs::permissions(Host("locked"), fs::perms::owner_all);
    }
}

// A directory that cannot be read, below or above, is not entered, and a
// message says so; the dialog stays where it was.  Root reads every
// directory: it runs again as an ordinary user (tests/unprivileged.sh).
TEST_F(OpenIniPermissions, ADirectoryThatCannotBeReadIsNotEnteredAndSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every directory";
    fs::create_directories(Host("closed"));
    fs::create_directories(Host("shut/inner"));
    WriteBytes(Host("TOP.INI"), ValidProfile());
    fs::permissions(Host("closed"), fs::perms::none);
    fs::permissions(Host("shut"), fs::perms::owner_exec);  // searched, not read
    struct Case {
        const char* start;  // the directory the dialog opens in
        const char* line;   // the directory line entered
        const char* said;
    };
    const Case cases[] = {
        {"C:\\", "[closed]", "The directory closed cannot be read. It is not entered."},
        {"C:\\shut\\inner", "[..]", "The parent directory cannot be read. It is not entered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ChangeDir(c.start);
        OpenDialog();
        const std::string shown = DirText();
        const std::vector<std::string> files = Lines(kFiles);
        SelectLine(kDirs, c.line);
        session.Key(VKey::Enter);
        ASSERT_EQ(session.ActiveDialogId(), kMessageBox) << session.Screen();
        EXPECT_TRUE(ShowsWordsInOrder(DismissBox(), c.said));
        EXPECT_EQ(session.ActiveDialogId(), kDialog);
        EXPECT_EQ(DirText(), shown);
        EXPECT_EQ(Lines(kFiles), files);
        session.Key(VKey::Esc);
    }
    fs::permissions(Host("closed"), fs::perms::owner_all);
    fs::permissions(Host("shut"), fs::perms::owner_all);
}

// The path must fit its 61 characters and the directory text its 60: a path
// that does not is refused whole, never cut into another one.
TEST_F(OpenIniTest, PathThatDoesNotFitIsRefusedAndNothingIsCut) {
    OpenDialog();
    TypeName("KEEP");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    ASSERT_NE(State().hiniOpened, 0);

    struct Case {
        std::size_t dirTextLength;  // of "C:\...\"
        const char* name;
        bool fits;
    };
    const Case cases[] = {
        {49, "ABCDEFGH", true},   // 49 + 8 + 4 = 61
        {50, "ABCDEFGH", false},  // 62
        {56, "A", true},          // 61
        {57, "A", false},         // 62
        {61, "A", false},         // a directory text over 60 characters
        {75, "A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dirTextLength) + " + " + c.name);
        const std::string dir(c.dirTextLength - 4, 'd');  // "C:\" + dir + "\"
        fs::create_directories(Host(dir));
        ChangeDir("C:\\" + dir);
        const HINI before = State().hiniOpened;
        const std::string pathBefore = State().iniPath;
        OpenDialog();
        ASSERT_EQ(DirText().size(), c.dirTextLength);
        TypeName(c.name);
        session.Key(VKey::Enter);
        session.AnswerNewFile();
        const std::string file = Host(dir + "/" + c.name + ".INI");
        if (c.fits) {
            EXPECT_EQ(session.ActiveDialogId(), 0);
            EXPECT_EQ(std::string(State().iniPath), "C:\\" + dir + "\\" + c.name + ".INI");
            EXPECT_TRUE(fs::is_regular_file(file));
        } else {
            const std::string box = DismissBox();
            const std::size_t length = c.dirTextLength + std::strlen(c.name) + 4;
            EXPECT_TRUE(ShowsWordsInOrder(box, "Path too long: the directory, the name and \".INI\" make " +
                                                   std::to_string(length) + " characters")) << box;
            EXPECT_EQ(session.ActiveDialogId(), kDialog);
            EXPECT_FALSE(fs::exists(file));
            // The refused path closed nothing and changed nothing.
            EXPECT_EQ(State().hiniOpened, before);
            EXPECT_TRUE(IsOpen(before));
            EXPECT_EQ(std::string(State().iniPath), pathBefore);
            session.Key(VKey::Esc);
        }
        ChangeDir("C:\\");
    }
}

// The name is read into the free part of the work area: when too little is
// left the dialog says so rather than open a cut name, a name that just fits
// opens, and with no room at all Enter does nothing.  Nothing is reserved either way.
TEST_F(OpenIniTest, ANearlyFullWorkAreaNeverCutsTheName) {
    struct Case {
        ULONG room;
        const char* name;
        const char* expect;  // "open", "full" or "nothing"
    };
    const Case cases[] = {
        {0, "ABC", "nothing"},
        {1, "ABC", "nothing"},
        {3, "ABC", "full"},    // "AB" read: cut
        {4, "ABC", "open"},    // "ABC" and its NUL fill it exactly
        {5, "ABC", "open"},
        {6, "ABCDEFGH", "full"},
        {9, "ABCDEFGH", "open"},
        {100, "ABCDEFGH", "open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " bytes for " + c.name);
        session.OnProgramThread([&] {
            app.workFree = app.workBase + kWorkAreaSize - c.room;
            app.workRemaining = c.room;
        });
        OpenDialog();
        TypeName(c.name);
        session.Key(VKey::Enter);
        session.AnswerNewFile();
        const std::string expect = c.expect;
        if (expect == "open") {
            EXPECT_EQ(session.ActiveDialogId(), 0);
            EXPECT_EQ(std::string(State().iniPath), std::string("C:\\") + c.name + ".INI");
        } else if (expect == "full") {
            const std::string box = DismissBox();
            EXPECT_TRUE(ShowsWordsInOrder(box, "The work area is full")) << box;
            EXPECT_EQ(session.ActiveDialogId(), kDialog);
            session.Key(VKey::Esc);
        } else {
            EXPECT_EQ(session.ActiveDialogId(), kDialog);
            session.Key(VKey::Esc);
        }
        EXPECT_EQ(State().workRemaining, c.room);
        if (expect != "open") {
            EXPECT_FALSE(fs::exists(Host(std::string(c.name) + ".INI")));
        }
        session.OnProgramThread([] {
            app.workFree = app.workBase;
            app.workRemaining = kWorkAreaSize;
        });
    }
}

// Names match listed files without regard to case; a new file is NAME.INI.
TEST_F(OpenIniTest, TypedNameOpensTheFileThatMatchesWithoutRegardToCase) {
    const std::string bytes = ValidProfile();
    WriteBytes(Host("mygroups.ini"), bytes);
    OpenDialog();
    TypeName("MYGROUPS");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    EXPECT_EQ(session.ActiveDialogId(), 0);
    EXPECT_STREQ(State().iniPath, "C:\\mygroups.ini");
    EXPECT_FALSE(fs::exists(Host("MYGROUPS.INI")));
    EXPECT_EQ(ReadBytes(Host("mygroups.ini")), bytes);

    // A name typed in lower case finds the upper-case file too.
    WriteBytes(Host("UPPER.INI"), bytes);
    OpenDialog();
    TypeName("upper");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    EXPECT_STREQ(State().iniPath, "C:\\UPPER.INI");
    EXPECT_FALSE(fs::exists(Host("upper.INI")));

    // No match: NAME.INI is created.
    OpenDialog();
    TypeName("Fresh");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    EXPECT_STREQ(State().iniPath, "C:\\Fresh.INI");
    EXPECT_TRUE(fs::is_regular_file(Host("Fresh.INI")));
}

// A file picked from the list is the file opened, also where another file's
// name differs from it in case alone.
TEST_F(OpenIniTest, AListedFileOpensItselfBesideOneThatDiffersInCase) {
    const std::string bytes = ValidProfile();
    for (const char* file : {"test.ini", "TEST.INI", "Test.Ini"}) {
        WriteBytes(Host(file), bytes);
    }
    for (const char* file : {"test.ini", "Test.Ini", "TEST.INI"}) {
        SCOPED_TRACE(file);
        OpenDialog();
        SelectLine(kFiles, file);
        session.Key(VKey::Enter);
        EXPECT_EQ(session.ActiveDialogId(), 0);
        EXPECT_STREQ(State().iniPath, (std::string("C:\\") + file).c_str());
    }
    // The name changed after the pick: the typed name is what counts.
    OpenDialog();
    SelectLine(kFiles, "test.ini");
    TypeName("TEST");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    EXPECT_STREQ(State().iniPath, "C:\\TEST.INI");
    EXPECT_FALSE(fs::exists(Host("TEST.INI.INI")));
    for (const char* file : {"test.ini", "TEST.INI", "Test.Ini"}) {
        EXPECT_EQ(ReadBytes(Host(file)), bytes) << file;
    }
}

// The callers that depend on the result: dialog 100 without a source runs
// dialog 102 and goes on with 1, ends itself with 0.
TEST_F(OpenIniTest, ResultTellsDialog100WhetherAFileWasOpened) {
    session.Alt('f');
    session.Char('r');  // "~Reload to System..." with no file open
    ASSERT_EQ(session.ActiveDialogId(), kDialog);
    EXPECT_EQ(State().hiniSource, 0);
    EXPECT_EQ(State().hiniTarget, HINI_USERPROFILE);
    session.Key(VKey::Esc);  // 0: dialog 100 cancels itself
    EXPECT_EQ(session.ActiveDialogId(), 0);
    EXPECT_TRUE(session.Running());

    session.Alt('f');
    session.Char('r');
    ASSERT_EQ(session.ActiveDialogId(), kDialog);
    TypeName("SOURCE");
    session.Key(VKey::Enter);  // 1: dialog 100 takes the file as its source
    session.AnswerNewFile();
    EXPECT_EQ(session.ActiveDialogId(), 100);
    const AppState s = State();
    EXPECT_NE(s.hiniOpened, 0);
    EXPECT_EQ(s.hiniSource, s.hiniOpened);
    session.Key(VKey::Esc);
    EXPECT_EQ(session.ActiveDialogId(), 0);

    // The next extraction writes to that file.
    session.Alt('f');
    session.Char('e');
    EXPECT_EQ(State().hiniSource, HINI_USERPROFILE);
    EXPECT_EQ(State().hiniTarget, s.hiniOpened);
    session.Key(VKey::Esc);
}

}  // namespace
}  // namespace openini_test
