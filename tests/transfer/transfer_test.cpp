// Extraction and reload through dialogs 100, 101 and 102 of the real program,
// driven by keyboard and mouse in headless sessions.
#include <algorithm>

#include "desk.h"
#include "platform/profile/profile_format.h"

namespace transfer_test {
namespace {

// The first starter group with at least `programs` programs and some keys of
// its own application.
Group StarterGroup(Desk& d, std::size_t programs) {
    return d.Run([&] {
        for (const Group& g : Groups(HINI_USERPROFILE)) {
            if (Programs(HINI_USERPROFILE, g.handle).size() >= programs &&
                !ReadKeys(HINI_USERPROFILE, g.title.c_str()).empty()) {
                return g;
            }
        }
        return Group{};
    });
}

// A valid profile file holding one key and no groups.
std::string ProfileWithoutGroups() {
    platform::profile::Profile profile;
    profile.Write("PM_National", "iCountry", std::string("1\0", 2));
    std::vector<char> bytes;
    EXPECT_TRUE(profile.Serialise(bytes));
    return std::string(bytes.begin(), bytes.end());
}

// The group list value on disk of a profile file, read without the profile services.
std::string GroupListOnDisk(const std::string& path) {
    const std::string file = ReadBytes(path);
    platform::profile::Profile profile;
    std::string fault;
    if (!platform::profile::Profile::Parse(std::vector<char>(file.begin(), file.end()), profile, fault)) {
        return "not a profile: " + fault;
    }
    const auto a = profile.FindApp("PM_ProgramList000");
    if (a < 0) {
        return {};
    }
    const auto k = profile.FindKey(static_cast<std::size_t>(a), "ProgramEntry");
    return k < 0 ? std::string() : std::string(profile.Value(static_cast<std::size_t>(a), static_cast<std::size_t>(k)));
}

bool ListHolds(const std::string& groupList, const std::string& title) {
    for (std::size_t at = 0; at + kRecord <= groupList.size(); at += kRecord) {
        if (std::string(groupList.c_str() + at + 6) == title) {
            return true;
        }
    }
    return false;
}

// The whole road: a starter group and two of its programs extracted into a
// new file, then reloaded from that file into another user profile.
TEST(Transfer, ExtractThenReloadIntoAnotherUserProfile) {
    Group group;
    Keys keys;
    std::vector<std::pair<std::string, std::string>> chosen;  // title, definition
    std::string fileBytes;
    {
        Desk d;
        d.Start();
        group = StarterGroup(d, 3);
        ASSERT_NE(group.handle, 0u) << "the starter desktop has a group with three programs and keys";
        const std::vector<Program> programs = d.Run([&] { return Programs(HINI_USERPROFILE, group.handle); });
        keys = d.Run([&] { return ReadKeys(HINI_USERPROFILE, group.title.c_str()); });
        const std::vector<Group> all = d.Run([] { return Groups(HINI_USERPROFILE); });

        const ULONG before = d.Remaining();
        d.Extract();
        ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
        EXPECT_EQ(d.Remaining(), before - (all.size() * kRecord + 2));
        std::vector<std::string> lines = d.Lines(kGroupList);
        std::vector<std::string> expected;
        for (const Group& g : all) {
            expected.push_back(g.title);
        }
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);

        d.OpenGroup(group.title);
        ASSERT_EQ(d.Dialog(), kProgramDialog) << d.s.Screen();
        EXPECT_EQ(d.Text(2901), group.title);
        EXPECT_EQ(d.Text(2902), "Select Installed Programs(s) to Save");
        EXPECT_TRUE(d.s.Shows("Select Installed Programs(s) to Save"));
        EXPECT_EQ(d.Lines(kProgramList), Titles(programs));

        // The first and the last program; the ones between stay behind.
        const Program& first = programs.front();
        const Program& last = programs.back();
        d.PickPrograms({first.title, last.title});
        d.PressEnterButton();
        ASSERT_EQ(d.Dialog(), kFileDialog) << "no file is open yet: dialog 102 asks for one";
        d.NameFile("MYGROUPS");
        ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
        EXPECT_FALSE(d.s.Shows("Not everything")) << "nothing is reported when all was written";

        const HINI file = d.Run([] { return app.hiniOpened; });
        ASSERT_NE(file, 0);
        EXPECT_STREQ(d.Run([] { return std::string(app.iniPath); }).c_str(), "C:\\MYGROUPS.INI");
        const std::vector<Group> written = d.Run([&] { return Groups(file); });
        const Group* copy = FindGroup(written, group.title);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(d.Run([&] { return ReadKeys(file, group.title.c_str()); }), keys);
        chosen = {{first.title, d.Run([&] { return Definition(HINI_USERPROFILE, first.handle); })},
                  {last.title, d.Run([&] { return Definition(HINI_USERPROFILE, last.handle); })}};
        EXPECT_FALSE(chosen[0].second.empty());
        EXPECT_EQ(d.Run([&] { return Definitions(file, copy->handle); }), chosen);

        // The file is on disk already, before the program ends.
        const std::string hostPath = d.RootFile("MYGROUPS.INI");
        EXPECT_TRUE(ListHolds(GroupListOnDisk(hostPath), group.title));

        d.s.Key(VKey::Esc);
        EXPECT_EQ(d.Dialog(), 0);
        d.s.Alt('f');
        d.s.Char('x');
        EXPECT_EQ(d.s.Wait(), 0);
        fileBytes = ReadBytes(hostPath);
    }

    Desk d;
    const std::string userIni = d.s.TempDir() + "/OTHER.INI";
    WriteBytes(userIni, ProfileWithoutGroups());
    d.s.SetEnv("USER_INI", userIni);
    d.Start();
    ASSERT_TRUE(d.Run([] { return Groups(HINI_USERPROFILE); }).empty());
    WriteBytes(d.RootFile("MYGROUPS.INI"), fileBytes);

    d.Reload();
    ASSERT_EQ(d.Dialog(), kFileDialog) << "no file is open: dialog 100 asks for the source first";
    d.NameFile("MYGROUPS");
    ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
    EXPECT_EQ(d.Lines(kGroupList), std::vector<std::string>{group.title});
    d.OpenGroup(group.title);
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    EXPECT_EQ(d.Text(2902), "Select Installed Programs(s) to Restore");
    EXPECT_EQ(d.Lines(kProgramList), (std::vector<std::string>{chosen[0].first, chosen[1].first}));
    d.PickPrograms({chosen[0].first, chosen[1].first});
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();

    // The user profile is saved before the group dialog shows again.
    EXPECT_TRUE(ListHolds(GroupListOnDisk(userIni), group.title));
    const std::vector<Group> reloaded = d.Run([] { return Groups(HINI_USERPROFILE); });
    const Group* back = FindGroup(reloaded, group.title);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(d.Run([&] { return ReadKeys(HINI_USERPROFILE, group.title.c_str()); }), keys);
    EXPECT_EQ(d.Run([&] { return Definitions(HINI_USERPROFILE, back->handle); }), chosen);
}

// Stored group lists of various lengths: whole 67-byte records only are
// shown, and each opening reserves the list's length + 2.
TEST(Transfer, GroupListLengthsAndTheirReservation) {
    Desk d;
    d.Start();
    const std::vector<Group> starter = d.Run([] { return Groups(HINI_USERPROFILE); });
    ASSERT_GE(starter.size(), 2u);
    const std::string records = GroupRecord(starter[0].handle, "Alpha Group") + GroupRecord(starter[1].handle, "Beta Group") +
                                std::string(6, 'x');

    struct Case {
        std::size_t bytes;
        std::size_t groups;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{66, 0}, Case{67, 1}, Case{134, 2}, Case{140, 2}}) {
        SCOPED_TRACE(c.bytes);
        d.SetGroupList(records.substr(0, c.bytes));
        for (int round = 0; round < 2; ++round) {
            const ULONG before = d.Remaining();
            d.Extract();
            ASSERT_EQ(d.Dialog(), kGroupDialog);
            EXPECT_EQ(d.Lines(kGroupList).size(), c.groups);
            EXPECT_EQ(d.Remaining(), before - (c.bytes + 2));
            EXPECT_EQ(d.Used() + d.Remaining(), 0x4000);
            d.s.Key(VKey::Esc);
            EXPECT_EQ(d.Dialog(), 0);
            EXPECT_EQ(d.Remaining(), before - (c.bytes + 2)) << "cancelling gives nothing back";
        }
        // With no whole record, Enter does nothing, and the status line
        // says why from the start.
        if (c.groups == 0) {
            d.Extract();
            EXPECT_EQ(d.Said(), "Nothing to extract: the user profile holds no program groups.");
            d.s.Key(VKey::Tab);
            d.s.Key(VKey::Tab);
            d.s.Key(VKey::Down);
            d.s.Key(VKey::Enter);
            EXPECT_EQ(d.Dialog(), kGroupDialog);
            EXPECT_EQ(d.Said(), "Nothing to extract: the user profile holds no program groups.");
            d.s.Key(VKey::Esc);
        }
    }
}

// Enter needs a chosen title: none before a line was picked, none again
// after dialog 101 returns until the list notifies; a double click is Enter.
TEST(Transfer, EnterNeedsAChosenTitleAndDoubleClickActsAsEnter) {
    Desk d;
    d.Start();
    const Group group = StarterGroup(d, 1);
    const auto postEnter = [&d] {
        d.Run([&d] { WinPostMsg(d.s.ActiveDialog(), WM_COMMAND, MPFROMSHORT(DID_OK), 0); });
    };
    d.Extract();
    ASSERT_EQ(d.Dialog(), kGroupDialog);
    EXPECT_EQ(d.Said(), Desk::kHints);
    d.s.Key(VKey::Enter);  // the Enter button has the focus at first
    EXPECT_EQ(d.Dialog(), kGroupDialog);
    EXPECT_EQ(d.Said(), "No group selected: pick one in the list, then press Enter.");
    postEnter();
    EXPECT_EQ(d.Dialog(), kGroupDialog);

    ASSERT_TRUE(d.s.ClickText(group.title, true));
    ASSERT_EQ(d.Dialog(), kProgramDialog) << "a double click copies the line and acts as Enter";
    EXPECT_EQ(d.Text(2901), group.title);
    EXPECT_EQ(d.Said(), Desk::kHints) << "the hint is taken back once a group is chosen";
    d.s.Key(VKey::Esc);
    ASSERT_EQ(d.Dialog(), kGroupDialog);
    const ULONG remaining = d.Remaining();
    postEnter();
    EXPECT_EQ(d.Dialog(), kGroupDialog) << "the chosen title is empty again after dialog 101";
    EXPECT_EQ(d.Remaining(), remaining);
    // The line still shows selected: the status line says to pick it again.
    EXPECT_EQ(d.Said(), "No group chosen: select the group in the list again, then press Enter.");

    // A notification of the list (the click focuses it, Tab takes the focus
    // away again) chooses again.
    ASSERT_TRUE(d.s.ClickText(group.title));
    d.s.Key(VKey::Tab);
    postEnter();
    EXPECT_EQ(d.Dialog(), kProgramDialog);
    d.Run([&d] { WinPostMsg(d.s.ActiveDialog(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(d.Dialog(), kGroupDialog) << "closing dialog 101 acts as Cancel";
    d.Run([&d] { WinPostMsg(d.s.ActiveDialog(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(d.Dialog(), 0) << "closing dialog 100 acts as Cancel";
}

// Dialog 101 with no line selected: Enter asks for no file and writes nothing.
TEST(Transfer, ProgramEnterWithoutSelectionDoesNothing) {
    Desk d;
    d.Start();
    const Group group = StarterGroup(d, 1);
    d.Extract();
    d.OpenGroup(group.title);
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    d.s.Key(VKey::Tab);
    d.s.Key(VKey::Tab);  // to the list
    d.s.Key(VKey::Enter);  // a list's Enter does nothing here
    EXPECT_EQ(d.Dialog(), kProgramDialog);
    EXPECT_EQ(d.Said(), Desk::kHints) << "a list's Enter on a program line says nothing";
    d.PressEnterButton();
    EXPECT_EQ(d.Dialog(), kProgramDialog) << "no program selected";
    EXPECT_EQ(d.Run([] { return app.hiniTarget; }), 0);
    EXPECT_EQ(d.Said(), "No program selected: pick some in the list with Space (Ctrl+/ for all), then Tab to Enter.");
    d.s.Key(VKey::Esc);
    EXPECT_EQ(d.Dialog(), kGroupDialog);
    EXPECT_EQ(d.Said(), Desk::kHints) << "Cancel takes the hint back";
}

// A reload from a profile file without program groups: the list stays
// empty, the status line says that there is nothing to reload (and that the
// file was made, for a name typed that no file had), and Enter writes
// nothing into the user profile.
TEST(Transfer, ReloadFromAFileWithoutGroupsSaysSo) {
    Desk d;
    d.Start();
    WriteBytes(d.RootFile("NOGROUPS.INI"), ProfileWithoutGroups());
    const std::string userIni = d.s.TempDir() + "/OS2.INI";
    const std::string userBytes = ReadBytes(userIni);
    const char said[] = "Nothing to reload, nothing changed: C:\\NOGROUPS.INI holds no program groups.";
    d.Reload();
    d.NameFile("NOGROUPS");
    ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
    EXPECT_TRUE(d.Lines(kGroupList).empty());
    EXPECT_EQ(d.Said(), said);
    d.s.Key(VKey::Enter);
    EXPECT_EQ(d.Dialog(), kGroupDialog);
    EXPECT_EQ(d.Said(), said) << "Enter tells it again";
    d.s.Key(VKey::Esc);
    ASSERT_EQ(d.Dialog(), 0);
    EXPECT_EQ(d.Said(), said) << "the command's outcome stays after it";
    EXPECT_EQ(ReadBytes(userIni), userBytes);
    EXPECT_EQ(ReadBytes(d.RootFile("NOGROUPS.INI")), ProfileWithoutGroups());

    // A name typed for a file that is not there: the open made it, empty.
    d.Command('o');
    d.NameFile("NOPE");
    ASSERT_EQ(d.Dialog(), 0) << d.s.Screen();
    d.Reload();
    ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
    EXPECT_EQ(d.Said(), "Nothing to reload: C:\\NOPE.INI did not exist, and was made empty.");
    d.s.Key(VKey::Esc);
    EXPECT_EQ(ReadBytes(userIni), userBytes);
}

// Two records with the same title: either line opens the first record.
TEST(Transfer, SameTitleTwiceOpensTheFirstRecord) {
    Desk d;
    d.Start();
    const std::vector<Group> starter = d.Run([] { return Groups(HINI_USERPROFILE); });
    ASSERT_GE(starter.size(), 2u);
    const std::vector<Program> firstPrograms = d.Run([&] { return Programs(HINI_USERPROFILE, starter[0].handle); });
    const std::vector<Program> secondPrograms = d.Run([&] { return Programs(HINI_USERPROFILE, starter[1].handle); });
    ASSERT_NE(Titles(firstPrograms), Titles(secondPrograms));
    const std::string list = GroupRecord(starter[0].handle, "Twins") + GroupRecord(starter[1].handle, "Twins");
    d.SetGroupList(list);
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        d.Extract();
        ASSERT_EQ(d.Lines(kGroupList), (std::vector<std::string>{"Twins", "Twins"}));
        d.s.Key(VKey::Tab);
        d.s.Key(VKey::Tab);
        for (int i = 0; i <= line; ++i) {
            d.s.Key(VKey::Down);
        }
        d.s.Key(VKey::Enter);
        ASSERT_EQ(d.Dialog(), kProgramDialog);
        EXPECT_EQ(d.Lines(kProgramList), Titles(firstPrograms));
        d.s.Key(VKey::Esc);
        d.s.Key(VKey::Esc);
        ASSERT_EQ(d.Dialog(), 0);
    }
}

// The titles show sorted, not in stored order; a line still opens the record
// that bears its title.
TEST(Transfer, GroupsShowSortedAndEachLineOpensItsOwnRecord) {
    Desk d;
    d.Start();
    const std::vector<Group> starter = d.Run([] { return Groups(HINI_USERPROFILE); });
    ASSERT_GE(starter.size(), 3u);
    const std::vector<std::string> stored = {"Zeta Tools", "Alpha Tools", "Mid Tools"};
    std::string list;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        list += GroupRecord(starter[i].handle, stored[i]);
    }
    d.SetGroupList(list);
    d.Extract();
    ASSERT_EQ(d.Dialog(), kGroupDialog);
    ASSERT_EQ(d.Lines(kGroupList), (std::vector<std::string>{"Alpha Tools", "Mid Tools", "Zeta Tools"}));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(stored[i]);
        d.OpenGroup(stored[i]);
        ASSERT_EQ(d.Dialog(), kProgramDialog);
        EXPECT_EQ(d.Text(2901), stored[i]);
        const std::vector<Program> own = d.Run([&] { return Programs(HINI_USERPROFILE, starter[i].handle); });
        EXPECT_EQ(d.Lines(kProgramList), Titles(own));
        d.s.Key(VKey::Esc);
    }
}

// A title that fills its 61 bytes, no NUL at their end, shows cut at 60
// characters, never run on into the next record's handle and title; its line
// still opens its own group.
TEST(Transfer, ATitleThatFillsItsFieldShowsCut) {
    Desk d;
    d.Start();
    const std::vector<Group> starter = d.Run([] { return Groups(HINI_USERPROFILE); });
    ASSERT_GE(starter.size(), 2u);
    std::string full = GroupRecord(starter[0].handle, "");
    full.replace(kGroupTitleOffset, kGroupTitleField, std::string(kGroupTitleField, 'F'));
    d.SetGroupList(full + GroupRecord(starter[1].handle, "Next"));
    d.Extract();
    ASSERT_EQ(d.Dialog(), kGroupDialog);
    const std::string cut(kGroupTitleField - 1, 'F');
    ASSERT_EQ(d.Lines(kGroupList), (std::vector<std::string>{cut, "Next"}));
    d.OpenGroup(cut);
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    EXPECT_EQ(d.Text(2901), cut);
    const std::vector<Program> own = d.Run([&] { return Programs(HINI_USERPROFILE, starter[0].handle); });
    EXPECT_EQ(d.Lines(kProgramList), Titles(own));
}

}  // namespace
}  // namespace transfer_test
