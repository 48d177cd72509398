// The transfer's finer points: order of the writes, the file asked for once,
// cancelling dialog 102, the work area taken back, long values, and the box
// that tells what could not be written.
#include <algorithm>
#include <filesystem>

#include "common/workarea.h"
#include "desk.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"
#include "support/save_hook.h"

namespace transfer_test {
namespace {

constexpr USHORT kMessageBox = ID_MESSAGEBOX;

// A group of the user profile made here from copies of starter programs;
// with keys of its own application when `keys` is not empty.
Group MakeGroup(Desk& d, const std::string& title, std::size_t programs, const Keys& keys = {}) {
    return d.Run([&] {
        std::vector<std::string> definitions;
        for (const Group& g : Groups(HINI_USERPROFILE)) {
            for (const Program& p : Programs(HINI_USERPROFILE, g.handle)) {
                if (definitions.size() < programs) {
                    definitions.push_back(Definition(HINI_USERPROFILE, p.handle));
                }
            }
        }
        const HPROGRAM group = PrfCreateGroup(HINI_USERPROFILE, title.c_str(), 0);
        for (const std::string& def : definitions) {
            PrfAddProgram(HINI_USERPROFILE, def.data(), group);
        }
        WriteKeys(HINI_USERPROFILE, title, keys);
        return Group{group, title};
    });
}

// A group of the user profile with programs of the given titles.
Group MakeNamedGroup(Desk& d, const std::string& title, const std::vector<std::string>& programs,
                     const Keys& keys = {}) {
    return d.Run([&] {
        const HPROGRAM group = PrfCreateGroup(HINI_USERPROFILE, title.c_str(), 0);
        for (const std::string& name : programs) {
            platform::profile::ProgramInfo info;
            info.type = platform::profile::kProgTypePM;
            info.title = name;
            info.executable = "C:\\APPS\\" + std::to_string(name.size()) + ".EXE";
            info.startupDir = "C:\\APPS";
            std::string block;
            EXPECT_TRUE(platform::profile::BuildProgramDetails(info, block));
            EXPECT_NE(PrfAddProgram(HINI_USERPROFILE, block.data(), group), 0u);
        }
        WriteKeys(HINI_USERPROFILE, title, keys);
        return Group{group, title};
    });
}

std::vector<std::string> Numbered(const std::string& stem, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char number[12];
        std::snprintf(number, sizeof number, "%04d", i);
        names.push_back(stem + number);
    }
    return names;
}

// Extracts `group` with the programs of the given lines, picked in the order
// given (by keyboard, or with the mouse on lines that show); names the file
// when dialog 102 asks.
void ExtractLines(Desk& d, const Group& group, const std::vector<std::size_t>& lines, const char* file,
                  bool mouse = false) {
    d.Extract();
    ASSERT_EQ(d.Dialog(), kGroupDialog);
    d.OpenGroup(group.title);
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    const std::vector<std::string> shown = d.Lines(kProgramList);
    std::vector<std::string> picks;
    for (std::size_t line : lines) {
        picks.push_back(shown.at(line));
    }
    if (mouse) {
        for (const std::string& pick : picks) {
            ASSERT_TRUE(d.s.ClickText(pick)) << d.s.Screen();
        }
    } else {
        d.PickPrograms(picks);
    }
    d.PressEnterButton();
    if (file != nullptr) {
        ASSERT_EQ(d.Dialog(), kFileDialog);
        d.NameFile(file);
    }
    ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
    d.s.Key(VKey::Esc);
}

HINI Opened(Desk& d) { return d.Run([] { return app.hiniOpened; }); }

TEST(TransferCases, ProgramsGoInLineOrderWhateverTheSelectionOrder) {
    Desk d;
    d.Start();
    const Group group = MakeGroup(d, "Order Test", 4, {{"Colour", "blue"}});
    const std::vector<std::string> titles = d.Run([&] { return Titles(Programs(HINI_USERPROFILE, group.handle)); });
    ASSERT_EQ(titles.size(), 4u);
    ExtractLines(d, group, {3, 0, 2}, "ORDER", true);
    const HINI file = Opened(d);
    const Group* copy = nullptr;
    const std::vector<Group> written = d.Run([&] { return Groups(file); });
    copy = FindGroup(written, group.title);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(d.Run([&] { return Titles(Programs(file, copy->handle)); }),
              (std::vector<std::string>{titles[0], titles[2], titles[3]}));
    // The group's keys are there; the group and its application come first in the new file.
    EXPECT_EQ(d.Run([&] { return ReadKeys(file, "Order Test"); }), (Keys{{"Colour", "blue"}}));
    // The new file's applications show the order of the writes: the group
    // list, then the group's keys, then the application holding its programs.
    const std::vector<std::string> apps = d.Run([&] { return AppNames(file); });
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0], "PM_ProgramList000");
    EXPECT_EQ(apps[1], "Order Test");
    EXPECT_EQ(apps[2].rfind("PM_Group:", 0), 0u) << apps[2];
}

TEST(TransferCases, SourceWithoutTheGroupsApplicationStillWritesGroupAndPrograms) {
    Desk d;
    d.Start();
    const Group group = MakeGroup(d, "Bare Group", 2);
    ASSERT_TRUE(d.Run([&] { return ReadKeys(HINI_USERPROFILE, "Bare Group"); }).empty());
    ExtractLines(d, group, {0, 1}, "BARE");
    const HINI file = Opened(d);
    const std::vector<Group> written = d.Run([&] { return Groups(file); });
    const Group* copy = FindGroup(written, group.title);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(d.Run([&] { return Programs(file, copy->handle).size(); }), 2u);
    EXPECT_TRUE(d.Run([&] { return ReadKeys(file, "Bare Group"); }).empty());
    EXPECT_FALSE(d.s.Shows("Not everything"));
}

TEST(TransferCases, FileAskedForOnceAndReusedForTheNextGroup) {
    Desk d;
    d.Start();
    const Group first = MakeGroup(d, "First Kit", 1);
    const Group second = MakeGroup(d, "Second Kit", 2);
    d.Extract();
    d.OpenGroup(first.title);
    d.PickPrograms({d.Lines(kProgramList).at(0)});
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kFileDialog);
    d.NameFile("KITS");
    ASSERT_EQ(d.Dialog(), kGroupDialog);
    d.OpenGroup(second.title);
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    d.PickPrograms({d.Lines(kProgramList).at(1)});
    d.PressEnterButton();
    EXPECT_EQ(d.Dialog(), kGroupDialog) << "the second group goes to the same file without asking";
    const HINI file = Opened(d);
    const std::vector<Group> written = d.Run([&] { return Groups(file); });
    EXPECT_NE(FindGroup(written, "First Kit"), nullptr);
    EXPECT_NE(FindGroup(written, "Second Kit"), nullptr);
    d.s.Key(VKey::Esc);
    // A later extraction takes the open file as its target at once; the same
    // group again leaves one group with one copy of its program.
    ExtractLines(d, first, {0}, nullptr);
    EXPECT_EQ(Opened(d), file);
    const std::vector<Group> again = d.Run([&] { return Groups(file); });
    EXPECT_EQ(again.size(), 2u);
    const Group* kit = FindGroup(again, "First Kit");
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(d.Run([&] { return Programs(file, kit->handle).size(); }), 1u);
}

// A target holding an application of the group's title that is none of its
// groups: the transfer is refused in a box naming the application and the
// file, and nothing of the group is written over that application's keys.
TEST(TransferCases, AGroupTitledAsAnotherApplicationOfTheTargetIsRefused) {
    Desk d;
    d.Start();
    const Group group = MakeGroup(d, "Zed", 1, {{"Position", "from the group"}});
    platform::profile::Profile target;
    target.Write("Zed", "Position", std::string("1 2 3 4\0", 8));
    target.Write("Zed", "Other", std::string("keep\0", 5));
    std::vector<char> bytes;
    ASSERT_TRUE(target.Serialise(bytes));
    const std::string path = d.RootFile("ZED.INI");
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    const std::string before = ReadBytes(path);

    d.Extract();
    d.OpenGroup(group.title);
    d.PickPrograms({d.Lines(kProgramList).at(0)});
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kFileDialog);
    d.NameFile("ZED");
    ASSERT_EQ(d.Dialog(), kMessageBox) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("C:\\ZED.INI holds an application \"Zed\"")) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("that is none of")) << d.s.Screen();
    d.s.Key(VKey::Enter);
    EXPECT_EQ(d.Dialog(), kGroupDialog);
    const HINI file = Opened(d);
    EXPECT_EQ(d.Run([&] { return ReadKeys(file, "Zed"); }),
              (Keys{{"Position", std::string("1 2 3 4\0", 8)}, {"Other", std::string("keep\0", 5)}}));
    EXPECT_TRUE(d.Run([&] { return Groups(file); }).empty());
    d.s.Key(VKey::Esc);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(TransferCases, GroupWithoutProgramsShowsAnEmptyListAndEnterDoesNothing) {
    Desk d;
    d.Start();
    MakeNamedGroup(d, "Empty Kit", {});
    const ULONG before = d.Remaining();
    d.Extract();
    const long groupList = static_cast<long>(before - d.Remaining());
    d.OpenGroup("Empty Kit");
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    EXPECT_TRUE(d.Lines(kProgramList).empty());
    EXPECT_EQ(before - d.Remaining(), static_cast<ULONG>(groupList) + 1) << "an empty title list reserves 1 byte";
    d.s.Key(VKey::Enter);  // the Enter button has the focus
    EXPECT_EQ(d.Dialog(), kProgramDialog) << "nothing is selected: no file is asked for";
    EXPECT_EQ(d.Said(), "Nothing to write: the group \"Empty Kit\" holds no programs.");
}

TEST(TransferCases, CancellingTheFileDialog) {
    Desk d;
    d.Start();
    const Group group = MakeGroup(d, "Cancel Kit", 1);

    // From dialog 101: nothing written, dialog 101 stays, the next Enter asks again.
    d.Extract();
    d.OpenGroup(group.title);
    d.PickPrograms({d.Lines(kProgramList).at(0)});
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kFileDialog);
    d.s.Key(VKey::Esc);
    EXPECT_EQ(d.Dialog(), kProgramDialog);
    EXPECT_EQ(d.Run([] { return app.hiniTarget; }), 0);
    d.s.Key(VKey::Enter);  // the focus is back on the Enter button
    EXPECT_EQ(d.Dialog(), kFileDialog);
    d.s.Key(VKey::Esc);
    d.s.Key(VKey::Esc);
    d.s.Key(VKey::Esc);
    EXPECT_EQ(d.Dialog(), 0);

    // From dialog 100 (a reload with no file open): the group dialog ends at once, nothing reserved.
    const ULONG before = d.Remaining();
    d.Reload();
    ASSERT_EQ(d.Dialog(), kFileDialog);
    d.s.Key(VKey::Esc);
    EXPECT_EQ(d.Dialog(), 0);
    EXPECT_EQ(d.Run([] { return app.hiniSource; }), 0);
    EXPECT_EQ(d.Remaining(), before);
}

// A hundred groups, every one holding the programs of `group`.
std::string HundredGroups(HPROGRAM group) {
    std::string list;
    for (int i = 0; i < 100; ++i) {
        char title[16];
        std::snprintf(title, sizeof title, "Group %03d", i);
        list += GroupRecord(group, title);
    }
    return list;
}

// The 16 KB add up after every step: what is reserved and what remains.
void ExpectWholeArea(Desk& d) {
    EXPECT_LE(d.Used(), 0x4000);
    EXPECT_EQ(d.Used() + d.Remaining(), 0x4000);
}

// Reservations pile up as the dialogs open; when a list no longer fits, what
// no open dialog uses is taken back and the list shows whole, however often
// the user opens the dialogs.
TEST(TransferCases, ListsShowWholeHoweverOftenTheDialogsOpen) {
    Desk d;
    d.Start();
    const Group group = MakeGroup(d, "Group 000", 3);
    d.SetGroupList(HundredGroups(group.handle));
    for (int i = 0; i < 6; ++i) {
        d.Extract();
        ASSERT_EQ(d.Dialog(), kGroupDialog) << "opening " << i;
        EXPECT_EQ(d.Lines(kGroupList).size(), 100u) << "opening " << i;
        ExpectWholeArea(d);
        d.s.Key(VKey::Esc);
    }
    d.Extract();
    for (int i = 0; i < 150; ++i) {
        d.OpenGroup("Group 000");
        ASSERT_EQ(d.Dialog(), kProgramDialog) << "opening " << i;
        ASSERT_EQ(d.Lines(kProgramList).size(), 3u) << "opening " << i;
        ExpectWholeArea(d);
        d.s.Key(VKey::Esc);
    }
    // Dialog 101 with all but a few bytes of the area used up.
    d.Run([] { WorkReserve(WorkRoom() - 40); });
    d.OpenGroup("Group 000");
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    EXPECT_EQ(d.Lines(kProgramList).size(), 3u);
    ExpectWholeArea(d);
}

// With almost nothing free when Enter is pressed in dialog 101, the key
// list, a long value and the definitions do not fit the free region; they
// arrive whole all the same, and nothing is reported.
TEST(TransferCases, ATightWorkAreaStillTransfersEverything) {
    Desk d;
    d.Start();
    const Group group = MakeGroup(d, "Group 000", 3);
    d.SetGroupList(HundredGroups(group.handle));
    d.Run([&] {
        Keys keys;
        for (int i = 0; i < 300; ++i) {
            keys.emplace_back("A key name long enough to fill the list quickly " + std::to_string(i), "v");
        }
        keys.emplace_back("Value", std::string(3000, 'x'));
        WriteKeys(HINI_USERPROFILE, "Group 000", keys);
    });
    const Keys keys = d.Run([] { return ReadKeys(HINI_USERPROFILE, "Group 000"); });
    d.Extract();
    d.OpenGroup("Group 000");
    const ULONG titleBytes = d.Run([] { return app.titleBytes; });
    d.s.Key(VKey::Esc);
    d.Run([titleBytes] { WorkReserve(WorkRoom() - (titleBytes + 2 + 10)); });
    d.OpenGroup("Group 000");
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    ASSERT_LT(d.Remaining(), 64u) << "the premise: the key list cannot fit the free region";
    d.PickPrograms(d.Lines(kProgramList));
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kFileDialog);
    d.NameFile("TIGHT");
    ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
    EXPECT_FALSE(d.s.Shows("Not everything"));
    const HINI file = d.Run([] { return app.hiniOpened; });
    const std::vector<Group> written = d.Run([&] { return Groups(file); });
    const Group* copy = FindGroup(written, "Group 000");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(d.Run([&] { return Definitions(file, copy->handle); }),
              d.Run([&] { return Definitions(HINI_USERPROFILE, group.handle); }));
    EXPECT_EQ(d.Run([&] { return ReadKeys(file, "Group 000"); }), keys);
    ExpectWholeArea(d);
}

// A list longer than the whole work area is said so, never shown cut.
// A program list past the area, and one past the megabyte that the first
// look for its size reads (20,000 programs), are refused alike, pointing to
// the command line, which copies a group of any size.
TEST(TransferCases, AListLongerThanTheWholeAreaIsToldNotCut) {
    struct Case {
        const char* what;
        int programs;         // the group's programs; 0: the group list itself is too long
        const char* shown;    // in the message box
        USHORT after;         // the dialog open once the box is gone
    };
    const Case cases[] = {
        {"a program list", 300, "Crowded", kGroupDialog},
        {"a program list past a megabyte", 20000, "any size", kGroupDialog},
        {"a group list", 0, "16750 bytes", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        d.Start();
        const Group crowded =
            MakeNamedGroup(d, "Crowded", Numbered(std::string(50, 'P'), c.programs > 0 ? c.programs : 1));
        std::string list;
        for (int i = 0; i < (c.programs ? 1 : 250); ++i) {
            list += GroupRecord(crowded.handle, c.programs ? std::string("Crowded") : "Many " + std::to_string(i));
        }
        d.SetGroupList(list);
        d.Extract();
        if (c.programs) d.OpenGroup("Crowded");
        EXPECT_EQ(d.Dialog(), kMessageBox);
        EXPECT_TRUE(d.s.Shows(c.shown)) << d.s.Screen();
        d.s.Key(VKey::Enter);
        EXPECT_EQ(d.Dialog(), c.after) << d.s.Screen();
        ExpectWholeArea(d);
    }
}

// The group's key list read into a free region of just its size, of one
// byte more (its closing byte fills the region), one byte less and two more:
// each time every key arrives, and nothing is reported.
TEST(TransferCases, AKeyListThatFillsTheFreeRegionArrivesWhole) {
    Desk d;
    d.Start();
    Keys keys;
    for (int i = 0; i < 40; ++i) {
        keys.emplace_back("Setting " + std::to_string(i), std::string(static_cast<std::size_t>(i), 'v'));
    }
    const Group group = MakeGroup(d, "Snug Kit", 1, keys);
    const ULONG listBytes = d.Run([] {
        ULONG size = 0;
        PrfQueryProfileSize(HINI_USERPROFILE, "Snug Kit", nullptr, &size);
        return size;
    });
    ASSERT_GT(listBytes, 40u * 10);
    int round = 0;
    for (const ULONG room : {listBytes, listBytes + 1, listBytes - 1, listBytes + 2}) {
        SCOPED_TRACE(testing::Message() << "room for the list " << room << ", its size " << listBytes);
        const std::string file = "SNUG" + std::to_string(++round);
        d.Command('o');
        d.NameFile(file);
        ASSERT_EQ(d.Dialog(), 0) << d.s.Screen();
        d.Run([] { WorkReset(); });  // the last round left the area nearly full
        d.Extract();
        d.OpenGroup(group.title);
        d.PickPrograms({d.Lines(kProgramList).at(0)});
        ASSERT_GT(d.Remaining(), room);
        d.Run([room] { WorkReserve(WorkRoom() - room); });
        ASSERT_EQ(d.Run([] { return WorkRoom(); }), room);
        d.PressEnterButton();
        ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
        const HINI target = Opened(d);
        EXPECT_EQ(d.Run([&] { return ReadKeys(target, "Snug Kit"); }), keys);
        d.s.Key(VKey::Esc);
    }
}

TEST(TransferCases, SixtyKilobyteGroupValueIsCopiedWhole) {
    Desk d;
    d.Start();
    std::string big(60 * 1024, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7 + i / 251);
    }
    const Group group = MakeGroup(d, "Big Value", 1, {{"Small", "s"}, {"Big", big}, {"After", "a"}});
    ExtractLines(d, group, {0}, "BIG");
    EXPECT_FALSE(d.s.Shows("Not everything"));
    const HINI file = Opened(d);
    EXPECT_EQ(d.Run([&] { return ReadKeys(file, "Big Value"); }),
              (Keys{{"Small", "s"}, {"Big", big}, {"After", "a"}}));
}

// A key of the group's application whose name is empty is not in the key
// list, which it would end; it is copied all the same, at its place.
TEST(TransferCases, AnEmptyNamedKeyOfTheGroupsApplicationIsCopied) {
    Desk d;
    d.Start();
    const Group group = MakeGroup(d, "Blank Key", 1, {{"First", "1"}, {"", "blank"}, {"Last", "2"}});
    ExtractLines(d, group, {0}, "BLANK");
    EXPECT_FALSE(d.s.Shows("Not everything"));
    const HINI file = Opened(d);
    std::vector<platform::PrfEntry> entries;
    d.Run([&] { return platform::PrfQueryEntries(file, entries); });
    Keys keys;
    for (const auto& e : entries) {
        if (e.app == "Blank Key") keys.emplace_back(e.key, e.value);
    }
    EXPECT_EQ(keys, (Keys{{"First", "1"}, {"", "blank"}, {"Last", "2"}}));
}

// The box naming the target and what was not written.
TEST(TransferCases, WhatCouldNotBeWrittenIsReported) {
    Desk d;
    d.Start();
    const Group group = MakeGroup(d, "Fragile Kit", 2, {{"Note", "n"}});
    const std::string dir = d.RootFile("GONE");
    std::filesystem::create_directory(dir);

    // The first extraction into C:\GONE\FRAGILE.INI goes well.
    d.Extract();
    d.OpenGroup(group.title);
    d.PickPrograms({d.Lines(kProgramList).at(0)});
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kFileDialog);
    ASSERT_TRUE(d.s.ClickText("[GONE]", true)) << d.s.Screen();
    d.NameFile("FRAGILE");
    ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();

    // The directory goes away: the next transfer cannot be saved.
    std::filesystem::remove_all(dir);
    d.OpenGroup(group.title);
    d.PickPrograms({d.Lines(kProgramList).at(1)});
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kMessageBox) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("C:\\GONE\\FRAGILE.INI")) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("Nothing of group \"Fragile Kit\" was written to")) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("Could not save")) << "the profile services' reason";
    d.s.Key(VKey::Enter);
    EXPECT_EQ(d.Dialog(), kGroupDialog);
    d.s.Key(VKey::Esc);
}

// A save that fails (a full disk) keeps the changes pending; once an idle
// save gets them onto the disk, the status line, whose last word was the
// failure, says so.
TEST(TransferCases, ASaveThatWorksLaterIsTold) {
    Desk d;
    d.Start();
    const Group group = MakeGroup(d, "Later Kit", 2);
    ExtractLines(d, group, {0}, "LATER");
    const HINI file = Opened(d);
    d.Extract();
    d.OpenGroup(group.title);
    const std::string second = d.Lines(kProgramList).at(1);
    d.PickPrograms({second});
    {
        talvero_test::ScopedSaveHook full([](talvero_test::SaveStep step, const std::string& path) {
            return step == talvero_test::SaveStep::write && path.ends_with("/LATER.INI") ? ENOSPC : 0;
        });
        d.PressEnterButton();
        ASSERT_EQ(d.Dialog(), kMessageBox) << d.s.Screen();
        EXPECT_TRUE(d.s.Shows("No space left on device")) << d.s.Screen();
        d.s.Key(VKey::Enter);
        ASSERT_EQ(d.Dialog(), kGroupDialog);
        EXPECT_EQ(d.Said().rfind("Nothing of group \"Later Kit\" was written to C:\\LATER.INI", 0), 0u) << d.Said();
        d.s.Key(VKey::Tab);  // the idle save still fails: nothing new to say
        EXPECT_EQ(d.Said().rfind("Nothing of group", 0), 0u) << d.Said();
    }
    d.s.Key(VKey::Tab);  // the disk has room again
    EXPECT_EQ(d.Said(), "Saved now: the changes that could not be written before are on disk.");
    // The file on disk is a whole profile that holds the second program.
    platform::profile::Profile onDisk;
    std::string fault;
    const std::string bytes = ReadBytes(d.RootFile("LATER.INI"));
    ASSERT_TRUE(platform::profile::Profile::Parse(std::vector<char>(bytes.begin(), bytes.end()), onDisk, fault))
        << fault;
    EXPECT_NE(bytes.find(second), std::string::npos);
    EXPECT_EQ(d.Run([&] { return Programs(file, Groups(file).at(0).handle).size(); }), 2u);
    d.s.Key(VKey::Tab);
    EXPECT_EQ(d.Said(), "Saved now: the changes that could not be written before are on disk.")
        << "said once, and it stays until the next command";
}

// Changes that cannot be saved because another program changed the file are
// given up when the file is opened again (it is read as it is now): nothing
// is written, and the status line does not say that it was.
TEST(TransferCases, ChangesGivenUpAreNotToldAsSaved) {
    Desk d;
    d.Start();
    const Group group = MakeGroup(d, "Outside Kit", 2);
    ExtractLines(d, group, {0}, "OUTSIDE");
    platform::profile::Profile other;
    other.Write("Another program", "Key", "its own");
    std::vector<char> bytes;
    ASSERT_TRUE(other.Serialise(bytes));
    const std::string theirs(bytes.begin(), bytes.end());
    WriteBytes(d.RootFile("OUTSIDE.INI"), theirs);

    d.Extract();
    d.OpenGroup(group.title);
    d.PickPrograms({d.Lines(kProgramList).at(1)});
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kMessageBox) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("was changed outside Talvero")) << d.s.Screen();
    d.s.Key(VKey::Enter);
    d.s.Key(VKey::Esc);
    ASSERT_EQ(d.Dialog(), 0) << d.s.Screen();
    d.Command('o');
    d.NameFile("OUTSIDE");
    ASSERT_EQ(d.Dialog(), kMessageBox) << "the close of the file opened before fails the same way\n" << d.s.Screen();
    d.s.Key(VKey::Enter);
    ASSERT_EQ(d.Dialog(), 0) << d.s.Screen();
    d.s.Key(VKey::Tab);
    EXPECT_EQ(d.Said(), "Opened C:\\OUTSIDE.INI");
    EXPECT_EQ(ReadBytes(d.RootFile("OUTSIDE.INI")), theirs);
}

TEST(TransferCases, UnreadableDefinitionIsNotAddedAndIsReported) {
    Desk d;
    d.Start();
    // A file holding a group whose programs the user profile does not have.
    d.Run([] {
        const HINI file = PrfOpenProfile(app.hab, "C:\\LOST.INI");
        ASSERT_NE(file, 0);
        const HPROGRAM group = PrfCreateGroup(file, "Lost Kit", 0);
        for (const char* title : {"Lost One", "Lost Two"}) {
            platform::profile::ProgramInfo info;
            info.title = title;
            info.executable = "C:\\LOST.EXE";
            std::string block;
            ASSERT_TRUE(platform::profile::BuildProgramDetails(info, block));
            PrfAddProgram(file, block.data(), group);
        }
        PrfCloseProfile(file);
    });

    // Reload from that file, and lose the source while dialog 101 shows.
    d.Reload();
    ASSERT_EQ(d.Dialog(), kFileDialog);
    d.NameFile("LOST");
    ASSERT_EQ(d.Dialog(), kGroupDialog);
    d.OpenGroup("Lost Kit");
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    d.PickPrograms({"Lost Two"});
    d.Run([] { app.hiniSource = 0x7777; });  // a handle that names no open profile
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kMessageBox) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("the user profile")) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("program \"Lost Two\"")) << d.s.Screen();
    d.s.Key(VKey::Enter);
    EXPECT_EQ(d.Dialog(), kGroupDialog);
    const std::vector<Group> groups = d.Run([] { return Groups(HINI_USERPROFILE); });
    const Group* made = FindGroup(groups, "Lost Kit");
    ASSERT_NE(made, nullptr) << "the group itself was created";
    EXPECT_TRUE(d.Run([&] { return Programs(HINI_USERPROFILE, made->handle); }).empty())
        << "nothing was added for the unreadable definition";
}

// A target whose program handles are used up (one of its programs has the
// highest handle there is): the program that cannot be added is told, by its
// title, and the target keeps what it held.
TEST(TransferCases, AProgramWithNoHandleLeftIsTold) {
    Desk d;
    d.Start();
    const Group group = MakeNamedGroup(d, "Spare Kit", {"New One"});
    d.Run([] {
        const HINI file = PrfOpenProfile(app.hab, "C:\\FULL.INI");
        ASSERT_NE(file, 0);
        const HPROGRAM target = PrfCreateGroup(file, "Spare Kit", 0);
        platform::profile::ProgramInfo info;
        info.title = "Last One";
        info.executable = "C:\\LAST.EXE";
        std::string block;
        ASSERT_TRUE(platform::profile::BuildProgramDetails(info, block));
        const std::string groupApp = platform::profile::GroupAppName(target);
        ASSERT_TRUE(PrfWriteProfileData(file, groupApp.c_str(), "4294967295", block.data(),
                                        static_cast<ULONG>(block.size())));
        ASSERT_TRUE(PrfCloseProfile(file));
    });

    d.Extract();
    d.OpenGroup(group.title);
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    d.PickPrograms({"New One"});
    d.PressEnterButton();
    ASSERT_EQ(d.Dialog(), kFileDialog);
    d.NameFile("FULL");
    ASSERT_EQ(d.Dialog(), kMessageBox) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("program \"New One\"")) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("C:\\FULL.INI")) << d.s.Screen();
    d.s.Key(VKey::Enter);
    EXPECT_EQ(d.Dialog(), kGroupDialog);
    d.s.Key(VKey::Esc);
    const std::vector<Program> kept = d.Run([] {
        const HINI file = PrfOpenProfile(app.hab, "C:\\FULL.INI");
        std::vector<Program> programs;
        for (const Group& g : Groups(file))
            for (const Program& p : Programs(file, g.handle)) programs.push_back(p);
        PrfCloseProfile(file);
        return programs;
    });
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].title, "Last One");
}

// Dialog 101 may leave less room than a group title behind its titles.  The
// title chosen next in dialog 100 is still read whole: it opens its own
// group, not another whose title its cut form would be.
TEST(TransferCases, TitleChosenWhenTheAreaIsNearlyFullIsReadWhole) {
    Desk d;
    d.Start();
    const Group shorter = MakeNamedGroup(d, "Utilities", {"Clock"});
    const Group longer = MakeNamedGroup(d, "Utilities Extra", {"Calendar", "Notepad"});
    d.SetGroupList(GroupRecord(shorter.handle, shorter.title) + GroupRecord(longer.handle, longer.title));
    const ULONG shortBytes = d.Run([&] {
        std::vector<BYTE> buffer(0x1000);
        ULONG count = 0;
        return PrfQueryProgramTitles(HINI_USERPROFILE, shorter.handle, buffer.data(),
                                     static_cast<ULONG>(buffer.size()), &count);
    });
    ASSERT_GT(shortBytes, 0u);

    d.Extract();
    ASSERT_EQ(d.Dialog(), kGroupDialog);
    // Room for the short group's titles and 10 bytes more: "Utilities" and its NUL.
    d.Run([shortBytes] { WorkReserve(WorkRoom() - (shortBytes + 1 + 10)); });
    d.OpenGroup(shorter.title);
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    ASSERT_EQ(d.Remaining(), 10u) << "the titles fit: nothing taken back while dialog 101 opens";
    d.s.Key(VKey::Esc);
    ASSERT_EQ(d.Dialog(), kGroupDialog);
    EXPECT_EQ(d.Used() + d.Remaining(), 0x4000);

    d.OpenGroup(longer.title);
    ASSERT_EQ(d.Dialog(), kProgramDialog);
    EXPECT_EQ(d.Text(2901), longer.title);
    EXPECT_EQ(d.Lines(kProgramList), (std::vector<std::string>{"Calendar", "Notepad"}));
    d.s.Key(VKey::Esc);
    EXPECT_EQ(d.Used() + d.Remaining(), 0x4000);
}

}  // namespace
}  // namespace transfer_test
