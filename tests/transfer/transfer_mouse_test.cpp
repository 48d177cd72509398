// Extraction and reload by mouse alone, from the main window's menu to the
// last dialog: clicks choose the commands, the group, the programs and the
// buttons, and a double click on a listed file opens it.
#include <vector>

#include "desk.h"
#include "platform/profile/profile_format.h"

namespace transfer_test {
namespace {

// A valid profile file holding one key and no groups.
std::string EmptyProfileBytes() {
    platform::profile::Profile profile;
    profile.Write("PM_National", "iCountry", std::string("1\0", 2));
    std::vector<char> bytes;
    EXPECT_TRUE(profile.Serialise(bytes));
    return std::string(bytes.begin(), bytes.end());
}

// Clicks the action bar's "File" (the row under the main window's title) and
// then the command.
void ClickCommand(HeadlessSession& s, const std::string& command) {
    int x = 0, y = 0;
    ASSERT_TRUE(s.Find("OS2 INI File Management", x, y)) << s.Screen();
    const std::size_t at = s.Row(y + 1).find("File");
    ASSERT_NE(at, std::string::npos) << s.Screen();
    s.Click(static_cast<int>(at), y + 1);
    ASSERT_TRUE(s.ClickText(command)) << s.Screen();
}

using Chosen = std::vector<std::pair<std::string, std::string>>;  // title, definition

// The programs of the group of that title in a profile, with their definitions.
Chosen GroupPrograms(Desk& d, HINI hini, const std::string& title) {
    return d.Run([&] {
        const std::vector<Group> groups = Groups(hini);
        const Group* g = FindGroup(groups, title);
        return g ? Definitions(hini, g->handle) : Chosen{};
    });
}

TEST(TransferByMouse, ExtractThenReloadWithClicksOnly) {
    const char* kGroup = "Games";
    Chosen picked;  // the two programs clicked, as the starter desktop holds them
    std::string extracted;
    {
        Desk d;
        d.Start();
        WriteBytes(d.s.TempDir() + "/root/TARGET.INI", EmptyProfileBytes());
        const Chosen all = GroupPrograms(d, HINI_USERPROFILE, kGroup);
        ASSERT_GE(all.size(), 3u) << "the starter desktop's Games has three programs";
        picked = {all[0], all[2]};

        ClickCommand(d.s, "Extract from system...");
        ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
        ASSERT_TRUE(d.s.ClickText(kGroup)) << d.s.Screen();
        ASSERT_TRUE(d.s.ClickText("<Enter>")) << d.s.Screen();
        ASSERT_EQ(d.Dialog(), kProgramDialog) << d.s.Screen();
        // Picked out of order: the additions still go in list order.
        ASSERT_TRUE(d.s.ClickText(picked[1].first)) << d.s.Screen();
        ASSERT_TRUE(d.s.ClickText(picked[0].first)) << d.s.Screen();
        ASSERT_TRUE(d.s.ClickText("<Enter>")) << d.s.Screen();
        // No file is open yet: dialog 102 asks, and a double click on a listed
        // file opens it.
        ASSERT_EQ(d.Dialog(), kFileDialog) << d.s.Screen();
        ASSERT_TRUE(d.s.ClickText("TARGET.INI", true)) << d.s.Screen();
        ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
        ASSERT_TRUE(d.s.ClickText("<Cancel>")) << d.s.Screen();
        ASSERT_EQ(d.Dialog(), 0) << d.s.Screen();
        ClickCommand(d.s, "Exit");
        EXPECT_EQ(d.s.Wait(), 0);
        extracted = ReadBytes(d.s.TempDir() + "/root/TARGET.INI");
    }
    ASSERT_NE(extracted, EmptyProfileBytes()) << "nothing was written to TARGET.INI";

    // A user profile without groups, and the extracted file in the root.
    Desk d;
    WriteBytes(d.s.TempDir() + "/BLANK.INI", EmptyProfileBytes());
    d.s.SetEnv("USER_INI", d.s.TempDir() + "/BLANK.INI");
    d.Start();
    WriteBytes(d.s.TempDir() + "/root/TARGET.INI", extracted);
    ClickCommand(d.s, "Reload to System...");
    ASSERT_EQ(d.Dialog(), kFileDialog) << d.s.Screen();  // no source yet
    ASSERT_TRUE(d.s.ClickText("TARGET.INI", true)) << d.s.Screen();
    ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
    EXPECT_EQ(d.Lines(kGroupList), std::vector<std::string>{kGroup});
    ASSERT_TRUE(d.s.ClickText(kGroup, true)) << d.s.Screen();  // a double click acts as Enter
    ASSERT_EQ(d.Dialog(), kProgramDialog) << d.s.Screen();
    EXPECT_TRUE(d.s.Shows("Select Installed Programs(s) to Restore")) << d.s.Screen();
    ASSERT_TRUE(d.s.ClickText(picked[0].first)) << d.s.Screen();
    ASSERT_TRUE(d.s.ClickText(picked[1].first)) << d.s.Screen();
    ASSERT_TRUE(d.s.ClickText("<Enter>")) << d.s.Screen();
    ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
    ASSERT_TRUE(d.s.ClickText("<Cancel>")) << d.s.Screen();
    EXPECT_EQ(GroupPrograms(d, HINI_USERPROFILE, kGroup), picked);
    ClickCommand(d.s, "Exit");
    EXPECT_EQ(d.s.Wait(), 0);
    // On disk too: a fresh profile layer reads the reloaded group back.
    const std::string reloaded = ReadBytes(d.s.TempDir() + "/BLANK.INI");
    platform::profile::Profile profile;
    std::string fault;
    const std::vector<char> bytes(reloaded.begin(), reloaded.end());
    ASSERT_TRUE(platform::profile::Profile::Parse(bytes, profile, fault)) << fault;
    EXPECT_GE(profile.FindApp("PM_ProgramList000"), 0);
}

}  // namespace
}  // namespace transfer_test
