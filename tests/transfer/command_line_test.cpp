// The command line's extract and reload write what dialogs 100 and 101 write:
// the same group, keys and programs, byte for byte the same file.
#include "desk.h"
#include "platform/profile/profile_format.h"
#include "support/command.h"

namespace transfer_test {
namespace {

// Performs an extract and a reload once through the dialogs and once through the command line,
// then compares the resulting files. The first desk's session supplies the user profile for both
// extracts and must have ended before the command line runs. Both reloads read the command line's
// extract and start from the same profile bytes, made here from an in-memory profile, so a
// difference can only come from the reload itself.
std::string ProfileBytes(const platform::profile::Profile& profile) {
    std::vector<char> bytes;
    EXPECT_TRUE(profile.Serialise(bytes));
    return std::string(bytes.begin(), bytes.end());
}

TEST(CommandLine, ExtractAndReloadWriteWhatTheDialogsWrite) {
    const std::string group = "Main Group";
    const std::vector<std::string> picked = {"OS/2 Full Screen", "System Editor"};
    std::string userIni, dialogFile, dir;
    {
        Desk d;
        d.Start();
        dir = d.s.TempDir();
        userIni = dir + "/config/talvero/OS2.INI";
        d.Extract();
        d.OpenGroup(group);
        d.PickPrograms(picked);
        d.PressEnterButton();
        d.NameFile("DIALOG");
        ASSERT_EQ(d.Dialog(), kGroupDialog) << d.s.Screen();
        dialogFile = d.RootFile("DIALOG.INI");
        d.s.Key(VKey::Esc);
        d.s.Alt('f');
        d.s.Char('x');
        ASSERT_EQ(d.s.Wait(), 0);

        // The session's directory stays until the desk goes: run the command line now.
        const std::map<std::string, std::string> env = {
            {"HOME", dir}, {"USER_INI", userIni}, {"SYSTEM_INI", dir + "/config/talvero/OS2SYS.INI"}};
        const std::string cliFile = dir + "/CLI.INI";
        const talvero_test::CommandResult r = talvero_test::RunTalvero(
            {"extract", group, "--program", picked[0], "--program", picked[1], "--to", cliFile}, env);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string extracted = ReadBytes(dialogFile);
        // Two empty results would compare equal and prove nothing.
        ASSERT_FALSE(extracted.empty());
        EXPECT_EQ(ReadBytes(cliFile), extracted);

        // Reload both ways into two like user profiles holding no groups.
        platform::profile::Profile empty;
        // The explicit length 2 keeps the closing zero byte in the value; without it the string
        // would stop at "1".
        empty.Write("PM_National", "iCountry", std::string("1\0", 2));
        WriteBytes(dir + "/U-CLI.INI", ProfileBytes(empty));
        const std::map<std::string, std::string> cliEnv = {
            {"HOME", dir}, {"USER_INI", dir + "/U-CLI.INI"}, {"SYSTEM_INI", dir + "/config/talvero/OS2SYS.INI"}};
        const talvero_test::CommandResult back =
            talvero_test::RunTalvero({"reload", cliFile, group, "--program", picked[1]}, cliEnv);
        ASSERT_EQ(back.status, 0) << back.err;
        WriteBytes(dir + "/U-DIALOG.INI", ProfileBytes(empty));

        Desk second;
        // Set before Start, so that the program opens this profile from the beginning.
        second.s.SetEnv("USER_INI", dir + "/U-DIALOG.INI");
        second.Start();
        // The second desk has its own drive root, so the extract is copied there for the file
        // dialog to find by name.
        WriteBytes(second.RootFile("RELOAD.INI"), ReadBytes(cliFile));
        second.Reload();
        second.NameFile("RELOAD");
        second.OpenGroup(group);
        second.PickPrograms({picked[1]});
        second.PressEnterButton();
        ASSERT_EQ(second.Dialog(), kGroupDialog) << second.s.Screen();
        // Both profiles began identical, so two reloads that wrote nothing would also match;
        // finding the picked program's path rules that out.
        EXPECT_NE(ReadBytes(dir + "/U-CLI.INI").find("C:\\OS2\\E.EXE"), std::string::npos);
        EXPECT_EQ(ReadBytes(dir + "/U-DIALOG.INI"), ReadBytes(dir + "/U-CLI.INI"));
    }
}

}  // namespace
}  // namespace transfer_test
