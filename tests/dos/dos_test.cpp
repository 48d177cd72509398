// The kernel services on this host: drive C: in a temporary directory, the
// current directory, the directory search and the segments.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace fs = std::filesystem;

namespace {

constexpr USHORT kAll = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;  // 0x17
// Without FILE_DIRECTORY a search leaves out directories, and with them the entries "." and "..".
constexpr USHORT kFiles = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM;                 // 7

// Each test gets its own host directory as drive C:. The helpers File and Dir work on the host
// side through root_, while CurDir and List look through the kernel services. The drive root and
// the current directory are state of the whole process, so SetUp has to set them anew for each
// test.
class DosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/talvero-dos-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        platform::SetDriveRoot(root_);
    }
    void TearDown() override {
        // The drive is moved away before its directory is deleted, so the services are not left
        // with a root that is gone.
        platform::SetDriveRoot("/");
        std::error_code ec;
        // Owner rights come back for root_ itself only, not for what lies below; a test that locks
        // a subdirectory unlocks it again before it ends. The error_code overloads keep a failed
        // clean-up from throwing.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    void File(const std::string& rel, const std::string& content = "x") {
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // disk when the next call looks. It creates no directories: call Dir first for a path
        // below the root.
        std::ofstream(root_ + "/" + rel) << content;
    }
    void Dir(const std::string& rel) { fs::create_directories(root_ + "/" + rel); }

    static std::string CurDir(USHORT size = 256) {
        BYTE buf[512] = {};
        // DosQCurDir writes the size needed back through this pointer, so it gets a copy. The
        // buffer is zeroed and larger than the default size, and a failed call gives "<error>",
        // which no expected path equals.
        USHORT sz = size;
        if (DosQCurDir(0, buf, &sz) != 0) return "<error>";
        return reinterpret_cast<char*>(buf);
    }

    // Every entry a search yields: name (code page 850) -> attributes.
    static std::map<std::string, USHORT> List(const char* pattern, USHORT mask, USHORT* firstRc = nullptr) {
        // The map sorts by byte value, so expected lists have "." first and capitals before small
        // letters ("README" before "a.INI"). An entry handed out twice would be seen only once
        // here.
        std::map<std::string, USHORT> out;
        HDIR h = HDIR_SYSTEM;
        FILEFINDBUF buf;
        // In: how many entries are wanted; out: how many came. The loop below drops the status of
        // DosFindNext and relies on the count becoming 0 when the search is exhausted.
        USHORT count = 1;
        const USHORT rc = DosFindFirst(pattern, &h, mask, &buf, sizeof buf, &count, 0);
        if (firstRc) *firstRc = rc;
        while (rc == 0 && count != 0) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(buf.cchName, std::strlen(buf.achName));
            out[buf.achName] = buf.attrFile;
            DosFindNext(h, &buf, sizeof buf, &count);
        }
        // Only a search that began has a handle to close.
        if (rc == 0) DosFindClose(h);
        return out;
    }
    static std::vector<std::string> Names(const std::map<std::string, USHORT>& m) {
        std::vector<std::string> v;
        for (const auto& [name, attr] : m) v.push_back(name);
        return v;
    }

    // The host path as mkdtemp gave it. Expected host paths use fs::canonical of it, since the
    // services report the path with links resolved.
    std::string root_;
};

using Names_ = std::vector<std::string>;

TEST_F(DosTest, DriveQueriesKnowOnlyDriveC) {
    USHORT drive = 0;
    ULONG map = 0;
    EXPECT_EQ(DosQCurDisk(&drive, &map), 0);
    EXPECT_EQ(drive, 3);
    // Drives count from A: = 1, so C: is 3; in the map A: is bit 0, which puts C: at bit 2, or
    // 0x4.
    EXPECT_EQ(map, 0x4u);
    EXPECT_EQ(DosSelectDisk(3), 0);
    for (USHORT other : {1, 2, 4, 26, 27}) EXPECT_NE(DosSelectDisk(other), 0) << other;
    EXPECT_EQ(CurDir(), "");  // a fresh root: the start directory lies outside it
    BYTE buf[8];
    USHORT size = sizeof buf;
    // Drive 0 means the current drive, as CurDir uses it. Naming C: by its number works as well,
    // and naming A: is an error.
    EXPECT_NE(DosQCurDir(1, buf, &size), 0);
    EXPECT_EQ(DosQCurDir(3, buf, &size), 0);
}

TEST_F(DosTest, ChangingDirectory) {
    Dir("A/B");
    Dir("A/C D");
    File("A/file.txt");
    struct Step {
        const char* dir;
        bool ok;
        const char* after;
    };
    // The steps build on each other: each starts where the one before ended, so their order
    // matters. A refused step must leave the current directory alone: from A\C D, two levels deep,
    // going up three times fails and the text stays A\C D.
    const Step steps[] = {
        {"A", true, "A"},          {"B", true, "A\\B"},        {"..", true, "A"},
        {"\\A\\B", true, "A\\B"},  {"C:\\", true, ""},         {"..", false, ""},
        {"c:\\A", true, "A"},      {"C D", true, "A\\C D"},    {"..\\..\\..", false, "A\\C D"},
        {"C:..", true, "A"},       {"file.txt", false, "A"},   {"missing", false, "A"},
        {"D:\\", false, "A"},      {"A/B", false, "A"},        {".\\B\\.", true, "A\\B"},
        {"\\\\A\\\\", true, "A"},  {"\\", true, ""},           {"", true, ""},
    };
    for (const Step& s : steps) {
        const USHORT rc = DosChDir(s.dir, 0);
        EXPECT_EQ(rc == 0, s.ok) << s.dir;
        EXPECT_EQ(CurDir(), s.after) << s.dir;
    }
}

TEST_F(DosTest, LinksCannotLeaveTheDrive) {
    Dir("inside/deep");
    ASSERT_EQ(symlink("/tmp", (root_ + "/out").c_str()), 0);
    // A relative target is resolved from the directory that holds the link, so this one leads to
    // inside/deep on the drive.
    ASSERT_EQ(symlink("inside/deep", (root_ + "/short").c_str()), 0);
    // A sibling whose path starts with the drive's: /x/C2 beside drive C: at /x/C.
    const std::string sibling = root_ + "2";
    // Its path begins with the whole text of root_, so comparing the two as plain strings would
    // take it for a place on the drive.
    ASSERT_TRUE(fs::create_directory(sibling));
    ASSERT_EQ(symlink(sibling.c_str(), (root_ + "/twin").c_str()), 0);
    for (const char* away : {"out", "twin"}) {
        SCOPED_TRACE(away);
        EXPECT_NE(DosChDir(away, 0), 0);
        EXPECT_EQ(CurDir(), "");
        USHORT rc = 0;
        List((std::string(away) + "\\*.*").c_str(), kAll, &rc);
        EXPECT_NE(rc, 0);
    }
    EXPECT_EQ(DosChDir("short", 0), 0);  // a link that stays on the drive may be followed
    // The current directory keeps the name of the link and does not turn into inside\deep.
    EXPECT_EQ(CurDir(), "short");
    // It is listed as the directory it leads to; the one that leaves the drive is not listed.
    const std::string outside = sibling + "/outside.ini";  // this test's own, off the drive
    std::ofstream(outside) << "x";
    ASSERT_EQ(symlink(outside.c_str(), (root_ + "/outside.ini").c_str()), 0);
    // A link without a target is expected to be missing from the list too.
    ASSERT_EQ(symlink("nowhere", (root_ + "/broken").c_str()), 0);
    // The current directory is still "short", where the relative pattern below would search; go
    // back to the root first.
    DosChDir("\\", 0);
    EXPECT_EQ(List("*.*", kAll), (std::map<std::string, USHORT>{{"inside", FILE_DIRECTORY},
                                                                {"short", FILE_DIRECTORY}}));
    // This directory lies beside root_, not in it, so TearDown does not remove it.
    fs::remove_all(sibling);
}

// Tests whose result depends on who runs them; run as root, they run again
// as an ordinary user (tests/unprivileged.sh).
using DosPermissions = DosTest;

TEST_F(DosPermissions, UnreadableDirectoryIsNotEntered) {
    Dir("locked");
    Dir("open");
    // mkdtemp gives rights to the owner alone. The ordinary user of the child process needs to
    // read and pass through the root before the rights of "locked" and "open" can make a
    // difference.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(root_ + "/open", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(root_ + "/locked", fs::perms::none);
    // The result is returned, not asserted, because in the child process only the exit code
    // reaches the parent. "locked" is tried first, while the current directory is still the root,
    // so an empty text shows that nothing moved.
    const auto check = [] {
        const bool refused = DosChDir("locked", 0) != 0 && CurDir() == "";
        const bool entered = DosChDir("open", 0) == 0 && CurDir() == "open";
        return refused && entered;
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(check());
    } else {
        // Root reads everything: look as an ordinary user, in a child process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The threadsafe style starts the test program again for the child, which runs this test
        // from SetUp on as root and then gives up its identity. The groups go before the user,
        // since after setuid the process may no longer change them. Exit code 2 means that the
        // change of identity failed, 1 that the check did.
        EXPECT_EXIT(
            {
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(2);
                std::_Exit(check() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    // TearDown restores rights on the root only, so this directory gets its own back here.
    fs::permissions(root_ + "/locked", fs::perms::owner_all);
}

TEST_F(DosTest, RemovedCurrentDirectoryMovesUp) {
    Dir("A/B/C");
    ASSERT_EQ(DosChDir("A\\B\\C", 0), 0);
    // Removed on the host, behind the services' back: the next query has to notice it. B and C are
    // both gone, so the nearest directory left is A.
    fs::remove_all(root_ + "/A/B");
    EXPECT_EQ(CurDir(), "A");
    std::string host;
    ASSERT_TRUE(platform::HostPathFromPlatform("X.INI", host));
    // The file need not exist; its path is built from the directory that the drive has moved up
    // to.
    EXPECT_EQ(host, fs::canonical(root_).string() + "/A/X.INI");
    fs::remove_all(root_ + "/A");
    File("A");  // a file where the directory was
    // The path A exists again, but as a file, so it does not serve as a current directory and the
    // root takes its place.
    EXPECT_EQ(CurDir(), "");
}

TEST_F(DosTest, PathAreaLimits) {
    // A path of 75 characters fits the 76-byte area of the current-directory
    // text; one of 76 does not, and the size needed is reported.
    const std::string seg(36, 'x');  // 36 + 1 + 38 = 75
    Dir(seg + "/" + std::string(38, 'y'));
    Dir(seg + "/" + std::string(39, 'z'));
    ASSERT_EQ(DosChDir((seg + "\\" + std::string(38, 'y')).c_str(), 0), 0);
    // 75 characters and the closing NUL fill the 76 bytes exactly.
    EXPECT_EQ(CurDir(76).size(), 75u);
    ASSERT_EQ(DosChDir(("..\\" + std::string(39, 'z')).c_str(), 0), 0);
    BYTE buf[80];
    // The size is replaced on return: 76 goes in, and 77 comes back, the 76 characters of the path
    // and its NUL.
    USHORT size = 76;
    EXPECT_EQ(DosQCurDir(0, buf, &size), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(size, 77);
    EXPECT_EQ(CurDir(77).size(), 76u);
}

TEST_F(DosTest, StartDirectoryUnderTheRoot) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const fs::path start(cwd);
    // With the host's root as working directory there is no parent to make the drive from.
    if (!start.has_parent_path() || start == start.root_path()) GTEST_SKIP();
    // SetDriveRoot takes the current directory from the working directory of the process: with the
    // parent as root it is the last part of the path, with the directory itself as root it is
    // empty, and with a root elsewhere it is empty too.
    platform::SetDriveRoot(start.parent_path().string());
    EXPECT_EQ(CurDir(), start.filename().string());
    platform::SetDriveRoot(start.string());
    EXPECT_EQ(CurDir(), "");
    platform::SetDriveRoot(root_);
    EXPECT_EQ(CurDir(), "");
    EXPECT_EQ(platform::DriveRoot(), fs::canonical(root_).string());
}

TEST_F(DosTest, HostPathsFromPlatformPaths) {
    Dir("A/B");
    // Bare names and "C:Y.INI", which has no backslash after the colon, are resolved from here. A
    // is one level deep, so "..\X.INI" stays on the drive and "..\..\X.INI" leaves it.
    ASSERT_EQ(DosChDir("A", 0), 0);
    const std::string r = fs::canonical(root_).string();
    struct Case {
        const char* path;
        bool ok;
        std::string host;
    };
    const Case cases[] = {
        {"C:\\A\\B.INI", true, r + "/A/B.INI"},
        {"c:\\X.INI", true, r + "/X.INI"},
        {"\\A\\B", true, r + "/A/B"},
        {"B.INI", true, r + "/A/B.INI"},
        {"B\\..\\C.INI", true, r + "/A/C.INI"},
        {"..\\X.INI", true, r + "/X.INI"},
        {"C:\\", true, r},
        {"C:Y.INI", true, r + "/A/Y.INI"},
        {"caf\x82.INI", true, r + "/A/caf\xc3\xa9.INI"},
        {"D:\\X.INI", false, ""},
        {"A:X.INI", false, ""},
        {"..\\..\\X.INI", false, ""},
        {"C:\\..\\X", false, ""},
        {"a/b.ini", false, ""},
    };
    for (const Case& c : cases) {
        // The filler differs from every expected path, so a call that reports success without
        // setting the path is caught.
        std::string host = "unchanged";
        EXPECT_EQ(platform::HostPathFromPlatform(c.path, host), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.path;
        }
    }
    std::string host;
    EXPECT_FALSE(platform::HostPathFromPlatform(nullptr, host));
}

TEST_F(DosTest, PatternsMatchWithoutRegardToCase) {
    // "x.inix" is the near miss: "*.ini" has to match up to the end of the name. "README" has no
    // dot, yet "*.*" and "readme.*" must both find it.
    for (const char* f : {"a.INI", "b.ini", "c.txt", "README", "long.name.ini", "x.inix"}) File(f);
    Dir("SUB");
    Dir("Sub.Ini");
    EXPECT_EQ(Names(List("*.ini", kFiles)), (Names_{"a.INI", "b.ini", "long.name.ini"}));
    // With directories in the mask "Sub.Ini" joins the files; "SUB" does not fit the pattern.
    EXPECT_EQ(Names(List("*.INI", kAll)), (Names_{"Sub.Ini", "a.INI", "b.ini", "long.name.ini"}));
    EXPECT_EQ(Names(List("*.*", kFiles)),
              (Names_{"README", "a.INI", "b.ini", "c.txt", "long.name.ini", "x.inix"}));
    EXPECT_EQ(Names(List("*", kFiles)).size(), 6u);
    EXPECT_EQ(Names(List("?.ini", kFiles)), (Names_{"a.INI", "b.ini"}));
    EXPECT_EQ(Names(List("readme", kFiles)), (Names_{"README"}));
    EXPECT_EQ(Names(List("readme.*", kFiles)), (Names_{"README"}));
    EXPECT_EQ(Names(List("*.in?", kFiles)), (Names_{"a.INI", "b.ini", "long.name.ini"}));
    EXPECT_EQ(Names(List("*i*x", kFiles)), (Names_{"x.inix"}));
    EXPECT_EQ(Names(List("*.INIX", kFiles)), (Names_{"x.inix"}));
    EXPECT_EQ(Names(List("*e", kFiles)), (Names_{"README"}));
    USHORT rc = 0;
    EXPECT_TRUE(List("*.dat", kAll, &rc).empty());
    // The two failures differ: here the directory was searched and nothing matched, below the
    // directory itself does not exist.
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    EXPECT_TRUE(List("NOPE\\*.*", kAll, &rc).empty());
    EXPECT_EQ(rc, ERROR_PATH_NOT_FOUND);
}

TEST_F(DosTest, PatternsWithADirectoryPart) {
    Dir("SUB/INNER");
    File("SUB/one.ini");
    File("top.ini");
    // The same list is expected whether the directory is given relative to the current one or in
    // full. "." and ".." belong to it because SUB lies below the root.
    const Names_ sub{".", "..", "INNER", "one.ini"};
    EXPECT_EQ(Names(List("SUB\\*.*", kAll)), sub);
    EXPECT_EQ(Names(List("C:\\SUB\\*.*", kAll)), sub);
    EXPECT_EQ(Names(List("\\SUB\\*.INI", kAll)), (Names_{"one.ini"}));
    ASSERT_EQ(DosChDir("SUB\\INNER", 0), 0);
    EXPECT_EQ(Names(List("..\\..\\*.ini", kFiles)), (Names_{"top.ini"}));
    // Without a backslash after the colon the search runs in the drive's current directory,
    // SUB\INNER, which is empty but for the two dot entries.
    EXPECT_EQ(Names(List("C:*.*", kAll)), (Names_{".", ".."}));
}

TEST_F(DosPermissions, AttributesAndMasks) {
    File("plain.ini");
    File(".hidden.ini");
    File("locked.ini");
    fs::permissions(root_ + "/locked.ini", fs::perms::owner_read);
    Dir("dir");
    Dir(".hdir");
    // Read-only means that the user running the test may not write the file. Root may write it
    // despite its mode, so the expected attribute depends on who runs this.
    const bool root = geteuid() == 0;

    const auto all = List("*.*", kAll);
    EXPECT_EQ(all.at("plain.ini"), FILE_NORMAL);
    EXPECT_EQ(all.at(".hidden.ini"), FILE_HIDDEN);
    EXPECT_EQ(all.at("locked.ini"), root ? FILE_NORMAL : FILE_READONLY);
    EXPECT_EQ(all.at("dir"), FILE_DIRECTORY);
    EXPECT_EQ(all.at(".hdir"), FILE_HIDDEN | FILE_DIRECTORY);
    EXPECT_EQ(all.size(), 5u);  // no "." or ".." at the root

    struct Mask {
        USHORT mask;
        Names_ names;
    };
    // The mask adds hidden entries and directories to the ordinary files, and an entry that is
    // both needs both bits: ".hdir" is missing under FILE_DIRECTORY alone. Read-only files are not
    // filtered: "locked.ini" appears even with mask 0.
    const Mask masks[] = {
        {0, {"locked.ini", "plain.ini"}},
        {FILE_READONLY, {"locked.ini", "plain.ini"}},
        {kFiles, {".hidden.ini", "locked.ini", "plain.ini"}},
        {FILE_DIRECTORY, {"dir", "locked.ini", "plain.ini"}},
        {FILE_DIRECTORY | FILE_HIDDEN, {".hdir", ".hidden.ini", "dir", "locked.ini", "plain.ini"}},
    };
    for (const Mask& m : masks) EXPECT_EQ(Names(List("*.*", m.mask)), m.names) << m.mask;
}

TEST_F(DosTest, ReadOnlyAsAnotherUser) {
    // Run as root, the tests see every file writable; here a child process
    // takes the identity of an ordinary user and looks again.
    if (geteuid() != 0) GTEST_SKIP() << "covered by DosPermissions.AttributesAndMasks";
    File("a.ini");
    File("mine.ini");
    File("shared.ini");
    File("group.ini");
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(root_ + "/shared.ini", fs::perms::all);
    // Only the group may write this file apart from its owner, so it tests the group's right;
    // "shared.ini" tests the right of others and "mine.ini" that of the owner. "a.ini" stays
    // root's and is the one expected to be read-only.
    fs::permissions(root_ + "/group.ini", fs::perms::owner_all | fs::perms::group_write);
    ASSERT_EQ(chown((root_ + "/mine.ini").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((root_ + "/group.ini").c_str(), 0, 65534), 0);
    fs::permissions(root_ + "/mine.ini", fs::perms::owner_write | fs::perms::owner_read);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child repeats the set-up above as root, with a directory of its own, before it changes
    // identity. It compares the number of entries first, so at() is reached only when four files
    // were found, and reports through its exit code alone.
    EXPECT_EXIT(
        {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(2);
            const auto all = List("*.ini", 0);
            const bool ok = all.size() == 4 && all.at("a.ini") == FILE_READONLY &&
                            all.at("shared.ini") == FILE_NORMAL && all.at("mine.ini") == FILE_NORMAL &&
                            all.at("group.ini") == FILE_NORMAL;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DosTest, DotEntriesBelowTheRootOnly) {
    Dir("SUB/.dot");
    EXPECT_EQ(Names(List("*.*", kAll)), (Names_{"SUB"}));
    ASSERT_EQ(DosChDir("SUB", 0), 0);
    const auto sub = List("*.*", kAll);
    EXPECT_EQ(Names(sub), (Names_{".", "..", ".dot"}));
    EXPECT_EQ(sub.at("."), FILE_DIRECTORY);
    EXPECT_EQ(sub.at(".."), FILE_DIRECTORY);
    EXPECT_EQ(sub.at(".dot"), FILE_DIRECTORY | FILE_HIDDEN);
    // The mask has no directory bit, and SUB holds nothing but directories.
    EXPECT_TRUE(List("*.*", kFiles).empty());  // no directories, "." and ".." included
}

TEST_F(DosTest, NamesInCodePage850) {
    File("caf\xc3\xa9.ini");           // café: é is 0x82
    File("\xe2\x82\xac.ini");          // the euro sign is not in the code page
    File("\xe6\x97\xa5.ini");          // nor is this
    File("back\\slash.ini");
    File("bad\xff.ini");               // not UTF-8
    const auto all = List("*.*", kAll);
    // Four of the five names are left out altogether, not listed with a substitute character: two
    // have letters outside the code page, one holds the path separator and one is not valid UTF-8.
    EXPECT_EQ(Names(all), (Names_{"caf\x82.ini"}));
    EXPECT_EQ(Names(List("CAF\x90.INI", kAll)), (Names_{"caf\x82.ini"}));  // É folds to é
    Dir("d\xc3\xa9j\xc3\xa0");
    // The bytes 0x82 and 0x85 are turned into UTF-8 to find the host directory, and back again for
    // the text of the current directory.
    ASSERT_EQ(DosChDir("d\x82j\x85", 0), 0);
    EXPECT_EQ(CurDir(), "d\x82j\x85");
}

// The longest names a host directory holds (255 bytes) fill the record's
// name field to its last byte, and the search goes on past them.
TEST_F(DosTest, NamesOf255BytesAreFoundWhole) {
    // 251 letters and the 4 of ".ini" make 255 bytes. The accented name has 249 + 2 + 4 = 255 on
    // the host, and 254 once its accented letter is a single byte.
    const std::string longest = std::string(251, 'n') + ".ini";
    const std::string accented = std::string(249, 'e') + "\xc3\xa9.ini";  // 255 bytes, 254 in code page 850
    File("a.ini");
    File(longest);
    File(accented);
    File("z.ini");
    // "z.ini" shows that the search went on past the long names, and List compares each cchName
    // with the length of its name.
    EXPECT_EQ(Names(List("*.*", kAll)),
              (Names_{"a.ini", std::string(249, 'e') + "\x82.ini", longest, "z.ini"}));
    EXPECT_EQ(Names(List(longest.c_str(), 0)), (Names_{longest}));
}

TEST_F(DosTest, SizeAndLastWriteTime) {
    File("five.ini", "12345");
    std::tm tm{};
    tm.tm_year = 2001 - 1900;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 4;
    tm.tm_min = 5;
    tm.tm_sec = 7;
    // A negative value lets mktime find out whether daylight saving applies. The fields are local
    // time, so the packed date and time below are local as well.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root_ + "/five.ini").c_str(), times, 0), 0);
    HDIR h = HDIR_SYSTEM;
    FILEFINDBUF buf;
    USHORT count = 1;
    ASSERT_EQ(DosFindFirst("five.ini", &h, 0, &buf, sizeof buf, &count, 0), 0);
    EXPECT_EQ(buf.cbFile, 5u);
    // The year counts from 1980 (2001 gives 21) in the bits from 9 up, the month from 1 in the
    // bits from 5 up, then the day: 10752 + 64 + 3 = 10819.
    EXPECT_EQ(buf.fdateLastWrite.value, (21 << 9) | (2 << 5) | 3);
    // Seconds are kept in units of two, so 7 becomes 3 and the odd second is lost: 8192 + 160 + 3
    // = 8355.
    EXPECT_EQ(buf.ftimeLastWrite.value, (4 << 11) | (5 << 5) | 3);
    EXPECT_EQ(buf.cchName, 8);
    EXPECT_STREQ(buf.achName, "five.ini");
    DosFindClose(h);
}

TEST_F(DosTest, SearchHandles) {
    File("a.ini");
    File("b.ini");
    FILEFINDBUF buf;
    USHORT count = 1;
    HDIR sys = HDIR_SYSTEM;
    // This search stays open with one of its two entries handed out, so the one below has
    // something to disturb.
    ASSERT_EQ(DosFindFirst("*.ini", &sys, 0, &buf, sizeof buf, &count, 0), 0);
    EXPECT_EQ(sys, HDIR_SYSTEM);
    // A search of its own runs beside the standing one.
    HDIR own = HDIR_CREATE;
    ASSERT_EQ(DosFindFirst("a.ini", &own, 0, &buf, sizeof buf, &count, 0), 0);
    EXPECT_NE(own, HDIR_CREATE);
    EXPECT_NE(own, HDIR_SYSTEM);
    EXPECT_EQ(DosFindNext(own, &buf, sizeof buf, &count), ERROR_NO_MORE_FILES);
    EXPECT_EQ(count, 0);
    // The standing search still has its second entry. The count goes in as 0, left by the call
    // before, and one entry is handed out all the same.
    EXPECT_EQ(DosFindNext(sys, &buf, sizeof buf, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(DosFindNext(sys, &buf, sizeof buf, &count), ERROR_NO_MORE_FILES);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(DosFindClose(own), 0);
    // A closed handle is no longer known: closing it again and searching on with it are both
    // errors.
    EXPECT_NE(DosFindClose(own), 0);
    EXPECT_NE(DosFindNext(own, &buf, sizeof buf, &count), 0);
    // A new search on the standing handle ends the one before.
    ASSERT_EQ(DosFindFirst("*.ini", &sys, 0, &buf, sizeof buf, &count, 0), 0);
    ASSERT_EQ(DosFindFirst("b.ini", &sys, 0, &buf, sizeof buf, &count, 0), 0);
    // Only "b.ini" matched the second search. Had the first one lived on, another entry would come
    // here.
    EXPECT_EQ(DosFindNext(sys, &buf, sizeof buf, &count), ERROR_NO_MORE_FILES);
    EXPECT_EQ(DosFindClose(sys), 0);
    // A buffer too small for the entry.
    EXPECT_EQ(DosFindFirst("a.ini", &sys, 0, &buf, 20, &count, 0), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(count, 0);
}

// A count above one hands out as many entries as the buffer holds, each
// packed after the one before (its fields, its name and NUL), in both kinds
// of search; what is left comes with the next calls.
TEST_F(DosTest, ACallHandsOutManyEntriesPacked) {
    // The names have five different lengths, so a step of fixed size from entry to entry would
    // miss the next one.
    for (const char* f : {"a.ini", "bb.ini", "ccc.ini", "dddd.ini", "eeeee.ini"}) File(f, "12");
    const auto Walk = [](const FILEFINDBUF* buf, USHORT count, std::vector<std::string>& seen) {
        const auto* at = reinterpret_cast<const BYTE*>(buf);
        for (USHORT i = 0; i < count; ++i) {
            const auto* entry = reinterpret_cast<const FILEFINDBUF*>(at);
            EXPECT_EQ(entry->cchName, std::strlen(entry->achName));
            seen.push_back(entry->achName);
            // The step is the length of this entry alone, not the size of the structure, whose
            // name field has room for the longest name.
            at += offsetof(FILEFINDBUF, achName) + entry->cchName + 1;
        }
    };
    constexpr std::size_t kHeader = offsetof(FILEFINDBUF, achName);
    for (const bool names : {false, true}) {
        // Room for two full records, yet three entries fit, since each takes only as much as its
        // own name needs.
        FILEFINDBUF buf[2];
        HDIR h = HDIR_CREATE;
        USHORT count = 3;
        const USHORT rc = names ? platform::FindFirstNames("*.ini", &h, 0, buf, sizeof buf, &count)
                                : DosFindFirst("*.ini", &h, 0, buf, sizeof buf, &count, 0);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(count, 3);
        std::vector<std::string> seen;
        Walk(buf, count, seen);
        // The size is compared only for the ordinary search; the search for names is checked by
        // its names alone.
        if (!names) {
            const auto* second = reinterpret_cast<const FILEFINDBUF*>(reinterpret_cast<const BYTE*>(buf) + kHeader +
                                                                       seen[0].size() + 1);
            const ULONG size = second->cbFile;  // a copy: the packed field is not aligned
            EXPECT_EQ(size, 2u);
        }
        // Room for less than asked: as many as fit; then the rest.
        count = 50;
        // Room for exactly one entry in whatever order the host lists them. Two would need two
        // headers, two NULs and both names, at least 5 + 6 = 11 characters; this leaves only the
        // length of the first name, at most 9.
        const auto room = static_cast<USHORT>(kHeader + seen[0].size() + 1 + kHeader + 1);
        ASSERT_EQ(DosFindNext(h, buf, room, &count), 0);
        ASSERT_EQ(count, 1);
        Walk(buf, count, seen);
        count = 50;
        ASSERT_EQ(DosFindNext(h, buf, sizeof buf, &count), 0);
        // Three and one have been handed out, so one of the five is left although 50 were asked
        // for.
        EXPECT_EQ(count, 1);
        Walk(buf, count, seen);
        count = 50;
        EXPECT_EQ(DosFindNext(h, buf, sizeof buf, &count), ERROR_NO_MORE_FILES);
        EXPECT_EQ(count, 0);
        DosFindClose(h);
        // The order in which the host lists a directory is not fixed, so the names are sorted
        // before they are compared.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (Names_{"a.ini", "bb.ini", "ccc.ini", "dddd.ini", "eeeee.ini"})) << names;
    }
}

TEST_F(DosTest, SearchReadsTheDirectoryOnce) {
    // The search hands out the directory as it was when it began.
    File("a.ini");
    File("b.ini");
    File("c.ini");
    HDIR h = HDIR_SYSTEM;
    FILEFINDBUF buf;
    USHORT count = 1;
    ASSERT_EQ(DosFindFirst("*.ini", &h, 0, &buf, sizeof buf, &count, 0), 0);
    std::vector<std::string> seen{buf.achName};
    File("d.ini");
    // The file removed must be one not handed out yet: "c.ini", or "b.ini" if "c.ini" came first.
    // It is still expected below, while "d.ini", added after the start, is not.
    fs::remove(root_ + "/" + (seen[0] == "c.ini" ? "b.ini" : "c.ini"));
    while (DosFindNext(h, &buf, sizeof buf, &count) == 0 && count == 1) seen.push_back(buf.achName);
    DosFindClose(h);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Names_{"a.ini", "b.ini", "c.ini"}));
}

TEST_F(DosTest, LargeDirectory) {
    // Enough entries for the lookups to be shared out among threads.
    Dir("BIG");
    // One number in four is a .txt file, which leaves 15,000 .ini names. The 200 directories have
    // numbers like 1, 101 and 201, which 4 never divides, so all of them end in .ini and the files
    // come to 14,800.
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "BIG/" + std::to_string(i) + (i % 4 ? ".ini" : ".txt");
        if (i % 100 == 1) {
            Dir(name);
        } else {
            File(name, std::string(static_cast<std::size_t>(i % 7), 'x'));
        }
    }
    ASSERT_EQ(DosChDir("BIG", 0), 0);
    HDIR h = HDIR_SYSTEM;
    FILEFINDBUF buf;
    USHORT count = 1;
    int files = 0, dirs = 0, wrongSize = 0;
    ASSERT_EQ(DosFindFirst("*.INI", &h, kAll, &buf, sizeof buf, &count, 0), 0);
    while (count == 1) {
        if (buf.attrFile & FILE_DIRECTORY) {
            dirs++;
        } else {
            files++;
            // stoi stops at the dot, so the name gives back the number and with it the size:
            // "17.ini" must hold 17 % 7 = 3 bytes. Mismatches are counted, so a fault shows as one
            // failure and not as thousands.
            if (buf.cbFile != static_cast<ULONG>(std::stoi(buf.achName) % 7)) wrongSize++;
        }
        DosFindNext(h, &buf, sizeof buf, &count);
    }
    DosFindClose(h);
    EXPECT_EQ(files, 15000 - 200);
    EXPECT_EQ(dirs, 200);
    EXPECT_EQ(wrongSize, 0);
}

TEST(DosSegments, AllocateUseAndFree) {
    SEL big = 0, small = 0;
    // Size 0 asks for a full 65,536 bytes, a number that does not fit in 16 bits; the check below
    // reads all of them and then writes the last.
    ASSERT_EQ(DosAllocSeg(0, &big, SEG_NONSHARED), 0);
    ASSERT_EQ(DosAllocSeg(4096, &small, SEG_NONSHARED), 0);
    EXPECT_NE(big, 0);
    EXPECT_NE(small, 0);
    EXPECT_NE(big, small);
    auto* p = static_cast<BYTE*>(SelectorToPointer(big));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::all_of(p, p + 65536, [](BYTE b) { return b == 0; }));
    p[65535] = 0xAA;
    auto* q = static_cast<BYTE*>(SelectorToPointer(small));
    // The last byte of the big segment has just been written, and this one must still be all zero:
    // the two do not share memory.
    EXPECT_TRUE(std::all_of(q, q + 4096, [](BYTE b) { return b == 0; }));
    q[4095] = 1;
    EXPECT_EQ(DosFreeSeg(big), 0);
    // A freed selector leads to no memory any more, and neither does selector 0, which is never
    // handed out here.
    EXPECT_EQ(SelectorToPointer(big), nullptr);
    EXPECT_NE(DosFreeSeg(big), 0);  // twice: an error, nothing else
    EXPECT_EQ(DosFreeSeg(small), 0);
    EXPECT_NE(DosFreeSeg(0), 0);
    EXPECT_EQ(SelectorToPointer(0), nullptr);
}

}  // namespace
