// Program groups stored in a profile, through the calls that an extraction
// and a reload make.
#include <cstring>
#include <map>

#include "platform/profile/program_list.h"
#include "platform/profile/storage.h"
#include "profile_fixture.h"
#include "support/failure_words.h"

namespace profile_test {
namespace {

using platform::profile::ProgramInfo;

// Builds the definition block that PrfAddProgram takes. gtest's ASSERT macros work only in
// functions returning void, so a failed build is recorded with EXPECT and the block is still
// returned.
std::string Details(const ProgramInfo& info) {
    std::string block;
    EXPECT_TRUE(platform::profile::BuildProgramDetails(info, block));
    return block;
}

// Reads four bytes, lowest first, at any alignment: 01 02 00 00 gives 513. Each byte is widened to
// unsigned before its shift, because a byte of 0x80 or more shifted by 24 as a plain int would
// reach the sign bit.
std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Title {
    HPROGRAM handle;
    std::string title;
};

// The titles as dialog 101 reads them: entry i at 16 * i, the title at the
// offset held at 12.
std::vector<Title> Titles(HINI hini, HPROGRAM group) {
    std::vector<unsigned char> buffer(16384);
    // Starts at a value no test expects, so the loop below depends on the call having set the
    // count itself.
    ULONG count = 99;
    const ULONG bytes =
        PrfQueryProgramTitles(hini, group, buffer.data(), static_cast<ULONG>(buffer.size()), &count);
    std::vector<Title> titles;
    for (ULONG i = 0; i < count; ++i) {
        const unsigned char* entry = buffer.data() + 16 * i;
        for (int z = 4; z < 12; ++z) EXPECT_EQ(entry[z], 0) << "entry " << i;
        const std::uint32_t at = Get32(entry + 12);
        // The title has to start inside the reply, and its closing NUL has to fall inside it too.
        // In a 45-byte reply a title "Editor" at 32 ends at 32 + 6 + 1 = 39.
        EXPECT_LT(at, bytes);
        const char* title = reinterpret_cast<const char*>(buffer.data() + at);
        EXPECT_LE(at + std::strlen(title) + 1, bytes);
        titles.push_back({Get32(entry), title});
    }
    return titles;
}

// Maps each program title in the group to its raw definition block, so two profiles can be
// compared even if their handles differ. The map sorts by title and keeps one entry per title, so
// it says nothing about listing order or duplicates.
std::map<std::string, std::string> Definitions(HINI hini, HPROGRAM group) {
    std::map<std::string, std::string> out;
    for (const Title& t : Titles(hini, group)) {
        std::vector<char> buffer(16384);
        const ULONG n = PrfQueryDefinition(hini, t.handle, buffer.data(), static_cast<ULONG>(buffer.size()));
        out[t.title] = std::string(buffer.data(), n);
    }
    return out;
}

// Decodes the stored group list directly instead of going through the group calls. A profile
// without the list gives an empty vector.
std::vector<platform::profile::GroupInfo> StoredGroups(HINI hini) {
    std::vector<unsigned char> buffer(16384);
    ULONG size = static_cast<ULONG>(buffer.size());
    std::vector<platform::profile::GroupInfo> groups;
    if (!PrfQueryProfileData(hini, kProgramListApp, kProgramListKey, buffer.data(), &size)) return groups;
    // Only whole records are decoded: a list of two records and 6 further bytes gives two groups,
    // and the tail is skipped.
    for (ULONG at = 0; at + kGroupRecordSize <= size; at += kGroupRecordSize)
        groups.push_back({Get32(&buffer[at + kGroupHandleOffset]),
                          static_cast<std::uint16_t>(buffer[at + kGroupFlagsOffset] |
                                                     buffer[at + kGroupFlagsOffset + 1] << 8),
                          reinterpret_cast<const char*>(&buffer[at + kGroupTitleOffset])});
    return groups;
}

const ProgramInfo kEditor{
    platform::profile::kProgTypePM, "Editor", "C:\\OS2\\E.EXE", "README.TXT", "C:\\", ""};
// The last field holds two settings separated by a newline, so the round trip below covers more
// than a single line.
const ProgramInfo kShell{platform::profile::kProgTypeFullScreen,
                         "Shell",
                         "C:\\OS2\\CMD.EXE",
                         "/K",
                         "C:\\",
                         "PATH=C:\\OS2\nPROMPT=$P$G"};

using ProgramGroups = ProfileTest;

// One profile is carried through all the steps, and later steps reuse the handles from earlier
// ones, so the order of the blocks matters.
TEST_F(ProgramGroups, GroupsProgramsAndTheirQueries) {
    const HINI h = PrfOpenProfile(0, "C:\\GROUPS.INI");
    ASSERT_NE(h, 0);
    const HPROGRAM group = PrfCreateGroup(h, "Tools", 0);
    ASSERT_NE(group, 0u);
    EXPECT_EQ(PrfCreateGroup(h, "Tools", 0), group);  // the same title: the same group
    const HPROGRAM other = PrfCreateGroup(h, "Other", 1);
    EXPECT_NE(other, group);
    // Taken while the profile holds just two groups; the title length checks below add a third.
    const auto groups = StoredGroups(h);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].handle, group);
    EXPECT_EQ(groups[0].title, "Tools");
    EXPECT_EQ(groups[1].flags, 1);
    // A title may have 60 characters at most; 61 is refused with a zero handle, and so is an empty
    // title.
    EXPECT_EQ(PrfCreateGroup(h, std::string(61, 't').c_str(), 0), 0u);
    EXPECT_NE(PrfCreateGroup(h, std::string(60, 't').c_str(), 0), 0u);
    EXPECT_EQ(PrfCreateGroup(h, "", 0), 0u);

    // An empty group lists nothing; a group the profile lacks fails alike.
    ULONG count = 5;
    // The count goes in as 5, so the zero checked next must have been written by the call.
    EXPECT_EQ(PrfQueryProgramTitles(h, group, nullptr, 0, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(PrfQueryProgramTitles(h, 999, nullptr, 0, &count), 0u);

    const std::string editor = Details(kEditor), shell = Details(kShell);
    // PrfAddProgram gets a pointer and no size, so the extent of the block has to come from the
    // length stored inside it.
    const HPROGRAM e = PrfAddProgram(h, editor.data(), group);
    const HPROGRAM s = PrfAddProgram(h, shell.data(), group);
    ASSERT_NE(e, 0u);
    ASSERT_NE(s, 0u);
    EXPECT_NE(e, s);
    // Programs and groups must not share handle values, as both are passed as plain HPROGRAM
    // numbers.
    EXPECT_NE(e, group);
    EXPECT_NE(e, other);
    EXPECT_EQ(PrfAddProgram(h, shell.data(), 999), 0u);  // no such group

    // The exact layout: two entries, then "Editor\0Shell\0".
    const ULONG need = 32 + 7 + 6;
    // The buffer is longer than the 45 bytes needed and filled with 0xAA, so a partial write by
    // the failing call, or a write past the end by the good one, shows up.
    std::vector<unsigned char> buffer(64, 0xAA);
    EXPECT_EQ(PrfQueryProgramTitles(h, group, buffer.data(), need - 1, &count), 0u);
    EXPECT_EQ(count, 0u);
    for (unsigned char b : buffer) ASSERT_EQ(b, 0xAA);
    EXPECT_EQ(PrfQueryProgramTitles(h, group, buffer.data(), need, &count), need);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(Get32(&buffer[0]), e);
    EXPECT_EQ(Get32(&buffer[12]), 32u);
    EXPECT_EQ(Get32(&buffer[16]), s);
    // The second title follows the first and its NUL: 32 + 7 = 39.
    EXPECT_EQ(Get32(&buffer[28]), 39u);
    // The length 13 is given explicitly because the text contains NULs and would otherwise stop
    // after "Editor".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&buffer[32]), 13), std::string("Editor\0Shell\0", 13));
    EXPECT_EQ(buffer[need], 0xAA);

    // The definition: all of it or nothing.
    std::vector<char> def(shell.size() + 8, '\x55');
    EXPECT_EQ(PrfQueryDefinition(h, s, def.data(), static_cast<ULONG>(shell.size() - 1)), 0u);
    for (char c : def) ASSERT_EQ(c, '\x55');
    // The buffer has 8 spare bytes, yet the result is the size of the stored block, not of the
    // buffer.
    EXPECT_EQ(PrfQueryDefinition(h, s, def.data(), static_cast<ULONG>(def.size())), shell.size());
    EXPECT_EQ(std::string(def.data(), shell.size()), shell);
    ProgramInfo read;
    // The spare 0x55 bytes are passed in as well; the reader must stop at the block's own length
    // and report it.
    EXPECT_EQ(platform::profile::ReadProgramDetails(def.data(), def.size(), &read), shell.size());
    EXPECT_EQ(read, kShell);
    EXPECT_EQ(PrfQueryDefinition(h, 999, def.data(), static_cast<ULONG>(def.size())), 0u);
    // A group's handle is valid in this profile but names no program, so it has no definition.
    EXPECT_EQ(PrfQueryDefinition(h, group, def.data(), static_cast<ULONG>(def.size())), 0u);

    // The same title again replaces the program in its place.
    ProgramInfo newer = kEditor;
    newer.parameters = "OTHER.TXT";
    const std::string newerBlock = Details(newer);
    // Getting the old handle back shows a replacement and not a second entry; the checks below
    // confirm that the list still has two titles with "Editor" first.
    EXPECT_EQ(PrfAddProgram(h, newerBlock.data(), group), e);
    const auto titles = Titles(h, group);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].title, "Editor");
    EXPECT_EQ(Definitions(h, group)["Editor"], newerBlock);

    // Handles survive the save and the next load.
    ASSERT_TRUE(PrfCloseProfile(h));
    // The numbers returned before the close are used against the newly opened profile from here
    // on.
    const HINI again = PrfOpenProfile(0, "C:\\GROUPS.INI");
    const auto reread = Titles(again, group);
    ASSERT_EQ(reread.size(), 2u);
    EXPECT_EQ(reread[0].handle, e);
    EXPECT_EQ(reread[1].handle, s);
    EXPECT_EQ(PrfCreateGroup(again, "Tools", 0), group);
    // New handles never repeat old ones.
    const HPROGRAM fresh = PrfCreateGroup(again, "Fresh", 0);
    EXPECT_GT(fresh, std::max({group, other, e, s}));
    PrfCloseProfile(again);
}

// Each bad block is a copy of one good block with a single property broken, except the all-zero
// one, so a refusal points to that property.
TEST_F(ProgramGroups, DefinitionsThatAreNotSoundAreRefused) {
    const HINI h = PrfOpenProfile(0, "C:\\BLOCKS.INI");
    const HPROGRAM group = PrfCreateGroup(h, "G", 0);
    const std::string good = Details(kEditor);
    struct Bad {
        const char* name;
        std::string block;
    };
    std::string wrongMagic = good;
    wrongMagic[0] = 'X';
    std::string tooShort = good;
    tooShort[4] = 10;
    std::string tooLong = good;
    // Claims one byte more than the block has. Only one byte of the length is patched, which is
    // enough while the block stays under 255 bytes.
    tooLong[4] = static_cast<char>(good.size() + 1);
    // The padding keeps the claimed length inside the string's memory, so the refusal has to come
    // from the contents.
    tooLong += std::string(8, '\0');
    std::string missingNul = good;
    missingNul.back() = 'x';
    // With the last NUL overwritten and more x's behind it, the next NUL lies beyond the claimed
    // length. A reader that searched on without minding that length would find it and accept the
    // block.
    missingNul += std::string(8, 'x');
    std::string wrongVersion = good;
    wrongVersion[8] = 9;
    std::string noTitle = good;
    // Puts a NUL over the first letter of the title, which makes the title empty while the block
    // keeps its length.
    noTitle[16] = '\0';
    const Bad bad[] = {{"magic", wrongMagic},           {"length too small", tooShort},
                       {"strings short", tooLong},      {"no NUL", missingNul},
                       {"version", wrongVersion},       {"empty title", noTitle},
                       {"zeros", std::string(64, '\0')}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(PrfAddProgram(h, b.block.data(), group), 0u);
    }
    EXPECT_EQ(PrfAddProgram(h, nullptr, group), 0u);
    ULONG count = 1;
    EXPECT_EQ(PrfQueryProgramTitles(h, group, nullptr, 0, &count), 0u);
    // Nothing but the group list was written.
    char buffer[128];
    ULONG size = sizeof buffer;
    // With neither application nor key given, the call lists the application names, each ended by
    // a NUL, with one more NUL at the end: 17 + 1 + 1 = 19 bytes.
    ASSERT_TRUE(PrfQueryProfileData(h, nullptr, nullptr, buffer, &size));
    EXPECT_EQ(std::string(buffer, size), std::string("PM_ProgramList000\0\0", 19));
    PrfCloseProfile(h);
}

TEST_F(ProgramGroups, BytesPastTheWholeRecordsStayBehindANewGroup) {
    const HINI h = PrfOpenProfile(0, "C:\\TAIL.INI");
    const HPROGRAM a = PrfCreateGroup(h, "A", 0);
    unsigned char list[kGroupRecordSize + 6];
    ULONG size = sizeof list;
    ASSERT_TRUE(PrfQueryProfileData(h, "PM_ProgramList000", "ProgramEntry", list, &size));
    // Six bytes are too few for a record, so they can only be kept as a tail.
    std::memcpy(list + kGroupRecordSize, "\1\2\3\4\5\6", 6);
    PrfWriteProfileData(h, "PM_ProgramList000", "ProgramEntry", list, sizeof list);
    const HPROGRAM b = PrfCreateGroup(h, "B", 0);
    EXPECT_NE(b, a);
    unsigned char after[200];
    // The size is both input and output, so it is set to the buffer's capacity again before the
    // next query.
    size = sizeof after;
    ASSERT_TRUE(PrfQueryProfileData(h, "PM_ProgramList000", "ProgramEntry", after, &size));
    // The new record goes between the old one and the tail: record A unchanged, then B, then the
    // six bytes.
    ASSERT_EQ(size, 2 * kGroupRecordSize + 6);
    EXPECT_EQ(std::memcmp(after, list, kGroupRecordSize), 0);
    EXPECT_EQ(Get32(after + kGroupRecordSize), b);
    EXPECT_EQ(std::memcmp(after + 2 * kGroupRecordSize, "\1\2\3\4\5\6", 6), 0);
    PrfCloseProfile(h);
}

// An extraction from the starter desktop into a file, then a reload of that
// file into another user profile, with the calls that dialog 101 makes.
void Transfer(HINI source, HINI target, const std::string& title, HPROGRAM sourceGroup) {
    // An existing title returns its existing group, which is what lets a second transfer of the
    // same group merge into the first.
    const HPROGRAM group = PrfCreateGroup(target, title.c_str(), 0);
    ASSERT_NE(group, 0u);
    std::vector<char> keys(16384);
    ULONG k = static_cast<ULONG>(keys.size());
    // The group's title also serves as an application name, and the keys under it travel with the
    // group. A group without such keys goes straight on to its programs.
    if (PrfQueryProfileData(source, title.c_str(), nullptr, keys.data(), &k)) {
        // The key names follow one another, each ended by a NUL, and an empty name closes the
        // list.
        for (const char* key = keys.data(); *key; key += std::strlen(key) + 1) {
            std::vector<char> value(65535);
            ULONG n = static_cast<ULONG>(value.size());
            PrfQueryProfileData(source, title.c_str(), key, value.data(), &n);
            PrfWriteProfileData(target, title.c_str(), key, value.data(), n);
        }
    }
    // Programs are added in listing order, so the target lists them in the same order. Handles
    // belong to their own profile: t.handle is used with the source only, and the target assigns
    // its own.
    for (const Title& t : Titles(source, sourceGroup)) {
        std::vector<char> block(16384);
        // A failed ASSERT leaves only this function; the calling test carries on.
        ASSERT_NE(PrfQueryDefinition(source, t.handle, block.data(), static_cast<ULONG>(block.size())), 0u);
        EXPECT_NE(PrfAddProgram(target, block.data(), group), 0u);
    }
}

TEST_F(ProgramGroups, ExtractionAndReloadCarryGroupsProgramsAndKeys) {
    WriteStarterProfiles();
    ScopedEnv user("USER_INI", Host("OS2.INI").c_str());
    ScopedEnv system("SYSTEM_INI", Host("OS2SYS.INI").c_str());
    platform::Failure error;
    ASSERT_TRUE(platform::PrfStartup(error)) << error;
    const auto source = StoredGroups(HINI_USERPROFILE);
    ASSERT_GE(source.size(), 3u);

    const HINI file = PrfOpenProfile(0, "C:\\EXTRACT.INI");
    for (const auto& g : source) Transfer(HINI_USERPROFILE, file, g.title, g.handle);
    // Twice: one group, one copy of each program.
    Transfer(HINI_USERPROFILE, file, source[0].title, source[0].handle);
    ASSERT_TRUE(PrfCloseProfile(file));

    // Another user profile takes the file back.
    platform::PrfShutdown();
    ScopedEnv user2("USER_INI", Host("OTHER.INI").c_str());
    {
        // An empty user profile to reload into.
        platform::profile::Profile empty;
        WriteBytes(Host("OTHER.INI"), Serialised(empty));
    }
    ASSERT_TRUE(platform::PrfStartup(error)) << error;
    const HINI extracted = PrfOpenProfile(0, "C:\\EXTRACT.INI");
    const auto carried = StoredGroups(extracted);
    ASSERT_EQ(carried.size(), source.size());
    for (const auto& g : carried) Transfer(extracted, HINI_USERPROFILE, g.title, g.handle);
    ASSERT_TRUE(platform::PrfSaveProfile(HINI_USERPROFILE));
    platform::PrfShutdown();

    // Compare the reloaded profile with the original starter desktop.
    ScopedEnv user3("USER_INI", Host("OS2.INI").c_str());
    ASSERT_TRUE(platform::PrfStartup(error)) << error;
    const HINI original = HINI_USERPROFILE;
    const HINI reloaded = PrfOpenProfile(0, "C:\\OTHER.INI");
    const auto back = StoredGroups(reloaded);
    ASSERT_EQ(back.size(), source.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(source[i].title);
        EXPECT_EQ(back[i].title, source[i].title);
        EXPECT_EQ(Definitions(reloaded, back[i].handle), Definitions(original, source[i].handle));
        std::vector<std::string> orderA, orderB;
        for (const Title& t : Titles(original, source[i].handle)) orderA.push_back(t.title);
        for (const Title& t : Titles(reloaded, back[i].handle)) orderB.push_back(t.title);
        EXPECT_EQ(orderA, orderB);
        char a[1024], b[1024];
        ULONG na = sizeof a, nb = sizeof b;
        ASSERT_TRUE(PrfQueryProfileData(original, source[i].title.c_str(), nullptr, a, &na));
        ASSERT_TRUE(PrfQueryProfileData(reloaded, back[i].title.c_str(), nullptr, b, &nb));
        EXPECT_EQ(std::string(a, na), std::string(b, nb));
    }
    PrfCloseProfile(reloaded);
}

}  // namespace
}  // namespace profile_test

namespace profile_test {
namespace {

// Adds that follow one another keep what they worked out (the group's titles,
// the next handle) only while nothing else changes the profile: a program
// removed, a title changed, a handle taken or a profile put in its place
// between two adds is seen by the next.
TEST(ProgramAdds, SeeEveryChangeMadeBetweenThem) {
    namespace pl = platform::profile;
    const auto block = [](const std::string& title) { return Details({2, title, "C:\\X.EXE", "", "C:\\", ""}); };
    const auto titles = [](const pl::Profile& p, HPROGRAM group) {
        std::vector<pl::ProgramEntry> out;
        EXPECT_TRUE(pl::Programs(p, group, out));
        std::map<std::string, HPROGRAM> byTitle;
        for (const auto& e : out) byTitle[e.title] = e.handle;
        EXPECT_EQ(byTitle.size(), out.size()) << "two programs of one title";
        return byTitle;
    };
    pl::Profile p;
    bool changed = false;
    std::string error;
    const HPROGRAM group = pl::CreateGroup(p, "G", 0, changed, error);
    const HPROGRAM a = pl::AddProgram(p, block("A"), group, changed, error);
    const HPROGRAM b = pl::AddProgram(p, block("B"), group, changed, error);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // A's block given the title C by hand: a new A is a program of its own,
    // and C replaces it.
    ASSERT_EQ(p.Write(pl::GroupAppName(group), std::to_string(a), block("C")), pl::Profile::WriteResult::changed);
    const HPROGRAM a2 = pl::AddProgram(p, block("A"), group, changed, error);
    EXPECT_NE(a2, a);
    EXPECT_EQ(pl::AddProgram(p, block("C"), group, changed, error), a);
    // A handle taken by hand is not given again.
    ASSERT_EQ(p.Write(pl::GroupAppName(group), "500", block("D")), pl::Profile::WriteResult::changed);
    EXPECT_EQ(pl::AddProgram(p, block("E"), group, changed, error), 501u);
    EXPECT_EQ(pl::AddProgram(p, block("D"), group, changed, error), 500u);
    // B removed: its title is new again.
    const auto app = static_cast<std::size_t>(p.FindApp(pl::GroupAppName(group)));
    p.EraseKey(app, static_cast<std::size_t>(p.FindKey(app, std::to_string(b))));
    EXPECT_EQ(pl::AddProgram(p, block("B"), group, changed, error), 502u);
    EXPECT_EQ(titles(p, group).size(), 5u);
    // Another profile in its place (the same object): its own titles count.
    pl::Profile other;
    const HPROGRAM otherGroup = pl::CreateGroup(other, "G", 0, changed, error);
    ASSERT_NE(pl::AddProgram(other, block("A"), otherGroup, changed, error), 0u);
    p = other;
    EXPECT_EQ(pl::AddProgram(p, block("A"), otherGroup, changed, error), titles(other, otherGroup).at("A"));
    EXPECT_EQ(titles(p, otherGroup).size(), 1u);
}

// On a caller's word that its titles differ (a transfer), adds to a group
// that held no program look for no title; once the word ends, or for a
// group that held programs already, a title is found and replaced again.
TEST(ProgramAdds, TitlesOnTheWordThatTheyDifferAreFoundOnceItEnds) {
    namespace pl = platform::profile;
    const auto block = [](const std::string& title, const std::string& exe) {
        return Details({2, title, exe, "", "C:\\", ""});
    };
    pl::Profile p;
    bool changed = false;
    std::string error;
    const HPROGRAM empty = pl::CreateGroup(p, "Empty", 0, changed, error);
    const HPROGRAM held = pl::CreateGroup(p, "Held", 0, changed, error);
    const HPROGRAM old = pl::AddProgram(p, block("Old", "C:\\OLD.EXE"), held, changed, error);
    ASSERT_NE(old, 0u);

    pl::DistinctTitles(empty);
    std::vector<HPROGRAM> added;
    for (const char* title : {"A", "B", "C"})
        added.push_back(pl::AddProgram(p, block(title, "C:\\1.EXE"), empty, changed, error));
    pl::DistinctTitles(0);
    // The titles added on the word are found: B is replaced in its place.
    EXPECT_EQ(pl::AddProgram(p, block("B", "C:\\2.EXE"), empty, changed, error), added[1]);
    // A group holding a program: its titles are looked into on the word too.
    pl::DistinctTitles(held);
    EXPECT_EQ(pl::AddProgram(p, block("Old", "C:\\NEW.EXE"), held, changed, error), old);
    pl::DistinctTitles(0);
    std::vector<pl::ProgramEntry> programs;
    ASSERT_TRUE(pl::Programs(p, empty, programs));
    ASSERT_EQ(programs.size(), 3u);
    EXPECT_EQ(programs[1].title, "B");
    EXPECT_NE(pl::Definition(p, added[1]).find("C:\\2.EXE"), std::string_view::npos);
    ASSERT_TRUE(pl::Programs(p, held, programs));
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_NE(pl::Definition(p, old).find("C:\\NEW.EXE"), std::string_view::npos);
    for (HPROGRAM h : added) EXPECT_NE(h, 0u);
}

// A group's keys are programs only under handles written as handles are:
// decimal, no leading zero, within 32 bits; others are left alone, unlisted.
TEST(ProgramAdds, OnlyKeysNamedAsHandlesArePrograms) {
    namespace pl = platform::profile;
    pl::Profile p;
    bool changed = false;
    std::string error;
    const HPROGRAM group = pl::CreateGroup(p, "G", 0, changed, error);
    const std::string block = Details({2, "P", "C:\\P.EXE", "", "C:\\", ""});
    for (const char* key : {"07", "0", "4294967296", "99999999999", "1x", "", "12"})
        p.Write(pl::GroupAppName(group), key, block);
    std::vector<pl::ProgramEntry> programs;
    ASSERT_TRUE(pl::Programs(p, group, programs));
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].handle, 12u);
}

}  // namespace
}  // namespace profile_test
