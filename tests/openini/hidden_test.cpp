// A listed file whose name begins with a dot (a hidden file on this host,
// such as .desk.ini): picking it keeps the dot, and Enter opens that file.
#include <filesystem>

#include "openini/dialog102.h"

namespace openini_test {
namespace {

class HiddenFileTest : public Dialog102Test {};

TEST_F(HiddenFileTest, AHiddenFileFromTheListOpens) {
    const std::string bytes = ValidProfile();
    WriteBytes(Host(".desk.ini"), bytes);
    OpenDialog();
    SelectLine(kFiles, ".desk.ini");
    EXPECT_EQ(NameText(), ".desk");
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
    const AppState s = State();
    EXPECT_TRUE(IsOpen(s.hiniOpened));
    EXPECT_STREQ(s.iniPath, "C:\\.desk.ini");  // the file that matches without regard to case
    EXPECT_EQ(ReadBytes(Host(".desk.ini")), bytes);  // that file, unchanged
    EXPECT_FALSE(std::filesystem::exists(Host(".desk.INI.INI")));
}

}  // namespace
}  // namespace openini_test
