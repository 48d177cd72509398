// Dialog 102 against hostile input: names of any bytes on the drive, a
// screen that shrinks to nothing while the dialog and a message box are up,
// clicks beyond the screen and a paste far longer than the name field.
#include <unistd.h>

#include "dialog102.h"

namespace openini_test {
namespace {

class Dialog102Robust : public Dialog102Test {};

TEST_F(Dialog102Robust, OddNamesShowAsGlyphsAndTheScreenMayShrinkToNothing) {
    // Control characters, an escape sequence, a wide character and a long name.
    const std::vector<std::string> names = {"\x1b[2J\x1b]0;x\x07.ini", "tab\there.ini", "\xe6\x97\xa5.ini",
                                            std::string(240, 'L') + ".ini", "\x9b\xff.ini", "\x7f\x01.ini"};
    for (const std::string& n : names) WriteBytes(Host(n), "");
    ASSERT_EQ(::symlink("/", Host("up").c_str()), 0);
    OpenDialog();
    const std::string screen = session.Screen();
    EXPECT_EQ(screen.find('\x1b'), std::string::npos);
    EXPECT_EQ(screen.find('\x07'), std::string::npos);
    EXPECT_EQ(screen.find('\t'), std::string::npos);
    EXPECT_EQ(screen.find('\x7f'), std::string::npos);
    for (const std::string& line : Lines(kDirs)) EXPECT_NE(line, "[up]");
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{0, 0}, std::pair{3, 2}, std::pair{0, 0}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        session.Resize(w, h);
        session.Click(5000, 5000);
        session.Click(-3, -7);
        session.Wheel(40000, 2, 3);
        session.Type("abc");
        session.Key(VKey::Tab);
        EXPECT_EQ(session.ActiveDialogId(), kDialog);
    }
    session.Resize(80, 25);
    TypeName(std::string(5000, 'x'));
    EXPECT_LE(NameText().size(), 255u);
    // A file that is not a profile: its message box lives through the same.
    WriteBytes(Host("BAD.INI"), "not a profile");
    TypeName("BAD");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    ASSERT_EQ(session.ActiveDialogId(), kMessageBox);
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}, std::pair{80, 25}}) {
        session.Resize(w, h);
        session.Click(9999, 0);
        session.Wheel(-5, 9999, 2);
        EXPECT_EQ(session.ActiveDialogId(), kMessageBox);
    }
    EXPECT_TRUE(session.Shows("BAD.INI"));
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), kDialog);
    EXPECT_EQ(ReadBytes(Host("BAD.INI")), "not a profile");
}

// A typed name whose file is a link off the drive: refused with its reason,
// the file behind the link neither read into the program nor written.
TEST_F(Dialog102Robust, ATypedNameThatLinksOffTheDriveIsRefused) {
    char tmpl[] = "/tmp/talvero-outside-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string outside = tmpl;
    ASSERT_EQ(::symlink((outside + "/OUT.INI").c_str(), Host("OUT.INI").c_str()), 0);
    WriteBytes(outside + "/OUT.INI", "");
    OpenDialog();
    TypeName("OUT");
    session.Key(VKey::Enter);
    session.AnswerNewFile();
    EXPECT_TRUE(session.Shows("outside drive C:"));
    session.Key(VKey::Enter);
    EXPECT_EQ(ReadBytes(outside + "/OUT.INI"), "");
    std::error_code ec;
    std::filesystem::remove_all(outside, ec);
}

}  // namespace
}  // namespace openini_test
