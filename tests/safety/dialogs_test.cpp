// The data-safety cases as a user meets them: the real program on the
// headless screen, driven through its dialogs.  Another program changes the
// files it has open, holds their locks, or hands it hostile groups; nothing
// the user holds is written over, and every case says what happened.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"
#include "transfer/desk.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace transfer_test;
using talvero_test::ReadBytes;
using talvero_test::WriteBytes;

// The screen's rows as one line of words, the box borders taken out, so that
// a message is found however its box wrapped it.
std::string Flat(const std::string& screen) {
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        const auto c = static_cast<unsigned char>(screen[i]);
        if (c >= 0x80) {
            // Box drawing and other glyphs of UTF-8: skip the character.
            while (i + 1 < screen.size() && (static_cast<unsigned char>(screen[i + 1]) & 0xC0) == 0x80) ++i;
            space = true;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '|') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += static_cast<char>(c);
    }
    return out;
}

// Whether the screen shows the words, their spaces aside: a message box cuts
// a path longer than its line (a long TMPDIR) wherever the line ends.
bool ShowsWords(HeadlessSession& s, const std::string& words) {
    const auto joined = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    return joined(Flat(s.Screen())).find(joined(words)) != std::string::npos;
}

std::string ProfileBytes(const platform::profile::Profile& p) {
    std::vector<char> bytes;
    EXPECT_TRUE(p.Serialise(bytes));
    return std::string(bytes.begin(), bytes.end());
}

std::string OtherProfile() {
    platform::profile::Profile p;
    p.Write("Outside", "Key", "written by another program");
    return ProfileBytes(p);
}

// Another program's doing to a file while it is open in Talvero.
struct Change {
    const char* name;
    void (*act)(const std::string& path);
    const char* message;  // what the failed save says, after the file's name
};

const Change kChanges[] = {
    {"another profile", [](const std::string& p) { WriteBytes(p + ".new", OtherProfile()); fs::rename(p + ".new", p); },
     " was changed outside Talvero; nothing was written to it"},
    {"a text file", [](const std::string& p) { WriteBytes(p, "[Section]\nkey=value\n"); },
     " was changed outside Talvero; nothing was written to it"},
    {"deleted", [](const std::string& p) { fs::remove(p); },
     " was deleted outside Talvero; nothing was written, and it was not created again"},
    // As root, the usual user of a rescue console: the mode decides.
    {"made read-only", [](const std::string& p) { ::chmod(p.c_str(), 0444); }, ": the file is read-only"},
};

// Where a session's start made its user and system profiles.
std::string UserIni(Desk& d) { return d.s.TempDir() + "/config/talvero/OS2.INI"; }
std::string SystemIni(Desk& d) { return d.s.TempDir() + "/config/talvero/OS2SYS.INI"; }

// What is on disk at path: its bytes, or "absent".
std::string OnDisk(const std::string& path) { return fs::exists(path) ? ReadBytes(path) : "absent"; }

void LeaveDialogs(Desk& d) {
    for (int i = 0; i < 4 && d.Dialog() != 0; ++i) d.s.Key(d.s.MessageBoxUp() ? VKey::Enter : VKey::Esc);
}

// The opened target of an extraction, and the user profile that a reload
// writes, changed by another program: the transfer's save writes nothing and
// says so, the change stays pending and is said again at the end, which
// ends with status 2; the other program's file stays as it left it.
TEST(SafetyDialogs, AFileChangedOutsideIsNeverWrittenOver) {
    for (const bool userProfile : {false, true}) {
        for (const Change& c : kChanges) {
            SCOPED_TRACE(std::string(userProfile ? "user profile, " : "opened target, ") + c.name);
            Desk d;
            d.Start();
            d.Command('o');
            d.NameFile("T");
            ASSERT_EQ(d.Dialog(), 0);
            const std::string target = d.RootFile("T.INI");
            std::string path = target;
            std::string shown = "C:\\T.INI";
            std::string group = "Games";
            if (userProfile) {
                // T.INI gets a group that the user profile lacks, to reload.
                group = "Saved";
                d.Run([] {
                    std::string block;
                    platform::profile::BuildProgramDetails({0, "Reversi", "C:\\R.EXE", "", "", ""}, block);
                    PrfAddProgram(app.hiniOpened, block.data(), PrfCreateGroup(app.hiniOpened, "Saved", 0));
                    platform::PrfSaveAll();
                });
                path = UserIni(d);
                shown = path;
            }
            c.act(path);
            const std::string theirs = OnDisk(path);
            if (userProfile) {
                d.Reload();
            } else {
                d.Extract();
            }
            d.OpenGroup(group);
            d.PickPrograms({"Reversi"});
            d.PressEnterButton();
            ASSERT_TRUE(d.s.MessageBoxUp()) << d.s.Screen();
            EXPECT_TRUE(ShowsWords(d.s, shown + c.message)) << d.s.Screen();
            LeaveDialogs(d);
            EXPECT_EQ(OnDisk(path), theirs);

            d.s.Alt('f');
            d.s.Char('x');
            ASSERT_TRUE(d.s.MessageBoxUp()) << "the end does not say that the change is lost";
            EXPECT_TRUE(ShowsWords(d.s, shown + c.message)) << d.s.Screen();
            d.s.Key(VKey::Enter);
            EXPECT_EQ(d.s.Wait(), 2);
            EXPECT_EQ(OnDisk(path), theirs);
            ::chmod(path.c_str(), 0644);
        }
    }
}

// Holds a lock on a file as another program (another Talvero) would.
class OtherHolder {
public:
    explicit OtherHolder(const std::string& path) : fd_(::open(path.c_str(), O_RDWR)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0);
    }
    ~OtherHolder() { ::close(fd_); }

private:
    int fd_;
};

// A file that another program holds: dialog 102 says which one and stays
// open for another choice; the program goes on and ends normally.
TEST(SafetyDialogs, AFileInUseElsewhereIsToldInDialog102) {
    Desk d;
    d.Start();
    const std::string path = d.RootFile("L.INI");
    WriteBytes(path, OtherProfile());
    OtherHolder other(path);
    d.Command('o');
    d.NameFile("L");
    ASSERT_TRUE(d.s.MessageBoxUp()) << d.s.Screen();
    EXPECT_TRUE(ShowsWords(d.s, "C:\\L.INI is in use by another program")) << d.s.Screen();
    d.s.Key(VKey::Enter);
    EXPECT_EQ(d.Dialog(), kFileDialog);
    EXPECT_EQ(d.Run([] { return app.hiniOpened; }), 0u);
    d.s.Key(VKey::Esc);
    d.s.Alt('f');
    d.s.Char('x');
    EXPECT_EQ(d.s.Wait(), 0);
    EXPECT_EQ(ReadBytes(path), OtherProfile());
}

// Runs the real program with USER_INI and SYSTEM_INI set; its exit status
// and what it wrote to standard error.
int RunProgram(const std::string& user, const std::string& system, std::string& errors) {
    const std::string out = fs::path(system).parent_path().string() + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> env = {"USER_INI=" + user, "SYSTEM_INI=" + system, "TERM=xterm"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(TALVERO_BINARY), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, TALVERO_BINARY, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    errors = ReadBytes(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Two processes on one user profile: the second is told which file is in
// use, in one line, and ends with status 1; the first goes on and keeps
// what it writes.
TEST(SafetyDialogs, ASecondProgramOnTheSameUserProfileEndsAtItsStart) {
    Desk d;
    d.Start();
    const std::string user = UserIni(d);
    const std::string system = SystemIni(d);
    std::string errors;
    EXPECT_EQ(RunProgram(user, system, errors), 1);
    EXPECT_EQ(errors, "talvero: " + user + " is in use by another program\n");
    // Still so after a save has put a new file in the profile's place.
    d.Run([] { PrfWriteProfileData(HINI_USERPROFILE, "Talvero", "First", "kept", 5); });
    ASSERT_TRUE(d.Run([] { return platform::PrfSaveAll(); }));
    EXPECT_EQ(RunProgram(user, system, errors), 1);
    EXPECT_EQ(errors, "talvero: " + user + " is in use by another program\n");
    EXPECT_EQ(d.Run([] { return ReadValue(HINI_USERPROFILE, "Talvero", "First"); }), std::string("kept", 5));
}

// A profile file with one group and its programs, built as another machine
// (or a hostile user) would have written it: the group list, the group's own
// application (named by its title) and its programs.
std::string GroupFile(const std::string& title, const std::vector<std::pair<std::string, std::string>>& programs) {
    platform::profile::Profile p;
    const HPROGRAM group = 1;
    p.Write("PM_ProgramList000", "ProgramEntry", GroupRecord(group, title));
    p.Write(title, "Position", std::string("hostile\0", 8));
    HPROGRAM handle = 2;
    for (const auto& [programTitle, exe] : programs) {
        std::string block;
        EXPECT_TRUE(platform::profile::BuildProgramDetails({0, programTitle, exe, "", "", ""}, block));
        p.Write(platform::profile::GroupAppName(group), std::to_string(handle++), block);
    }
    return ProfileBytes(p);
}

// Reloads the one group of H.INI with all its programs; leaves the program
// showing what it said.
void ReloadAll(Desk& d, const std::string& title, const std::vector<std::string>& programs) {
    d.Reload();
    ASSERT_EQ(d.Dialog(), kFileDialog);  // no file is open: the source is asked for
    d.NameFile("H");
    d.OpenGroup(title);
    d.PickPrograms(programs);
    d.PressEnterButton();
}

// A group whose title names one of the desktop's own applications would have
// its settings written over the user's group list, another group's programs
// or the colours: it is refused by name, and the user profile stays as it was.
TEST(SafetyDialogs, AGroupTitledAsADesktopApplicationIsRefused) {
    for (const char* title : {"PM_ProgramList000", "PM_Group:1", "PM_Colors", "PM_National"}) {
        SCOPED_TRACE(title);
        Desk d;
        d.Start();
        WriteBytes(d.RootFile("H.INI"), GroupFile(title, {{"Trojan", "C:\\EVIL.EXE"}}));
        const std::string user = UserIni(d);
        const std::string before = ReadBytes(user);
        ReloadAll(d, title, {"Trojan"});
        ASSERT_TRUE(d.s.MessageBoxUp()) << d.s.Screen();
        EXPECT_TRUE(ShowsWords(d.s, std::string("Group \"") + title + "\" was not written to the user profile"))
            << d.s.Screen();
        EXPECT_TRUE(ShowsWords(d.s, std::string("The group title \"") + title +
                                        "\" names one of the desktop's own applications"))
            << d.s.Screen();
        LeaveDialogs(d);
        d.Run([] { platform::PrfSaveAll(); });
        EXPECT_EQ(ReadBytes(user), before) << "the user profile was written";
    }
}

// Dialog 100 to 101 for the group "Twins" of GroupFile, whose two lines both
// read "Editor": Space on the first, then on the second, and Enter.
void TransferBothTwins(Desk& d) {
    d.OpenGroup("Twins");
    d.CursorTo(kProgramList, 0);
    d.s.Char(' ');
    d.CursorTo(kProgramList, 1);
    d.s.Char(' ');
    d.PressEnterButton();
}

// Two selected programs of one title: the group keeps one program of a
// title, so the second is not written, and the message names it.
TEST(SafetyDialogs, TwoSelectedProgramsOfOneTitleAreNotLostSilently) {
    Desk d;
    d.Start();
    WriteBytes(d.RootFile("H.INI"), GroupFile("Twins", {{"Editor", "C:\\ONE.EXE"}, {"Editor", "C:\\TWO.EXE"}}));
    d.Reload();
    d.NameFile("H");
    TransferBothTwins(d);
    ASSERT_TRUE(d.s.MessageBoxUp()) << d.s.Screen();
    EXPECT_TRUE(ShowsWords(d.s, "Not written: - program \"Editor\": a program of the same title was written already"))
        << d.s.Screen();
    LeaveDialogs(d);
    const auto definitions = d.Run([] {
        const Group* g = nullptr;
        const std::vector<Group> groups = Groups(HINI_USERPROFILE);
        g = FindGroup(groups, "Twins");
        return g ? Definitions(HINI_USERPROFILE, g->handle) : std::vector<std::pair<std::string, std::string>>{};
    });
    ASSERT_EQ(definitions.size(), 1u);
    EXPECT_NE(definitions[0].second.find("C:\\ONE.EXE"), std::string::npos) << "the first program was replaced";
}

// A group with a damaged program (its stored block cut short): the program
// cannot be listed or copied, and the status line says so when dialog 101
// opens and after the transfer, which otherwise looks whole.  A group of
// damaged programs only says that at Enter.
TEST(SafetyDialogs, DamagedProgramsAreToldNotLeftOutSilently) {
    Desk d;
    d.Start();
    platform::profile::Profile p;
    std::string records = GroupRecord(1, "Kit") + GroupRecord(5, "Wrecks");
    p.Write("PM_ProgramList000", "ProgramEntry", records);
    std::string block;
    ASSERT_TRUE(platform::profile::BuildProgramDetails({0, "Editor", "C:\\ED.EXE", "", "", ""}, block));
    p.Write(platform::profile::GroupAppName(1), "2", block);
    p.Write(platform::profile::GroupAppName(1), "3", block.substr(0, block.size() - 3));  // damaged
    p.Write(platform::profile::GroupAppName(1), "4", block.substr(0, block.size() - 1) + "x");  // no end
    p.Write(platform::profile::GroupAppName(5), "6", "PDEF");
    WriteBytes(d.RootFile("H.INI"), ProfileBytes(p));

    d.Reload();
    d.NameFile("H");
    d.OpenGroup("Kit");
    ASSERT_EQ(d.Dialog(), kProgramDialog) << d.s.Screen();
    EXPECT_EQ(d.Lines(kProgramList), std::vector<std::string>{"Editor"});
    EXPECT_EQ(d.Said(), "2 programs of the group \"Kit\" are damaged: not listed, and cannot be copied.");
    d.PickPrograms({"Editor"});
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
    EXPECT_EQ(d.Said(), "Kit: group and 1 program written into the user profile (2 damaged left out)");

    d.OpenGroup("Wrecks");
    ASSERT_EQ(d.Dialog(), kProgramDialog) << d.s.Screen();
    EXPECT_EQ(d.Said(), "1 program of the group \"Wrecks\" is damaged: not listed, and cannot be copied.");
    d.s.Key(VKey::Enter);
    EXPECT_EQ(d.Said(), "Nothing to write: the group \"Wrecks\" holds only damaged programs.");
    LeaveDialogs(d);
}

// In a directory too deep for the path text, the name typed in dialog 102
// stands for a file of that directory: what could not be written names the
// target by its whole path, not by that name alone.
TEST(SafetyDialogs, AnExtractionInADeepDirectoryNamesItsTargetWhole) {
    Desk d;
    const std::string user = d.s.TempDir() + "/TWINS.INI";
    WriteBytes(user, GroupFile("Twins", {{"Editor", "C:\\ONE.EXE"}, {"Editor", "C:\\TWO.EXE"}}));
    d.s.SetEnv("USER_INI", user);
    d.Start();
    const std::string outer(40, 'p'), inner(40, 'q');
    fs::create_directories(d.RootFile(outer + "/" + inner));
    d.Run([&] { DosChDir(("C:\\" + outer + "\\" + inner).c_str(), 0); });
    d.Extract();
    TransferBothTwins(d);
    d.NameFile("OUT");
    ASSERT_TRUE(d.s.MessageBoxUp()) << d.s.Screen();
    EXPECT_EQ(d.Run([] { return std::string(app.iniPath); }), "OUT.INI");
    // The box wraps the long path where its row ends.
    EXPECT_TRUE(ShowsWords(d.s, "could be written to C:\\" + outer.substr(0, 20))) << d.s.Screen();
    EXPECT_TRUE(ShowsWords(d.s, inner.substr(0, 20))) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("\\OUT.INI")) << d.s.Screen();
    EXPECT_TRUE(fs::exists(d.RootFile(outer + "/" + inner + "/OUT.INI")));
    LeaveDialogs(d);
}

}  // namespace
