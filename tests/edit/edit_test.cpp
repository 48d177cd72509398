// The edit jobs through profile handles, as the command line and the browser
// run them: batches applied whole or not at all and saved once, their undo
// and redo, dry runs, copies between profiles, the removal of a group that a
// reload wrote, and find.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "jobs/edit.h"
#include "platform/dos.h"
#include "platform/prf.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"
#include "platform/profile/storage.h"
#include "support/files.h"
#include "support/failure_words.h"

namespace {

using platform::profile::Profile;
using namespace std::string_literals;
using jobs::Change;
using jobs::EditFault;
using jobs::Require;

// The serialised form of a profile, used both to write test files and to feed the parser. The
// check is an EXPECT because a gtest ASSERT returns void and cannot stand in a function with a
// result; on failure the test goes on with whatever bytes are there.
std::string Bytes(const Profile& p) {
    std::vector<char> out;
    EXPECT_TRUE(p.Serialise(out));
    return {out.begin(), out.end()};
}

// "Alpha": one = "1\0", two = "2\0", three = "3\0"; "Beta": b = 4 bytes;
// "Gamma": no keys.
Profile Sample() {
    Profile p;
    // The s suffix matters: it makes a std::string of two bytes, while a plain literal turned into
    // a string would stop at the NUL and lose it.
    p.Write("Alpha", "one", "1\0"s);
    p.Write("Alpha", "two", "2\0"s);
    p.Write("Alpha", "three", "3\0"s);
    p.Write("Beta", "b", "\x01\x02\x03\x04"s);
    // An application without keys has to be added by itself, since a write would bring a key with
    // it.
    p.AddApp("Gamma");
    return p;
}

// The entries of a profile in order, one line each, for comparisons that say what differs.
std::string Lines(const Profile& p) {
    // Values go in as raw bytes, so a text's NUL stands in the line too. Expected strings
    // therefore need the s suffix as well, or they would end at their first NUL.
    std::string out;
    for (std::size_t a = 0; a < p.AppCount(); ++a) {
        out += "[" + std::string(p.AppName(a)) + "]";
        for (std::size_t k = 0; k < p.KeyCount(a); ++k)
            out += " " + std::string(p.KeyName(a, k)) + "=" + std::string(p.Value(a, k));
        out += "\n";
    }
    return out;
}

// Gives every test a directory of its own with the sample saved as A.INI and open in h_. Tests
// compare two views: h_ is the profile as the layer holds it, OnDisk() what has really been saved.
class EditJobs : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/talvero-edit-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        platform::SetDriveRoot(dir_);
        // The file is written before the open because HostOpen::existing is asked for a profile
        // that is already there.
        talvero_test::WriteBytes(Path("A.INI"), Bytes(Sample()));
        h_ = platform::PrfOpenHostProfile(Path("A.INI"), platform::HostOpen::existing);
        ASSERT_NE(h_, 0) << talvero_test::LayerError();
    }
    void TearDown() override {
        // The layer lets go of its profiles before their directory is removed. The dry run test
        // has already shut down once by then, so a second call must do no harm.
        platform::PrfShutdown();
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // The profile on disk now.
    Profile OnDisk(const std::string& name = "A.INI") const {
        Profile p;
        std::string fault;
        // Reads the file itself and not through h_, so a change that was made in memory but not
        // saved shows up as a difference.
        const std::string bytes = talvero_test::ReadBytes(Path(name));
        EXPECT_TRUE(Profile::Parse(std::vector<char>(bytes.begin(), bytes.end()), p, fault)) << fault;
        return p;
    }
    std::string dir_;
    HINI h_ = 0;
};

// Each batch goes through apply, undo, redo and undo again. The final undo brings the sample back,
// which lets all cases share one open profile and one expected starting state.
TEST_F(EditJobs, BatchesAreSavedAndUndoneToTheSameBytes) {
    struct Case {
        const char* name;
        std::vector<Change> batch;
        std::string after;  // Lines() of the profile on disk
    };
    // The last case shows that changes see the result of those before them: Alpha is deleted, so
    // writing "one" creates it anew behind Gamma, and the second write leaves "newer". Key "g" may
    // demand to be absent because Gamma is empty, and deleting "none" passes because nothing
    // requires it to exist. In the number case 0x01020304 is stored as 04 03 02 01.
    const Case cases[] = {
        {"a text gets its NUL",
         {jobs::SetKey("Alpha", "two", jobs::TextValue("zwei"))},
         "[Alpha] one=1\0 two=zwei\0 three=3\0\n[Beta] b=\x01\x02\x03\x04\n[Gamma]\n"s},
        {"a number is 4 bytes, little-endian; a new application goes last",
         {jobs::SetKey("Delta", "n", jobs::NumberValue(0x01020304))},
         "[Alpha] one=1\0 two=2\0 three=3\0\n[Beta] b=\x01\x02\x03\x04\n[Gamma]\n[Delta] n=\x04\x03\x02\x01\n"s},
        {"a key deleted from the middle; its application stays",
         {jobs::DeleteKey("Alpha", "two"), jobs::DeleteKey("Beta", "b")},
         "[Alpha] one=1\0 three=3\0\n[Beta]\n[Gamma]\n"s},
        {"an application deleted from the middle",
         {jobs::DeleteApp("Beta")},
         "[Alpha] one=1\0 two=2\0 three=3\0\n[Gamma]\n"s},
        {"an application replaced whole keeps its place",
         {jobs::PutApp("Alpha", {{"x", "X"}})},
         "[Alpha] x=X\n[Beta] b=\x01\x02\x03\x04\n[Gamma]\n"s},
        {"changes that build on each other, a key written twice",
         {jobs::DeleteApp("Alpha"), jobs::SetKey("Alpha", "one", "new"), jobs::SetKey("Alpha", "one", "newer"),
          jobs::SetKey("Gamma", "g", "", Require::absent), jobs::DeleteKey("Alpha", "none")},
         "[Beta] b=\x01\x02\x03\x04\n[Gamma] g=\n[Alpha] one=newer\n"s},
    };
    // Undo is measured against the file's bytes and not against Lines(), so the order of
    // applications and keys and the layout must come back too.
    const std::string before = talvero_test::ReadBytes(Path("A.INI"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jobs::Undo undo;
        jobs::EditFailure failure;
        // The cast is there to print the kind: a scoped enum has no stream output of its own.
        ASSERT_TRUE(jobs::ApplyChanges(h_, c.batch, undo, failure)) << static_cast<int>(failure.kind);
        EXPECT_EQ(Lines(OnDisk()), c.after);
        jobs::Undo redo;
        // The undo fills redo with what is needed to take the undo itself back; the next undo call
        // then plays it.
        ASSERT_TRUE(jobs::UndoChanges(h_, undo, failure, &redo));
        EXPECT_EQ(talvero_test::ReadBytes(Path("A.INI")), before);
        ASSERT_TRUE(jobs::UndoChanges(h_, redo, failure));
        EXPECT_EQ(Lines(OnDisk()), c.after) << "redone";
        // The same undo serves a second time. That works because the redo has restored exactly the
        // state it was recorded for, and it means UndoChanges must leave its input usable.
        ASSERT_TRUE(jobs::UndoChanges(h_, undo, failure));
        EXPECT_EQ(talvero_test::ReadBytes(Path("A.INI")), before);
    }
}

// Each batch has three changes that would succeed and a fourth that fails, so there is real work
// to take back when the failure comes.
TEST_F(EditJobs, AFailingChangeLeavesTheWholeBatchUndoneAndTheFileUnwritten) {
    struct Case {
        const char* name;
        Change failing;
        EditFault kind;
    };
    // The failing change is judged after the three before it. Gamma has been replaced by then and
    // holds "g", so deleting "k" from it reports noKey and not noApplication; Beta's "b" has a new
    // value but still exists, so demanding its absence gives keyExists. The lengths pin 65536
    // bytes as too long for a value and 65535 as too long for a name.
    const Case cases[] = {
        {"a key that must be there", jobs::SetKey("Beta", "four", "4", Require::present), EditFault::noKey},
        {"an application that must be there", jobs::SetKey("Zeta", "k", "v", Require::present),
         EditFault::noApplication},
        {"a key that must not be there", jobs::SetKey("Beta", "b", "v", Require::absent), EditFault::keyExists},
        {"a delete that must find its key", jobs::DeleteKey("Gamma", "k", Require::present), EditFault::noKey},
        {"a delete that must find its application", jobs::DeleteApp("Zeta", Require::present),
         EditFault::noApplication},
        {"a value too long", jobs::SetKey("Alpha", "big", std::string(65536, 'x')), EditFault::valueTooLong},
        {"a name too long", jobs::SetKey(std::string(65535, 'n'), "k", "v"), EditFault::badName},
        {"a key of a whole application too long", jobs::PutApp("Beta", {{"k", std::string(65536, 'x')}}),
         EditFault::valueTooLong},
    };
    const std::string before = talvero_test::ReadBytes(Path("A.INI"));
    // The inode number serves as the mark of a save: a new file put in the old one's place has
    // another number even when its bytes are the same, which a comparison of contents would miss.
    struct stat st {};
    ASSERT_EQ(::stat(Path("A.INI").c_str(), &st), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Change> batch = {jobs::DeleteApp("Alpha"), jobs::SetKey("Beta", "b", "changed"),
                                           jobs::PutApp("Gamma", {{"g", "1"}}), c.failing};
        jobs::Undo undo;
        jobs::EditFailure failure;
        EXPECT_FALSE(jobs::ApplyChanges(h_, batch, undo, failure));
        EXPECT_EQ(failure.kind, c.kind);
        // Changes are counted from 0, so 3 is the failing one at the end of the batch.
        EXPECT_EQ(failure.change, 3u);
        // A refused batch leaves nothing to undo, so a caller cannot play back half of it.
        EXPECT_TRUE(undo.empty());
        jobs::Preview preview;
        EXPECT_FALSE(jobs::PreviewChanges(h_, batch, preview, failure)) << "the dry run fails alike";
        EXPECT_EQ(failure.kind, c.kind);
    }
    // Nothing changed in memory either: the next save has nothing to write.
    ASSERT_TRUE(platform::PrfSaveProfile(h_));
    struct stat now {};
    ASSERT_EQ(::stat(Path("A.INI").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, st.st_ino) << "the file was never saved again";
    EXPECT_EQ(talvero_test::ReadBytes(Path("A.INI")), before);
}

TEST_F(EditJobs, ADryRunShowsTheTouchedApplicationsAndWritesNothing) {
    const std::string before = talvero_test::ReadBytes(Path("A.INI"));
    jobs::Preview preview;
    jobs::EditFailure failure;
    // The batch names Beta before Alpha, yet both previews below list Alpha first: they follow the
    // order of the profile and not that of the batch. Gamma is untouched and appears in neither.
    ASSERT_TRUE(jobs::PreviewChanges(h_, {jobs::SetKey("Beta", "c", "C"), jobs::DeleteKey("Alpha", "one")},
                                     preview, failure));
    EXPECT_EQ(Lines(preview.before), "[Alpha] one=1\0 two=2\0 three=3\0\n[Beta] b=\x01\x02\x03\x04\n"s);
    EXPECT_EQ(Lines(preview.after), "[Alpha] two=2\0 three=3\0\n[Beta] b=\x01\x02\x03\x04 c=C\n"s);
    // The file is read only after the shutdown, so a write made while closing would be noticed as
    // well.
    platform::PrfShutdown();
    EXPECT_EQ(talvero_test::ReadBytes(Path("A.INI")), before);
}

TEST_F(EditJobs, DeletesThroughTheProfileCallAsOnThePlatform) {
    // A null data pointer together with a key name deletes that key. The result tells whether
    // there was something to delete, hence false the second time.
    EXPECT_TRUE(PrfWriteProfileData(h_, "Alpha", "two", nullptr, 0));
    EXPECT_FALSE(PrfWriteProfileData(h_, "Alpha", "two", nullptr, 0)) << "gone already";
    // With the key name null as well, the whole application goes.
    EXPECT_TRUE(PrfWriteProfileData(h_, "Beta", nullptr, nullptr, 0));
    EXPECT_FALSE(PrfWriteProfileData(h_, "Beta", nullptr, nullptr, 0));
    // The pointer decides and not the length: a non-null pointer with length 0 writes a value of
    // no bytes, and the new key goes behind the others.
    EXPECT_TRUE(PrfWriteProfileData(h_, "Alpha", "empty", "", 0)) << "an empty value is still a value";
    // Unlike ApplyChanges, which has saved by the time it returns, these calls are followed by an
    // explicit save before the file is compared.
    ASSERT_TRUE(platform::PrfSaveProfile(h_));
    EXPECT_EQ(Lines(OnDisk()), "[Alpha] one=1\0 three=3\0 empty=\n[Gamma]\n"s);
}

TEST_F(EditJobs, CopiesReplaceOrMergeAndRefuseTheirOwnSource) {
    // The target shares "one" with the source, has "mine" for itself in the same application, and
    // has an application the source lacks, so replacing and merging give different results.
    Profile target;
    target.Write("Alpha", "mine", "M");
    target.Write("Alpha", "one", "old");
    target.Write("Other", "o", "O");
    struct Case {
        const char* name;
        // Empty keys mean whole applications, and empty apps mean every application of the source.
        std::vector<std::string> apps, keys;
        jobs::CopyMode mode;
        std::string after;
    };
    // Merging keeps "mine" and overwrites "one" where it stands, then adds "two" and "three"
    // behind; replacing drops "mine". Naming "three" twice copies it once. Copying everything
    // still leaves Other alone, because only applications of the source are replaced, and it
    // brings Gamma along although it has no keys.
    const Case cases[] = {
        {"replace", {"Alpha"}, {}, jobs::CopyMode::replace,
         "[Alpha] one=1\0 two=2\0 three=3\0\n[Other] o=O\n"s},
        {"merge", {"Alpha"}, {}, jobs::CopyMode::merge,
         "[Alpha] mine=M one=1\0 two=2\0 three=3\0\n[Other] o=O\n"s},
        {"single keys", {"Alpha"}, {"three", "three"}, jobs::CopyMode::merge,
         "[Alpha] mine=M one=old three=3\0\n[Other] o=O\n"s},
        {"all, replacing", {}, {}, jobs::CopyMode::replace,
         "[Alpha] one=1\0 two=2\0 three=3\0\n[Other] o=O\n[Beta] b=\x01\x02\x03\x04\n[Gamma]\n"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // B.INI is written afresh for each case, which is why the handle is closed at the end of
        // the round before the next write.
        talvero_test::WriteBytes(Path("B.INI"), Bytes(target));
        const HINI b = platform::PrfOpenHostProfile(Path("B.INI"), platform::HostOpen::existing);
        ASSERT_NE(b, 0);
        jobs::Undo undo;
        jobs::EditFailure failure;
        ASSERT_TRUE(jobs::CopyEntries(h_, b, c.apps, c.keys, c.mode, undo, failure));
        // The handle is still open here, so the copy must have saved the target by itself.
        EXPECT_EQ(Lines(OnDisk("B.INI")), c.after);
        ASSERT_TRUE(PrfCloseProfile(b));
    }
    // What the source lacks is named; the target is not touched.
    const HINI b = platform::PrfOpenHostProfile(Path("B.INI"), platform::HostOpen::existing);
    jobs::Undo undo;
    jobs::EditFailure failure;
    EXPECT_FALSE(jobs::CopyEntries(h_, b, {"Alpha"}, {"four"}, jobs::CopyMode::merge, undo, failure));
    EXPECT_EQ(failure.kind, EditFault::noKey);
    // The failure carries the name of the missing key, so that a caller can say which of several
    // was not found.
    EXPECT_EQ(failure.key, "four");
    EXPECT_FALSE(jobs::CopyEntries(h_, b, {"Zeta"}, {}, jobs::CopyMode::merge, undo, failure));
    EXPECT_EQ(failure.kind, EditFault::noApplication);
    PrfCloseProfile(b);

    // The source by another name, a link or a hard link, opened only to be read or not.
    ASSERT_EQ(::symlink(Path("A.INI").c_str(), Path("LINK.INI").c_str()), 0);
    // A symbolic link can be resolved to its target's path, but a hard link is an equal second
    // name for the same file. Comparing paths alone would not recognise it.
    ASSERT_EQ(::link(Path("A.INI").c_str(), Path("HARD.INI").c_str()), 0);
    const std::string before = talvero_test::ReadBytes(Path("A.INI"));
    for (const std::string name : {"A.INI", "LINK.INI", "HARD.INI", "./A.INI"}) {
        SCOPED_TRACE(name);
        // (A hard link cannot be opened to be written: the file is locked by its other name.)
        const HINI same = platform::PrfOpenHostProfile(Path(name), platform::HostOpen::existing);
        const HINI reader = platform::PrfOpenHostProfile(Path(name), platform::HostOpen::readOnly);
        // HARD.INI is the one name whose writable open must fail; it can still be read, so the
        // copy from the reader below covers it.
        ASSERT_EQ(same == 0, name == "HARD.INI");
        ASSERT_NE(reader, 0);
        if (same != 0) {
            // The source is refused as target before anything is replaced. The other direction is
            // tried below with merge, so the refusal depends neither on the mode nor on which side
            // was opened for reading.
            EXPECT_FALSE(jobs::CopyEntries(h_, same, {}, {}, jobs::CopyMode::replace, undo, failure));
            EXPECT_EQ(failure.kind, EditFault::sameFile);
        }
        EXPECT_FALSE(jobs::CopyEntries(reader, h_, {}, {}, jobs::CopyMode::merge, undo, failure));
        EXPECT_EQ(failure.kind, EditFault::sameFile);
        // h_ is used again in the next round, so closing these handles must leave it open even
        // though they concern the same file.
        PrfCloseProfile(same);
        PrfCloseProfile(reader);
    }
    EXPECT_EQ(talvero_test::ReadBytes(Path("A.INI")), before);
}

// A profile with groups made through the profile calls, as a reload makes them.
class GroupRemoval : public EditJobs {
protected:
    // The group comes first because its handle is needed to add the programs. The ASSERTs leave
    // only this helper when they fail, not the test that called it.
    void AddGroup(const std::string& title, const std::vector<std::string>& programs) {
        const HPROGRAM g = PrfCreateGroup(h_, title.c_str(), 0);
        ASSERT_NE(g, 0u) << talvero_test::LayerError();
        for (const std::string& t : programs) {
            platform::profile::ProgramInfo info;
            info.title = t;
            info.executable = t + ".EXE";
            std::string block;
            // Builds the packed details block that PrfAddProgram takes; the title and executable
            // are enough for these tests.
            ASSERT_TRUE(platform::profile::BuildProgramDetails(info, block));
            ASSERT_NE(PrfAddProgram(h_, block.data(), g), 0u);
        }
        // Besides its records in the lists, a group has an application named after its title.
        // Removal has to take this away too, or the comparisons with the earlier state would fail.
        ASSERT_TRUE(PrfWriteProfileData(h_, title.c_str(), "Position", "1 2", 3));
    }
    // Copies the profile out of the callback, so the result stays valid and unchanged while later
    // calls alter the open profile. It shows the state in memory, saved or not.
    Profile Now() {
        Profile p;
        platform::PrfReadContent(h_, [&](const Profile& c) { p = c; });
        return p;
    }
    // Works in two steps: RemoveGroupBatch plans the changes from a snapshot, then ApplyChanges
    // carries them out. Either may refuse, and failure then says why. With no programs named the
    // whole group goes, otherwise only those programs.
    bool Remove(const std::string& title, const std::vector<std::string>& programs, jobs::EditFailure& failure) {
        std::vector<Change> batch;
        const Profile p = Now();
        if (!jobs::RemoveGroupBatch(p, title, programs, batch, failure)) return false;
        jobs::Undo undo;
        return jobs::ApplyChanges(h_, batch, undo, failure);
    }
};

TEST_F(GroupRemoval, TakesBackWhatAReloadWrote) {
    const std::string pristine = Lines(Now());
    AddGroup("Tools", {"Editor", "Shell"});
    // Taken between the two groups, so that removing Games can be checked to leave every trace of
    // Tools as it was.
    const std::string withTools = Lines(Now());
    AddGroup("Games", {"Chess"});
    jobs::EditFailure failure;
    ASSERT_TRUE(Remove("Games", {}, failure));
    EXPECT_EQ(Lines(Now()), withTools);
    // Programs first, then the group; the list's application goes with its last group.
    ASSERT_TRUE(Remove("Tools", {"Shell"}, failure));
    std::vector<platform::profile::ProgramEntry> programs;
    // Games is gone, so the first group is Tools. The temporary profiles and the group list live
    // until the end of this statement, long enough for the handle to be used.
    platform::profile::Programs(Now(), platform::profile::Groups(Now()).front().handle, programs);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs.front().title, "Editor");
    ASSERT_TRUE(Remove("Tools", {}, failure));
    // The comparison covers all applications, so lists that came into being with the first group
    // must have vanished with the last one.
    EXPECT_EQ(Lines(Now()), pristine);
    EXPECT_EQ(Lines(OnDisk()), pristine);
}

TEST_F(GroupRemoval, RefusesWhereTheRecordsDoNotAgree) {
    AddGroup("Tools", {"Editor"});
    // A second record of the same title, and one without a handle, planted by hand.
    ULONG size = 0;
    // The size is asked for first to make the buffer; the same variable then tells the query how
    // much room there is.
    ASSERT_TRUE(PrfQueryProfileSize(h_, "PM_ProgramList000", "ProgramEntry", &size));
    std::string list(size, '\0');
    ASSERT_TRUE(PrfQueryProfileData(h_, "PM_ProgramList000", "ProgramEntry", list.data(), &size));
    // With one group the list is a single record of 67 bytes, its handle at the start and its
    // title from byte 6. Byte 67 of the doubled list is thus the start of the second record's
    // handle, and changing it gives two groups of one title.
    std::string twice = list + list;
    twice[67] = 9;  // another handle
    // All zero but for the title, so the handle stays 0 and the rest of the title field is NUL.
    std::string nohandle(67, '\0');
    nohandle.replace(6, 4, "Null");
    std::string desktop(67, '\0');
    // This record gets a handle, so that its title alone is the reason for refusing it.
    desktop[0] = 12;
    desktop.replace(6, 9, "PM_Colors");
    ASSERT_TRUE(PrfWriteProfileData(h_, "PM_ProgramList000", "ProgramEntry", (twice + nohandle + desktop).data(),
                                    static_cast<ULONG>(twice.size() + nohandle.size() + desktop.size())));
    // Taken after the planting: the refusals must leave even these contradictory records as they
    // are.
    const std::string before = Lines(Now());
    struct Case {
        const char* title;
        std::vector<std::string> programs;
        EditFault kind;
        jobs::GroupDisagreement why;
    };
    // A title without any record is simply noGroup and carries no disagreement; the other three
    // are found but contradict what a removal relies on.
    const Case cases[] = {
        {"Tools", {}, EditFault::disagree, jobs::GroupDisagreement::twoGroups},
        {"Null", {}, EditFault::disagree, jobs::GroupDisagreement::noHandle},
        {"PM_Colors", {}, EditFault::disagree, jobs::GroupDisagreement::desktopTitle},
        {"Nothing", {}, EditFault::noGroup, jobs::GroupDisagreement::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        jobs::EditFailure failure;
        EXPECT_FALSE(Remove(c.title, c.programs, failure));
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.disagreement, c.why);
    }
    EXPECT_EQ(Lines(Now()), before);
}

TEST(EditFind, FindsNamesAndValuesButNothingAcrossThem) {
    Profile p;
    p.Write("Kalender", "Farbe", "rot\0"s);
    // Stored as the bytes 34 12 FF 00, which is why the search for 34 12 FF below hits this value
    // at offset 0.
    p.Write("\x8e" "pfel", "Menge", jobs::NumberValue(0x00FF1234));  // "Äpfel" in code page 850
    p.Write("\x8e" "pfel", "Notiz",
            "Sie kaufte \x84" "pfel und BIRNEN ein, viele \x84" "pfel, so viele wie sie tragen konnte\0"s);
    // A hit here has nothing before or after the slash, as in "/@2:0". Empty names must not keep
    // the value from being searched.
    p.Write("", "", "roth");  // empty names
    // The store holds the bytes of every name and value behind each other:
    // "Farbe" "rot" reads "Farberot", which no single name or value holds.
    struct Case {
        const char* name;
        jobs::FindQuery query;
        // The place is 0 for an application's name, 1 for a key's name and 2 for a value; the
        // offset counts bytes from the start of that name or value.
        std::vector<std::string> found;  // app/key@where:offset
    };
    const auto q = [](std::string bytes, bool ignoreCase = false, bool names = true, bool values = true) {
        return jobs::FindQuery{std::move(bytes), ignoreCase, names, values};
    };
    // Each name or value gives at most one hit, its first match: "Kalender" has an "e" at 3 and at
    // 6 but is listed with 3, and the note has two matches but is listed with 11, the length of
    // "Sie kaufte ". Ignoring case must pair 8E with 84, the two cases of one letter in code page
    // 850. An empty query finds nothing rather than everything.
    const Case cases[] = {
        {"a value", q("rot"), {"Kalender/Farbe@2:0", "/@2:0"}},
        {"case matters", q("birnen"), {}},
        {"case ignored, code page 850 letters too", q("\x8e" "PFEL", true),  // "ÄPFEL"
         {"\x8e" "pfel/@0:0", "\x8e" "pfel/Notiz@2:11"}},
        {"names only", q("e", false, true, false),
         {"Kalender/@0:3", "Kalender/Farbe@1:4", "\x8e" "pfel/@0:3", "\x8e" "pfel/Menge@1:1"}},
        {"bytes of a number", q("\x34\x12\xff"s), {"\x8e" "pfel/Menge@2:0"}},
        {"not across a name and its value", q("Farberot"), {}},
        {"not across two values", q("\0Sie"s), {}},
        {"nothing to look for", q(""), {}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // The same whether the store is the file's bytes or the writes' own.
        Profile parsed;
        std::string fault;
        std::vector<char> bytes;
        ASSERT_TRUE(p.Serialise(bytes));
        ASSERT_TRUE(Profile::Parse(bytes, parsed, fault));
        // Both profiles must give the same hits in the same order, since the lists are compared
        // whole.
        for (const Profile* profile : {&p, &parsed}) {
            std::vector<std::string> found;
            for (const jobs::FindHit& h : jobs::Find(*profile, c.query))
                found.push_back(h.app + "/" + h.key + "@" + std::to_string(static_cast<int>(h.where)) + ":" +
                                std::to_string(h.offset));
            EXPECT_EQ(found, c.found);
        }
    }
    // The excerpt: the match with a little before it, at most kExcerpt bytes.
    const std::vector<jobs::FindHit> hits = jobs::Find(p, q("BIRNEN"));
    ASSERT_EQ(hits.size(), 1u);
    // The excerpt can begin a full third before the match because BIRNEN stands at offset 21, far
    // enough into the text, and enough text follows to fill the rest.
    EXPECT_EQ(hits[0].excerptAt, hits[0].offset - jobs::kExcerpt / 3);
    EXPECT_EQ(hits[0].excerpt.size(), jobs::kExcerpt);
    EXPECT_EQ(hits[0].excerpt.substr(jobs::kExcerpt / 3, 6), "BIRNEN");
    // Without the limit this query has four hits, as the table above shows.
    EXPECT_EQ(jobs::Find(p, q("e", false, true, false), 2).size(), 2u) << "a limit";
}

}  // namespace

namespace {

// A profile read from a file in its save's layout says so until it changes
// (a backup then copies the file's bytes): every removal and move is a change.
TEST(EditFormat, RemovalsAndMovesAreChangesOfTheLayout) {
    // The indices refer to Sample(): application 0 is Alpha with three keys, 1 is Beta and 2 is
    // Gamma, so each call has something to remove or move.
    const std::vector<std::function<void(Profile&)>> changes = {
        [](Profile& p) { p.EraseKey(0, 1); }, [](Profile& p) { p.EraseApp(1); },
        [](Profile& p) { p.MoveKey(0, 0, 2); }, [](Profile& p) { p.MoveApp(2, 0); }};
    for (const auto& change : changes) {
        // Parsed anew for each change, because the first change already ends the state being
        // tested.
        Profile p;
        std::string fault;
        const std::string bytes = Bytes(Sample());
        ASSERT_TRUE(Profile::Parse(std::vector<char>(bytes.begin(), bytes.end()), p, fault));
        // Checked before the change; otherwise a profile that did not count as laid out from the
        // start would pass the last check without proving anything.
        ASSERT_TRUE(p.LaidOutAsSaved());
        change(p);
        EXPECT_FALSE(p.LaidOutAsSaved());
    }
}

}  // namespace
