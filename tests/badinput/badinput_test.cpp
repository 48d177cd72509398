// Foreign and broken .INI files, end to end: opened through dialog 102 each is
// refused with a reason while the program keeps running; given as USER_INI or
// SYSTEM_INI each stops the start with status 1 and a line that says why.  No
// file is ever changed.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "openini/dialog102.h"
#include "support/failure_words.h"

namespace openini_test {
namespace {

struct BadFile {
    const char* name;  // a base name of at most 8 characters
    const char* what;
    std::string bytes;
};

std::vector<BadFile> BadFiles() {
    using B = ProfileBuilder;
    namespace header = platform::profile::header;
    namespace app_record = platform::profile::app_record;
    namespace key_record = platform::profile::key_record;
    std::vector<BadFile> files;
    auto add = [&](const char* name, const char* what, std::string bytes) {
        files.push_back({name, what, std::move(bytes)});
    };
    // Each broken file starts from the same valid profile and breaks one thing.
    auto broken = [](auto&& breakIt) {
        B b({{"PM_Colors", {{"Background", std::string("255 255 255\0", 12)}}},
             {"Talvero", {{"One", "1"}, {"Two", std::string("\0\1\2", 3)}}}});
        std::string s = b.Build();
        breakIt(b, s);
        return s;
    };

    add("TEXT", "a text INI with sections", "[Desktop]\r\nShell=PMSHELL.EXE\r\n\r\n[Colors]\r\nBack=1\r\n");
    add("EMPTY", "an empty file", "");
    add("SHORTHDR", "a header cut short", ValidProfile().substr(0, 10));
    add("SIGNATUR", "a wrong signature",
        broken([](B&, std::string& s) { B::Put32(s, header::kSignature, 0x00000001); }));
    add("APPLOOP", "an application chain that loops", broken([](B& b, std::string& s) {
            B::Put32(s, b.appOffsets[1] + app_record::kNext, b.appOffsets[0]);
        }));
    add("KEYLOOP", "a key chain that loops", broken([](B& b, std::string& s) {
            B::Put32(s, b.keyOffsets[2] + key_record::kNext, b.keyOffsets[1]);
        }));
    add("PASTEND", "a value length past the end", broken([](B& b, std::string& s) {
            B::Put16(s, b.keyOffsets[2] + key_record::kValueLength, 0x7000);
            B::Put16(s, b.keyOffsets[2] + key_record::kValueLength2, 0x7000);
        }));
    add("OFFSET", "a record offset past the end", broken([](B&, std::string& s) {
            B::Put32(s, header::kFirstApp, static_cast<std::uint32_t>(s.size() + 100));
        }));
    add("LENGTHS", "the two copies of a length disagree", broken([](B& b, std::string& s) {
            B::Put16(s, b.appOffsets[0] + app_record::kNameLength2, 9);
        }));
    add("NONUL", "a name without its NUL", broken([](B& b, std::string& s) {
            s[b.appOffsets[0] + 20 + 9] = 'X';  // the name follows its record: "PM_Colors" loses its NUL
        }));
    add("HUGESIZE", "a 4 GB size field",
        broken([](B&, std::string& s) { B::Put32(s, header::kFileSize, 0xFFFFFFFFu); }));
    return files;
}

TEST(BadFiles, TheBuilderMakesValidProfilesThatTheProgramOpens) {
    // The fixtures are only worth something if the unbroken file opens.
    HeadlessSession session;
    session.Start(TalveroMain);
    const std::string bytes = ValidProfile();
    WriteBytes(platform::DriveRoot() + "/GOOD.INI", bytes);
    HINI h = 0;
    std::string value(16, '\0');
    ULONG size = static_cast<ULONG>(value.size());
    session.OnProgramThread([&] {
        h = PrfOpenProfile(app.hab, "C:\\GOOD.INI");
        PrfQueryProfileData(h, "Talvero", "Two", value.data(), &size);
        PrfCloseProfile(h);
    });
    EXPECT_NE(h, 0) << talvero_test::LayerError();
    EXPECT_EQ(value.substr(0, size), std::string("\0\1\2", 3));
    EXPECT_EQ(ReadBytes(platform::DriveRoot() + "/GOOD.INI"), bytes);
    session.Alt('f');
    session.Char('x');
    EXPECT_EQ(session.Wait(), 0);
}

class BadInputDialogTest : public Dialog102Test {};

TEST_F(BadInputDialogTest, EveryBadFileIsRefusedWithAReasonAndLeftAlone) {
    const std::vector<BadFile> files = BadFiles();
    for (const BadFile& f : files) {
        WriteBytes(Host(std::string(f.name) + ".INI"), f.bytes);
    }
    const std::string good = ValidProfile();
    WriteBytes(Host("GOOD.INI"), good);
    // A good profile is open before; the first refusal closes it, as any second open does.
    OpenDialog();
    TypeName("GOOD");
    session.Key(VKey::Enter);
    const HINI first = State().hiniOpened;
    ASSERT_TRUE(IsOpen(first));
    for (const BadFile& f : files) {
        SCOPED_TRACE(f.what);
        OpenDialog();
        TypeName(f.name);
        session.Key(VKey::Enter);
        ASSERT_EQ(session.ActiveDialogId(), kMessageBox) << session.Screen();
        // The box shows the reason whole, and the reason names the file.
        const std::string reason = LastProfileError();
        EXPECT_NE(reason.find("C:\\" + std::string(f.name) + ".INI"), std::string::npos) << reason;
        const std::string box = DismissBox();
        EXPECT_TRUE(ShowsWordsInOrder(box, reason)) << box;
        EXPECT_EQ(session.ActiveDialogId(), kDialog);
        EXPECT_EQ(State().hiniOpened, 0);
        session.Key(VKey::Esc);
        EXPECT_EQ(session.ActiveDialogId(), 0);
        EXPECT_TRUE(session.Running());
        EXPECT_EQ(ReadBytes(Host(std::string(f.name) + ".INI")), f.bytes);
    }
    EXPECT_FALSE(IsOpen(first));
    // The program goes on: the good file opens again after them all.
    OpenDialog();
    TypeName("GOOD");
    session.Key(VKey::Enter);
    EXPECT_EQ(session.ActiveDialogId(), 0);
    EXPECT_TRUE(IsOpen(State().hiniOpened));
    session.Alt('f');
    session.Char('x');
    EXPECT_EQ(session.Wait(), 0);
    for (const BadFile& f : files) {
        EXPECT_EQ(ReadBytes(Host(std::string(f.name) + ".INI")), f.bytes) << f.what;
    }
    EXPECT_EQ(ReadBytes(Host("GOOD.INI")), good);
}

TEST(BadInputStartup, EveryBadFileAsUserOrSystemProfileStopsTheStartAndIsLeftAlone) {
    for (const char* variable : {"USER_INI", "SYSTEM_INI"}) {
        for (const BadFile& f : BadFiles()) {
            SCOPED_TRACE(std::string(variable) + ": " + f.what);
            HeadlessSession session;
            const std::string path = session.TempDir() + "/" + f.name + ".INI";
            WriteBytes(path, f.bytes);
            session.SetEnv(variable, path);

            testing::internal::CaptureStderr();
            session.Start(TalveroMain);
            const int status = session.Wait();
            const std::string err = testing::internal::GetCapturedStderr();

            EXPECT_EQ(status, 1);
            EXPECT_EQ(err.rfind("talvero: ", 0), 0u) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // one line
            EXPECT_NE(err.find(path), std::string::npos) << err;  // it names the file
            EXPECT_GT(err.size(), std::string("talvero: ").size() + path.size() + 2) << err;  // and the fault
            EXPECT_EQ(ReadBytes(path), f.bytes);
        }
    }
}

// A file of /proc as the user profile: it shows a size of 0 but holds data,
// and the start names it for what it is, not as an empty file.
TEST(BadInputStartup, AFileOfProcAsUserProfileStopsTheStart) {
    struct stat st {};
    if (::stat("/proc/version", &st) != 0 || st.st_size != 0) GTEST_SKIP() << "no /proc/version of size 0";
    HeadlessSession session;
    session.SetEnv("USER_INI", "/proc/version");
    testing::internal::CaptureStderr();
    session.Start(TalveroMain);
    const int status = session.Wait();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "talvero: /proc/version is not a profile: it is not a regular file with a size (it shows 0 bytes but "
              "holds data, as files of /proc do)\n");
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace openini_test
