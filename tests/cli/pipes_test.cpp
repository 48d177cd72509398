// The command line in a script's pipes: - for standard input wherever a
// command reads a profile, a usage error where it would write one; diff's
// statuses (0 the same, 1 different, 2 trouble); output that cannot be
// written, to a full disk, a pipe whose reader has gone or no standard output
// at all; and names from outside (not UTF-8, control characters, a
// right-to-left override) that reach neither JSON broken nor the terminal raw.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/cp850.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"
#include "platform/profile/starter.h"
#include "support/command.h"
#include "support/files.h"
#include "support/patience.h"
#include "support/profile_bytes.h"

namespace {

namespace fs = std::filesystem;
using platform::profile::Profile;
using talvero_test::CommandResult;
using talvero_test::ReadBytes;
using talvero_test::Serialised;
using talvero_test::WriteBytes;

// Latin-1 (a name as a mounted OS/2 volume gives it), a terminal's title and
// clear-screen sequence, and a right-to-left override.
const std::string kLatin1 = "t\xe9xt.INI";
const std::string kEscapes = "\x1b]0;FN\x07\x1b[2J.INI";
const std::string kOverride = "\xe2\x80\xae" "INI.exe";

// Whether text could steer a terminal: not UTF-8, or holding a control
// character other than a newline, a C1 control or a bidirectional control.
bool Steers(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t length = 1;
        if (!platform::DecodeUtf8(text, i, cp, length)) return true;
        if ((cp < 0x20 && cp != '\n') || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
            (cp >= 0x2066 && cp <= 0x2069))
            return true;
        i += length;
    }
    return false;
}

class Pipes : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/talvero-pipes-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        Profile user = platform::profile::StarterUserProfile();
        WriteBytes(Path("OS2.INI"), Serialised(user));
        const Profile system = platform::profile::StarterSystemProfile();
        WriteBytes(Path("OS2SYS.INI"), Serialised(system));
        WriteBytes(Path("SAME.INI"), Serialised(system));
        WriteBytes(Path("TEXT.INI"), "[Desktop]\nColour=blue\n");
        WriteBytes(Path("good.txt"), "talvero profile text 1\napplication \"A\"\n  \"k\" = \"v\"\n");
        WriteBytes(Path(kLatin1), Serialised(user));
        WriteBytes(Path(kOverride), "not a profile\n");
        Profile tools;
        bool changed = false;
        std::string error, block;
        const HPROGRAM group = platform::profile::CreateGroup(tools, "Tools", 0, changed, error);
        ASSERT_TRUE(platform::profile::BuildProgramDetails({2, "Editor", "C:\\E.EXE", "", "C:\\", ""}, block));
        ASSERT_NE(platform::profile::AddProgram(tools, block, group, changed, error), 0u) << error;
        WriteBytes(Path("TOOLS.INI"), Serialised(tools));
        fs::create_directory(Path("bk"));
        fs::create_directory(Path("tmp"));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::map<std::string, std::string> Env() const {
        return {{"HOME", dir_}, {"USER_INI", Path("OS2.INI")}, {"SYSTEM_INI", Path("OS2SYS.INI")}, {"TMPDIR", Path("tmp")}};
    }
    // {dir} in an argument stands for the fixture directory; input names a
    // fixture file for standard input, output a file or a closed stream for
    // standard output.
    CommandResult Run(std::vector<std::string> args, const std::string& input = "",
                      const std::string& output = "") {
        for (std::string& a : args) {
            for (std::size_t at = a.find("{dir}"); at != std::string::npos; at = a.find("{dir}")) a.replace(at, 5, dir_);
        }
        return talvero_test::RunTalvero(args, Env(), input.empty() ? "/dev/null" : Path(input), "", output);
    }
    static std::string Line(const std::vector<std::string>& args) {
        std::string line = "talvero";
        for (const std::string& a : args) line += " " + a;
        return line;
    }

    std::string dir_;
};

// One command line: what it is given on standard input, its status, a part
// of its standard output and of its standard error ("": it stays empty).
struct Row {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err;
};

TEST_F(Pipes, StandardInputAndDiffStatuses) {
    const std::vector<Row> rows = {
        // - reads standard input wherever a profile or a text is read.
        {{"dump", "-"}, "OS2SYS.INI", 0, "talvero profile text 1\napplication \"PM_SPOOLER\"\n", ""},
        {{"check", "-"}, "OS2.INI", 0, "standard input: a valid profile (", ""},
        {{"check", "{dir}/OS2.INI", "-"}, "TEXT.INI", 1, "standard input is not a profile: it is a text file", ""},
        {{"check", "--json", "-"}, "OS2.INI", 0, "\"file\": \"-\"", ""},
        {{"groups", "-"}, "OS2.INI", 0, "Main Group\n  OS/2 Full Screen\n", ""},
        {{"groups", "--json", "-"}, "OS2.INI", 0, "\"title\": \"Main Group\"", ""},
        {{"diff", "-", "{dir}/SAME.INI"}, "OS2SYS.INI", 0, "", ""},
        {{"diff", "{dir}/OS2.INI", "-"}, "OS2SYS.INI", 1, "--- " + Path("OS2.INI") + "\n+++ standard input\n", ""},
        {{"reload", "-"}, "TOOLS.INI", 0, "reloaded group \"Tools\" with 1 program into the user profile", ""},
        {{"load", "-", "{dir}/L.INI"}, "good.txt", 0, "", ""},
        {{"list", "-"}, "OS2SYS.INI", 0, "\"PM_SPOOLER\"  3 keys", ""},
        {{"get", "-", "PM_Colors", "Background"}, "OS2.INI", 0, "204 204 204", ""},
        {{"get", "-", "PM_Nothing", "Background"}, "OS2.INI", 1, "", "standard input has no application \"PM_Nothing\""},
        {{"find", "Background", "-"}, "OS2.INI", 0, "standard input: \"PM_Colors\" key \"Background\"", ""},
        {{"copy", "-", "{dir}/C.INI", "PM_Colors"}, "OS2.INI", 0, "from standard input into " + Path("C.INI"), ""},
        {{"find", "x", "-", "-"}, "OS2.INI", 2, "", "- can stand for standard input once"},
        {{"set", "-", "A", "k", "v"}, "", 2, "", "set cannot write a profile to -"},
        {{"dump", "-"}, "TEXT.INI", 1, "", "talvero: standard input is not a profile: it is a text file"},
        {{"dump", "-"}, "", 1, "", "talvero: standard input is not a profile"},
        // Standard input is read once.
        {{"diff", "-", "-"}, "OS2.INI", 2, "", "- can stand for standard input once"},
        {{"check", "-", "-"}, "OS2.INI", 2, "", "- can stand for standard input once"},
        // Where a profile is written, - is a usage error, and no file called - is made.
        {{"extract", "Games", "--to", "-"}, "", 2, "", "extract cannot write a profile to -"},
        {{"load", "{dir}/good.txt", "-"}, "", 2, "", "load cannot write a profile to -"},
        {{"backup", "-"}, "", 2, "", "backup cannot write its profiles to -"},
        // diff: 0 the same, 1 different, 2 trouble.
        {{"diff", "{dir}/OS2SYS.INI", "{dir}/SAME.INI"}, "", 0, "", ""},
        {{"diff", "{dir}/OS2.INI", "{dir}/OS2SYS.INI"}, "", 1, "-application \"PM_Colors\"\n", ""},
        {{"diff", "{dir}/OS2.INI", "{dir}/NONE.INI"}, "", 2, "", "NONE.INI does not exist"},
        {{"diff", "{dir}/NONE.INI", "{dir}/OS2.INI"}, "", 2, "", "NONE.INI does not exist"},
        {{"diff", "{dir}/OS2.INI", "{dir}/TEXT.INI"}, "", 2, "", "TEXT.INI is not a profile"},
        {{"diff", "{dir}/OS2.INI", "{dir}/bk"}, "", 2, "", "bk"},
        {{"diff", "{dir}/OS2.INI"}, "", 2, "", "B is required"},
    };
    for (const Row& row : rows) {
        const CommandResult r = Run(row.args, row.input);
        EXPECT_EQ(r.status, row.status) << Line(row.args) << " < " << row.input << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(row.out), std::string::npos) << Line(row.args) << "\nstdout: " << r.out;
        if (row.err.empty())
            EXPECT_EQ(r.err, "") << Line(row.args);
        else
            EXPECT_NE(r.err.find(row.err), std::string::npos) << Line(row.args) << "\nstderr: " << r.err;
    }
    EXPECT_FALSE(fs::exists("-")) << "no file called - in the working directory";
    EXPECT_FALSE(fs::exists(Path("-")));
    EXPECT_TRUE(fs::exists(Path("L.INI")));
    // Standard input is kept aside (in TMPDIR) only while the command runs.
    EXPECT_TRUE(fs::is_empty(Path("tmp")));
}

// Standard input is kept only while it can still be a profile: input that
// does not start as one, or goes on past the size its header gives, is
// refused as soon as that shows, and Ctrl+C, SIGTERM and SIGHUP end the wait
// for more; whatever was kept is removed.  The program runs under a limit on
// the size of a file, so that input kept without end fails on that limit
// instead of filling the disk.
TEST_F(Pipes, StandardInputThatCannotBeAProfileIsNotKept) {
    const auto header = [](std::uint32_t size) {
        std::string h(platform::profile::kHeaderSize, '\0');
        h.replace(0, 4, "\xff\xff\xff\xff");
        for (int i = 0; i < 4; ++i) h[8 + i] = static_cast<char>(size >> (8 * i));
        return h;
    };
    std::string yes;
    for (int i = 0; i < 32768; ++i) yes += "y\n";
    struct Case {
        const char* what;
        std::string head;    // written first
        std::string repeat;  // then written again and again ("": the writer waits)
        int signal;          // sent once the program keeps its input (0: none)
        std::string err;
    };
    const std::vector<Case> cases = {
        {"zeros", "", std::string(65536, '\0'), 0,
         "standard input is not a profile: it does not start with the profile signature"},
        {"yes", "", yes, 0, "standard input is not a profile: it is a text file"},
        {"past its size", header(4096), std::string(65536, '\0'), 0,
         "standard input is not a profile: it goes on past the 4096 bytes its header gives as its size"},
        {"SIGTERM", header(0xFFFFFFFFu), "", SIGTERM, "standard input was not read to its end"},
        {"SIGINT", header(0xFFFFFFFFu), "", SIGINT, "standard input was not read to its end"},
        {"SIGHUP", header(0xFFFFFFFFu), "", SIGHUP, "standard input was not read to its end"},
    };
    const std::string fifo = Path("input"), err = Path("dump.err");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : Env()) env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t writer = ::fork();
        if (writer == 0) {
            ::signal(SIGPIPE, SIG_IGN);
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            if (::write(fd, c.head.data(), c.head.size()) < 0) ::_exit(1);
            if (c.repeat.empty()) ::pause();
            while (::write(fd, c.repeat.data(), c.repeat.size()) > 0) {
            }
            ::_exit(0);
        }
        ASSERT_GT(writer, 0);
        const pid_t dump = ::fork();
        if (dump == 0) {
            const rlimit limit{64u << 20, 64u << 20};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const int in = ::open(fifo.c_str(), O_RDONLY), none = ::open("/dev/null", O_RDWR);
            const int to = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0);
            ::dup2(none, 1);
            ::dup2(to, 2);
            char* argv[] = {const_cast<char*>(TALVERO_BINARY), const_cast<char*>("dump"), const_cast<char*>("-"),
                            nullptr};
            ::execve(TALVERO_BINARY, argv, envp.data());
            ::_exit(127);
        }
        ASSERT_GT(dump, 0);
        int status = 0;
        pid_t ended = 0;
        bool signalled = c.signal == 0;
        for (int waited = 0; ended == 0 && waited < talvero_test::kPatienceMs; waited += 10) {
            // The signal goes once the input is being kept, so the program's
            // handlers are set.
            if (!signalled && !fs::is_empty(Path("tmp"))) {
                ::usleep(20000);
                ::kill(dump, c.signal);
                signalled = true;
            }
            ended = ::waitpid(dump, &status, WNOHANG);
            if (ended == 0) ::usleep(10000);
        }
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        if (ended != dump) {
            ::kill(dump, SIGKILL);
            ::waitpid(dump, nullptr, 0);
        }
        ASSERT_EQ(ended, dump) << "the read went on";
        ASSERT_TRUE(WIFEXITED(status)) << "it ended by a signal, not by itself";
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(ReadBytes(err).find(c.err), std::string::npos) << ReadBytes(err);
        EXPECT_TRUE(fs::is_empty(Path("tmp"))) << "the kept input is removed";
    }
}

// A file that diff reads in place (a megabyte or more) and that another
// program cuts short or writes into before diff is done with it: what diff
// compared is not the file, which is trouble (2), not "different" (1) or
// "the same" (0); and it says so.
TEST_F(Pipes, ADiffOfAFileChangedWhileItIsReadIsTrouble) {
    Profile big;
    for (int k = 0; k < 6000; ++k) big.Write("Padding", "Key" + std::to_string(k), std::string(250, 'p'));
    const std::string bytes = Serialised(big);
    ASSERT_GT(bytes.size(), 1u << 20);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : Env()) env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string err = Path("diff.err"), file = Path("BIG.INI");
    for (const talvero_test::OutsideChange& change : talvero_test::kOutsideChanges) {
        SCOPED_TRACE(change.what);
        WriteBytes(file, bytes);
        int input[2];
        ASSERT_EQ(::pipe(input), 0);
        const pid_t diff = ::fork();
        if (diff == 0) {
            const int none = ::open("/dev/null", O_RDWR), to = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(input[0], 0);
            ::dup2(none, 1);
            ::dup2(to, 2);
            ::close(input[1]);
            char* argv[] = {const_cast<char*>(TALVERO_BINARY), const_cast<char*>("diff"),
                            const_cast<char*>(file.c_str()), const_cast<char*>("-"), nullptr};
            ::execve(TALVERO_BINARY, argv, envp.data());
            ::_exit(127);
        }
        ASSERT_GT(diff, 0);
        ::close(input[0]);
        // A is read (in place) before diff reads B from its standard input,
        // which it keeps in a file of its own: once that file is there, A is
        // changed, and then the rest of B comes.
        const auto sigpipe = ::signal(SIGPIPE, SIG_IGN);  // should diff have ended
        constexpr std::size_t kFirst = 4096;
        EXPECT_EQ(::write(input[1], bytes.data(), kFirst), static_cast<ssize_t>(kFirst));
        bool kept = false;
        for (int waited = 0; !kept && waited < talvero_test::kPatienceMs; waited += 10) {
            kept = !fs::is_empty(Path("tmp"));
            if (!kept) ::usleep(10000);
        }
        EXPECT_TRUE(kept);
        EXPECT_TRUE(change.make(file));
        EXPECT_EQ(::write(input[1], bytes.data() + kFirst, bytes.size() - kFirst),
                  static_cast<ssize_t>(bytes.size() - kFirst));
        ::close(input[1]);
        ::signal(SIGPIPE, sigpipe);
        int status = 0;
        ASSERT_EQ(::waitpid(diff, &status, 0), diff);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_NE(ReadBytes(err).find("talvero: Another program changed or cut short a profile file while Talvero read it"),
                  std::string::npos)
            << ReadBytes(err);
    }
}

// Every command whose output cannot be written ends with 1 (diff with 2,
// its trouble) and says why, to a full disk, into a pipe whose reader has
// gone and with no standard output at all; what it was to do is done.
TEST_F(Pipes, OutputThatCannotBeWritten) {
    const std::vector<std::pair<std::vector<std::string>, int>> lines = {
        {{"--help"}, 1},
        {{"--version"}, 1},
        {{"help", "dump"}, 1},
        {{"groups"}, 1},
        {{"groups", "--json"}, 1},
        {{"extract", "Games", "--to", "{dir}/G.INI"}, 1},
        {{"extract", "Games", "--to", "{dir}/G.INI", "--json"}, 1},
        {{"reload", "{dir}/TOOLS.INI"}, 1},
        {{"reload", "{dir}/TOOLS.INI", "--json"}, 1},
        {{"backup", "{dir}/bk"}, 1},
        {{"backup", "{dir}/bk", "--json"}, 1},
        {{"check", "{dir}/OS2.INI"}, 1},
        {{"check", "--json", "{dir}/OS2.INI"}, 1},
        {{"dump", "{dir}/OS2.INI"}, 1},
        {{"load", "{dir}/good.txt", "{dir}/L.INI", "--force", "--json"}, 1},
        {{"load", "{dir}/good.txt", "{dir}/OS2SYS.INI", "--merge", "--dry-run"}, 1},
        {{"diff", "{dir}/OS2.INI", "{dir}/OS2SYS.INI"}, 2},
        {{"diff", "{dir}/OS2.INI", "{dir}/OS2SYS.INI", "--json"}, 2},
        {{"verify", "{dir}/bk"}, 2},
        {{"verify", "{dir}/bk", "--json"}, 2},
        {{"restore", "{dir}/bk"}, 1},
        {{"restore", "{dir}/bk", "--json"}, 1},
        {{"list", "{dir}/OS2SYS.INI"}, 1},
        {{"list", "{dir}/OS2SYS.INI", "--json"}, 1},
        {{"get", "{dir}/OS2.INI", "PM_Colors", "Background"}, 1},
        {{"get", "{dir}/OS2.INI", "PM_Colors", "Background", "--json"}, 1},
        {{"find", "Background", "{dir}/OS2.INI"}, 1},
        {{"find", "Background", "{dir}/OS2.INI", "--json"}, 1},
        {{"set", "{dir}/S.INI", "A", "k", "v"}, 1},
        {{"set", "{dir}/S.INI", "A", "k", "v", "--json"}, 1},
        {{"delete", "{dir}/S.INI", "A", "k"}, 1},
        {{"copy", "{dir}/OS2.INI", "{dir}/C.INI", "PM_Colors"}, 1},
        {{"remove", "Tools", "--in", "{dir}/TOOLS.INI", "--dry-run"}, 1},
    };
    struct Output {
        std::string name, output, reason;
    };
    std::vector<Output> outputs = {{"a pipe without a reader", talvero_test::kClosedPipe, "Broken pipe"},
                                   {"no standard output", talvero_test::kClosedOutput, "Bad file descriptor"}};
    if (::access("/dev/full", W_OK) == 0) outputs.push_back({"a full disk", "/dev/full", "No space left on device"});
    for (const Output& o : outputs) {
        fs::remove(Path("G.INI"));
        for (const auto& [args, status] : lines) {
            const CommandResult r = Run(args, "", o.output);
            EXPECT_EQ(r.status, status) << Line(args) << " to " << o.name << "\n" << r.err;
            EXPECT_EQ(r.err, "talvero: cannot write the output: " + o.reason + "\n") << Line(args) << " to " << o.name;
        }
        EXPECT_TRUE(fs::exists(Path("G.INI"))) << "extract wrote its target, to " << o.name;
        EXPECT_EQ(ReadBytes(Path("OS2.INI")).substr(0, 4), "\xff\xff\xff\xff") << o.name;
    }
}

// --json gives every command's result in one shape: an array, an object for
// each thing done or found, the exit status as without it.
TEST_F(Pipes, EveryResultAsJson) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::size_t size;        // the array's length
        nlohmann::json first;    // fields of its first element
    } rows[] = {
        {{"groups", "--json"}, 0, 3, {{"title", "Main Group"}}},
        {{"check", "--json", "{dir}/OS2.INI", "{dir}/TEXT.INI"}, 1, 2, {{"file", Path("OS2.INI")}, {"valid", true}}},
        {{"extract", "Games", "--to", "{dir}/G.INI", "--json"}, 0, 1,
         {{"group", "Games"}, {"damaged", 0}, {"from", Path("OS2.INI")}, {"to", Path("G.INI")}}},
        {{"reload", "{dir}/TOOLS.INI", "--json"}, 0, 1,
         {{"group", "Tools"}, {"programs", {"Editor"}}, {"from", Path("TOOLS.INI")}, {"to", Path("OS2.INI")}}},
        {{"backup", "{dir}/bk", "--json"}, 0, 2,
         {{"profile", "user"}, {"from", Path("OS2.INI")}, {"to", Path("bk") + "/OS2SV.INI"}}},
        {{"restore", "{dir}/bk", "--json"}, 0, 2,
         {{"profile", "user"}, {"from", Path("bk") + "/OS2SV.INI"}, {"to", Path("OS2.INI")}}},
        {{"diff", "{dir}/OS2SYS.INI", "{dir}/SAME.INI", "--json"}, 0, 0, {}},
        {{"diff", "{dir}/G.INI", "{dir}/OS2SYS.INI", "--json"}, 1, 0, {{"change", "removed"}}},
        {{"load", "{dir}/good.txt", "{dir}/J.INI", "--json"}, 0, 1,
         {{"file", Path("J.INI")}, {"applications", 1}, {"keys", 1}, {"replaced", false}}},
        {{"load", "{dir}/good.txt", "{dir}/J.INI", "--merge", "--json"}, 0, 1,
         {{"file", Path("J.INI")}, {"keys_added", 0}, {"keys_replaced", 0}}},
        {{"load", "{dir}/good.txt", "{dir}/SAME.INI", "--merge", "--dry-run", "--json"}, 0, 0,
         {{"change", "added"}, {"application", "A"}}},
        {{"get", "{dir}/OS2.INI", "PM_Colors", "Background", "--json"}, 0, 1,
         {{"application", "PM_Colors"}, {"key", "Background"}, {"text", "204 204 204"}}},
        {{"list", "{dir}/OS2SYS.INI", "--json"}, 0, 0, {{"application", "PM_SPOOLER"}}},
        {{"find", "Background", "{dir}/OS2.INI", "--json"}, 0, 0, {{"application", "PM_Colors"}}},
        // The commands that change a profile give the changes made, as diff --json.
        {{"set", "{dir}/K.INI", "A", "k", "v", "--json"}, 0, 2, {{"change", "added"}, {"application", "A"}}},
        {{"set", "{dir}/K.INI", "A", "k", "w", "--json"}, 0, 1,
         {{"change", "changed"}, {"application", "A"}, {"key", "k"}, {"a", "\"v\""}, {"b", "\"w\""}}},
        {{"set", "{dir}/K.INI", "A", "k", "w", "--json"}, 0, 0, {}},
        {{"delete", "{dir}/K.INI", "A", "k", "--json", "--dry-run"}, 0, 0, {{"change", "removed"}}},
        {{"copy", "{dir}/OS2.INI", "{dir}/K.INI", "PM_Colors", "--json"}, 0, 0,
         {{"change", "added"}, {"application", "PM_Colors"}}},
        {{"remove", "Tools", "--in", "{dir}/TOOLS.INI", "--json"}, 0, 0, {{"change", "removed"}}},
    };
    for (const auto& row : rows) {
        const CommandResult r = Run(row.args);
        ASSERT_EQ(r.status, row.status) << Line(row.args) << "\n" << r.out << r.err;
        const nlohmann::json list = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_TRUE(list.is_array()) << Line(row.args) << "\n" << r.out;
        if (row.size > 0) {
            EXPECT_EQ(list.size(), row.size) << Line(row.args) << "\n" << r.out;
        }
        if (row.first.empty()) {
            EXPECT_EQ(row.size == 0 && row.status == 0, list.empty()) << Line(row.args) << "\n" << r.out;
            continue;
        }
        ASSERT_FALSE(list.empty()) << Line(row.args);
        for (const auto& [field, value] : row.first.items())
            EXPECT_EQ(list[0][field], value) << Line(row.args) << ": " << field << "\n" << r.out;
    }
    // A diff's elements, in the order of its lines.
    const CommandResult diff = Run({"diff", "{dir}/OS2SYS.INI", "{dir}/J.INI", "--json"});
    const nlohmann::json changes = nlohmann::json::parse(diff.out, nullptr, false);
    ASSERT_TRUE(changes.is_array()) << diff.out;
    EXPECT_EQ(changes.back(), nlohmann::json({{"change", "added"}, {"application", "A"}, {"key", "k"}, {"b", "\"v\""}}));
    EXPECT_EQ(changes[0], nlohmann::json({{"change", "removed"}, {"application", "PM_SPOOLER"}}));
    EXPECT_EQ(changes[1]["application"], "PM_SPOOLER");
    EXPECT_TRUE(changes[1].contains("key") && changes[1].contains("a") && !changes[1].contains("b")) << changes[1];
}

// A name that is not UTF-8 is shown with a stand-in and escaped in JSON; a
// name's control characters and bidirectional marks never reach the
// terminal raw, on standard output or standard error.
TEST_F(Pipes, NamesFromOutside) {
    const std::string shownLatin1 = "t\xef\xbf\xbdxt.INI";
    const std::vector<Row> rows = {
        {{"check", "{dir}/" + kLatin1}, "", 0, shownLatin1 + ": a valid profile", ""},
        {{"check", "{dir}/" + kEscapes}, "", 1, "", ""},
        {{"dump", "{dir}/" + kEscapes}, "", 1, "", "does not exist"},
        {{"dump", "{dir}/" + kLatin1 + "/x"}, "", 1, "", "xt.INI/x: Not a directory"},
        {{"check", "{dir}/" + kOverride}, "", 1, "INI.exe is not a profile", ""},
        {{"load", "{dir}/good.txt", "{dir}/" + kOverride, "--force"}, "", 1, "", "INI.exe is not a profile"},
        {{"diff", "{dir}/" + kLatin1, "{dir}/OS2SYS.INI"}, "", 1, "--- " + dir_ + "/" + shownLatin1, ""},
        {{"extract", "Games", "--to", "{dir}/" + kEscapes + "/G.INI"}, "", 1, "", "G.INI: No such file or directory"},
        {{"reload", "{dir}/" + kEscapes}, "", 1, "", "does not exist"},
        {{"backup", "{dir}/" + kEscapes}, "", 1, "", "No such file or directory"},
        {{"groups", "{dir}/" + kOverride}, "", 1, "", "is not a profile"},
    };
    for (const Row& row : rows) {
        const CommandResult r = Run(row.args, row.input);
        const std::string line = Line(row.args);
        EXPECT_EQ(r.status, row.status) << line << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(row.out), std::string::npos) << line << "\nstdout: " << r.out;
        EXPECT_NE(r.err.find(row.err), std::string::npos) << line << "\nstderr: " << r.err;
        EXPECT_FALSE(Steers(r.out)) << line << "\nstdout: " << r.out;
        EXPECT_FALSE(Steers(r.err)) << line << "\nstderr: " << r.err;
    }

    // JSON: the good file's result is there too, and every name comes back whole.
    const CommandResult r =
        Run({"check", "--json", "{dir}/" + kLatin1, "{dir}/" + kEscapes, "{dir}/" + kOverride, "{dir}/OS2.INI"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_FALSE(Steers(r.out)) << r.out;
    const nlohmann::json results = nlohmann::json::parse(r.out);
    ASSERT_EQ(results.size(), 4u) << r.out;
    EXPECT_EQ(results[0]["file"], dir_ + "/" + shownLatin1);
    std::string hex;
    for (const char c : Path(kLatin1)) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hex += digits;
    }
    EXPECT_EQ(results[0]["file_hex"], hex);
    EXPECT_EQ(results[0]["valid"], true);
    EXPECT_EQ(results[1]["file"], Path(kEscapes)) << "UTF-8 names are given as they are";
    EXPECT_FALSE(results[1].contains("file_hex"));
    EXPECT_EQ(results[1]["valid"], false);
    EXPECT_EQ(results[2]["file"], Path(kOverride));
    EXPECT_EQ(results[3]["valid"], true);
}

}  // namespace
