// talvero backup, restore and verify as a user meets them: the real program
// on profile files in a directory of the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/profile/profile_format.h"
#include "platform/profile/starter.h"
#include "support/command.h"
#include "support/files.h"
#include "support/saved_bytes.h"

namespace {

namespace fs = std::filesystem;
using platform::profile::Profile;
using talvero_test::CommandResult;
using talvero_test::ReadBytes;
using talvero_test::RunTalvero;
using talvero_test::WriteBytes;

// A profile's file as a save writes it.
std::string Bytes(const Profile& p) { return talvero_test::SavedBytes(p); }

class Restore : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/talvero-restore-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        WriteBytes(Path("OS2.INI"), Bytes(platform::profile::StarterUserProfile()));
        WriteBytes(Path("OS2SYS.INI"), Bytes(platform::profile::StarterSystemProfile()));
        fs::create_directory(Path("bk"));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    CommandResult Run(const std::vector<std::string>& args, const std::string& fail = "") const {
        std::map<std::string, std::string> env = {
            {"HOME", dir_}, {"USER_INI", Path("OS2.INI")}, {"SYSTEM_INI", Path("OS2SYS.INI")}};
        if (fail.empty()) return RunTalvero(args, env);
        env["TALVERO_TEST_FAIL"] = fail;
        return RunTalvero(args, env, "/dev/null", TALVERO_HOOKED_BINARY);
    }
    // Both profiles' bytes.
    std::string Profiles() const { return ReadBytes(Path("OS2.INI")) + "|" + ReadBytes(Path("OS2SYS.INI")); }

    std::string dir_;
};

// Another desktop: its group 7 holds "Backup Files", which this one lacks.
Profile OtherDesktop() {
    Profile p;
    p.Write("PM_Group:7", "Backup Files", std::string("other\0", 6));
    p.Write("Other only", "key", "value");
    p.AddApp("Keyless");
    return p;
}

// The user profile: the starter desktop, and for a large one 1.5 MB more,
// past the size from which a command reads its files in place.
class RestoreOfSize : public Restore, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Restore::SetUp();
        WriteBytes(Path("OS2.INI"), Bytes(User()));
    }
    Profile User() const {
        Profile p = platform::profile::StarterUserProfile();
        for (int k = 0; GetParam() && k < 6000; ++k) p.Write("Padding", "Key" + std::to_string(k), std::string(250, 'p'));
        return p;
    }
};

INSTANTIATE_TEST_SUITE_P(SmallAndLarge, RestoreOfSize, ::testing::Bool());

// A backup over an earlier backup of another desktop is the profiles, byte
// for byte; a restore from it, then a verify, finds them equal; the restore
// undone gives back the profiles of before, byte for byte.
TEST_P(RestoreOfSize, BackupRestoreVerifyAndUndo) {
    WriteBytes(Path("bk/OS2SV.INI"), Bytes(OtherDesktop()));
    WriteBytes(Path("bk/OS2SYSSV.INI"), Bytes(OtherDesktop()));
    const CommandResult backup = Run({"backup", Path("bk")});
    ASSERT_EQ(backup.status, 0) << backup.err;
    EXPECT_NE(backup.out.find("; replaced the earlier OS2SV.INI and OS2SYSSV.INI\n"), std::string::npos)
        << backup.out;
    EXPECT_EQ(ReadBytes(Path("bk/OS2SV.INI")), ReadBytes(Path("OS2.INI")));
    EXPECT_EQ(ReadBytes(Path("bk/OS2SYSSV.INI")), ReadBytes(Path("OS2SYS.INI")));
    EXPECT_EQ(Run({"diff", Path("OS2.INI"), Path("bk/OS2SV.INI")}).status, 0);
    const CommandResult equal = Run({"verify", Path("bk")});
    EXPECT_EQ(equal.status, 0) << equal.err;
    EXPECT_EQ(equal.out, Path("bk/OS2SV.INI") + ": equal to the user profile\n" + Path("bk/OS2SYSSV.INI") +
                             ": equal to the system profile\n");

    // The desktop changes: the backup differs, by one application and one key.
    Profile changed = User();
    changed.Write("New program", "k", "v");
    WriteBytes(Path("OS2.INI"), Bytes(changed));
    const std::string before = Profiles();
    const CommandResult differs = Run({"verify", "--diff", Path("bk")});
    EXPECT_EQ(differs.status, 1);
    EXPECT_NE(differs.out.find("bk/OS2SV.INI: 1 application and 1 key differ from the user profile\n"),
              std::string::npos)
        << differs.out;
    EXPECT_NE(differs.out.find("-application \"New program\"\n"), std::string::npos) << differs.out;
    const CommandResult json = Run({"verify", "--json", Path("bk")});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find("\"applications\": 1,\n    \"equal\": false,"), std::string::npos) << json.out;

    const CommandResult restore = Run({"restore", Path("bk")});
    ASSERT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.err, "");
    EXPECT_NE(restore.out.find("kept as " + Path("OS2.INI.before-restore") + " and " +
                               Path("OS2SYS.INI.before-restore")),
              std::string::npos)
        << restore.out;
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), ReadBytes(Path("bk/OS2SV.INI")));
    EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), ReadBytes(Path("bk/OS2SYSSV.INI")));
    EXPECT_EQ(ReadBytes(Path("OS2.INI.before-restore")), Bytes(changed));
    EXPECT_EQ(Run({"verify", Path("bk")}).status, 0);

    const CommandResult undo = Run({"restore", "--undo"});
    ASSERT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(Profiles(), before);
    // Undone twice: the restore again.
    ASSERT_EQ(Run({"restore", "--undo"}).status, 0);
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), ReadBytes(Path("bk/OS2SV.INI")));
}

// What a restore refuses, before anything is written: the profiles stay as
// they were and nothing is kept beside them.
TEST_F(Restore, RefusalsWriteNothing) {
    fs::create_directory(Path("half"));
    WriteBytes(Path("half/OS2SV.INI"), Bytes(OtherDesktop()));
    fs::create_directory(Path("text"));
    WriteBytes(Path("text/OS2SV.INI"), Bytes(OtherDesktop()));
    WriteBytes(Path("text/OS2SYSSV.INI"), "[Desktop]\nShell=PMSHELL.EXE\n");
    fs::create_directory(Path("link"));
    WriteBytes(Path("link/OS2SV.INI"), Bytes(OtherDesktop()));
    fs::create_symlink(Path("OS2.INI"), Path("link/OS2SYSSV.INI"));
    fs::create_directory(Path("hard"));
    fs::create_hard_link(Path("OS2SYS.INI"), Path("hard/OS2SV.INI"));
    WriteBytes(Path("hard/OS2SYSSV.INI"), Bytes(OtherDesktop()));
    const std::string itself = " profile itself; a restore cannot come from the profiles it replaces";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"restore", Path("none")}, Path("none") + "/OS2SV.INI does not exist; a restore needs both"},
        {{"restore", Path("half")}, Path("half") + "/OS2SYSSV.INI does not exist"},
        {{"restore", Path("text")}, "text/OS2SYSSV.INI is not a profile: it is a text file"},
        {{"restore", Path("link")}, Path("link") + "/OS2SYSSV.INI is the user" + itself},
        {{"restore", Path("hard")}, Path("hard") + "/OS2SV.INI is the system" + itself},
        {{"--user", Path("bk/OS2SV.INI"), "restore", Path("bk")}, Path("bk") + "/OS2SV.INI is the user" + itself},
        {{"restore", "--undo"}, "there is no earlier user profile kept at " + Path("OS2.INI.before-restore")},
    };
    WriteBytes(Path("bk/OS2SV.INI"), Bytes(platform::profile::StarterUserProfile()));
    WriteBytes(Path("bk/OS2SYSSV.INI"), Bytes(OtherDesktop()));
    const std::string before = Profiles();
    for (const auto& c : cases) {
        const CommandResult r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.args.back() << "\n" << r.out << r.err;
        EXPECT_EQ(r.out, "") << c.args.back();
        EXPECT_EQ(r.err.rfind("talvero: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(Profiles(), before) << c.args.back();
        EXPECT_FALSE(fs::exists(Path("OS2.INI.before-restore"))) << c.args.back();
        EXPECT_FALSE(fs::exists(Path("OS2SYS.INI.before-restore"))) << c.args.back();
    }
    EXPECT_TRUE(fs::is_symlink(Path("link/OS2SYSSV.INI")));
    EXPECT_EQ(Run({"restore"}).status, 2);
    EXPECT_EQ(Run({"restore", Path("bk"), "--undo"}).status, 2);
}

// Profiles that a restore would replace twice, or one's kept file being
// the other profile: refused, and both files stay as they were.
TEST_F(Restore, AProfileReplacedTwiceIsRefused) {
    WriteBytes(Path("bk/OS2SV.INI"), Bytes(OtherDesktop()));
    WriteBytes(Path("bk/OS2SYSSV.INI"), Bytes(platform::profile::StarterUserProfile()));
    fs::copy_file(Path("OS2SYS.INI"), Path("OS2.INI.before-restore"));
    const std::string user = ReadBytes(Path("OS2.INI")), sys = ReadBytes(Path("OS2SYS.INI"));
    const struct {
        std::vector<std::string> options;
        std::string err;
    } cases[] = {
        {{"--system", Path("OS2.INI")},
         "the user and the system profile are one file, " + Path("OS2.INI") + ", which a restore would replace twice"},
        {{"--system", Path("OS2.INI.before-restore")},
         "the user profile would be kept as " + Path("OS2.INI.before-restore") + ", which is the system profile itself"},
    };
    const std::vector<std::string> restores[] = {
        {"restore", Path("bk")}, {"restore", Path("bk"), "--dry-run"}, {"restore", "--undo"}};
    for (const auto& c : cases) {
        for (const auto& restore : restores) {
            std::vector<std::string> args = c.options;
            args.insert(args.end(), restore.begin(), restore.end());
            const CommandResult r = Run(args);
            EXPECT_EQ(r.status, 1) << c.options.back() << " " << restore.back();
            EXPECT_EQ(r.out, "") << c.options.back() << " " << restore.back();
            EXPECT_NE(r.err.find(c.err + "; nothing was written"), std::string::npos) << restore.back() << "\n" << r.err;
            EXPECT_EQ(ReadBytes(Path("OS2.INI")), user);
            EXPECT_EQ(ReadBytes(Path("OS2.INI.before-restore")), sys);
            EXPECT_FALSE(fs::exists(Path("OS2.INI.before-restore.before-restore")));
        }
    }
}

// A profile damaged within (its header whole) is what a restore is for: it
// is replaced by the backup and kept as it was, byte for byte.  A file that
// is no profile at all is still refused, and so is a restore that could
// only keep the damaged profile by reading it (a file system that cannot
// give the old file a second name).
TEST_F(Restore, AProfileDamagedWithinIsRestoredAndKeptAsItWas) {
    WriteBytes(Path("bk/OS2SV.INI"), Bytes(OtherDesktop()));
    Profile one;
    one.Write("Only", "key", "value");
    WriteBytes(Path("bk/OS2SYSSV.INI"), Bytes(one));
    std::string damaged = Bytes(platform::profile::StarterUserProfile());
    damaged[20 + 14] ^= 0x40;  // the first application name's second length
    const std::string sys = ReadBytes(Path("OS2SYS.INI"));

    WriteBytes(Path("OS2.INI"), damaged);
    CommandResult r = Run({"restore", Path("bk")}, "rename:28:/OS2.INI");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not keep the user profile as " + Path("OS2.INI.before-restore") +
                         " (the two lengths of an application name disagree), so it was not restored"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), damaged);
    EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), sys);
    EXPECT_FALSE(fs::exists(Path("OS2.INI.before-restore")));  // no empty profile in its name

    r = Run({"restore", Path("bk")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("the system profile (1 application, 1 key) from"), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), ReadBytes(Path("bk/OS2SV.INI")));
    EXPECT_EQ(ReadBytes(Path("OS2.INI.before-restore")), damaged);
    EXPECT_EQ(Run({"verify", Path("bk")}).status, 0);
    // The damaged profile is no backup to restore from.
    const std::string restored = Profiles();
    r = Run({"restore", "--undo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(Path("OS2.INI.before-restore") + " is not a profile"), std::string::npos) << r.err;
    EXPECT_EQ(Profiles(), restored);

    // A profile cut short or left empty (a crash, a full disk) too.
    const std::string whole = Bytes(platform::profile::StarterUserProfile());
    for (const std::string& broken : {whole.substr(0, whole.size() / 2), std::string()}) {
        SCOPED_TRACE(broken.size());
        WriteBytes(Path("OS2.INI"), broken);
        fs::remove(Path("OS2.INI.before-restore"));
        r = Run({"restore", Path("bk")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadBytes(Path("OS2.INI")), ReadBytes(Path("bk/OS2SV.INI")));
        EXPECT_EQ(ReadBytes(Path("OS2.INI.before-restore")), broken);
    }

    const std::string text = "[Desktop]\nShell=PMSHELL.EXE\n";
    WriteBytes(Path("OS2.INI"), text);
    fs::remove(Path("OS2.INI.before-restore"));
    r = Run({"restore", Path("bk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("OS2.INI is not a profile: it is a text file"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), text);
    EXPECT_FALSE(fs::exists(Path("OS2.INI.before-restore")));
}

// verify's three statuses: 0 equal, 1 different, 2 a file missing or not a profile.
TEST_F(Restore, VerifySaysEqualDifferentOrTrouble) {
    ASSERT_EQ(Run({"backup", Path("bk")}).status, 0);
    fs::create_directory(Path("half"));
    fs::copy_file(Path("bk/OS2SV.INI"), Path("half/OS2SV.INI"));
    fs::create_directory(Path("other"));
    fs::copy_file(Path("bk/OS2SV.INI"), Path("other/OS2SV.INI"));
    WriteBytes(Path("other/OS2SYSSV.INI"), Bytes(OtherDesktop()));
    fs::create_directory(Path("text"));
    fs::copy_file(Path("bk/OS2SV.INI"), Path("text/OS2SV.INI"));
    WriteBytes(Path("text/OS2SYSSV.INI"), "not a profile\n");
    const struct {
        std::string dir;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"bk", 0, "bk/OS2SYSSV.INI: equal to the system profile\n", ""},
        {"other", 1, "other/OS2SYSSV.INI: 8 applications and 9 keys differ from the system profile\n", ""},
        {"half", 2, "half/OS2SV.INI: equal to the user profile\n", "half/OS2SYSSV.INI does not exist"},
        {"text", 2, "", "text/OS2SYSSV.INI is not a profile"},
        {"none", 2, "", "none/OS2SV.INI: No such file or directory"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Run({"verify", Path(c.dir)});
        EXPECT_EQ(r.status, c.status) << c.dir << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.dir << "\n" << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.dir << "\n" << r.err;
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "") << c.dir;
        }
    }
    const CommandResult json = Run({"verify", "--json", Path("half")});
    EXPECT_EQ(json.status, 2);
    EXPECT_NE(json.out.find("\"valid\": false"), std::string::npos) << json.out;
}

// A save that fails at any of its steps: a profile is restored whole or not
// at all, and the message says which profile stands as it was.
TEST_F(Restore, AFailedSaveLeavesEachProfileWholeAndSaysWhich) {
    WriteBytes(Path("bk/OS2SV.INI"), Bytes(OtherDesktop()));
    Profile system = OtherDesktop();
    system.Write("System only", "k", "v");
    WriteBytes(Path("bk/OS2SYSSV.INI"), Bytes(system));
    const std::string user = ReadBytes(Path("OS2.INI")), sys = ReadBytes(Path("OS2SYS.INI"));
    for (const char* step : {"create", "write", "fsync", "rename"}) {
        SCOPED_TRACE(step);
        WriteBytes(Path("OS2.INI"), user);
        WriteBytes(Path("OS2SYS.INI"), sys);
        // The user profile's save fails: neither profile is touched.
        CommandResult r = Run({"restore", Path("bk")}, std::string(step) + ":28:/OS2.INI");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("No space left on device; the user profile is as it was, and so is the system profile"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(ReadBytes(Path("OS2.INI")), user);
        EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), sys);
        // The system profile's: the user profile restored, the system one as it was.
        r = Run({"restore", Path("bk")}, std::string(step) + ":28:/OS2SYS.INI");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("restored the user profile (3 applications, 2 keys) from " + Path("bk/OS2SV.INI")),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.err.find("; the system profile is as it was (the user profile was restored)"), std::string::npos)
            << r.err;
        EXPECT_EQ(ReadBytes(Path("OS2.INI")), ReadBytes(Path("bk/OS2SV.INI")));
        EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), sys);
    }
    // The kept file is the profile as it was, byte for byte, though the
    // system profile's save failed; a kept name that is no profile stops the
    // restore before anything is written.
    EXPECT_EQ(ReadBytes(Path("OS2.INI.before-restore")), user);
    WriteBytes(Path("OS2.INI"), user);
    fs::remove(Path("OS2.INI.before-restore"));
    fs::create_directory(Path("OS2.INI.before-restore"));
    const CommandResult r = Run({"restore", Path("bk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not keep the user profile as " + Path("OS2.INI.before-restore")), std::string::npos)
        << r.err;
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), user);
    EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), sys);
    // No temporary file of a failed save is left.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// A save that wrote the profile but could not flush its directory restored
// it: the restore says so, and what the failure means, and stops there.
TEST_F(Restore, AProfileWrittenButNotFlushedIsSaidRestored) {
    WriteBytes(Path("bk/OS2SV.INI"), Bytes(OtherDesktop()));
    Profile system = OtherDesktop();
    system.Write("System only", "k", "v");
    WriteBytes(Path("bk/OS2SYSSV.INI"), Bytes(system));
    const std::string user = ReadBytes(Path("OS2.INI")), sys = ReadBytes(Path("OS2SYS.INI"));
    const std::string flushed = "was written, but its directory could not be flushed (Input/output error); it may "
                                "not survive a power cut";
    const struct {
        const char* profile;
        bool systemRestored;
        std::string out;  // a part of standard output
        std::string err;  // standard error, after "talvero: " and the file
    } cases[] = {
        {"/OS2.INI", false,
         "restored the user profile (3 applications, 2 keys) from " + Path("bk/OS2SV.INI") +
             "; what it replaced is kept as " + Path("OS2.INI.before-restore") + " (",
         flushed + "; the system profile is as it was (the user profile was restored)\n"},
        {"/OS2SYS.INI", true, " and the system profile (4 applications, 3 keys) from", flushed + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        WriteBytes(Path("OS2.INI"), user);
        WriteBytes(Path("OS2SYS.INI"), sys);
        const CommandResult r = Run({"restore", Path("bk")}, std::string("syncdir:5:") + c.profile);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "talvero: " + dir_ + c.profile + " " + c.err);
        EXPECT_EQ(ReadBytes(Path("OS2.INI")), ReadBytes(Path("bk/OS2SV.INI")));
        EXPECT_EQ(ReadBytes(Path("OS2.INI.before-restore")), user);
        EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), c.systemRestored ? ReadBytes(Path("bk/OS2SYSSV.INI")) : sys);
    }
    EXPECT_EQ(ReadBytes(Path("OS2SYS.INI.before-restore")), sys);
}

// A kept name that is a second name of the profile's own file already (a
// hard link) holds the profile as it was, and no temporary file is left.
// A symbolic link there is replaced, or where the profile must be copied
// to its kept file (its save failed), refused: never written through.
TEST_F(Restore, AKeptNameThatIsALinkIsNeverWrittenThrough) {
    WriteBytes(Path("bk/OS2SV.INI"), Bytes(OtherDesktop()));
    WriteBytes(Path("bk/OS2SYSSV.INI"), Bytes(platform::profile::StarterUserProfile()));
    const std::string user = ReadBytes(Path("OS2.INI")), sys = ReadBytes(Path("OS2SYS.INI"));
    ASSERT_EQ(::link(Path("OS2.INI").c_str(), Path("OS2.INI.before-restore").c_str()), 0);
    ASSERT_EQ(::symlink(Path("OS2.INI").c_str(), Path("OS2SYS.INI.before-restore").c_str()), 0);
    CommandResult r = Run({"restore", Path("bk")}, "rename:1:/OS2SYS.INI");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not keep the system profile as " + Path("OS2SYS.INI.before-restore") +
                         " (it is a symbolic link), so it was not restored; the system profile is as it was"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), ReadBytes(Path("bk/OS2SV.INI")));
    EXPECT_EQ(ReadBytes(Path("OS2.INI.before-restore")), user);
    EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), sys);
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();

    r = Run({"restore", Path("bk")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), ReadBytes(Path("bk/OS2SYSSV.INI")));
    EXPECT_FALSE(fs::is_symlink(Path("OS2SYS.INI.before-restore")));
    EXPECT_EQ(ReadBytes(Path("OS2SYS.INI.before-restore")), sys);
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), ReadBytes(Path("bk/OS2SV.INI")));
}

// Another program's change while the restore's save is held at a step: a
// profile replaced meanwhile (before the rename) is not written over, and
// nothing is kept in its name; a backup file written into in place after it
// was checked (before the save's write) gives the profile the backup as it
// was checked, never the bytes written since.  A signal that ends the
// restore while the file replaced is between its name and the kept name
// ends it once the file is kept, never removing it.
TEST_F(Restore, AChangeByAnotherProgramMeanwhileIsNeverWritten) {
    WriteBytes(Path("bk/OS2SV.INI"), Bytes(OtherDesktop()));
    WriteBytes(Path("bk/OS2SYSSV.INI"), Bytes(OtherDesktop()));
    const std::string user = ReadBytes(Path("OS2.INI")), backup = ReadBytes(Path("bk/OS2SV.INI"));
    Profile outside = platform::profile::StarterUserProfile();
    outside.Write("Written outside", "k", "v");
    pid_t pid = 0;
    const struct {
        const char* hold;
        std::function<void()> meanwhile;
        int status;  // its exit status, or minus the signal that ended it
        std::string err;
        std::string profile;  // the user profile's bytes after
    } cases[] = {
        {"rename:/OS2.INI",
         [&] {  // another program's safe save of the user profile
             WriteBytes(Path("outside.tmp"), Bytes(outside));
             fs::rename(Path("outside.tmp"), Path("OS2.INI"));
         },
         1, "OS2.INI was changed outside Talvero; nothing was written to it", Bytes(outside)},
        {"write:/OS2.INI",
         [&] {  // a byte of the backup's first application name, written in place
             const int fd = ::open(Path("bk/OS2SV.INI").c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, "\x40", 1, 20 + 14), 1);
             ::close(fd);
         },
         0, "", backup},
        {"keep:/OS2.INI", [&] { ::kill(pid, SIGUSR1); }, -SIGUSR1, "", backup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hold);
        WriteBytes(Path("OS2.INI"), user);
        WriteBytes(Path("bk/OS2SV.INI"), backup);
        fs::remove(Path("OS2.INI.before-restore"));
        const std::string hold = Path("hold");
        fs::remove_all(hold);
        fs::create_directory(hold);
        ASSERT_EQ(::mkfifo((hold + "/release").c_str(), 0600), 0);
        const std::string errPath = Path("err");
        pid = talvero_test::StartProgram(
            {TALVERO_HOOKED_BINARY, "restore", Path("bk")},
            {"PATH=/usr/bin:/bin", "HOME=" + dir_, "USER_INI=" + Path("OS2.INI"), "SYSTEM_INI=" + Path("OS2SYS.INI"),
             std::string("TALVERO_TEST_HOLD=") + c.hold, "TALVERO_TEST_HOLD_DIR=" + hold},
            errPath);
        ASSERT_GT(pid, 0);
        for (int i = 0; i < 1000 && !fs::exists(hold + "/held"); ++i) ::usleep(10000);
        ASSERT_TRUE(fs::exists(hold + "/held")) << "the restore's save did not reach its step";
        c.meanwhile();
        // Not waiting for a reader that a signal may have ended.
        const int release = ::open((hold + "/release").c_str(), O_WRONLY | O_NONBLOCK);
        if (release >= 0) ::close(release);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (c.status < 0) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), -c.status);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), c.status);
        }
        const std::string err = ReadBytes(errPath);
        if (c.err.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err.find(c.err), std::string::npos) << err;
        }
        EXPECT_EQ(ReadBytes(Path("OS2.INI")), c.profile);
        if (c.status <= 0) {
            EXPECT_EQ(ReadBytes(Path("OS2.INI.before-restore")), user);
        } else {
            EXPECT_FALSE(fs::exists(Path("OS2.INI.before-restore")));
        }
    }
}

// The dry runs of backup and restore show what would change as diff does,
// refuse what the commands refuse, and write nothing.
TEST_F(Restore, DryRunsShowTheChangeAndWriteNothing) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out;  // a part of standard output
        std::string err;  // a part of standard error
    };
    const auto run = [&](const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            const CommandResult r = Run(row.args);
            EXPECT_EQ(r.status, row.status) << row.args[0] << "\n" << r.out << r.err;
            EXPECT_NE(r.out.find(row.out), std::string::npos) << row.args[0] << "\n" << r.out;
            EXPECT_NE(r.err.find(row.err), std::string::npos) << row.args[0] << "\n" << r.err;
        }
    };
    run({{{"backup", Path("bk"), "--dry-run"}, 0,
          "--- " + Path("bk/OS2SV.INI") + "\n+++ " + Path("bk/OS2SV.INI") + " (changed)\n+application \"PM_", ""},
         {{"backup", Path("bk"), "--dry-run", "--json"}, 0, "\"file\": \"" + Path("bk/OS2SYSSV.INI") + "\"", ""},
         {{"restore", Path("bk"), "--dry-run"}, 1, "", "OS2SV.INI does not exist"}});
    EXPECT_TRUE(fs::is_empty(Path("bk")));

    ASSERT_EQ(Run({"backup", Path("bk")}).status, 0);
    const std::string backup = ReadBytes(Path("bk/OS2SV.INI"));
    ASSERT_EQ(Run({"set", Path("OS2.INI"), "Extra", "k", "v"}).status, 0);
    const std::string changed = Profiles();
    run({{{"restore", Path("bk"), "--dry-run"}, 0,
          "--- the user profile\n+++ the user profile (changed)\n-application \"Extra\"\n- \"k\" = \"v\"\n# the user "
          "profile would be kept as " + Path("OS2.INI.before-restore") + "\n# the system profile would be kept as " +
              Path("OS2SYS.INI.before-restore") + "\n",
          ""},
         {{"restore", "--undo", "--dry-run"}, 1, "", "no restore to undo"},
         {{"backup", Path("bk"), "--dry-run"}, 0, "+application \"Extra\"\n", ""}});
    EXPECT_EQ(Profiles(), changed);
    EXPECT_EQ(ReadBytes(Path("bk/OS2SV.INI")), backup);
    EXPECT_FALSE(fs::exists(Path("OS2.INI.before-restore")));
    EXPECT_FALSE(fs::exists(Path("OS2SYS.INI.before-restore")));

    // A target that is a live profile, or a link, is refused as the backup refuses it.
    fs::create_directory(Path("self"));
    ASSERT_EQ(::link(Path("OS2.INI").c_str(), Path("self/OS2SV.INI").c_str()), 0);
    fs::create_directory(Path("linked"));
    ASSERT_EQ(::symlink(Path("elsewhere.ini").c_str(), Path("linked/OS2SV.INI").c_str()), 0);
    const CommandResult self = Run({"backup", Path("self"), "--dry-run"});
    const CommandResult real = Run({"backup", Path("self")});
    EXPECT_EQ(self.status, 1);
    EXPECT_EQ(self.err, real.err);
    EXPECT_EQ(Run({"backup", Path("linked"), "--dry-run"}).status, 1);
    EXPECT_FALSE(fs::exists(Path("elsewhere.ini")));
    EXPECT_EQ(Profiles(), changed);
}

}  // namespace
