// The drive, directory and file lists as the user meets them: dialogs 102
// and 103 from the program's templates, run by a small procedure that fills
// them on WM_INITDLG and hands the lists' notifications to the two actions,
// the way the program's own dialogs do, over a directory tree in the
// session's drive C:.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filesel/lists.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "support/session.h"

namespace fs = std::filesystem;

namespace {

using platform::VKey;
using talvero_test::HeadlessSession;

struct Ids {
    USHORT path, drives, dirs, files;  // files 0: none
    USHORT limit;
};
constexpr Ids k102{IDC_CURDIR, IDC_DRIVES, IDC_DIRS, IDC_FILES, 80};
constexpr Ids k103{IDT_PATH, IDL_DRIVES, IDL_DIRECTORIES, 0, 61};

// Written and read on the program thread only.
Ids g_ids;
int g_inits = 0;
char g_lineText[81];
std::vector<SHORT> g_results;

MRESULT ListsDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        ++g_inits;
        g_results = {FillCurrentDir(hwnd, g_ids.path), FillDriveList(hwnd, g_ids.drives),
                     FillDirList(hwnd, g_ids.dirs)};
        if (g_ids.files) g_results.push_back(FillFileList(hwnd, g_ids.files, "*.ini"));
        return 0;
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == g_ids.drives)
            ApplyDriveChoice(hwnd, g_ids.drives, SHORT2FROMMP(mp1), g_ids.limit, g_lineText);
        else if (SHORT1FROMMP(mp1) == g_ids.dirs)
            ApplyDirectoryChoice(hwnd, g_ids.dirs, SHORT2FROMMP(mp1), g_ids.limit, g_lineText);
        return 0;
    case WM_COMMAND:
        return 0;
    case WM_CLOSE:
        WinDismissDlg(hwnd, 0);
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

class ListsTest : public ::testing::Test {
protected:
    // The tree goes into the session's drive C: before the dialog opens.
    std::string Root() const { return session.TempDir() + "/root"; }
    void Dir(const std::string& rel) { fs::create_directories(Root() + "/" + rel); }
    void File(const std::string& rel) {
        fs::create_directories(Root());
        std::ofstream(Root() + "/" + rel) << "x";
    }

    void Open(const Ids& ids, const char* startDir = nullptr) {
        ids_ = ids;
        const std::string start = startDir ? startDir : "";
        session.Start([ids, start] {
            g_ids = ids;
            g_inits = 0;
            std::memset(g_lineText, 0, sizeof g_lineText);
            if (!start.empty()) DosChDir(start.c_str(), 0);
            platform::InstallResources(ProgramResources());
            platform::InstallIdleHook(IdleWork);
            const HAB hab = WinInitialize(0);
            if (!hab) return -1;
            const HMQ hmq = WinCreateMsgQueue(hab, 0);
            const USHORT id = ids.files ? IDD_OPENINI : IDD_BACKUP;
            const USHORT result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ListsDlgProc, 0, id, nullptr);
            WinDestroyMsgQueue(hmq);
            WinTerminate(hab);
            return static_cast<int>(result);
        });
        dlg = session.ActiveDialog();
        ASSERT_NE(dlg, 0u);
    }
    void TearDown() override {
        if (session.Running()) {
            session.OnProgramThread([this] { WinDismissDlg(dlg, 0); });
            session.Wait();
        }
    }

    MRESULT Send(USHORT id, USHORT msg, MPARAM mp1 = 0, MPARAM mp2 = 0) {
        MRESULT r = 0;
        session.OnProgramThread([&] { r = WinSendDlgItemMsg(dlg, id, msg, mp1, mp2); });
        return r;
    }
    std::vector<std::string> Lines(USHORT id) {
        std::vector<std::string> lines;
        const int n = SHORT1FROMMR(Send(id, LM_QUERYITEMCOUNT));
        for (int i = 0; i < n; ++i) {
            char buffer[256] = {};
            Send(id, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof buffer), MPFROMP(buffer));
            lines.emplace_back(buffer);
        }
        return lines;
    }
    std::string Path() {
        char buffer[256] = {};
        session.OnProgramThread([&] { WinQueryDlgItemText(dlg, ids_.path, sizeof buffer, buffer); });
        return buffer;
    }
    int Inits() {
        int n = 0;
        session.OnProgramThread([&] { n = g_inits; });
        return n;
    }
    std::string LineText() {
        std::string text;
        session.OnProgramThread([&] { text = g_lineText; });
        return text;
    }
    std::vector<SHORT> Results() {
        std::vector<SHORT> r;
        session.OnProgramThread([&] { r = g_results; });
        return r;
    }
    // Runs on the program thread: a change of directory and a refill, as
    // another dialog might leave them.
    void ChangeAndRefill(const std::string& dir) {
        session.OnProgramThread([&] {
            DosChDir(dir.c_str(), 0);
            WinPostMsg(dlg, WM_INITDLG, 0, 0);
        });
        session.WaitIdle();
    }
    int IndexOf(USHORT list, const std::string& line) {
        const std::vector<std::string> lines = Lines(list);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line) return static_cast<int>(i);
        return -1;
    }
    // Puts the focus on the list, selects the line and presses Enter.
    void EnterLine(USHORT list, const std::string& line) {
        const int at = IndexOf(list, line);
        ASSERT_GE(at, 0) << line;
        session.OnProgramThread([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, list)); });
        Send(list, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(at)), TRUE);
        session.Key(VKey::Enter);
    }

    HeadlessSession session;
    HWND dlg = 0;
    Ids ids_{};
};

using Lines_ = std::vector<std::string>;

TEST_F(ListsTest, RootOfTheDrive) {
    Dir("OS2");
    Dir(".config");
    File("a.ini");
    File("B.INI");
    File("c.txt");
    File(".hidden.ini");
    Open(k102);
    EXPECT_EQ(Results(), (std::vector<SHORT>{0, 0, 0, 0}));
    EXPECT_EQ(Path(), "C:\\");
    EXPECT_EQ(Lines(k102.drives), (Lines_{" C:"}));
    EXPECT_EQ(Lines(k102.dirs), (Lines_{"[.config]", "[OS2]"}));  // no [..] or [.] at the root
    EXPECT_EQ(Lines(k102.files), (Lines_{".hidden.ini", "a.ini", "B.INI"}));
}

TEST_F(ListsTest, EmptyRootAndEmptyFileList) {
    Open(k102);
    EXPECT_TRUE(Lines(k102.dirs).empty());
    EXPECT_TRUE(Lines(k102.files).empty());
    EXPECT_EQ(Path(), "C:\\");
}

TEST_F(ListsTest, SubdirectoryListsSortedWithTheParent) {
    for (const char* d : {"OS2/SYSTEM", "OS2/apps", "OS2/.cache", "OS2/DLL", "OS2/zz"}) Dir(d);
    File("OS2/OS2.INI");
    File("OS2/notes.txt");
    Open(k103, "OS2");
    EXPECT_EQ(Path(), "C:\\OS2\\");
    const Lines_ dirs = Lines(k103.dirs);
    EXPECT_EQ(dirs, (Lines_{"[..]", "[.cache]", "[apps]", "[DLL]", "[SYSTEM]", "[zz]"}));
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "[.]"), 0);
}

TEST_F(ListsTest, EnterMovesDownAndBackUp) {
    Dir("OS2/SYSTEM");
    Open(k103);
    EnterLine(k103.dirs, "[OS2]");
    EXPECT_EQ(Path(), "C:\\OS2\\");
    EXPECT_EQ(LineText(), "OS2");  // the brackets came off in place
    EnterLine(k103.dirs, "[SYSTEM]");
    EXPECT_EQ(Path(), "C:\\OS2\\SYSTEM\\");
    EXPECT_EQ(Lines(k103.dirs), (Lines_{"[..]"}));
    EnterLine(k103.dirs, "[..]");
    EXPECT_EQ(Path(), "C:\\OS2\\");
    EnterLine(k103.dirs, "[..]");
    EXPECT_EQ(Path(), "C:\\");
    // The move stays after the dialog: it is the process's current directory.
    EnterLine(k103.dirs, "[OS2]");
    BYTE buf[80] = {};
    USHORT size = sizeof buf;
    session.OnProgramThread([&] { DosQCurDir(0, buf, &size); });
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "OS2");
}

TEST_F(ListsTest, DoubleClickEntersToo) {
    Dir("OS2");
    Open(k102);
    int x = 0, y = 0;
    ASSERT_TRUE(session.Find("[OS2]", x, y));
    session.DoubleClick(x, y);
    EXPECT_EQ(Path(), "C:\\OS2\\");
}

TEST_F(ListsTest, DriveLineKeepsDriveAndDirectory) {
    Dir("OS2");
    Open(k103, "OS2");
    const int before = Inits();
    EnterLine(k103.drives, " C:");
    EXPECT_EQ(Inits(), before + 1);  // refilled
    EXPECT_EQ(LineText(), " C:");
    EXPECT_EQ(Path(), "C:\\OS2\\");  // drive C: with its own current directory
    USHORT drive = 0;
    ULONG map = 0;
    session.OnProgramThread([&] { DosQCurDisk(&drive, &map); });
    EXPECT_EQ(drive, 3);
}

TEST_F(ListsTest, OtherNotificationsChangeNothing) {
    Dir("A");
    Dir("B");
    Open(k103);
    const int before = Inits();
    session.OnProgramThread([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, k103.dirs)); });
    session.Key(VKey::Down);  // LN_SELECT
    session.Key(VKey::Down);
    session.Key(VKey::Tab);   // LN_KILLFOCUS
    int x = 0, y = 0;
    ASSERT_TRUE(session.Find("[A]", x, y));
    session.Click(x, y);      // a single click: LN_SETFOCUS, LN_SELECT
    for (USHORT code : {LN_SELECT, LN_SETFOCUS, LN_KILLFOCUS, LN_SCROLL}) {
        session.OnProgramThread([&] { WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(k103.dirs, code), 0); });
        session.OnProgramThread([&] { WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(k103.drives, code), 0); });
    }
    EXPECT_EQ(Inits(), before);
    EXPECT_EQ(Path(), "C:\\");
}

TEST_F(ListsTest, EnterWithoutASelectionDoesNothing) {
    Dir("A");
    Open(k103);
    const int before = Inits();
    for (USHORT list : {k103.dirs, k103.drives}) {
        session.OnProgramThread([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, list)); });
        session.Key(VKey::Enter);
        session.OnProgramThread([&] { WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(list, LN_ENTER), 0); });
    }
    EXPECT_EQ(Inits(), before);
    EXPECT_EQ(Path(), "C:\\");
}

TEST_F(ListsTest, PathLimitsOfTheCurrentDirectoryText) {
    // 36 + 1 + 38 = 75 characters of path: 79 characters of text.  One more
    // character does not fit the path area, and the text shows the path's
    // end, cut from the left after the drive.
    const std::string a(36, 'a');
    Dir(a + "/" + std::string(38, 'b'));
    Dir(a + "/" + std::string(39, 'c'));
    Open(k103);
    ChangeAndRefill(a + "\\" + std::string(38, 'b'));
    const std::string full = "C:\\" + a + "\\" + std::string(38, 'b') + "\\";
    EXPECT_EQ(full.size(), 79u);
    EXPECT_EQ(Path(), full);
    EXPECT_EQ(Results()[0], 0);
    ChangeAndRefill("..\\" + std::string(39, 'c'));
    EXPECT_EQ(Path(), "C:\xae\\" + std::string(39, 'c') + "\\");
    EXPECT_EQ(Results()[0], 0);
    EXPECT_EQ(Lines(k103.dirs), (Lines_{"[..]"}));  // the other lists are those of the new directory
}

TEST_F(ListsTest, LongDirectoryLineUnderTheLimitOf61) {
    // The limit cuts the line to its first 60 characters, "[" and 59 of the
    // name.  The directory chosen is entered, not one named by those 59.
    const std::string name = std::string(59, 'd') + "-and-more";
    Dir(name);
    Dir(std::string(59, 'd'));
    Open(k103);
    EnterLine(k103.dirs, "[" + name + "]");
    EXPECT_EQ(LineText().size(), 59u);  // the bracket taken off the 60 characters read
    EXPECT_EQ(Path(), "C:\\" + name + "\\");
}

TEST_F(ListsTest, LongDirectoryLineUnderTheLimitOf80) {
    const std::string name(77, 'e');  // "[" + 77 + "]" = 79 characters, the longest line
    Dir(name);
    Open(k102);
    EnterLine(k102.dirs, "[" + name + "]");
    // The whole name was read and tried: 77 characters of path, which do not
    // fit the text.  The directory is not entered, and a box says why.
    EXPECT_TRUE(session.Shows("would make a path of 77")) << session.Screen();
    session.Key(VKey::Enter);
    BYTE buf[100] = {};
    USHORT size = sizeof buf;
    session.OnProgramThread([&] { DosQCurDir(0, buf, &size); });
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "");
    EXPECT_EQ(Path(), "C:\\");
}

// A "]" inside a directory's name is part of the name: the line [a]b] enters
// a]b, not a, and [[old]] enters [old]; so is a ":" after the first character.
TEST_F(ListsTest, BracketsAndColonsInsideANameAreKept) {
    for (const char* d : {"a", "a]b", "[old]", "x]]", "[old", "x", "C:x", "c:", "C:[y]"}) Dir(d);
    struct Case {
        const char* line;
        const char* path;
    };
    const Case cases[] = {
        {"[a]b]", "C:\\a]b\\"}, {"[[old]]", "C:\\[old]\\"}, {"[x]]]", "C:\\x]]\\"},
        {"[[old]", "C:\\[old\\"}, {"[a]", "C:\\a\\"},
        // A name that reads as a drive and a path is still a name in this directory.
        {"[C:x]", "C:\\C:x\\"}, {"[c:]", "C:\\c:\\"}, {"[C:[y]]", "C:\\C:[y]\\"},
    };
    Open(k103);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EnterLine(k103.dirs, c.line);
        EXPECT_EQ(Path(), c.path);
        ChangeAndRefill("\\");
    }
}

// A line that an item-text request cannot address (its index travels in 16
// bits, and the top two values are LIT_ codes) is not read as another line.
TEST_F(ListsTest, LinesBeyondTheItemTextIndexesDoNothing) {
    for (const char* d : {"WRONG", "RIGHT", "FAR", "LAST"}) Dir(d);
    Open(k103);
    constexpr int kFar = 0x10000 + 1;  // cut to 16 bits: line 1
    session.OnProgramThread([&] {
        WinSendDlgItemMsg(dlg, k103.dirs, LM_DELETEALL, 0, 0);
        for (int i = 0; i <= kFar; ++i) {
            const char* line = i == 1 ? "[WRONG]" : i == 40000 ? "[RIGHT]" : i == kFar ? "[FAR]" : "[LAST]";
            WinSendDlgItemMsg(dlg, k103.dirs, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line));
        }
    });
    const int before = Inits();
    session.OnProgramThread([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, k103.dirs)); });
    for (int line : {kFar, 0xFFFF, 0xFFFE}) {
        SCOPED_TRACE(line);
        Send(k103.dirs, LM_SELECTITEM, MPFROMLONG(static_cast<ULONG>(line)), TRUE);
        session.Key(VKey::Enter);
        EXPECT_EQ(Path(), "C:\\");
        EXPECT_EQ(Inits(), before);
    }
    // Below them, a line past 32767 is entered as any other.
    Send(k103.dirs, LM_SELECTITEM, MPFROMLONG(40000), TRUE);
    session.Key(VKey::Enter);
    EXPECT_EQ(Path(), "C:\\RIGHT\\");
}

TEST_F(ListsTest, NamesTooLongForALineAreLeftOut) {
    Dir(std::string(77, 'd'));
    Dir(std::string(78, 'D'));
    File(std::string(75, 'f') + ".ini");  // 79 characters
    File(std::string(76, 'F') + ".ini");  // 80
    File(std::string(251, 'G') + ".ini");  // 255, the longest name a host directory holds
    File("z.ini");
    Open(k102);
    EXPECT_EQ(Lines(k102.dirs), (Lines_{"[" + std::string(77, 'd') + "]"}));
    EXPECT_EQ(Lines(k102.files), (Lines_{std::string(75, 'f') + ".ini", "z.ini"}));
}

TEST_F(ListsTest, NamesInCodePage850) {
    File("caf\xc3\xa9.ini");      // café
    File("\xe2\x82\xac.ini");     // the euro sign: not in the code page, left out
    File("a\\b.ini");             // a backslash: left out
    Dir("d\xc3\xa9j\xc3\xa0");    // déjà
    Open(k102);
    EXPECT_EQ(Results(), (std::vector<SHORT>{0, 0, 0, 0}));
    EXPECT_EQ(Lines(k102.files), (Lines_{"caf\x82.ini"}));
    EXPECT_TRUE(session.Shows("café.ini"));
    EnterLine(k102.dirs, "[d\x82j\x85]");
    EXPECT_EQ(Path(), "C:\\d\x82j\x85\\");
}

TEST_F(ListsTest, RemovedCurrentDirectoryGivesWayToItsParent) {
    // Another program removes the directory the dialog shows: the refill
    // shows the nearest one still there, with its lists, rather than empty
    // lists without a way back up.
    Dir("KEEP/GONE/DEEPER");
    File("KEEP/k.ini");
    Open(k102, "KEEP\\GONE\\DEEPER");
    EXPECT_EQ(Path(), "C:\\KEEP\\GONE\\DEEPER\\");
    fs::remove_all(Root() + "/KEEP/GONE");
    session.OnProgramThread([&] { WinPostMsg(dlg, WM_INITDLG, 0, 0); });
    session.WaitIdle();
    EXPECT_EQ(Results(), (std::vector<SHORT>{0, 0, 0, 0}));
    EXPECT_EQ(Path(), "C:\\KEEP\\");
    EXPECT_EQ(Lines(k102.dirs), (Lines_{"[..]"}));
    EXPECT_EQ(Lines(k102.files), (Lines_{"k.ini"}));
}

}  // namespace

namespace {

TEST_F(ListsTest, LinksAreListedByWhatTheyLeadTo) {
    // A link to a directory or a profile on the drive is listed as what it
    // leads to; one that leaves the drive, and a broken one, are not listed.
    Dir("REAL");
    File("REAL/r.ini");
    fs::create_directories(session.TempDir() + "/outside");
    std::ofstream(session.TempDir() + "/outside/o.ini") << "x";
    fs::create_directory_symlink("REAL", Root() + "/TODIR");
    fs::create_symlink("REAL/r.ini", Root() + "/toprofile.ini");
    fs::create_directory_symlink(session.TempDir() + "/outside", Root() + "/OFFDIR");
    fs::create_symlink(session.TempDir() + "/outside/o.ini", Root() + "/off.ini");
    fs::create_symlink("nowhere.ini", Root() + "/broken.ini");
    Open(k102);
    EXPECT_EQ(Lines(k102.dirs), (Lines_{"[REAL]", "[TODIR]"}));
    EXPECT_EQ(Lines(k102.files), (Lines_{"toprofile.ini"}));
}

TEST_F(ListsTest, EachFillReadsTheDirectoryAfresh) {
    // The lists of one fill share one read of the directory; the next fill,
    // after the user acted, sees what changed in between.
    File("old.ini");
    Open(k102);
    EXPECT_EQ(Lines(k102.files), (Lines_{"old.ini"}));
    File("new.ini");
    Dir("NEWDIR");
    EnterLine(k102.drives, " C:");
    EXPECT_EQ(Lines(k102.dirs), (Lines_{"[NEWDIR]"}));
    EXPECT_EQ(Lines(k102.files), (Lines_{"new.ini", "old.ini"}));
}

}  // namespace
