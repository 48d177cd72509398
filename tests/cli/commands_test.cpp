// The command line as a script meets it: build/talvero run with arguments, no
// terminal, standard input from /dev/null, its own environment.  One table of
// command lines against small fixtures, run in order in one directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "textform/text_form.h"
#include "platform/prf.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"
#include "platform/profile/starter.h"
#include "support/command.h"
#include "support/files.h"
#include "support/failure_words.h"
#include "support/saved_bytes.h"
#include "support/patience.h"

namespace {

constexpr char kDeep[] =
    "a-directory-whose-name-is-far-too-long-for-the-dialogs/and-one-more-level-below-it-again/"
    "and-another-level-below-that-one-still/and-a-last-one-to-pass-two-hundred-characters";

namespace fs = std::filesystem;
using platform::profile::Profile;
using talvero_test::CommandResult;
using talvero_test::RunTalvero;

using talvero_test::ReadBytes;
using talvero_test::WriteBytes;

// A profile's file as a save writes it.
std::string Bytes(const Profile& p) { return talvero_test::SavedBytes(p); }

Profile Parsed(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    Profile p;
    std::string fault;
    EXPECT_TRUE(Profile::Parse(std::vector<char>(bytes.begin(), bytes.end()), p, fault)) << path << ": " << fault;
    return p;
}

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/talvero-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directory(dir_ + "/home");
        WriteBytes(Path("OS2.INI"), Bytes(platform::profile::StarterUserProfile()));
        WriteBytes(Path("OS2SYS.INI"), Bytes(platform::profile::StarterSystemProfile()));
        WriteBytes(Path("GROUPS.INI"), Bytes(platform::profile::StarterUserProfile()));
        WriteBytes(Path("TEXT.INI"), "[Desktop]\nColour=blue\n");
        WriteBytes(Path("bad.txt"), "talvero profile text 1\napplication \"A\"\n  \"k\" = \"\\q\"\n");
        WriteBytes(Path("good.txt"), "talvero profile text 1\napplication \"A\"\n  \"k\" = \"v\"\n");
        fs::create_directory(Path("bk"));
        WriteBytes(Path("textbk/OS2SV.INI"), "[Desktop]\nColour=blue\n");
        // A directory named in a script the platform's code page lacks.
        fs::create_directory(Path("\xe4\xb8\xad"));
        WriteBytes(Path("\xe4\xb8\xad/TEXT.INI"), "[Desktop]\n");
        // A directory far deeper than the dialogs' 61-character path field.
        fs::create_directories(Path(kDeep));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Adds a group of one windowed program to the profile (titles in code page 850).
    static void AddGroup(Profile& profile, const std::string& group, const std::string& program,
                         const std::string& executable) {
        bool changed = false;
        std::string error, block;
        const HPROGRAM handle = platform::profile::CreateGroup(profile, group, 0, changed, error);
        ASSERT_TRUE(platform::profile::BuildProgramDetails({2, program, executable, "", "C:\\", ""}, block));
        ASSERT_NE(platform::profile::AddProgram(profile, block, handle, changed, error), 0u) << error;
    }
    // TOOLS.INI: a profile with a group, "Tools", that the user profile lacks.
    void WriteToolsProfile() {
        Profile tools;
        AddGroup(tools, "Tools", "Editor", "C:\\E.EXE");
        WriteBytes(Path("TOOLS.INI"), Bytes(tools));
    }
    std::map<std::string, std::string> Env() const {
        return {{"HOME", Path("home")}, {"USER_INI", Path("OS2.INI")}, {"SYSTEM_INI", Path("OS2SYS.INI")}};
    }
    // {dir} in an argument stands for the fixture directory.
    CommandResult Run(std::vector<std::string> args) {
        for (std::string& a : args) {
            for (std::size_t at = a.find("{dir}"); at != std::string::npos; at = a.find("{dir}")) a.replace(at, 5, dir_);
        }
        return RunTalvero(args, Env());
    }

    // One command line of a table and what it must give.
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out;     // a part of standard output
        std::string err;     // a part of standard error ("" : it stays empty)
        std::string absent;  // a fixture file that must not exist afterwards
    };
    void RunTable(const std::vector<Row>& cases) {
        for (const Row& c : cases) {
            std::string line;
            for (const std::string& a : c.args) line += " " + a;
            const CommandResult r = Run(c.args);
            EXPECT_EQ(r.status, c.status) << "talvero" << line << "\n" << r.out << r.err;
            EXPECT_NE(r.out.find(c.out), std::string::npos) << "talvero" << line << "\nstdout: " << r.out;
            if (c.err.empty()) {
                EXPECT_EQ(r.err, "") << "talvero" << line;
            } else {
                EXPECT_NE(r.err.find(c.err), std::string::npos) << "talvero" << line << "\nstderr: " << r.err;
                EXPECT_EQ(r.err.rfind("talvero: ", 0), 0u) << "talvero" << line << "\nstderr: " << r.err;
            }
            if (c.status != 0 && !c.err.empty()) {
                EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: talvero" << line << "\n" << r.err;
            }
            if (!c.absent.empty()) {
                EXPECT_FALSE(fs::exists(Path(c.absent))) << "talvero" << line;
            }
            EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no escape sequences: talvero" << line;
        }
    }

    std::string dir_;
};

TEST_F(Commands, TableOfCommandLines) {
    const std::vector<Row> cases = {
        // Help, version and usage errors.
        {{"--help"}, 0, "Usage: talvero [OPTIONS] COMMAND", ""},
        {{"-h"}, 0, "backup", ""},
        {{"--version"}, 0, "talvero ", ""},
        {{"help", "extract"}, 0, "--to", ""},
        {{"extract", "--help"}, 0, "--program", ""},
        // A command that works on the user or system profile names the options for them.
        {{"extract", "--help"}, 0, "Global options: --user FILE, --system FILE (see 'talvero --help')", ""},
        {{"help", "backup"}, 0, "Global options: --user FILE, --system FILE", ""},
        {{"--version", "extra"}, 2, "", "talvero: The following argument was not expected: extra; see 'talvero --help'"},
        {{"groups", "--version"}, 2, "", "not expected: groups;"},
        {{"frobnicate"}, 2, "", "talvero: unknown command 'frobnicate'; see 'talvero --help'"},
        {{"--frob"}, 2, "", "talvero: unknown option '--frob'"},
        {{"groups", "--frob"}, 2, "", "unknown option '--frob'"},
        {{"help", "frob"}, 2, "", "unknown command 'frob'"},
        {{"extract", "Games"}, 2, "", "--to is required"},
        {{"dump"}, 2, "", "FILE is required"},
        {{"diff", "{dir}/OS2.INI"}, 2, "", "B is required"},
        {{"--user"}, 2, "", "talvero: --user needs a FILE; see 'talvero --help'"},
        {{"extract", "Games", "--to"}, 2, "", "talvero: --to needs a FILE; see"},
        {{"extract", "Games", "--program"}, 2, "", "talvero: --program needs a TITLE; see"},
        // A usage error of a command points to that command's help; one of
        // what comes before the command, to the program's.
        {{"extract"}, 2, "", "talvero: GROUP is required; see 'talvero extract --help'"},
        {{"groups", "a", "b"}, 2, "", "talvero: The following argument was not expected: b; see 'talvero groups --help'"},
        // help alone is the program's help; a second name where a command takes one at most is not expected.
        {{"help"}, 0, "Usage: talvero [OPTIONS] COMMAND", ""},
        {{"list", "{dir}/OS2.INI", "PM_Colors", "b"}, 2, "",
         "talvero: The following argument was not expected: b; see 'talvero list --help'"},
        {{"delete", "{dir}/OS2.INI", "PM_Colors", "Window", "b", "c"}, 2, "",
         "talvero: The following arguments were not expected: b c; see 'talvero delete --help'"},
        {{"browse", "-"}, 2, "", "talvero: browse cannot write a profile to -", "-"},
        {{"groups", "--frob"}, 2, "", "talvero: unknown option '--frob'; see 'talvero groups --help'"},
        {{"--frob", "groups"}, 2, "", "talvero: unknown option '--frob'; see 'talvero --help'"},
        {{"--", "groups"}, 2, "", "talvero: '--' goes after a command, before the names it takes; see 'talvero --help'"},
        {{"load", "{dir}/good.txt"}, 2, "", "talvero: FILE is required; see 'talvero load --help'"},
        {{"extract", "Games", "--to", "{dir}/A.INI", "--to", "{dir}/B.INI"}, 2, "",
         "talvero: --to is given 2 times; it takes a FILE, once; see 'talvero extract --help'", "A.INI"},
        {{"--user", "{dir}/OS2.INI", "groups", "--user", "{dir}/GROUPS.INI"}, 2, "", "talvero: --user is given 2 times; it takes a FILE, once; see 'talvero --help'"},
        // The options stand for USER_INI and SYSTEM_INI for a command only.
        {{"--user", "{dir}/OS2.INI"}, 2, "", "--user and --system go with a command"},
        {{"--system", "{dir}/OS2SYS.INI"}, 2, "", "set USER_INI and SYSTEM_INI"},
        // - is standard input, for the text only: no file called - is made.
        {{"load", "{dir}/good.txt", "-"}, 2, "", "load cannot write a profile to -", "-"},
        // groups
        {{"groups"}, 0, "Main Group\n  OS/2 Full Screen\n  OS/2 Window\n", ""},
        {{"groups", "{dir}/GROUPS.INI", "--json"}, 0, "\"title\": \"Utilities\"", ""},
        {{"groups", "{dir}/TEXT.INI"}, 1, "", "talvero: " + dir_ + "/TEXT.INI is not a profile: it is a text file"},
        {{"groups", "{dir}/NONE.INI"}, 1, "", "NONE.INI does not exist", "NONE.INI"},
        // An empty name (a script's unset variable) names no file, nor the user profile.
        {{"groups", ""}, 1, "", "talvero: No profile file was named"},
        {{"groups", "--json", "--", ""}, 1, "", "talvero: No profile file was named"},
        {{"backup", ""}, 1, "", "talvero: No directory was named"},
        {{"load", "", "{dir}/L.INI"}, 1, "", "talvero: No text file was named", "L.INI"},
        {{"reload", ""}, 1, "", "talvero: No profile file was named"},
        {{"--user", "{dir}/TEXT.INI", "groups"}, 1, "", "TEXT.INI is not a profile"},
        {{"groups", "--user", "{dir}/GROUPS.INI"}, 0, "Utilities\n", ""},
        {{"groups", "--system", "{dir}/NONE.INI"}, 1, "", "--system names " + dir_ + "/NONE.INI, which does not exist", "NONE.INI"},
        // diff and check, before anything changes the user profile
        {{"diff", "{dir}/OS2.INI", "{dir}/GROUPS.INI"}, 0, "", ""},
        {{"diff", "{dir}/OS2.INI", "{dir}/OS2SYS.INI"}, 1, "-application \"PM_Colors\"\n- \"Background\" = \"204 204 204\"\n", ""},
        {{"diff", "{dir}/OS2.INI", "{dir}/TEXT.INI"}, 2, "", "is not a profile"},
        {{"check", "{dir}/OS2.INI"}, 0, "OS2.INI: a valid profile (", ""},
        {{"check", "{dir}/OS2.INI", "{dir}/TEXT.INI", "{dir}/NONE.INI"}, 1, "TEXT.INI is not a profile: it is a text file", ""},
        {{"check", "--json", "{dir}/TEXT.INI"}, 1, "\"valid\": false", ""},
        // A path that code page 850 cannot hold is named with a ? for what it lacks.
        {{"check", "{dir}/\xe4\xb8\xad/TEXT.INI"}, 1, dir_ + "/?/TEXT.INI is not a profile: it is a text file", ""},
        {{"dump", "{dir}/\xe4\xb8\xad/NONE.INI"}, 1, "", "talvero: " + dir_ + "/?/NONE.INI does not exist"},
        // extract
        {{"extract", "Games", "--to", "{dir}/G.INI"}, 0, "extracted group \"Games\" with 3 programs", ""},
        {{"extract", "Main Group", "--program", "OS/2 Window", "--program", "System Editor", "--to", "{dir}/M.INI"}, 0,
         "with 2 programs", ""},
        {{"extract", "Nope", "--to", "{dir}/N.INI"}, 1, "", "talvero: the user profile has no group \"Nope\"", "N.INI"},
        {{"extract", "Games", "--program", "Zork", "--to", "{dir}/N.INI"}, 1, "", "has no program \"Zork\"", "N.INI"},
        {{"extract", "Games", "--to", "{dir}/TEXT.INI"}, 1, "", "TEXT.INI is not a profile"},
        {{"extract", "Games", "--to", "{dir}/TEXT.INI/X.INI"}, 1, "", "Not a directory"},
        {{"extract", "Caf\xc3\xa9 \xe4\xb8\xad", "--to", "{dir}/N.INI"}, 1, "", "cannot be written in code page 850", "N.INI"},
        // reload
        {{"reload", "{dir}/M.INI"}, 0, "reloaded group \"Main Group\" with 2 programs into the user profile", ""},
        {{"reload", "{dir}/GROUPS.INI", "Utilities", "Games", "--program", "Check Disk", "--program", "Reversi"}, 0,
         "group \"Games\" with 1 program", ""},
        {{"reload", "{dir}/GROUPS.INI", "Nope"}, 1, "", "GROUPS.INI has no group \"Nope\""},
        {{"reload", "{dir}/NONE.INI"}, 1, "", "NONE.INI does not exist", "NONE.INI"},
        {{"reload", "{dir}/TEXT.INI"}, 1, "", "TEXT.INI is not a profile"},
        // backup
        {{"backup", "{dir}/bk"}, 0, "backed up the user profile (", ""},
        {{"backup", "{dir}/none"}, 1, "", "No such file or directory"},
        {{"backup", "{dir}/TEXT.INI"}, 1, "", "is not a directory"},
        {{"backup", "{dir}/textbk"}, 1, "backed up the system profile (",
         "textbk/OS2SV.INI exists and is not a profile (it is a text file, not a binary profile): the backup left it "
         "as it is."},
        {{"backup", "{dir}/" + std::string(kDeep)}, 0, std::string(kDeep) + "/\n", ""},
        {{"backup", "{dir}/" + std::string(kDeep)}, 0, "/; replaced the earlier OS2SV.INI and OS2SYSSV.INI\n", ""},
        // the text form
        {{"dump", "{dir}/OS2SYS.INI"}, 0, "talvero profile text 1\napplication \"PM_SPOOLER\"\n", ""},
        {{"dump", "{dir}/TEXT.INI"}, 1, "", "is not a profile"},
        {{"load", "{dir}/bad.txt", "{dir}/L.INI"}, 1, "", "bad.txt:3:10: unknown escape", "L.INI"},
        {{"load", "{dir}/none.txt", "{dir}/L.INI"}, 1, "", "cannot read", "L.INI"},
        {{"load", "{dir}/good.txt", "{dir}/G.INI"}, 1, "", "G.INI exists already; give --force to replace it"},
        {{"load", "{dir}/good.txt", "{dir}/TEXT.INI", "--force"}, 1, "", "TEXT.INI is not a profile"},
        {{"load", "{dir}/good.txt", "{dir}/TEXT.INI/L.INI"}, 1, "", "Not a directory"},
        {{"load", "{dir}/good.txt", "{dir}/L.INI"}, 0, "", ""},
        {{"load", "{dir}/good.txt", "{dir}/G.INI", "--force"}, 0, "", ""},
        // A link to nothing is a file that exists: not written through.
        {{"load", "{dir}/good.txt", "{dir}/DANGLING.INI"}, 1, "", "DANGLING.INI exists already"},
        {{"reload", "{dir}/L.INI"}, 1, "", "L.INI holds no groups"},
    };
    fs::create_symlink(Path("nowhere.INI"), Path("DANGLING.INI"));
    const std::string text = ReadBytes(Path("TEXT.INI"));
    RunTable(cases);
    EXPECT_FALSE(fs::exists(Path("nowhere.INI")));
    // The same content again, by force: the file is left untouched.
    struct stat before {}, after {};
    ASSERT_EQ(::stat(Path("G.INI").c_str(), &before), 0);
    EXPECT_EQ(Run({"load", "{dir}/good.txt", "{dir}/G.INI", "--force"}).status, 0);
    ASSERT_EQ(::stat(Path("G.INI").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(ReadBytes(Path("TEXT.INI")), text) << "a file that is not a profile is never written";
    EXPECT_EQ(ReadBytes(Path("textbk/OS2SV.INI")), text) << "nor is a backup's target that is not a profile";

    // What the successful commands wrote.
    EXPECT_TRUE(Parsed(Path("bk/OS2SV.INI")) == Parsed(Path("OS2.INI")));
    EXPECT_TRUE(Parsed(Path("bk/OS2SYSSV.INI")) == Parsed(Path("OS2SYS.INI")));
    Profile loaded;
    loaded.Write("A", "k", std::string("v\0", 2));
    EXPECT_TRUE(Parsed(Path("L.INI")) == loaded);
    EXPECT_TRUE(Parsed(Path("G.INI")) == loaded) << "--force replaced it";
}

// A backup whose target is a live profile's own file, by its name, a link or
// a hard link, is refused before either target is written: the live profiles
// and every file of the directory stay byte for byte as they were.
TEST_F(Commands, ABackupNeverGoesOverTheProfilesItBacksUp) {
    fs::create_directory(Path("self"));
    fs::copy_file(Path("OS2.INI"), Path("self/OS2SYSSV.INI"));
    fs::copy_file(Path("OS2SYS.INI"), Path("self/OS2SV.INI"));
    fs::create_directory(Path("link"));
    fs::create_symlink(Path("OS2.INI"), Path("link/OS2SYSSV.INI"));
    fs::create_directory(Path("hard"));
    fs::create_hard_link(Path("OS2SYS.INI"), Path("hard/OS2SV.INI"));
    const std::vector<std::string> files = {"OS2.INI", "OS2SYS.INI", "self/OS2SV.INI", "self/OS2SYSSV.INI"};
    std::map<std::string, std::string> before;
    for (const std::string& f : files) before[f] = ReadBytes(Path(f));
    const std::string itself = " profile itself; a backup cannot go over the profiles it backs up. Nothing was written.";
    RunTable({
        // The two profiles swapped: each target is the other's source.
        {{"--user", "{dir}/self/OS2SYSSV.INI", "--system", "{dir}/self/OS2SV.INI", "backup", "{dir}/self"}, 1, "",
         "talvero: " + dir_ + "/self/OS2SV.INI is the system" + itself},
        // Each target its own source: a backup that changed nothing.
        {{"--user", "{dir}/self/OS2SV.INI", "--system", "{dir}/self/OS2SYSSV.INI", "backup", "{dir}/self"}, 1, "",
         "talvero: " + dir_ + "/self/OS2SV.INI is the user" + itself},
        // Reached by another name of the directory, and through links.
        {{"--user", "{dir}/self/OS2SV.INI", "--system", "{dir}/OS2SYS.INI", "backup", "{dir}/self/../self"}, 1, "",
         dir_ + "/self/OS2SV.INI is the user" + itself},
        {{"backup", "{dir}/link"}, 1, "", dir_ + "/link/OS2SYSSV.INI is the user" + itself, "link/OS2SV.INI"},
        {{"backup", "{dir}/hard"}, 1, "", dir_ + "/hard/OS2SV.INI is the system" + itself, "hard/OS2SYSSV.INI"},
    });
    for (const std::string& f : files) EXPECT_EQ(ReadBytes(Path(f)), before[f]) << f;
    EXPECT_TRUE(fs::is_symlink(Path("link/OS2SYSSV.INI")));
    EXPECT_EQ(fs::hard_link_count(Path("OS2SYS.INI")), 2u) << "the hard link is left as it was";

    // Copies of the profiles are not the profiles: they are backed up into.
    RunTable({{{"--user", "{dir}/OS2SYS.INI", "--system", "{dir}/OS2.INI", "backup", "{dir}/self"}, 0,
               "backed up the user profile (", ""}});
    EXPECT_TRUE(Parsed(Path("self/OS2SV.INI")) == Parsed(Path("OS2SYS.INI")));
    EXPECT_TRUE(Parsed(Path("self/OS2SYSSV.INI")) == Parsed(Path("OS2.INI")));
}

// Programs whose stored definitions are damaged are left out of the listing
// and of every copy, as dialog 101 leaves them out: the listing and a copy of
// a whole group tell it (a line for each group on standard error, a field of
// the JSON, the summary) and still end with 0; a copy of a program named by a
// title that no readable program has fails, and says that a damaged one may
// be it.
TEST_F(Commands, DamagedProgramsAreToldWhereverTheyAreLeftOut) {
    Profile p = platform::profile::StarterUserProfile();
    // Reversi (Games) and Print Manager (Utilities): blocks that are no ProgramDetails.
    p.Write("PM_Group:12", "13", std::string("XDEF\0\0\0\0", 8));
    p.Write("PM_Group:7", "9", std::string("PDEF", 4));
    WriteBytes(Path("DAMAGED.INI"), Bytes(p));
    WriteToolsProfile();
    const std::string games = "1 program of the group \"Games\" of ";
    const std::string utilities = "1 program of the group \"Utilities\" of ";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // a part of standard output
        std::string err;  // the whole of standard error
        std::string absent;
    };
    const std::vector<Case> cases = {
        {{"groups", "{dir}/DAMAGED.INI"}, 0, "Utilities\n  File Manager\n  Check Disk\n",
         "talvero: " + utilities + dir_ + "/DAMAGED.INI is damaged: not listed, and cannot be copied\n"
         "talvero: " + games + dir_ + "/DAMAGED.INI is damaged: not listed, and cannot be copied\n"},
        {{"--user", "{dir}/DAMAGED.INI", "groups", "--json"}, 0, "\"damaged\": 1",
         "talvero: " + utilities + "the user profile is damaged: not listed, and cannot be copied\n"
         "talvero: " + games + "the user profile is damaged: not listed, and cannot be copied\n"},
        {{"groups", "{dir}/TOOLS.INI"}, 0, "Tools\n  Editor\n", ""},
        {{"--user", "{dir}/DAMAGED.INI", "extract", "Games", "--to", "{dir}/G.INI"}, 0,
         "extracted group \"Games\" with 2 programs to " + dir_ + "/G.INI (1 damaged left out)\n",
         "talvero: " + games + "the user profile is damaged: not copied\n"},
        // Programs named and found: the damaged one was not asked for.
        {{"--user", "{dir}/DAMAGED.INI", "extract", "Games", "--program", "Solitaire", "--to", "{dir}/S.INI"}, 0,
         "extracted group \"Games\" with 1 program to", ""},
        {{"--user", "{dir}/DAMAGED.INI", "extract", "Games", "--program", "Reversi", "--to", "{dir}/R.INI"}, 1, "",
         "talvero: the group \"Games\" of the user profile has no program \"Reversi\" (it holds 1 damaged program, "
         "whose title cannot be read)\n",
         "R.INI"},
        {{"--user", "{dir}/TOOLS.INI", "reload", "{dir}/DAMAGED.INI", "Games", "Utilities", "--program", "Nope"}, 1, "",
         "talvero: " + dir_ + "/DAMAGED.INI: no group named has no program \"Nope\" (they hold 2 damaged programs, "
         "whose titles cannot be read)\n"},
        {{"--user", "{dir}/TOOLS.INI", "reload", "{dir}/DAMAGED.INI"}, 0,
         "reloaded group \"Main Group\" with 5 programs into the user profile\n"
         "reloaded group \"Utilities\" with 3 programs into the user profile (1 damaged left out)\n"
         "reloaded group \"Games\" with 2 programs into the user profile (1 damaged left out)\n",
         "talvero: " + utilities + dir_ + "/DAMAGED.INI is damaged: not copied\n"
         "talvero: " + games + dir_ + "/DAMAGED.INI is damaged: not copied\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += " " + a;
        const CommandResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << "talvero" << line << "\n" << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << "talvero" << line << "\nstdout: " << r.out;
        EXPECT_EQ(r.err, c.err) << "talvero" << line;
        if (!c.absent.empty()) {
            EXPECT_FALSE(fs::exists(Path(c.absent))) << "talvero" << line;
        }
    }

    // The JSON keeps every field it had and gives each group the count.
    const nlohmann::json groups = nlohmann::json::parse(Run({"groups", "{dir}/DAMAGED.INI", "--json"}).out);
    ASSERT_EQ(groups.size(), 3u);
    const std::size_t damaged[] = {0, 1, 1}, listed[] = {5, 3, 2};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(groups[i]["damaged"], damaged[i]) << groups[i]["title"];
        EXPECT_EQ(groups[i]["programs"].size(), listed[i]) << groups[i]["title"];
        for (const char* field : {"title", "handle", "programs"}) EXPECT_TRUE(groups[i].contains(field)) << field;
    }
    EXPECT_EQ(groups[2]["title"], "Games");
    // What was copied is what could be read: the damaged block stays behind.
    std::vector<platform::profile::ProgramEntry> copied;
    const Profile extracted = Parsed(Path("G.INI"));
    for (const auto& g : platform::profile::Groups(extracted)) {
        std::size_t unreadable = 9;
        ASSERT_TRUE(platform::profile::Programs(extracted, g.handle, copied, &unreadable));
        EXPECT_EQ(copied.size(), 2u);
        EXPECT_EQ(unreadable, 0u);
    }
}

// After "--" every argument is a name, also one that reads like an option or
// names a command, wherever the command's other arguments stand; titles of
// the code page's characters go both ways.  Before, a name after "--" that
// followed one already given was refused as an unknown option or a stray, or
// taken for a global option.
TEST_F(Commands, NamesThatReadLikeOptionsGoAfterTheMark) {
    Profile odd;
    AddGroup(odd, "--x", "--y", "C:\\Y.EXE");
    AddGroup(odd, "Caf\x82", "\x9an\x8b" "code", "C:\\U.EXE");
    ASSERT_FALSE(HasFailure());
    WriteBytes(Path("ODD.INI"), Bytes(odd));
    const std::string user = ReadBytes(Path("OS2.INI"));
    RunTable({
        {{"groups", "--", "{dir}/ODD.INI"}, 0, "--x\n  --y\nCaf\xc3\xa9\n  \xc3\x9cn\xc3\xaf" "code\n", ""},
        {{"check", "{dir}/OS2.INI", "--", "{dir}/ODD.INI", "--x"}, 1,
         "ODD.INI: a valid profile (3 applications, 3 keys)\n--x does not exist\n", ""},
        {{"check", "--", "groups", "--json"}, 1, "groups does not exist\n--json does not exist\n", ""},
        // Too many names after the mark are strays, never options.
        // dump takes the names of applications: after -- they are names, also --user.
        {{"dump", "{dir}/OS2.INI", "--", "--user", "{dir}/ODD.INI"}, 1, "",
         "talvero: " + dir_ + "/OS2.INI has no application \"--user\""},
        {{"extract", "Games", "--to", "{dir}/N.INI", "--", "--user", "{dir}/ODD.INI"}, 2, "",
         "arguments were not expected: --user " + dir_ + "/ODD.INI; see 'talvero extract --help'", "N.INI"},
        {{"reload", "{dir}/ODD.INI", "Caf\xc3\xa9", "--", "--z"}, 1, "", "ODD.INI has no group \"--z\""},
    });
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), user) << "a name not found writes nothing";
    RunTable({
        {{"reload", "{dir}/ODD.INI", "Caf\xc3\xa9", "--", "--x"}, 0,
         "reloaded group \"Caf\xc3\xa9\" with 1 program into the user profile\n"
         "reloaded group \"--x\" with 1 program into the user profile\n", ""},
        {{"extract", "--program", "--y", "--to", "{dir}/E.INI", "--", "--x"}, 0, "extracted group \"--x\" with 1 program", ""},
        {{"extract", "Caf\xc3\xa9", "--program", "\xc3\x9cn\xc3\xaf" "code", "--to", "{dir}/C.INI"}, 0,
         "extracted group \"Caf\xc3\xa9\" with 1 program", ""},
    });
    for (const char* file : {"E.INI", "C.INI"}) {
        const Profile written = Parsed(Path(file));
        const auto groups = platform::profile::Groups(written);
        ASSERT_EQ(groups.size(), 1u) << file;
        std::vector<platform::profile::ProgramEntry> programs;
        ASSERT_TRUE(platform::profile::Programs(written, groups[0].handle, programs));
        ASSERT_EQ(programs.size(), 1u) << file;
        EXPECT_EQ(groups[0].title + "/" + programs[0].title, file[0] == 'E' ? "--x/--y" : "Caf\x82/\x9an\x8b" "code");
    }
}

// A group or a program named twice is copied and told once; the help of a
// command that does not read the user or system profile leaves their options out.
TEST_F(Commands, ANameGivenTwiceCountsOnce) {
    const CommandResult twice =
        Run({"reload", "{dir}/GROUPS.INI", "Games", "Games", "--program", "Reversi", "--program", "Reversi"});
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(twice.out, "reloaded group \"Games\" with 1 program into the user profile\n");
    const CommandResult all = Run({"reload", "{dir}/GROUPS.INI", "Utilities", "Games", "Utilities"});
    EXPECT_EQ(all.out, "reloaded group \"Utilities\" with 4 programs into the user profile\n"
                       "reloaded group \"Games\" with 3 programs into the user profile\n");
    for (const char* command : {"check", "dump", "load", "diff"}) {
        const CommandResult help = Run({command, "--help"});
        EXPECT_EQ(help.out.find("Global options"), std::string::npos) << command << "\n" << help.out;
    }
}

// While an interactive Talvero holds the profiles (the same layer in this
// process: a lock on each loaded file), a command that only reads a profile
// reads it, and one that would write a held file is refused, writing nothing.
TEST_F(Commands, ReadingCommandsWorkWhileAnotherTalveroHoldsTheFiles) {
    WriteToolsProfile();
    fs::create_directory(Path("held"));
    ::setenv("USER_INI", Path("OS2.INI").c_str(), 1);
    ::setenv("SYSTEM_INI", Path("OS2SYS.INI").c_str(), 1);
    platform::Failure error;
    ASSERT_TRUE(platform::PrfStartup(error)) << error;
    const HINI groups = platform::PrfOpenHostProfile(Path("GROUPS.INI"), platform::HostOpen::create);
    const HINI target = platform::PrfOpenHostProfile(Path("held/OS2SV.INI"), platform::HostOpen::create);
    ASSERT_NE(groups, 0) << talvero_test::LayerError();
    ASSERT_NE(target, 0) << talvero_test::LayerError();
    const std::string user = ReadBytes(Path("OS2.INI")), system = ReadBytes(Path("OS2SYS.INI")),
                      held = ReadBytes(Path("GROUPS.INI"));
    const std::vector<Row> cases = {
        {{"dump", "{dir}/GROUPS.INI"}, 0, "talvero profile text 1\n", ""},
        {{"diff", "{dir}/OS2.INI", "{dir}/GROUPS.INI"}, 0, "", ""},
        {{"groups", "{dir}/GROUPS.INI"}, 0, "Main Group\n", ""},
        {{"groups", "--json"}, 0, "\"title\": \"Games\"", ""},
        {{"check", "{dir}/OS2.INI", "{dir}/OS2SYS.INI", "{dir}/GROUPS.INI"}, 0, "GROUPS.INI: a valid profile (", ""},
        {{"check", "--json", "{dir}/OS2.INI"}, 0, "\"valid\": true", ""},
        // A reader still refuses what is not a profile.
        {{"check", "{dir}/TEXT.INI"}, 1, "TEXT.INI is not a profile: it is a text file", ""},
        // The user profile is only read, the target written.
        {{"extract", "Games", "--to", "{dir}/E.INI"}, 0, "extracted group \"Games\" with 3 programs", ""},
        {{"backup", "{dir}/bk"}, 0, "backed up the user profile (", ""},
        {{"verify", "{dir}/bk"}, 0, "bk/OS2SYSSV.INI: equal to the system profile\n", ""},
        // What would write a held file is refused.
        {{"reload", "{dir}/TOOLS.INI"}, 1, "", "OS2.INI is in use by another program"},
        {{"restore", "{dir}/bk"}, 1, "", "OS2.INI is in use by another program", "OS2.INI.before-restore"},
        {{"extract", "Games", "--to", "{dir}/GROUPS.INI"}, 1, "", "GROUPS.INI is in use by another program"},
        {{"load", "{dir}/good.txt", "{dir}/GROUPS.INI", "--force"}, 1, "", "GROUPS.INI is in use by another program"},
        {{"backup", "{dir}/held"}, 1, "",
         "The backup could not write " + dir_ + "/held/OS2SV.INI: it is in use by another program."},
    };
    RunTable(cases);
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), user);
    EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), system);
    EXPECT_EQ(ReadBytes(Path("GROUPS.INI")), held);
    EXPECT_TRUE(Parsed(Path("bk/OS2SV.INI")) == Parsed(Path("OS2.INI")));
    EXPECT_TRUE(Parsed(Path("bk/OS2SYSSV.INI")) == Parsed(Path("OS2SYS.INI")));
    platform::PrfShutdown();
    ::unsetenv("USER_INI");
    ::unsetenv("SYSTEM_INI");
}

// A file of /proc shows a size of 0 but holds data: it is refused for what it
// is, never as empty.
// check --json gives each file that is not a profile its reason alone, made
// from what failed rather than cut out of the message: a file whose name
// reads like a message, a missing file and a text file alike; a profile
// among them gets its own counts of applications and keys.
TEST_F(Commands, CheckJsonGivesTheReasonAloneForEveryKindOfFile) {
    const std::string tricky = "x is not a profile: y.ini";
    {
        std::ofstream out(Path(tricky), std::ios::binary);
        out << "plain text\n";
    }
    WriteBytes(Path("counted.txt"), "talvero profile text 1\napplication \"A\"\n  \"k\" = \"v\"\n  \"k2\" = \"w\"\n"
                                    "application \"B\"\n  \"z\" = \"1\"\n");
    ASSERT_EQ(Run({"load", "{dir}/counted.txt", "{dir}/COUNTED.INI"}).status, 0);
    const CommandResult r =
        Run({"check", "--json", "{dir}/" + tricky, "{dir}/MISSING.INI", "{dir}/TEXT.INI", "{dir}/COUNTED.INI"});
    EXPECT_EQ(r.status, 1) << r.err;
    nlohmann::json list = nlohmann::json::parse(r.out);
    ASSERT_EQ(list.size(), 4u) << r.out;
    EXPECT_EQ(list[3], nlohmann::json({{"file", Path("COUNTED.INI")}, {"valid", true}, {"applications", 2}, {"keys", 3}}));
    list.erase(3);
    EXPECT_EQ(list[0]["reason"], "it is a text file, not a binary profile");
    EXPECT_EQ(list[0]["message"], Path(tricky) + " is not a profile: it is a text file, not a binary profile");
    EXPECT_EQ(list[1]["reason"], "does not exist");
    EXPECT_EQ(list[1]["message"], Path("MISSING.INI") + " does not exist");
    EXPECT_EQ(list[2]["reason"], "it is a text file, not a binary profile");
    for (const auto& file : list) EXPECT_EQ(file["valid"], false);
}

TEST_F(Commands, AFileOfProcIsNotCalledEmpty) {
    struct stat st {};
    if (::stat("/proc/version", &st) != 0 || st.st_size != 0) GTEST_SKIP() << "no /proc/version of size 0";
    const std::string why =
        "/proc/version is not a profile: it is not a regular file with a size (it shows 0 bytes but holds data, "
        "as files of /proc do)";
    RunTable({{{"check", "/proc/version"}, 1, why + "\n", ""},
              {{"dump", "/proc/version"}, 1, "", why},
              {{"--user", "/proc/version", "groups"}, 1, "", why}});
}

// reload only reads its source: it works while another Talvero holds that
// file (dialog 102 has it open), and leaves it as it was.
TEST_F(Commands, ReloadReadsItsSourceWhileAnotherTalveroHoldsIt) {
    WriteToolsProfile();
    WriteBytes(Path("OTHER.INI"), ReadBytes(Path("OS2.INI")));
    ::setenv("USER_INI", Path("OTHER.INI").c_str(), 1);
    ::setenv("SYSTEM_INI", Path("OS2SYS.INI").c_str(), 1);
    platform::Failure error;
    ASSERT_TRUE(platform::PrfStartup(error)) << error;
    const HINI held = platform::PrfOpenHostProfile(Path("TOOLS.INI"), platform::HostOpen::create);
    ASSERT_NE(held, 0) << talvero_test::LayerError();
    const std::string tools = ReadBytes(Path("TOOLS.INI"));
    RunTable({{{"reload", "{dir}/TOOLS.INI"}, 0, "reloaded group \"Tools\" with 1 program into the user profile", ""}});
    EXPECT_EQ(ReadBytes(Path("TOOLS.INI")), tools);
    bool reloaded = false;
    for (const auto& g : platform::profile::Groups(Parsed(Path("OS2.INI")))) reloaded = reloaded || g.title == "Tools";
    EXPECT_TRUE(reloaded);
    platform::PrfShutdown();
    ::unsetenv("USER_INI");
    ::unsetenv("SYSTEM_INI");
}

// Output that cannot be written (a full disk: /dev/full) is a failure: the
// reason once on standard error and status 1, for help and version too.
TEST_F(Commands, OutputThatCannotBeWrittenIsAFailure) {
    const std::vector<std::vector<std::string>> lines = {
        {"--help"}, {"--version"}, {"help"}, {"help", "dump"}, {"groups", "--help"}, {"groups"},
        {"groups", "--json"}, {"dump", "{dir}/OS2SYS.INI"}, {"check", "{dir}/OS2.INI"},
        {"diff", "{dir}/OS2.INI", "{dir}/OS2SYS.INI"}, {"extract", "Games", "--to", "{dir}/G.INI"}};
    // A full disk, a pipe whose reader has gone (| head -c1), no standard output at all (>&-).
    std::vector<std::pair<std::string, std::string>> outputs = {{talvero_test::kClosedPipe, "Broken pipe"},
                                                                {talvero_test::kClosedOutput, "Bad file descriptor"}};
    if (::access("/dev/full", W_OK) == 0) outputs.emplace_back("/dev/full", "No space left on device");
    for (const auto& [output, reason] : outputs) {
        fs::remove(Path("G.INI"));
        for (std::vector<std::string> args : lines) {
            std::string line;
            for (std::string& a : args) {
                for (std::size_t at = a.find("{dir}"); at != std::string::npos; at = a.find("{dir}")) a.replace(at, 5, dir_);
                line += " " + a;
            }
            const CommandResult r = RunTalvero(args, Env(), "/dev/null", "", output);
            // diff's 1 is a difference: output it could not write is its trouble, 2.
            EXPECT_EQ(r.status, args[0] == "diff" ? 2 : 1) << "talvero" << line << " to " << output << "\n" << r.err;
            EXPECT_EQ(r.err, "talvero: cannot write the output: " + reason + "\n") << "talvero" << line << " to " << output;
        }
        // What the command was to do is done, and whole; only its report is lost.
        EXPECT_TRUE(Parsed(Path("G.INI")).AppCount() > 0) << output;
    }
}

// dump then load gives back the same profile, also through the files.
TEST_F(Commands, DumpThenLoadGivesBackTheProfile) {
    Profile p = platform::profile::StarterUserProfile();
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    p.Write(all, all, std::string(65535, '\0'));
    p.Write("\x80\x90\xa0", "k", all);
    p.AddApp("no keys");
    WriteBytes(Path("A.INI"), Bytes(p));
    const CommandResult dump = Run({"dump", "{dir}/A.INI"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    WriteBytes(Path("a.txt"), dump.out);
    const CommandResult load = Run({"load", "{dir}/a.txt", "{dir}/B.INI"});
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(ReadBytes(Path("B.INI")), ReadBytes(Path("A.INI")));
    const CommandResult diff = Run({"diff", "{dir}/A.INI", "{dir}/B.INI"});
    EXPECT_EQ(diff.status, 0) << diff.out;
    EXPECT_EQ(diff.out, "");
    // Standard input works as the text too.
    const CommandResult piped = RunTalvero({"load", "-", Path("C.INI")}, Env(), Path("a.txt"));
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(ReadBytes(Path("C.INI")), ReadBytes(Path("A.INI")));
}

// A profile whose text is many times the pieces that dump writes and load
// reads at a time, with a line longer than either (the largest value in
// hexadecimal): dump, load through a file and standard input (also with
// carriage returns, and without the last line feed), diff and a fault far
// into the text come out as they would for a small one.
TEST_F(Commands, ALargeProfileGoesThroughInPieces) {
    Profile p;
    for (int a = 0; a < 30; ++a) {
        for (int k = 0; k < 100; ++k)
            p.Write("Application " + std::to_string(a), "Key " + std::to_string(k), std::string(40 + k % 61, 'v') + '\0');
    }
    p.Write("Largest", "hex", std::string(platform::profile::kMaxValueLength, '\x01'));
    p.Write("Last", "k", std::string("last\0", 5));
    WriteBytes(Path("BIG.INI"), Bytes(p));
    WriteBytes(Path("EMPTY.INI"), Bytes(Profile()));

    const CommandResult dump = Run({"dump", "{dir}/BIG.INI"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    ASSERT_GT(dump.out.size(), 6 * talvero::text::kDumpPiece);
    EXPECT_TRUE(dump.out.ends_with("application \"Last\"\n  \"k\" = \"last\"\n"));
    std::string crlf;
    for (const char c : dump.out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    WriteBytes(Path("big.txt"), dump.out);
    WriteBytes(Path("crlf.txt"), crlf);
    WriteBytes(Path("unended.txt"), dump.out.substr(0, dump.out.size() - 1));
    const struct {
        const char* text;
        bool piped;
        const char* target;
    } loads[] = {{"big.txt", false, "L1.INI"}, {"big.txt", true, "L2.INI"}, {"crlf.txt", true, "L3.INI"},
                 {"unended.txt", true, "L4.INI"}, {"crlf.txt", false, "L5.INI"}};
    for (const auto& l : loads) {
        SCOPED_TRACE(std::string(l.text) + (l.piped ? " on standard input" : ""));
        const CommandResult load = l.piped ? RunTalvero({"load", "-", Path(l.target)}, Env(), Path(l.text))
                                           : Run({"load", Path(l.text), Path(l.target)});
        ASSERT_EQ(load.status, 0) << load.err;
        EXPECT_EQ(ReadBytes(Path(l.target)), ReadBytes(Path("BIG.INI")));
    }

    // Against an empty profile every line is in the diff, headed once.
    std::string added = "--- " + Path("EMPTY.INI") + "\n+++ " + Path("BIG.INI") + "\n";
    std::string removed = "--- " + Path("BIG.INI") + "\n+++ " + Path("EMPTY.INI") + "\n";
    for (std::size_t at = dump.out.find('\n') + 1; at < dump.out.size();) {
        const std::size_t end = dump.out.find('\n', at) + 1;
        const std::string line = dump.out.substr(at, end - at);
        added += line[0] == ' ' ? "+" + line.substr(1) : "+" + line;
        removed += line[0] == ' ' ? "-" + line.substr(1) : "-" + line;
        at = end;
    }
    const CommandResult grown = Run({"diff", "{dir}/EMPTY.INI", "{dir}/BIG.INI"});
    EXPECT_EQ(grown.status, 1);
    EXPECT_EQ(grown.out, added);
    const CommandResult emptied = Run({"diff", "{dir}/BIG.INI", "{dir}/EMPTY.INI"});
    EXPECT_EQ(emptied.status, 1);
    EXPECT_EQ(emptied.out, removed);
    // One change at the very end, after many equal applications.
    p.Write("Last", "k", std::string("changed\0", 8));
    WriteBytes(Path("CHANGED.INI"), Bytes(p));
    const CommandResult changed = Run({"diff", "{dir}/BIG.INI", "{dir}/CHANGED.INI"});
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.out, "--- " + Path("BIG.INI") + "\n+++ " + Path("CHANGED.INI") +
                               "\n application \"Last\"\n- \"k\" = \"last\"\n+ \"k\" = \"changed\"\n");

    // A fault far into the text names its line, and nothing is written.
    const std::size_t lines = static_cast<std::size_t>(std::count(dump.out.begin(), dump.out.end(), '\n'));
    WriteBytes(Path("late.txt"), dump.out + "  \"k\" = \"\\q\"\n");
    const CommandResult late = RunTalvero({"load", "-", Path("LATE.INI")}, Env(), Path("late.txt"));
    EXPECT_EQ(late.status, 1);
    EXPECT_EQ(late.err, "talvero: standard input:" + std::to_string(lines + 1) +
                            ":10: unknown escape; the escapes are \\\" \\\\ \\n \\t \\r \\0 and \\xHH; nothing was written\n");
    EXPECT_FALSE(fs::exists(Path("LATE.INI")));

    // Output that cannot be written is said once, however many pieces fail.
    if (::access("/dev/full", W_OK) == 0) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"dump", Path("BIG.INI")},
              std::vector<std::string>{"diff", Path("EMPTY.INI"), Path("BIG.INI")}}) {
            const CommandResult full = RunTalvero(args, Env(), "/dev/null", "", "/dev/full");
            EXPECT_EQ(full.status, args[0] == "diff" ? 2 : 1) << args[0] << ": diff's trouble is 2";
            EXPECT_EQ(full.err, "talvero: cannot write the output: No space left on device\n") << args[0];
        }
    }
}

TEST_F(Commands, DiffShowsChangedAddedAndRemovedEntries) {
    Profile a, b;
    a.Write("Same", "k", std::string("1\0", 2));
    a.Write("Changed", "kept", std::string("x\0", 2));
    a.Write("Changed", "value", std::string("old\0", 4));
    a.Write("Changed", "gone", std::string("g\0", 2));
    a.Write("Removed", "r", std::string("r\0", 2));
    b.Write("Same", "k", std::string("1\0", 2));
    b.Write("Changed", "kept", std::string("x\0", 2));
    b.Write("Changed", "value", std::string("new\0", 4));
    b.Write("Changed", "new", "\x01\x02");
    b.Write("Added", "a", std::string("a\0", 2));
    WriteBytes(Path("A.INI"), Bytes(a));
    WriteBytes(Path("B.INI"), Bytes(b));
    const CommandResult r = Run({"diff", "{dir}/A.INI", "{dir}/B.INI"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "--- " + Path("A.INI") + "\n+++ " + Path("B.INI") +
                         "\n"
                         " application \"Changed\"\n"
                         "- \"value\" = \"old\"\n"
                         "+ \"value\" = \"new\"\n"
                         "- \"gone\" = \"g\"\n"
                         "+ \"new\" = hex 0102\n"
                         "-application \"Removed\"\n"
                         "- \"r\" = \"r\"\n"
                         "+application \"Added\"\n"
                         "+ \"a\" = \"a\"\n");
    // The same entries in another order differ too: the order of programs is that of their keys.
    Profile c;
    c.Write("Same", "k", std::string("1\0", 2));
    c.Write("Changed", "gone", std::string("g\0", 2));
    c.Write("Changed", "kept", std::string("x\0", 2));
    c.Write("Changed", "value", std::string("old\0", 4));
    c.Write("Removed", "r", std::string("r\0", 2));
    WriteBytes(Path("C.INI"), Bytes(c));
    const CommandResult order = Run({"diff", "{dir}/A.INI", "{dir}/C.INI"});
    EXPECT_EQ(order.status, 1);
    EXPECT_NE(order.out.find(" application \"Changed\"\n# the keys are the same, in another order\n"),
              std::string::npos)
        << order.out;
}

// A target that cannot be written, and a save that fails: status 1, the
// reason on standard error, and nothing half written (the hooked build makes
// the named step of the save fail; "once:" makes it fail the first time
// only, as a passing I/O error does, and no later save of the command may
// write what it said it did not).
TEST_F(Commands, FailedSavesEndWithStatusOne) {
    struct Case {
        std::vector<std::string> args;
        std::string fail;    // TALVERO_TEST_FAIL, or "once:" and TALVERO_TEST_FAIL_ONCE
        std::string err;     // a part of standard error
        std::string absent;  // a file that must not exist afterwards
        std::string out;     // standard output: only what was written whole
    };
    const std::vector<Case> cases = {
        {{"extract", "Games", "--to", "{dir}/F.INI"}, "create:13:F.INI", "Permission denied", "F.INI"},
        {{"extract", "Games", "--to", "{dir}/TOOLS.INI"}, "rename:28:TOOLS.INI", "No space left on device", ""},
        {{"reload", "{dir}/TOOLS.INI", "Tools"}, "fsync:28:OS2.INI", "No space left on device", ""},
        {{"backup", "{dir}/bk"}, "write:28:OS2SV.INI", "The backup could not", "bk/OS2SV.INI",
         "backed up the system profile (5 applications, 7 keys) to OS2SYSSV.INI in " + dir_ + "/bk/\n"},
        {{"load", "{dir}/good.txt", "{dir}/L.INI"}, "create:13:L.INI", "Permission denied", "L.INI"},
        {{"load", "{dir}/good.txt", "{dir}/OS2SYS.INI", "--force"}, "rename:5:OS2SYS.INI", "Input/output error", ""},
        // An error of the disk while the file is compared is told as that
        // error, not as a change made outside.
        {{"extract", "Games", "--to", "{dir}/TOOLS.INI"}, "once:compare:5:TOOLS.INI", "Could not save " + dir_ +
                                                                                     "/TOOLS.INI: Input/output error", ""},
        {{"reload", "{dir}/TOOLS.INI", "Tools"}, "once:compare:5:OS2.INI", "Input/output error", ""},
        {{"load", "{dir}/good.txt", "{dir}/OS2SYS.INI", "--force"}, "once:compare:5:OS2SYS.INI",
         "Input/output error", ""},
        // Written, but its directory could not be flushed: said, and not a success.
        {{"extract", "Games", "--to", "{dir}/D.INI"}, "syncdir:5:D.INI",
         "its directory could not be flushed (Input/output error); it may not survive a power cut", ""},
    };
    WriteToolsProfile();
    const std::string user = ReadBytes(Path("OS2.INI")), system = ReadBytes(Path("OS2SYS.INI")),
                      groups = ReadBytes(Path("TOOLS.INI"));
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            for (std::size_t at = a.find("{dir}"); at != std::string::npos; at = a.find("{dir}")) a.replace(at, 5, dir_);
        }
        std::map<std::string, std::string> env = Env();
        if (c.fail.starts_with("once:"))
            env["TALVERO_TEST_FAIL_ONCE"] = c.fail.substr(5);
        else
            env["TALVERO_TEST_FAIL"] = c.fail;
        const CommandResult r = RunTalvero(args, env, "/dev/null", TALVERO_HOOKED_BINARY);
        EXPECT_EQ(r.status, 1) << c.fail << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.fail << "\n" << r.err;
        // Nothing on standard output claims what failed was done, and the
        // reason is given once, though the save is tried again at the end.
        EXPECT_EQ(r.out, c.out) << c.fail;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.fail << "\n" << r.err;
        if (!c.absent.empty()) {
            EXPECT_FALSE(fs::exists(Path(c.absent))) << c.fail;
        }
    }
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), user);
    EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), system);
    EXPECT_EQ(ReadBytes(Path("TOOLS.INI")), groups);
}

// SIGTERM during a save: the command and its saves run to their end, then it
// ends with 128 + the signal, and the file is whole.
TEST_F(Commands, ATerminationSignalEndsTheCommandAfterItsSave) {
    WriteToolsProfile();
    const std::string hold = Path("hold");
    fs::create_directory(hold);
    ASSERT_EQ(::mkfifo((hold + "/release").c_str(), 0600), 0);

    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TALVERO_TEST_HOLD=rename:OS2.INI",
                                    "TALVERO_TEST_HOLD_DIR=" + hold};
    for (const auto& [name, value] : Env()) env.push_back(name + "=" + value);
    const std::string errPath = Path("err");
    const pid_t pid = talvero_test::StartProgram({TALVERO_HOOKED_BINARY, "reload", Path("TOOLS.INI")}, env, errPath);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 1000 && !fs::exists(hold + "/held"); ++i) ::usleep(10000);
    ASSERT_TRUE(fs::exists(hold + "/held")) << "the save did not reach its rename";
    ::kill(pid, SIGTERM);
    const int release = ::open((hold + "/release").c_str(), O_WRONLY);
    if (release >= 0) ::close(release);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    bool reloaded = false;
    for (const auto& g : platform::profile::Groups(Parsed(Path("OS2.INI")))) reloaded = reloaded || g.title == "Tools";
    EXPECT_TRUE(reloaded) << "the reload was finished";
}

// As cron runs it: no terminal, no TERM, stdin from /dev/null, nothing in the
// environment but PATH and HOME.  With no profiles at the default location a
// command that needs them says so and makes nothing up: the starter desktop
// is the interactive program's, for its first start.
TEST_F(Commands, RunsWithoutATerminalAsCronDoes) {
    const std::map<std::string, std::string> env = {{"HOME", Path("home")}};
    const std::string user = Path("home/.config/talvero/OS2.INI");
    const std::string system = Path("home/.config/talvero/OS2SYS.INI");
    const std::vector<std::vector<std::string>> needing = {
        {"backup", Path("bk")}, {"groups"}, {"extract", "Games", "--to", Path("X.INI")},
        {"reload", Path("GROUPS.INI")}, {"--system", Path("OS2SYS.INI"), "groups", "--json"}};
    for (const auto& args : needing) {
        const CommandResult r = RunTalvero(args, env);
        EXPECT_EQ(r.status, 1) << args[0] << "\n" << r.out << r.err;
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(r.err, "talvero: There is no user profile at " + user +
                             "; name the real profiles with USER_INI and SYSTEM_INI, or with --user and --system\n")
            << args[0];
    }
    // Nor does the interactive program when it cannot take the terminal.
    const CommandResult start = RunTalvero({}, env);
    EXPECT_EQ(start.status, 1);
    EXPECT_EQ(start.err, "talvero: There is no user profile at " + user +
                             "; the starter desktop is made only by a start in a terminal (standard output is not a "
                             "terminal)\n");
    EXPECT_FALSE(fs::exists(Path("home/.config"))) << "nothing is created";
    EXPECT_FALSE(fs::exists(Path("bk/OS2SV.INI")));
    EXPECT_FALSE(fs::exists(Path("X.INI")));
    // The user profile alone is enough for what needs only it; the backup needs both.
    fs::create_directories(Path("home/.config/talvero"));
    WriteBytes(user, ReadBytes(Path("OS2.INI")));
    EXPECT_EQ(RunTalvero({"groups"}, env).status, 0);
    const CommandResult half = RunTalvero({"backup", Path("bk")}, env);
    EXPECT_EQ(half.status, 1);
    EXPECT_NE(half.err.find("There is no system profile at " + system), std::string::npos) << half.err;
    EXPECT_FALSE(fs::exists(system));
    WriteBytes(system, ReadBytes(Path("OS2SYS.INI")));
    const CommandResult backup = RunTalvero({"backup", Path("bk")}, env);
    EXPECT_EQ(backup.status, 0) << backup.err;
    EXPECT_NE(backup.out.find("backed up"), std::string::npos);
    EXPECT_TRUE(Parsed(Path("bk/OS2SV.INI")) == Parsed(user));
    const CommandResult groups = RunTalvero({"groups", "--json"}, env);
    EXPECT_EQ(groups.status, 0) << groups.err;
    EXPECT_EQ(groups.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(RunTalvero({"--help"}, env).status, 0);
}

// An input with no end: a line without a line feed is refused once it passes
// the longest line a key can take, with its place; a FIFO that goes on
// giving blank lines ends with the command at SIGTERM, SIGINT or SIGHUP, and
// nothing is written.
TEST_F(Commands, AnEndlessTextIsRefusedOrEndsWithTheCommand) {
    const CommandResult zero = RunTalvero({"load", "/dev/zero", Path("Z.INI")}, Env());
    EXPECT_EQ(zero.status, 1);
    EXPECT_NE(zero.err.find("/dev/zero:1:" + std::to_string(talvero::text::kMaxLineBytes + 1) + ": the line is longer"),
              std::string::npos)
        << zero.err;
    EXPECT_FALSE(fs::exists(Path("Z.INI")));

    const std::string fifo = Path("endless");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        int opened[2];
        ASSERT_EQ(::pipe(opened), 0);
        const pid_t writer = ::fork();
        if (writer == 0) {
            ::signal(SIGPIPE, SIG_IGN);
            const int fd = ::open(fifo.c_str(), O_WRONLY);  // once the program opens it to read
            if (::write(opened[1], "o", 1) != 1) ::_exit(1);
            const std::string head = "talvero profile text 1\n", blank(4096, '\n');
            if (::write(fd, head.data(), head.size()) < 0) ::_exit(1);
            while (::write(fd, blank.data(), blank.size()) > 0) {
            }
            ::_exit(0);
        }
        ASSERT_GT(writer, 0);
        const std::string err = Path("load.err");
        const pid_t loader = ::fork();
        if (loader == 0) {
            const int none = ::open("/dev/null", O_RDWR);
            const int to = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(none, 0);
            ::dup2(none, 1);
            ::dup2(to, 2);
            ::execl(TALVERO_BINARY, TALVERO_BINARY, "load", fifo.c_str(), Path("F.INI").c_str(), nullptr);
            ::_exit(127);
        }
        ASSERT_GT(loader, 0);
        // The program opens the FIFO once its handlers are set.
        ::close(opened[1]);
        char byte = 0;
        ASSERT_EQ(::read(opened[0], &byte, 1), 1);
        ::close(opened[0]);
        ::usleep(20000);  // well into its read
        ::kill(loader, sig);
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0; ended == 0 && waited < talvero_test::kPatienceMs; waited += 10) {
            ended = ::waitpid(loader, &status, WNOHANG);
            if (ended == 0) ::usleep(10000);
        }
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        if (ended != loader) {
            ::kill(loader, SIGKILL);
            ::waitpid(loader, nullptr, 0);
        }
        ASSERT_EQ(ended, loader) << "the load went on";
        ASSERT_TRUE(WIFEXITED(status)) << "it ended by the signal, not by itself";
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(ReadBytes(err).find("was not read to its end; nothing was written"), std::string::npos)
            << ReadBytes(err);
        EXPECT_FALSE(fs::exists(Path("F.INI")));
    }
}

// A backup into a directory where another user put links named as its
// targets: a link is not followed (nor replaced), the backup says which, and
// no file outside the directory is written or made.  As root the links are
// the user nobody's, in a sticky directory open to all, as in /tmp.
TEST_F(Commands, ABackupDoesNotFollowALinkAtItsTarget) {
    const std::string shared = Path("shared"), victim = Path("victim/VICTIM.INI");
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    WriteBytes(victim, "precious");
    for (const auto& [name, to] : {std::pair{"OS2SV.INI", "../victim/VICTIM.INI"},
                                   std::pair{"OS2SYSSV.INI", "../victim/NEW.INI"}}) {
        const std::string link = shared + "/" + name;
        ASSERT_EQ(::symlink(to, link.c_str()), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
        }
    }
    const CommandResult r = Run({"backup", shared});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("Cannot back up into " + shared + "/OS2SV.INI: it is a symbolic link"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(shared + "/OS2SYSSV.INI: it is a symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_FALSE(fs::exists(Path("victim/NEW.INI")));
    EXPECT_TRUE(fs::is_symlink(shared + "/OS2SV.INI"));
    EXPECT_TRUE(fs::is_symlink(shared + "/OS2SYSSV.INI"));
}

// A save's new file can be opened by its owner alone until it has the old
// file's mode: here the chmod fails, and so does the removal of the new file
// (strace injects both), so that it stays as it was made.
TEST_F(Commands, ASavesNewFileIsTheOwnersAloneFromTheStart) {
    if (std::system("strace -f -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot run here";
    ASSERT_EQ(::chmod(Path("OS2SYS.INI").c_str(), 0600), 0);
    const CommandResult r = RunTalvero({"strace", "-f", "-o", "/dev/null", "-e", "inject=fchmod:error=EPERM", "-e",
                                        "inject=unlink,unlinkat:error=EPERM", TALVERO_BINARY, "load", "--force",
                                        Path("good.txt"), Path("OS2SYS.INI")},
                                       Env(), "/dev/null", "/usr/bin/env");
    EXPECT_EQ(r.status, 1) << r.err;
    int left = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
        if (e.path().filename().string().rfind("OS2SYS.INI.tmp-", 0) != 0) continue;
        ++left;
        struct stat st {};
        ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << e.path() << " was open to others";
    }
    EXPECT_EQ(left, 1) << "the new file should have stayed";
}

}  // namespace
