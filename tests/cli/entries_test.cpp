// The commands on single entries through the real program: list, get, set,
// delete, copy, find and remove, their dry runs, and what each command line
// ends with.  Each row runs in turn on the files that the rows before left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"
#include "platform/profile/starter.h"
#include "support/command.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using platform::profile::Profile;
using talvero_test::ReadBytes;
using talvero_test::WriteBytes;
using namespace std::string_literals;

// A failed Serialise is recorded but does not stop the test, since a function that returns a value
// cannot use ASSERT; the caller then writes whatever bytes there are.
std::string Bytes(const Profile& p) {
    std::vector<char> bytes;
    EXPECT_TRUE(p.Serialise(bytes));
    return {bytes.begin(), bytes.end()};
}

// Each test gets a fresh directory with the same starting files, so state passes between the rows
// of one test but not from one test to another.
class EntryCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/talvero-entries-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // A.INI: an application's own file, code page 850 names, an empty key name, a number.
        Profile a;
        // The s suffix keeps the NUL that ends a text value: "rot\0"s is 4 bytes, the count that
        // list reports, while the text is shown as "rot" without it.
        a.Write("Kalender", "Farbe", "rot\0"s);
        // The literal is split before "e" because a hex escape takes every hex digit that follows:
        // "\xe1e" would be read as one character. The value is a little-endian 32-bit number, so
        // 12 is stored as 0c 00 00 00.
        a.Write("Kalender", "Gr\x94\xe1" "e", "\x0c\0\0\0"s);  // "Größe", 12
        a.Write("\x8e" "pfel", "", "leerer Name\0"s);          // "Äpfel"
        // 65,535 bytes is the most a value holds, so this entry stands exactly on the limit; the
        // test of absent targets tries one byte more.
        a.Write("Big", "v", std::string(65535, 'x'));
        WriteBytes(Path("A.INI"), Bytes(a));
        WriteBytes(Path("OS2.INI"), Bytes(platform::profile::StarterUserProfile()));
        WriteBytes(Path("OS2SYS.INI"), Bytes(platform::profile::StarterSystemProfile()));
        WriteBytes(Path("TEXT.INI"), "[Desktop]\nColour=blue\n");
        WriteBytes(Path("value.bin"), "\x01\x02\x03"s);
        // The link gives A.INI a second path, so the copy rows can show that source and target are
        // compared as files and not by their names.
        ASSERT_EQ(::symlink(Path("A.INI").c_str(), Path("LINK.INI").c_str()), 0);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // An empty out accepts whatever is printed, because find("") matches at position 0, while an
    // empty err demands that nothing at all came on standard error.
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out;  // a part of standard output
        std::string err;  // a part of standard error ("": empty)
    };
    // Runs the rows in order and checks them with EXPECT, so a failed row does not stop the ones
    // after it. As later rows build on what earlier ones wrote, the first failure reported is the
    // one to look at first.
    void RunTable(const std::vector<Row>& rows) {
        // Commands that name no file, such as groups and remove without --in, find their profiles
        // through these variables, which point them at the fixture's files.
        const std::map<std::string, std::string> env = {
            {"HOME", dir_}, {"USER_INI", Path("OS2.INI")}, {"SYSTEM_INI", Path("OS2SYS.INI")}};
        for (const Row& row : rows) {
            std::string line = "talvero";
            std::vector<std::string> args = row.args;
            for (std::string& arg : args) {
                // Replaces every {dir} in an argument, 5 being the length of the mark; the loop
                // ends because dir_ itself never contains it. Only args are expanded: a row that
                // expects a path in its output has to build it from dir_.
                for (std::size_t at; (at = arg.find("{dir}")) != std::string::npos;) arg.replace(at, 5, dir_);
                line += " " + arg;
            }
            const talvero_test::CommandResult r = talvero_test::RunTalvero(args, env);
            EXPECT_EQ(r.status, row.status) << line << "\n" << r.out << r.err;
            EXPECT_NE(r.out.find(row.out), std::string::npos) << line << "\nstdout: " << r.out;
            if (row.err.empty())
                EXPECT_EQ(r.err, "") << line;
            else
                EXPECT_NE(r.err.find(row.err), std::string::npos) << line << "\nstderr: " << r.err;
        }
    }
    std::string dir_;
};

// The order of the rows is part of the test. Failed and dry-run rows must leave the files alone,
// and the rows after them would show it if they did not. Adding, moving or removing a row that
// writes can change the counts and values expected further down.
TEST_F(EntryCommands, CommandLinesAndTheirExitStatuses) {
    // When A.INI is first copied, Kalender holds Farbe, Größe, Hex, Datei and Zahl, as Roh is
    // deleted and no attempt to set Neu succeeded; with the one key of Äpfel that makes the 2
    // applications and 6 keys expected. Zahl still reads ffffffff, from -1, because 4294967296 is
    // one past the largest 32-bit number and was refused. The key "nur hier" exists in B.INI
    // alone: merging keeps it, --replace would drop it, and the get after that dry run finds it
    // still there.
    RunTable({
        // list and get: names in UTF-8, missing entries told, status 1
        {{"list", "{dir}/A.INI"}, 0, "\"Kalender\"  2 keys\n\"\xc3\x84pfel\"  1 key\n\"Big\"  1 key\n", ""},
        {{"list", "{dir}/A.INI", "Kalender"}, 0, "\"Farbe\"  4 bytes  \"rot\"\n\"Gr\xc3\xb6\xc3\x9f" "e\"  4 bytes  hex 0c000000\n", ""},
        {{"list", "{dir}/A.INI", "Big"}, 0, "\"v\"  65,535 bytes  b\"xxx", ""},
        {{"list", "{dir}/A.INI", "None"}, 1, "", "A.INI has no application \"None\""},
        {{"list", "{dir}/A.INI", "--json"}, 0, "\"application\": \"\xc3\x84pfel\",\n    \"keys\": 1", ""},
        {{"list", "{dir}/TEXT.INI"}, 1, "", "TEXT.INI is not a profile"},
        {{"get", "{dir}/A.INI", "Kalender", "Farbe"}, 0, "\"rot\"\n", ""},
        {{"get", "{dir}/A.INI", "\xc3\x84pfel", ""}, 0, "\"leerer Name\"\n", ""},
        {{"get", "{dir}/A.INI", "Kalender", "Gr\xc3\xb6\xc3\x9f" "e", "--json"}, 0, "\"hex\": \"0c000000\"", ""},
        {{"get", "{dir}/A.INI", "Kalender", "Farbe", "--raw"}, 0, "rot\0"s, ""},
        {{"get", "{dir}/A.INI", "Kalender", "Nope"}, 1, "", "the application \"Kalender\" of " + dir_ + "/A.INI has no key \"Nope\""},
        {{"get", "{dir}/A.INI", "Nope", "k"}, 1, "", "A.INI has no application \"Nope\""},
        {{"get", "{dir}/NONE.INI", "a", "k"}, 1, "", "NONE.INI does not exist"},
        // set: text, bytes, hex, a file, a number; --existing and --new
        {{"set", "{dir}/A.INI", "Kalender", "Farbe", "gr\xc3\xbcn"}, 0, "replaced \"Farbe\" of \"Kalender\"", ""},
        {{"set", "{dir}/A.INI", "Kalender", "Farbe", "gr\xc3\xbcn"}, 0, "holds that value already: nothing changed", ""},
        {{"set", "{dir}/A.INI", "Kalender", "Roh", "abc", "--bytes"}, 0, "added \"Roh\" of \"Kalender\"", ""},
        {{"set", "{dir}/A.INI", "Kalender", "Hex", "00ff 1a", "--hex"}, 0, "(3 bytes)", ""},
        {{"set", "{dir}/A.INI", "Kalender", "Datei", "--file", "{dir}/value.bin"}, 0, "(3 bytes)", ""},
        {{"set", "{dir}/A.INI", "Kalender", "Zahl", "--number", "-1"}, 0, "(4 bytes)", ""},
        {{"set", "{dir}/A.INI", "Kalender", "Zahl", "--number", "4294967296"}, 1, "", "--number takes a whole number"},
        {{"set", "{dir}/A.INI", "Kalender", "Hex", "0g", "--hex"}, 1, "", "--hex takes pairs"},
        {{"set", "{dir}/A.INI", "Kalender", "Farbe", "x", "--new"}, 1, "", "has a key \"Farbe\" already"},
        {{"set", "{dir}/A.INI", "Kalender", "Neu", "x", "--existing"}, 1, "", "has no key \"Neu\"; nothing was changed"},
        {{"set", "{dir}/A.INI", "Kalender", "Neu", "\xe4\xb8\xad"}, 1, "", "cannot be written in code page 850"},
        {{"set", "{dir}/A.INI", "Kalender", "Neu"}, 2, "", "set takes one VALUE"},
        {{"set", "{dir}/A.INI", "Kalender", "Neu", "x", "--existing", "--new"}, 2, "", "give one"},
        {{"set", "{dir}/TEXT.INI", "A", "k", "v"}, 1, "", "TEXT.INI is not a profile"},
        {{"set", "{dir}/NEW.INI", "A", "k", "v"}, 0, "added \"k\" of \"A\" in " + dir_ + "/NEW.INI", ""},
        {{"get", "{dir}/A.INI", "Kalender", "Zahl"}, 0, "hex ffffffff\n", ""},
        // delete: a key, an application; what is not there is nothing to do unless --existing
        {{"delete", "{dir}/A.INI", "Kalender", "Roh"}, 0, "deleted the key \"Roh\" of \"Kalender\"", ""},
        {{"delete", "{dir}/A.INI", "Kalender", "Roh"}, 0, "nothing deleted", ""},
        {{"delete", "{dir}/A.INI", "Kalender", "Roh", "--existing"}, 1, "", "has no key \"Roh\""},
        {{"delete", "{dir}/A.INI", "Big"}, 0, "deleted the application \"Big\" (1 key)", ""},
        {{"delete", "{dir}/A.INI", "Big", "--existing"}, 1, "", "has no application \"Big\""},
        {{"delete", "{dir}/NONE.INI", "Big"}, 1, "", "NONE.INI does not exist"},
        // copy: merged by default, replaced on request, never onto its source
        {{"copy", "{dir}/A.INI", "{dir}/B.INI"}, 0, "copied 2 applications (6 keys) from", ""},
        {{"set", "{dir}/B.INI", "Kalender", "nur hier", "1"}, 0, "added", ""},
        {{"copy", "{dir}/A.INI", "{dir}/B.INI", "Kalender"}, 0, "merged key by key; nothing changed", ""},
        {{"copy", "{dir}/A.INI", "{dir}/B.INI", "Kalender", "--replace", "--dry-run"}, 0,
         " application \"Kalender\"\n- \"nur hier\" = \"1\"\n", ""},
        {{"get", "{dir}/B.INI", "Kalender", "nur hier"}, 0, "\"1\"", ""},
        {{"copy", "{dir}/A.INI", "{dir}/C.INI", "Kalender", "Farbe", "Zahl"}, 0, "copied 1 application (2 keys)", ""},
        {{"copy", "{dir}/A.INI", "{dir}/C.INI", "Kalender", "Nope"}, 1, "", "has no key \"Nope\""},
        {{"copy", "{dir}/A.INI", "{dir}/LINK.INI"}, 1, "", "the target is the source's own file"},
        {{"copy", "{dir}/LINK.INI", "{dir}/A.INI", "--replace"}, 1, "", "the target is the source's own file"},
        // find: names and values, case ignored on request, bytes in hex; 1 when nothing is found
        {{"find", "gr\xc3\xbcn", "{dir}/A.INI", "{dir}/B.INI"}, 0,
         dir_ + "/A.INI: \"Kalender\" \"Farbe\" = \"gr\xc3\xbcn\\0\"\n" + dir_ + "/B.INI: \"Kalender\" \"Farbe\"", ""},
        {{"find", "\xc3\xa4PFEL", "{dir}/A.INI", "-i"}, 0, "A.INI: application \"\xc3\x84pfel\"\n", ""},
        {{"find", "ff1a", "--hex", "{dir}/A.INI"}, 0, "\"Kalender\" \"Hex\" = \"\\0\\xff\\x1a\"", ""},
        {{"find", "Farbe", "--values", "{dir}/A.INI"}, 1, "", ""},
        {{"find", "nothing like it", "{dir}/A.INI"}, 1, "", ""},
        {{"find", "rot", "{dir}/A.INI", "{dir}/TEXT.INI"}, 1, "", "TEXT.INI is not a profile"},
        // remove: a group, or programs of it, from the user profile or --in FILE
        {{"remove", "Games", "--program", "Reversi", "--dry-run"}, 0, " application \"PM_Group:", ""},
        {{"remove", "Games", "--program", "Reversi"}, 0, "removed 1 program of the group \"Games\" from the user profile", ""},
        {{"remove", "Games", "--program", "Reversi"}, 1, "", "has no program \"Reversi\""},
        {{"remove", "Games"}, 0, "removed the group \"Games\" from the user profile", ""},
        {{"remove", "Games"}, 1, "", "the user profile has no group \"Games\""},
        {{"remove", "Utilities", "--in", "{dir}/A.INI"}, 1, "", "A.INI has no group \"Utilities\""},
        {{"groups"}, 0, "Main Group", ""},
    });
    // A dry run wrote nothing, and the files that a failure met are as they were.
    EXPECT_EQ(ReadBytes(Path("TEXT.INI")), "[Desktop]\nColour=blue\n");
    // Both get and delete named this file; neither may create it, whereas set on the absent
    // NEW.INI does make its target.
    EXPECT_FALSE(fs::exists(Path("NONE.INI")));
}

// No row writes, so each one starts from the fixture's own state: the delete still finds Kalender
// after the set, and NEW.INI is absent for both rows that name it.
TEST_F(EntryCommands, DryRunsShowTheChangeAsDiffDoesAndWriteNothing) {
    // The whole file is compared byte for byte, so even a rewrite that kept the same entries in
    // another layout would be noticed.
    const std::string before = ReadBytes(Path("A.INI"));
    // An application that stays is a context line with a leading space, and its changed keys
    // follow with - and +. One that comes or goes as a whole has the sign on its own line, as in
    // "+application".
    RunTable({
        {{"set", "{dir}/A.INI", "Kalender", "Farbe", "blau", "--dry-run"}, 0,
         "--- " + dir_ + "/A.INI\n+++ " + dir_ + "/A.INI (changed)\n application \"Kalender\"\n- \"Farbe\" = \"rot\"\n+ \"Farbe\" = \"blau\"\n",
         ""},
        {{"delete", "{dir}/A.INI", "Kalender", "--dry-run"}, 0, "-application \"Kalender\"\n", ""},
        {{"copy", "{dir}/A.INI", "{dir}/NEW.INI", "--dry-run"}, 0, "+application \"Kalender\"\n", ""},
        {{"set", "{dir}/NEW.INI", "A", "k", "v", "--dry-run"}, 0, "+application \"A\"\n+ \"k\" = \"v\"\n", ""},
    });
    EXPECT_EQ(ReadBytes(Path("A.INI")), before);
    EXPECT_FALSE(fs::exists(Path("NEW.INI")));
}

TEST_F(EntryCommands, AnAbsentTargetIsMadeOnlyWhenTheChangeIsWritten) {
    // One byte over the limit of 65,535, so the set fails on its value after a target that does
    // not exist has been named.
    WriteBytes(Path("big.bin"), std::string(65536, 'x'));
    // A valid profile without applications: copying it succeeds but brings no change, so there is
    // nothing to write.
    WriteBytes(Path("EMPTY.INI"), Bytes(Profile()));
    // The two sets that succeed are each followed by a get, which proves that the file was written
    // and not only reported, with --json as well as without.
    RunTable({
        {{"set", "{dir}/GONE1.INI", "A", "k", "--file", "{dir}/big.bin"}, 1, "",
         "a value holds at most 65,535 bytes; nothing was changed"},
        {{"copy", "{dir}/EMPTY.INI", "{dir}/GONE2.INI"}, 0, "nothing changed", ""},
        {{"set", "{dir}/MADE.INI", "A", "k", "v"}, 0, "added \"k\" of \"A\"", ""},
        {{"get", "{dir}/MADE.INI", "A", "k"}, 0, "\"v\"\n", ""},
        {{"set", "{dir}/MADE2.INI", "A", "k", "v", "--json"}, 0, "\"change\": \"added\",\n    \"key\": \"k\"", ""},
        {{"get", "{dir}/MADE2.INI", "A", "k"}, 0, "\"v\"\n", ""},
    });
    EXPECT_FALSE(fs::exists(Path("GONE1.INI")));
    // This copy ended with status 0, unlike the set on GONE1.INI, and still must not leave a file
    // behind.
    EXPECT_FALSE(fs::exists(Path("GONE2.INI")));
}

// A group of windowed programs added to a profile, as a reload writes one.
void AddGroup(Profile& profile, const std::string& title, const std::vector<std::string>& programs) {
    bool changed = false;
    // BuildProgramDetails fills block anew for each program, and AddProgram then takes it as the
    // entry to store.
    std::string error, block;
    const HPROGRAM group = platform::profile::CreateGroup(profile, title, 0, changed, error);
    // A failed ASSERT here leaves only this helper, not the test that called it, which goes on
    // with a profile that is not complete.
    ASSERT_NE(group, 0u) << error;
    for (const std::string& program : programs) {
        ASSERT_TRUE(platform::profile::BuildProgramDetails({2, program, program + ".EXE", "", "C:\\", ""}, block));
        ASSERT_NE(platform::profile::AddProgram(profile, block, group, changed, error), 0u) << error;
    }
}

TEST_F(EntryCommands, MendsOfTheTransferAndTheListings) {
    // SRC.INI: two groups, one of them holding Editor; EMPTY.INI: no groups at all.
    Profile source;
    // Editor is in this group alone, which is what lets the last reload name the program without
    // naming its group.
    AddGroup(source, "Tools", {"Editor", "Shell"});
    // The title is the same as that of the plain application written into the user profile below,
    // so reloading this group has to be refused.
    AddGroup(source, "Zed", {"Zork"});
    // These groups hold no programs; the final check makes sure that reloading Editor brings none
    // of them along.
    for (int i = 0; i < 3; ++i) AddGroup(source, "Empty " + std::to_string(i), {});
    WriteBytes(Path("SRC.INI"), Bytes(source));
    // Despite its name this is a copy of A.INI: it has applications but no program groups, which
    // groups reports on standard error with status 0.
    WriteBytes(Path("EMPTY.INI"), ReadBytes(Path("A.INI")));
    // The user profile holds an application "Zed" that is none of its groups.
    Profile user = platform::profile::StarterUserProfile();
    user.Write("Zed", "Position", "1 2 3 4\0"s);
    user.Write("Zed", "Other", "keep\0"s);
    WriteBytes(Path("OS2.INI"), Bytes(user));
    // A second path to the user profile, so that extract has to recognise the file behind a link
    // as well as by its plain name.
    ASSERT_EQ(::symlink(Path("OS2.INI").c_str(), Path("USER-LINK.INI").c_str()), 0);
    // Taken after OS2.INI was written again above and before any command runs; earlier, it would
    // hold the starter profile and the comparison below would fail.
    const std::string userBytes = ReadBytes(Path("OS2.INI"));
    const std::string systemBytes = ReadBytes(Path("OS2SYS.INI"));
    // Two profiles whose keys moved and changed: the move is said beside the change.
    Profile moved, movedToo;
    // Key "1" keeps its value and only changes place, while "2" goes from two to TWO. The diff
    // therefore lists "2" alone and adds one line about the order.
    moved.Write("A", "1", "one\0"s);
    moved.Write("A", "2", "two\0"s);
    movedToo.Write("A", "2", "TWO\0"s);
    movedToo.Write("A", "1", "one\0"s);
    WriteBytes(Path("M1.INI"), Bytes(moved));
    WriteBytes(Path("M2.INI"), Bytes(movedToo));
    // Every row here is refused, only reads or is a dry run, so one comparison after the table
    // covers them all.
    RunTable({
        {{"extract", "Main Group", "--to", "{dir}/OS2.INI"}, 1, "", "is the user profile's own file"},
        {{"extract", "Main Group", "--to", "{dir}/USER-LINK.INI"}, 1, "", "is the user profile's own file"},
        {{"extract", "Main Group", "--to", "{dir}/OS2SYS.INI"}, 1, "", "is the system profile's own file"},
        {{"reload", "{dir}/SRC.INI", "Zed"}, 1, "",
         "the user profile holds an application \"Zed\" that is none of its groups"},
        {{"groups", "{dir}/EMPTY.INI"}, 0, "", "EMPTY.INI holds no program groups"},
        // Dry runs of the transfer: the change shown, nothing written, no file made.
        {{"reload", "{dir}/SRC.INI", "Tools", "--dry-run"}, 0,
         "--- the user profile\n+++ the user profile (changed)\n", ""},
        {{"reload", "{dir}/SRC.INI", "Tools", "--dry-run"}, 0, "+ \"ProgramEntry\" = hex", ""},
        {{"extract", "Main Group", "--to", "{dir}/NEWX.INI", "--dry-run"}, 0,
         "+application \"PM_ProgramList000\"\n", ""},
        {{"diff", "{dir}/M1.INI", "{dir}/M2.INI"}, 1,
         " application \"A\"\n- \"2\" = \"two\"\n+ \"2\" = \"TWO\"\n# the keys also stand in another order\n", ""},
    });
    // These checks have to come before the next table, whose reload really writes to OS2.INI.
    EXPECT_EQ(ReadBytes(Path("OS2.INI")), userBytes);
    EXPECT_EQ(ReadBytes(Path("OS2SYS.INI")), systemBytes);
    EXPECT_FALSE(fs::exists(Path("NEWX.INI")));
    // A program named without a group takes the group that holds it alone.
    RunTable({{{"reload", "{dir}/SRC.INI", "--program", "Editor"}, 0,
               "reloaded group \"Tools\" with 1 program into the user profile\n", ""},
              {{"groups"}, 0, "Tools\n  Editor\n", ""}});
    // A Row can only ask for text that is present. To show that something is absent, the command
    // is run directly and its output searched.
    const talvero_test::CommandResult listed = talvero_test::RunTalvero(
        {"groups"}, {{"HOME", dir_}, {"USER_INI", Path("OS2.INI")}, {"SYSTEM_INI", Path("OS2SYS.INI")}});
    EXPECT_EQ(listed.out.find("Empty"), std::string::npos) << listed.out;
}

}  // namespace
