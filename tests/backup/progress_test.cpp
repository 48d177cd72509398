// The backup's progress on the status line, as the user meets it: the real
// program in a headless session, the worker held after its first report.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "support/session.h"
#include "test_hooks.h"

namespace {

using platform::VKey;

// The left side of the status line: the bottom row up to the files.
std::string Said(const talvero_test::HeadlessSession& session, int height) {
    const std::string row = session.Row(height - 1);
    const auto first = row.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return row.substr(first, row.find("  ", first) - first);
}

// The progress of a large backup: held after its first report, the worker
// leaves "applications done of all" on the status line.
std::atomic<bool> g_release{false};
std::atomic<int> g_reports{0};

void HoldAtProgress(BackupEvent event) {
    if (event == BackupEvent::WorkerStarted) {
        // Longer than a moment, so that the first slice of the copy reports.
        std::this_thread::sleep_for(std::chrono::milliseconds(kProgressAfterMs + 50));
    }
    if (event == BackupEvent::ProgressPosted && g_reports++ == 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvero_test::kPatienceMs);
        while (!g_release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(BackupProgress, ALargeBackupShowsItsProgressOnTheStatusLine) {
    talvero_test::HeadlessSession session(80, 24);
    session.Start(TalveroMain);
    ASSERT_TRUE(session.Running());
    constexpr int kApplications = 12000;
    session.OnProgramThread([] {
        for (int i = 0; i < kApplications; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Application %05d", i);
            PrfWriteProfileData(HINI_USERPROFILE, name, "Key", "value", 5);
        }
    });
    // The applications the backup has to copy: the user profile's with keys.
    std::set<std::string> applications;
    session.OnProgramThread([&] {
        std::vector<platform::PrfEntry> entries;
        ASSERT_TRUE(platform::PrfQueryEntries(HINI_USERPROFILE, entries));
        for (const platform::PrfEntry& e : entries)
            if (e.hasKey) applications.insert(e.app);
    });
    g_release = false;
    g_reports = 0;
    backup_test::hooks.event = HoldAtProgress;
    session.Alt('f');
    session.Char('b');
    ASSERT_EQ(session.ActiveDialogId(), IDD_BACKUP);
    session.Key(VKey::Enter);
    std::smatch m;
    std::string said;
    const std::regex running(R"(Backup running: (\d+) of (\d+) applications to C:\\OS2SV\.INI)");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvero_test::kPatienceMs);
    for (;;) {
        said = Said(session, 24);
        if (std::regex_match(said, m, running) || std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    g_release = true;
    ASSERT_TRUE(std::regex_match(said, m, running)) << said;
    const long done = std::stol(m[1]), all = std::stol(m[2]);
    EXPECT_GT(done, 0);
    EXPECT_LT(done, all);
    EXPECT_GT(all, kApplications);
    EXPECT_EQ(static_cast<std::size_t>(all), applications.size()) << "the total counts what the backup copies";
    ASSERT_TRUE(session.WaitUntil([&] { return session.ActiveDialog() == 0; }));
    session.WaitIdle();
    backup_test::hooks = backup_test::Hooks{};
    EXPECT_EQ(Said(session, 24).rfind("Backup: " + std::to_string(all) + " applications to C:\\OS2SV.INI, ", 0), 0u)
        << Said(session, 24);
    session.Alt('f');
    session.Char('x');
    EXPECT_EQ(session.Wait(), 0);
}

}  // namespace
