// The backup as the user meets it: the real program in a headless session,
// menu command 1200, dialog 103, the worker and dialog 104.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup.h"
#include "backup/profiles.h"
#include "common/appstate.h"
#include "common/workarea.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "platform/profile/starter.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "support/files.h"
#include "support/save_hook.h"
#include "support/session.h"
#include "support/words.h"
#include "test_hooks.h"

using namespace backup_test;
using platform::VKey;
using talvero_test::HeadlessSession;
namespace fs = std::filesystem;

namespace {

// A gate one thread waits at until another opens it.
class Gate {
public:
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    bool WaitOpen(int timeoutMs = talvero_test::kPatienceMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

struct Seen {
    BackupEvent event;
    bool onMainThread;  // the thread that runs the program's procedures
};

// What the hooks saw during one test; the hooks run on the program's threads.
struct Recorder {
    std::mutex mutex;
    std::vector<Seen> seen;
    std::thread::id programThread;
    std::function<void(BackupEvent)> action;  // run at each event, outside the lock
    std::function<void()> atNotice;
    HINI failingSource = 0;  // replaces the user profile when not 0

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        seen.clear();
        action = nullptr;
        atNotice = nullptr;
        failingSource = 0;
    }
    std::vector<Seen> All() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    int Count(BackupEvent e) {
        int n = 0;
        for (const Seen& s : All()) {
            n += s.event == e;
        }
        return n;
    }
    int IndexOf(BackupEvent e) {
        const std::vector<Seen> all = All();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].event == e) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};
Recorder recorder;

void OnEvent(BackupEvent event) {
    std::function<void(BackupEvent)> action;
    {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        if (event == BackupEvent::RunDialogStarting) {
            recorder.programThread = std::this_thread::get_id();
        }
        recorder.seen.push_back({event, std::this_thread::get_id() == recorder.programThread});
        action = recorder.action;
    }
    if (event == BackupEvent::NoticePosted && recorder.atNotice) {
        recorder.atNotice();
    }
    if (action) {
        action(event);
    }
}

HINI SwapSource(HINI profile) {
    return profile == HINI_USERPROFILE && recorder.failingSource != 0 ? recorder.failingSource : profile;
}

class BackupDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder.Clear();
        backup_test::hooks.event = OnEvent;
        backup_test::hooks.source = SwapSource;
        session_.Start(TalveroMain);
        ASSERT_TRUE(session_.Running());
    }
    void TearDown() override {
        session_.Alt('f');
        session_.Char('x');
        session_.Wait();
        backup_test::hooks = backup_test::Hooks{};
    }

    std::string Root() const { return platform::DriveRoot(); }
    // Moves the program to a directory of drive C: (a path below its root).
    void ChangeTo(const std::string& dir) {
        fs::create_directories(Root() + "/" + dir);
        std::string platformDir = "C:\\" + dir;
        for (char& c : platformDir) {
            c = c == '/' ? '\\' : c;
        }
        session_.OnProgramThread([&] { DosChDir(platformDir.c_str(), 0); });
    }
    // Menu command 1200 by keyboard: the File menu, then Backup.
    void OpenBackupDialog() {
        session_.Alt('f');
        session_.Char('b');
        ASSERT_EQ(session_.ActiveDialogId(), IDD_BACKUP);
    }
    std::string PathShown() {
        const HWND dlg = session_.ActiveDialog();
        char text[100] = {};
        session_.OnProgramThread([&] { WinQueryDlgItemText(dlg, IDT_PATH, sizeof text, text); });
        return text;
    }
    // Tabs to the Enter button, presses it and waits until the backup has ended.
    void FocusOnEnterAndRun() {
        for (int i = 0; i < 6 && session_.FocusId() != DID_OK; ++i) {
            session_.Key(VKey::Tab);
        }
        ASSERT_EQ(session_.FocusId(), DID_OK);
        RunBackup();
    }
    // Presses Enter in dialog 103 and waits until the backup has ended; the
    // question that an earlier backup's files raise is answered Yes.
    void RunBackup() {
        session_.Key(VKey::Enter);
        AnswerReplace();
        ASSERT_TRUE(session_.WaitUntil([] { return recorder.Count(BackupEvent::WorkerJoined) == 1; }));
        session_.WaitIdle();
    }
    // Yes to the question whether to replace the backup files there, if asked.
    void AnswerReplace() {
        if (session_.MessageBoxUp() && session_.Shows("Replace them")) session_.Char('y');
    }
    Entries Profile(HINI which) {
        Entries entries;
        session_.OnProgramThread([&] { entries = ReadProfile(which); });
        return entries;
    }
    void ExpectWorkAreaReset() {
        session_.OnProgramThread([] {
            EXPECT_EQ(app.workFree, app.workBase);
            EXPECT_EQ(app.workRemaining, kWorkAreaSize);
        });
    }

    HeadlessSession session_;
};

TEST_F(BackupDialogTest, EnterCopiesBothProfilesIntoTheDirectoryShown) {
    session_.OnProgramThread([] { ASSERT_TRUE(WorkReserve(500)); });
    std::uintmax_t sizesAtNotice[2] = {};
    recorder.atNotice = [&] {
        sizesAtNotice[0] = fs::file_size(Root() + "/OS2SV.INI");
        sizesAtNotice[1] = fs::file_size(Root() + "/OS2SYSSV.INI");
    };
    OpenBackupDialog();
    EXPECT_EQ(PathShown(), "C:\\");
    EXPECT_TRUE(session_.Shows("Backup OS2.INI and OS2SYS.INI"));
    session_.Key(VKey::Enter);
    ASSERT_TRUE(session_.WaitUntil([] { return recorder.Count(BackupEvent::WorkerJoined) == 1; }));
    session_.WaitIdle();
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();

    const Entries user = Profile(HINI_USERPROFILE);
    const Entries system = Profile(HINI_SYSTEMPROFILE);
    ASSERT_FALSE(user.empty());
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(ReadProfileFile("C:\\OS2SV.INI"), user);
    EXPECT_EQ(ReadProfileFile("C:\\OS2SYSSV.INI"), system);
    // One notice, when both targets were already whole on disk.
    EXPECT_EQ(recorder.Count(BackupEvent::NoticePosted), 1);
    EXPECT_EQ(sizesAtNotice[0], fs::file_size(Root() + "/OS2SV.INI"));
    EXPECT_EQ(sizesAtNotice[1], fs::file_size(Root() + "/OS2SYSSV.INI"));
    ExpectWorkAreaReset();
    // Back at the main window, which works as before.
    EXPECT_TRUE(session_.Shows("OS2 INI File Management"));
    OpenBackupDialog();
    session_.Key(VKey::Esc);
    EXPECT_EQ(session_.ActiveDialogId(), 0);
}

// With less free room in the work area than the directory text needs, the
// text is not cut into another directory's name: the area is given back first.
TEST_F(BackupDialogTest, AFullWorkAreaStillHandsOverTheWholeDirectory) {
    ChangeTo("SUB");
    session_.OnProgramThread([] { ASSERT_TRUE(WorkReserve(WorkRoom() - 5)); });  // "C:\SUB\" needs 8
    OpenBackupDialog();
    RunBackup();
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    EXPECT_EQ(ReadProfileFile("C:\\SUB\\OS2SV.INI"), Profile(HINI_USERPROFILE));
    EXPECT_FALSE(fs::exists(Root() + "/SOS2SV.INI"));
    ExpectWorkAreaReset();
}

TEST_F(BackupDialogTest, OnlyEnterOnALineMovesAndTheShownDirectoryIsTheTarget) {
    ChangeTo("BACKUP/INNER");
    const HINI own = PrfOpenProfile(0, "C:\\BACKUP\\INNER\\OS2SV.INI");
    ASSERT_TRUE(WriteEntries(own, {{"Own application", "Kept", "yes"}}));
    PrfCloseProfile(own);

    OpenBackupDialog();
    EXPECT_EQ(PathShown(), "C:\\BACKUP\\INNER\\");
    ASSERT_TRUE(session_.ClickText("[..]"));  // a single click only selects
    EXPECT_EQ(PathShown(), "C:\\BACKUP\\INNER\\");
    ASSERT_TRUE(session_.ClickText("Enter"));
    AnswerReplace();
    ASSERT_TRUE(session_.WaitUntil([] { return recorder.Count(BackupEvent::WorkerJoined) == 1; }));
    session_.WaitIdle();
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    // The earlier backup is replaced: the target is the user profile, nothing else.
    const Entries user = Profile(HINI_USERPROFILE);
    EXPECT_EQ(ReadProfileFile("C:\\BACKUP\\INNER\\OS2SV.INI"), user);
    EXPECT_TRUE(fs::exists(Root() + "/BACKUP/INNER/OS2SYSSV.INI"));
    EXPECT_FALSE(fs::exists(Root() + "/BACKUP/OS2SV.INI"));

    // The current directory stays; LN_ENTER on [..] goes up before the next Enter.
    recorder.Clear();
    OpenBackupDialog();
    EXPECT_EQ(PathShown(), "C:\\BACKUP\\INNER\\");
    ASSERT_TRUE(session_.ClickText("[..]", true));
    EXPECT_EQ(PathShown(), "C:\\BACKUP\\");
    ASSERT_TRUE(session_.ClickText("Enter"));
    AnswerReplace();
    ASSERT_TRUE(session_.WaitUntil([] { return recorder.Count(BackupEvent::WorkerJoined) == 1; }));
    EXPECT_EQ(ReadProfileFile("C:\\BACKUP\\OS2SV.INI"), user);
    EXPECT_EQ(ReadProfileFile("C:\\BACKUP\\OS2SYSSV.INI"), Profile(HINI_SYSTEMPROFILE));
}

// An earlier backup in the directory: a box names both files and when they
// were last written and asks.  No leaves them and dialog 103 stays open;
// Yes makes them exact copies of the profiles, of another desktop's backup
// nothing left.
TEST_F(BackupDialogTest, AnEarlierBackupIsReplacedOnlyWhenTheUserSaysYes) {
    ChangeTo("BK");
    const HINI other = PrfOpenProfile(0, "C:\\BK\\OS2SV.INI");
    ASSERT_TRUE(WriteEntries(other, {{"PM_Group:7", "Backup Files", "another desktop"}}));
    ASSERT_TRUE(PrfCloseProfile(other));
    const std::string before = talvero_test::ReadBytes(Root() + "/BK/OS2SV.INI");
    OpenBackupDialog();
    session_.Key(VKey::Enter);
    ASSERT_TRUE(session_.MessageBoxUp()) << session_.Screen();
    EXPECT_TRUE(talvero_test::ShowsWordsInOrder(session_.Screen(), "C:\\BK\\OS2SV.INI was last written"))
        << session_.Screen();
    EXPECT_TRUE(talvero_test::ShowsWordsInOrder(session_.Screen(), "C:\\BK\\OS2SYSSV.INI is not there yet"))
        << session_.Screen();
    EXPECT_TRUE(session_.Shows("[ No ]")) << session_.Screen();
    ASSERT_TRUE(session_.ClickText("[ No ]"));
    EXPECT_EQ(session_.ActiveDialogId(), IDD_BACKUP) << session_.Screen();
    EXPECT_EQ(recorder.Count(BackupEvent::WorkerStarted), 0);
    EXPECT_EQ(talvero_test::ReadBytes(Root() + "/BK/OS2SV.INI"), before);
    EXPECT_FALSE(fs::exists(Root() + "/BK/OS2SYSSV.INI"));

    session_.Key(VKey::Enter);
    ASSERT_TRUE(session_.MessageBoxUp()) << session_.Screen();
    ASSERT_TRUE(session_.ClickText("[ Yes ]"));
    ASSERT_TRUE(session_.WaitUntil([] { return recorder.Count(BackupEvent::WorkerJoined) == 1; }));
    session_.WaitIdle();
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    EXPECT_EQ(ReadProfileFile("C:\\BK\\OS2SV.INI"), Profile(HINI_USERPROFILE));
    EXPECT_EQ(ReadProfileFile("C:\\BK\\OS2SYSSV.INI"), Profile(HINI_SYSTEMPROFILE));
}

TEST_F(BackupDialogTest, CancelAndCloseWriteNothingAndStartNoThread) {
    const std::function<void(HeadlessSession&)> ways[] = {
        [](HeadlessSession& s) { s.Key(VKey::Esc); },
        [](HeadlessSession& s) { ASSERT_TRUE(s.ClickText("Cancel")); },
        [](HeadlessSession& s) {
            const HWND dlg = s.ActiveDialog();
            s.OnProgramThread([dlg] { WinPostMsg(dlg, WM_CLOSE, 0, 0); });
        },
    };
    for (const auto& cancel : ways) {
        OpenBackupDialog();
        cancel(session_);
        session_.WaitIdle();
        EXPECT_EQ(session_.ActiveDialogId(), 0);
    }
    EXPECT_TRUE(recorder.All().empty());
    EXPECT_FALSE(fs::exists(Root() + "/OS2SV.INI"));
    EXPECT_FALSE(fs::exists(Root() + "/OS2SYSSV.INI"));
}

// The notice reaches dialog 104 whether the worker ends before the dialog has
// initialised or after.
TEST_F(BackupDialogTest, TheNoticeArrivesInEitherOrder) {
    struct Order {
        const char* what;
        bool workerFirst;
    };
    for (const Order order : {Order{"worker ends first", true}, Order{"dialog first", false}}) {
        SCOPED_TRACE(order.what);
        recorder.Clear();
        auto gate = std::make_shared<Gate>();
        if (order.workerFirst) {
            // The main thread holds back dialog 104 until the worker has ended.
            recorder.action = [gate](BackupEvent e) {
                if (e == BackupEvent::WorkerEnded) gate->Open();
                if (e == BackupEvent::RunDialogStarting) {
                    EXPECT_TRUE(gate->WaitOpen());
                }
            };
        } else {
            // The worker holds back until dialog 104 is up.
            recorder.action = [gate](BackupEvent e) {
                if (e == BackupEvent::RunDialogInitialised) gate->Open();
                if (e == BackupEvent::WorkerStarted) {
                    EXPECT_TRUE(gate->WaitOpen());
                }
            };
        }
        OpenBackupDialog();
        RunBackup();
        EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
        EXPECT_EQ(recorder.Count(BackupEvent::NoticePosted), 1);
        const std::vector<Seen> seen = recorder.All();
        const int notice = recorder.IndexOf(BackupEvent::NoticePosted);
        ASSERT_GE(notice, 0);
        EXPECT_EQ(seen[notice].onMainThread, order.workerFirst);
        EXPECT_LT(recorder.IndexOf(BackupEvent::NoticePosted), recorder.IndexOf(BackupEvent::RunDialogEnded));
        EXPECT_EQ(ReadProfileFile("C:\\OS2SYSSV.INI"), Profile(HINI_SYSTEMPROFILE));
    }
}

// Esc in dialog 104 while the worker still copies: the main thread waits for
// the worker before it goes back to the main window.
TEST_F(BackupDialogTest, AnEarlyEndWaitsForTheWorker) {
    auto gate = std::make_shared<Gate>();
    recorder.action = [gate](BackupEvent e) {
        if (e == BackupEvent::WorkerStarted) {
                    EXPECT_TRUE(gate->WaitOpen());
                }
        if (e == BackupEvent::RunDialogEnded) gate->Open();
    };
    OpenBackupDialog();
    session_.Key(VKey::Enter);
    ASSERT_TRUE(session_.WaitUntil([&] { return session_.ActiveDialogId() == IDD_BACKUPRUN; }));
    EXPECT_TRUE(session_.WaitUntil([&] { return session_.Shows("Process Running"); }))
        << session_.Screen();
    session_.Key(VKey::Esc);
    ASSERT_TRUE(session_.WaitUntil([] { return recorder.Count(BackupEvent::WorkerJoined) == 1; }));
    session_.WaitIdle();
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    const int ended = recorder.IndexOf(BackupEvent::RunDialogEnded);
    const int workerEnded = recorder.IndexOf(BackupEvent::WorkerEnded);
    const int joined = recorder.IndexOf(BackupEvent::WorkerJoined);
    EXPECT_LT(ended, workerEnded);
    EXPECT_LT(workerEnded, joined);
    EXPECT_EQ(recorder.Count(BackupEvent::NoticePosted), 0);  // nobody left to tell
    // The status line tells that the copy was still finished, and where.
    const std::string status = session_.Row(24);
    EXPECT_EQ(status.find(" Backup finished after its window closed: "), 0u) << status;
    EXPECT_NE(status.find(" applications to C:\\OS2SV.INI, "), std::string::npos) << status;
    EXPECT_EQ(ReadProfileFile("C:\\OS2SV.INI"), Profile(HINI_USERPROFILE));
    EXPECT_EQ(ReadProfileFile("C:\\OS2SYSSV.INI"), Profile(HINI_SYSTEMPROFILE));
    ExpectWorkAreaReset();
}

TEST_F(BackupDialogTest, ALargeProfileIsCopiedWhole) {
    Entries big = {{"Big value", "Sixty KB", Bytes(60 * 1024)}};
    for (int i = 0; i < 500; ++i) {  // an application list of about 20 KB
        char name[64];
        std::snprintf(name, sizeof name, "Application with a long name, number %04d", i);
        big.push_back({name, "Key", Bytes(10, unsigned(i))});
    }
    for (int k = 0; k < 600; ++k) {  // a key list of about 18 KB
        char key[64];
        std::snprintf(key, sizeof key, "A key of many in one app, %04d", k);
        big.push_back({"Many keys", key, Bytes(4, unsigned(k))});
    }
    session_.OnProgramThread([&] { ASSERT_TRUE(WriteEntries(HINI_USERPROFILE, big)); });
    OpenBackupDialog();
    RunBackup();
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();  // nothing to report
    const Entries user = Profile(HINI_USERPROFILE);
    ASSERT_GE(user.size(), big.size());
    EXPECT_EQ(ReadProfileFile("C:\\OS2SV.INI"), user);
}

TEST_F(BackupDialogTest, AFailingApplicationListIsReportedAndTheCopyGoesOn) {
    recorder.failingSource = 0x5A5A;  // a handle that was never opened
    OpenBackupDialog();
    RunBackup();
    EXPECT_EQ(recorder.Count(BackupEvent::NoticePosted), 1);
    EXPECT_TRUE(fs::exists(Root() + "/OS2SV.INI"));  // opened and closed, nothing in it
    EXPECT_TRUE(ReadProfileFile("C:\\OS2SV.INI").empty());
    EXPECT_EQ(ReadProfileFile("C:\\OS2SYSSV.INI"), Profile(HINI_SYSTEMPROFILE));
    EXPECT_TRUE(session_.Shows("C:\\OS2SV.INI")) << session_.Screen();
    EXPECT_TRUE(session_.Shows("incomplete")) << session_.Screen();
    session_.Key(VKey::Enter);
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
}

// A target of the backup's name that is not a profile (a directory, a text
// file) is told as what it is and left as it is; the other target is written.
TEST_F(BackupDialogTest, ATargetThatIsNotAProfileIsLeftAsItIs) {
    ChangeTo("TARGET");
    fs::create_directory(Root() + "/TARGET/OS2SV.INI");
    OpenBackupDialog();
    RunBackup();
    EXPECT_TRUE(talvero_test::ShowsWordsInOrder(
        session_.Screen(), "C:\\TARGET\\OS2SV.INI exists and is not a profile (it is a directory): the backup left "
                           "it as it is."))
        << session_.Screen();
    EXPECT_FALSE(session_.Shows("could not create")) << session_.Screen();
    session_.Key(VKey::Enter);
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    // The status line tells what the box did not: the other file was written.
    EXPECT_TRUE(talvero_test::ShowsWordsInOrder(session_.Row(24), "Backup: applications to "
                                                                  "C:\\TARGET\\OS2SYSSV.INI; failed: C:\\TARGET\\OS2SV.INI"))
        << session_.Row(24);
    EXPECT_TRUE(fs::is_directory(Root() + "/TARGET/OS2SV.INI"));
    EXPECT_EQ(ReadProfileFile("C:\\TARGET\\OS2SYSSV.INI"), Profile(HINI_SYSTEMPROFILE));

    // A text file named OS2SYSSV.INI, in the current directory: the same.
    const std::string text = "[Desktop]\nColors=blue\n";
    talvero_test::WriteBytes(Root() + "/TARGET/OS2SYSSV.INI", text);
    fs::remove(Root() + "/TARGET/OS2SV.INI");
    recorder.Clear();
    OpenBackupDialog();
    RunBackup();
    const std::string said =
        "C:\\TARGET\\OS2SYSSV.INI exists and is not a profile (it is a text file, not a binary profile): the "
        "backup left it as it is.";
    EXPECT_TRUE(talvero_test::ShowsWordsInOrder(session_.Screen(), said)) << session_.Screen();
    session_.Key(VKey::Enter);
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    EXPECT_TRUE(talvero_test::ShowsWordsInOrder(session_.Row(24), "applications to C:\\TARGET\\OS2SV.INI; failed: "
                                                                  "C:\\TARGET\\OS2SYSSV.INI"))
        << session_.Row(24);
    EXPECT_EQ(talvero_test::ReadBytes(Root() + "/TARGET/OS2SYSSV.INI"), text);
    EXPECT_EQ(ReadProfileFile("C:\\TARGET\\OS2SV.INI"), Profile(HINI_USERPROFILE));
}

// A disk that is full when the targets are saved: each file is told, and
// neither a new empty target nor a temporary file is left; a target that was
// there before stays as it was.
TEST_F(BackupDialogTest, AFailedSaveIsReportedAndLeavesNoNewTarget) {
    const HINI old = PrfOpenProfile(0, "C:\\OS2SYSSV.INI");
    ASSERT_TRUE(WriteEntries(old, {{"Old backup", "Kept", "yes"}}));
    ASSERT_TRUE(PrfCloseProfile(old));
    const Entries oldSystemBackup = ReadProfileFile("C:\\OS2SYSSV.INI");
    OpenBackupDialog();
    {
        talvero_test::ScopedSaveHook full([](talvero_test::SaveStep step, const std::string& path) {
            const bool target = path.size() > 6 && path.compare(path.size() - 6, 6, "SV.INI") == 0;
            return target && step == talvero_test::SaveStep::write ? ENOSPC : 0;
        });
        RunBackup();
    }
    for (const char* name : {"C:\\OS2SV.INI", "C:\\OS2SYSSV.INI"}) {
        EXPECT_TRUE(session_.Shows("could not save")) << session_.Screen();
        EXPECT_TRUE(session_.Shows("No space left")) << session_.Screen();
        EXPECT_TRUE(session_.Shows(name)) << session_.Screen();
        // The box names the file once, with the reason behind it (the
        // status line on the bottom row repeats the box).
        std::string screen = session_.Screen();
        screen.erase(screen.rfind('\n', screen.size() - 2));
        const std::string said = std::string(name) + ": ";
        const std::size_t first = screen.find(said);
        EXPECT_NE(first, std::string::npos) << screen;
        EXPECT_EQ(screen.find(name, first + 1), std::string::npos) << screen;
        session_.Key(VKey::Enter);
    }
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    EXPECT_FALSE(fs::exists(Root() + "/OS2SV.INI"));
    EXPECT_EQ(ReadProfileFile("C:\\OS2SYSSV.INI"), oldSystemBackup);
    for (const auto& e : fs::directory_iterator(Root()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    // Nothing of the failed copies is written later either.
    session_.OnProgramThread([] { EXPECT_TRUE(platform::PrfSaveAll()); });
    EXPECT_FALSE(fs::exists(Root() + "/OS2SV.INI"));
}

// A target reaches the disk only whole: every save of one, caught before its
// rename, holds every key of its source, although the main loop goes idle
// (and saves what changed) while the worker copies a large profile.
TEST_F(BackupDialogTest, NoTargetReachesTheDiskHalfCopied) {
    session_.OnProgramThread([] {
        Entries many;
        for (int i = 0; i < 30000; ++i)
            many.push_back({"Bulk " + std::to_string(i / 100), "Key " + std::to_string(i), Bytes(40, i)});
        ASSERT_TRUE(WriteEntries(HINI_USERPROFILE, many));
    });
    const std::size_t userKeys = Profile(HINI_USERPROFILE).size();
    std::mutex mutex;
    std::vector<std::pair<std::string, std::size_t>> written;  // file, keys in its new copy
    const std::string root = Root();
    talvero_test::ScopedSaveHook look([&](talvero_test::SaveStep step, const std::string& path) {
        if (step != talvero_test::SaveStep::rename || path.find("SV.INI") == std::string::npos) return 0;
        // The layer is locked here: the new copy is read from the file itself.
        for (const auto& e : fs::directory_iterator(root)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(fs::path(path).filename().string() + ".tmp-", 0) != 0) continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            platform::profile::Profile parsed;
            std::string fault;
            const bool ok = platform::profile::Profile::Parse(bytes, parsed, fault);
            std::lock_guard<std::mutex> lock(mutex);
            written.emplace_back(fs::path(path).filename().string(), ok ? parsed.TotalKeys() : 0);
        }
        return 0;
    });
    OpenBackupDialog();
    RunBackup();
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], std::make_pair(std::string("OS2SV.INI"), userKeys));
    EXPECT_EQ(written[1].first, "OS2SYSSV.INI");
    EXPECT_EQ(written[1].second, Profile(HINI_SYSTEMPROFILE).size());
}

// Tests whose result depends on who runs them; run as root, they run again
// as an ordinary user (tests/unprivileged.sh).
using BackupDialogPermissions = BackupDialogTest;

TEST_F(BackupDialogPermissions, AReadOnlyDirectoryIsReportedForBothTargets) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "a read-only directory does not stop root";
    }
    ChangeTo("READONLY");
    fs::permissions(Root() + "/READONLY", fs::perms::owner_read | fs::perms::owner_exec);
    OpenBackupDialog();
    RunBackup();
    for (const char* name : {"C:\\READONLY\\OS2SV.INI", "C:\\READONLY\\OS2SYSSV.INI"}) {
        EXPECT_TRUE(session_.Shows(name)) << session_.Screen();
        session_.Key(VKey::Enter);
    }
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    fs::permissions(Root() + "/READONLY", fs::perms::owner_all);
}

// A target that is there but cannot be read is told as that, not as a file
// that could not be created, and is left as it is.
TEST_F(BackupDialogPermissions, ATargetThatCannotBeReadIsToldAsSuch) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "a file without read permission does not stop root";
    }
    ChangeTo("UNREAD");
    const std::string text = "[Desktop]\n";
    talvero_test::WriteBytes(Root() + "/UNREAD/OS2SV.INI", text);
    fs::permissions(Root() + "/UNREAD/OS2SV.INI", fs::perms::none);
    OpenBackupDialog();
    RunBackup();
    EXPECT_TRUE(talvero_test::ShowsWordsInOrder(
        session_.Screen(), "The backup could not read C:\\UNREAD\\OS2SV.INI: Permission denied."))
        << session_.Screen();
    EXPECT_FALSE(session_.Shows("could not create")) << session_.Screen();
    session_.Key(VKey::Enter);
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    fs::permissions(Root() + "/UNREAD/OS2SV.INI", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(talvero_test::ReadBytes(Root() + "/UNREAD/OS2SV.INI"), text);
}

TEST_F(BackupDialogTest, ADirectoryTooLongForTheNamesIsRefused) {
    // C:\ and a name and \: 49 characters still fit, 50 do not.
    const std::string fits(45, 'F');
    const std::string tooLong(46, 'L');
    ChangeTo(tooLong);
    OpenBackupDialog();
    ASSERT_EQ(PathShown().size(), 50u);
    session_.Key(VKey::Enter);
    EXPECT_TRUE(session_.Shows("too long")) << session_.Screen();
    session_.Key(VKey::Enter);
    EXPECT_EQ(session_.ActiveDialogId(), 103);  // still open, nothing started
    EXPECT_TRUE(recorder.All().empty());
    EXPECT_TRUE(fs::is_empty(Root() + "/" + tooLong));
    session_.Key(VKey::Esc);

    ChangeTo(fits);
    OpenBackupDialog();
    ASSERT_EQ(PathShown().size(), 49u);
    RunBackup();
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    EXPECT_EQ(ReadProfileFile(("C:\\" + fits + "\\OS2SYSSV.INI").c_str()), Profile(HINI_SYSTEMPROFILE));
}

// The user and system profiles in C:\LIVE under each other's backup names,
// as USER_INI and SYSTEM_INI may name them.
class BackupOverLiveProfiles : public BackupDialogTest {
protected:
    void SetUp() override {
        recorder.Clear();
        backup_test::hooks.event = OnEvent;
        live_ = session_.TempDir() + "/root/LIVE";
        fs::create_directories(live_);
        WriteProfileFile(live_ + "/OS2SYSSV.INI", platform::profile::StarterUserProfile());
        WriteProfileFile(live_ + "/OS2SV.INI", platform::profile::StarterSystemProfile());
        session_.SetEnv("USER_INI", live_ + "/OS2SYSSV.INI");
        session_.SetEnv("SYSTEM_INI", live_ + "/OS2SV.INI");
        session_.Start(TalveroMain);
        ASSERT_TRUE(session_.Running());
        user_ = talvero_test::ReadBytes(live_ + "/OS2SYSSV.INI");
        system_ = talvero_test::ReadBytes(live_ + "/OS2SV.INI");
    }
    // Enter in dialog 103 is refused with this text: the box, then the
    // dialog still open with no worker started, and the status line.
    void ExpectRefused(const std::string& text) {
        session_.Key(VKey::Enter);
        EXPECT_TRUE(session_.MessageBoxUp()) << session_.Screen();
        EXPECT_TRUE(talvero_test::ShowsWordsInOrder(session_.Screen(), text)) << session_.Screen();
        session_.Key(VKey::Enter);
        EXPECT_EQ(session_.ActiveDialogId(), IDD_BACKUP) << session_.Screen();
        EXPECT_TRUE(recorder.All().empty()) << "no worker was started";
        EXPECT_TRUE(session_.Row(24).find(text.substr(text.find(" is the "), 30)) != std::string::npos)
            << session_.Row(24);
        EXPECT_EQ(talvero_test::ReadBytes(live_ + "/OS2SYSSV.INI"), user_);
        EXPECT_EQ(talvero_test::ReadBytes(live_ + "/OS2SV.INI"), system_);
    }

    std::string live_, user_, system_;
};

TEST_F(BackupOverLiveProfiles, IsRefusedBeforeAnythingIsWritten) {
    const std::string itself = " profile itself; a backup cannot go over the profiles it backs up. Nothing was written.";
    // Into the profiles' own directory: OS2SV.INI is the system profile.
    ChangeTo("LIVE");
    OpenBackupDialog();
    ExpectRefused("C:\\LIVE\\OS2SV.INI is the system" + itself);
    session_.Key(VKey::Esc);

    // A link named OS2SYSSV.INI to the user profile: the first target is
    // not written either.
    ChangeTo("LINKED");
    fs::create_symlink("../LIVE/OS2SYSSV.INI", Root() + "/LINKED/OS2SYSSV.INI");
    OpenBackupDialog();
    ExpectRefused("C:\\LINKED\\OS2SYSSV.INI is the user" + itself);
    EXPECT_FALSE(fs::exists(Root() + "/LINKED/OS2SV.INI"));
    EXPECT_TRUE(fs::is_symlink(Root() + "/LINKED/OS2SYSSV.INI"));

    // Another directory is backed up into from the same dialog.
    fs::remove(Root() + "/LINKED/OS2SYSSV.INI");
    RunBackup();
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    EXPECT_EQ(ReadProfileFile("C:\\LINKED\\OS2SV.INI"), Profile(HINI_USERPROFILE));
    EXPECT_EQ(ReadProfileFile("C:\\LINKED\\OS2SYSSV.INI"), Profile(HINI_SYSTEMPROFILE));
    EXPECT_EQ(talvero_test::ReadBytes(live_ + "/OS2SYSSV.INI"), user_);
    EXPECT_EQ(talvero_test::ReadBytes(live_ + "/OS2SV.INI"), system_);
}

// A directory whose path the current-directory text cannot show (more than
// 75 characters) is not entered: the text would keep showing the directory
// left, and the backup would go there.  It stays where it is and says why,
// and the backup goes to the directory shown.
TEST_F(BackupDialogTest, ADirectoryTooDeepForThePathTextIsNotEntered) {
    const std::string deep(75, 'd');  // "A\" + 75: a path of 77 characters
    ChangeTo("A/" + deep);
    ChangeTo("A");
    OpenBackupDialog();
    ASSERT_EQ(PathShown(), "C:\\A\\");
    // The focus starts on Enter; Cancel, the drive list and the directory list
    // follow.  The directory list holds [..] and the deep one, last.
    session_.Key(VKey::Tab);
    session_.Key(VKey::Tab);
    session_.Key(VKey::Tab);
    session_.Key(VKey::End);
    session_.Key(VKey::Enter);
    ASSERT_TRUE(session_.MessageBoxUp()) << session_.Screen();
    EXPECT_TRUE(session_.Shows("would make a path of 77 characters")) << session_.Screen();
    session_.Key(VKey::Enter);
    EXPECT_EQ(session_.ActiveDialogId(), 103);
    EXPECT_EQ(PathShown(), "C:\\A\\");
    EXPECT_TRUE(recorder.All().empty());

    FocusOnEnterAndRun();
    EXPECT_EQ(ReadProfileFile("C:\\A\\OS2SV.INI"), Profile(HINI_USERPROFILE));
    EXPECT_TRUE(fs::is_empty(Root() + "/A/" + deep));
}

// Started in a directory too deep for the path text, the dialog shows its
// end, cut from the left after the drive, and the backup goes there as before.
TEST_F(BackupDialogTest, ADirectoryTooDeepForThePathTextShowsItsEnd) {
    const std::string deep(75, 'd');
    ChangeTo("A/" + deep + "/inner");  // a path of 84 characters
    OpenBackupDialog();
    EXPECT_EQ(PathShown(), "C:\xae" + deep.substr(0, 50) + "\\inner\\");  // «: the last 60 characters
    EXPECT_TRUE(session_.Shows("C:\xc2\xab" + deep.substr(0, 50) + "\\inner\\")) << session_.Screen();
    FocusOnEnterAndRun();
    EXPECT_EQ(session_.ActiveDialog(), 0u) << session_.Screen();
    const std::string where = "C:\\A\\" + deep + "\\inner\\";
    EXPECT_EQ(ReadProfileFile((where + "OS2SV.INI").c_str()), Profile(HINI_USERPROFILE));
    EXPECT_EQ(ReadProfileFile((where + "OS2SYSSV.INI").c_str()), Profile(HINI_SYSTEMPROFILE));
    // The status line names both files by their paths, shortened in the
    // middle (never by a name alone, which would not say where they went).
    const std::string said = session_.Row(24);
    EXPECT_NE(said.find(" applications to C:\\...inner\\OS2SV.INI, "), std::string::npos) << said;
    EXPECT_NE(said.find(" to C:\\...nner\\OS2SYSSV.INI "), std::string::npos) << said;

    // A text file in the way is named by its whole path, and left as it is.
    const std::string text = "not a profile\n";
    talvero_test::WriteBytes(Root() + "/A/" + deep + "/inner/OS2SV.INI", text);
    recorder.Clear();
    OpenBackupDialog();
    FocusOnEnterAndRun();
    ASSERT_TRUE(session_.MessageBoxUp()) << session_.Screen();
    // The box wraps the long path where the row ends.
    EXPECT_TRUE(session_.Shows("C:\\A\\" + deep.substr(0, 40))) << session_.Screen();
    EXPECT_TRUE(talvero_test::ShowsWordsInOrder(session_.Screen(), "\\inner\\OS2SV.INI exists and is not a profile"))
        << session_.Screen();
    session_.Key(VKey::Enter);
    EXPECT_EQ(talvero_test::ReadBytes(Root() + "/A/" + deep + "/inner/OS2SV.INI"), text);
    // The status line names the file written and the one that failed, each
    // path shortened on its own so that both file names show.
    const std::string status = session_.Row(24);
    EXPECT_NE(status.find("\\OS2SYSSV.INI; failed: C:\\..."), std::string::npos) << status;
    EXPECT_NE(status.find("\\inner\\OS2SV.INI "), std::string::npos) << status;
}

}  // namespace
