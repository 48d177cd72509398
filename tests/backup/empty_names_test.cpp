// Profiles that hold an empty application name or an empty key name amid
// ordinary ones are backed up entry for entry: by CopyWholeProfile alone, and
// by the backup command of the real program, whose OS2SV.INI and OS2SYSSV.INI
// then hold the very bytes of the sources.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "jobs/backup.h"
#include "backup/profiles.h"
#include "common/appstate.h"
#include "platform/dos.h"
#include "platform/prf.h"
#include "shell/shell.h"
#include "support/files.h"
#include "support/profile_bytes.h"
#include "support/session.h"
#include "test_hooks.h"
#include "support/failure_words.h"

using namespace backup_test;
using talvero_test::LaidOut;

namespace {

CopyShortfall lastCopy;  // what the last copy could not copy

using talvero_test::ReadBytes;
using talvero_test::WriteBytes;

// Flattens the fixture in order, one entry per key. An application without keys adds nothing, just
// as ReadProfile leaves it out, so the two lists compare directly.
Entries EntriesOf(const std::vector<talvero_test::FixtureApp>& apps) {
    Entries entries;
    for (const auto& a : apps) {
        for (const auto& k : a.keys) entries.push_back({a.name, k.name, k.value});
    }
    return entries;
}

TEST(BackupEmptyNames, CopyWholeProfileCopiesTheEmptyNamedEntriesInTheirPlaces) {
    TempDir dir;
    platform::SetDriveRoot(dir.Path());
    // This test never starts the program, so it sets up the work area itself: base and free
    // pointer at the front of the array, the whole size remaining.
    BYTE work[kWorkAreaSize] = {};
    app = AppState{};
    app.workBase = app.workFree = work;
    app.workRemaining = kWorkAreaSize;
    for (const auto& apps : {talvero_test::EmptyKeyNameApps(), talvero_test::EmptyAppNameApps()}) {
        WriteBytes(dir.Path() + "/SOURCE.INI", LaidOut(apps));
        const HINI source = PrfOpenProfile(0, "C:\\SOURCE.INI");
        ASSERT_NE(source, 0) << talvero_test::LayerError();
        // Checks the source's entries before the copy, so that a later mismatch points at the
        // copying.
        ASSERT_EQ(ReadProfile(source), EntriesOf(apps));
        // Both rounds use the same path; a target left from the first would mix its entries into
        // the second copy.
        std::filesystem::remove(dir.Path() + "/TARGET.INI");
        const HINI target = PrfOpenProfile(0, "C:\\TARGET.INI");
        ASSERT_NE(target, 0) << talvero_test::LayerError();
        lastCopy = CopyWholeProfile(source, target);
        EXPECT_EQ(lastCopy.missed, 0u) << CopyShortfallText(lastCopy);
        EXPECT_TRUE(PrfCloseProfile(target));
        EXPECT_TRUE(PrfCloseProfile(source));
        // Compared only once both profiles are closed. Equal bytes pin the file layout too, which
        // equal entries alone would not.
        EXPECT_EQ(ReadBytes(dir.Path() + "/TARGET.INI"), LaidOut(apps));
    }
    // app still points into the local array, so it is cleared before the array goes out of scope.
    app = AppState{};
    platform::PrfShutdown();
}

// Atomic, so the hook may set it on another thread while the test polls it.
std::atomic<bool> workerJoined{false};
void NoteJoined(BackupEvent e) {
    if (e == BackupEvent::WorkerJoined) workerJoined = true;
}

TEST(BackupEmptyNames, TheBackupCommandWritesEveryEntryOfBothProfiles) {
    // Cleared before the hook goes in, so a value from an earlier run cannot end the wait early.
    workerJoined = false;
    backup_test::hooks.event = NoteJoined;
    talvero_test::HeadlessSession session;
    const std::string user = LaidOut(talvero_test::EmptyKeyNameApps());
    const std::string system = LaidOut(talvero_test::EmptyAppNameApps());
    WriteBytes(session.TempDir() + "/USER.INI", user);
    WriteBytes(session.TempDir() + "/SYSTEM.INI", system);
    session.SetEnv("USER_INI", session.TempDir() + "/USER.INI");
    session.SetEnv("SYSTEM_INI", session.TempDir() + "/SYSTEM.INI");
    session.Start(TalveroMain);
    ASSERT_TRUE(session.Running());
    session.Alt('f');
    session.Char('b');
    ASSERT_EQ(session.ActiveDialogId(), 103) << session.Screen();
    session.Key(platform::VKey::Enter);
    // The checks below need the WorkerJoined event first; sooner, the backup could still be in
    // progress.
    ASSERT_TRUE(session.WaitUntil([] { return workerJoined.load(); })) << session.Screen();
    EXPECT_EQ(session.ActiveDialogId(), 0) << session.Screen();
    EXPECT_TRUE(session.Shows("OS2 INI File Management")) << session.Screen();
    session.Alt('f');
    session.Char('x');
    EXPECT_EQ(session.Wait(), 0);
    // Dropped only after Wait has returned, when the program can no longer be using the hook.
    backup_test::hooks = backup_test::Hooks{};

    const std::string root = session.TempDir() + "/root";
    EXPECT_EQ(ReadBytes(root + "/OS2SV.INI"), user);
    EXPECT_EQ(ReadBytes(root + "/OS2SYSSV.INI"), system);
    // The sources were only read.
    EXPECT_EQ(ReadBytes(session.TempDir() + "/USER.INI"), user);
    EXPECT_EQ(ReadBytes(session.TempDir() + "/SYSTEM.INI"), system);
}

}  // namespace
