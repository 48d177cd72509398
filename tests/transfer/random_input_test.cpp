// The whole program under a long stream of random input: keys, Alt keys,
// clicks, double clicks, the wheel and resizes, through the menu and every
// dialog (transfers and backups included), on a drive with a few awkward
// files.  It never crashes or hangs, ends only with status 0, and keeps the
// work area's accounting whole after every step.
#include <filesystem>
#include <fstream>
#include <random>

#include "common/appstate.h"
#include "desk.h"

namespace transfer_test {
namespace {

namespace fs = std::filesystem;

TEST(RandomInput, TheProgramStaysWholeUnderAnyInput) {
    HeadlessSession s(80, 25);
    const std::string root = s.TempDir() + "/root";
    fs::create_directories(root + "/dir_a/sub");
    fs::create_directories(root + "/project_backup_of_the_desktop_2024_01");
    std::ofstream(root + "/BROKEN.INI") << "not a profile";
    std::ofstream(root + "/EMPTY.INI");
    std::ofstream(root + "/.hidden.ini");

    const VKey keys[] = {VKey::Tab,      VKey::BackTab, VKey::Enter, VKey::Esc,       VKey::Up,
                         VKey::Down,     VKey::PageUp,  VKey::PageDown, VKey::Home,   VKey::End,
                         VKey::Left,     VKey::Right,   VKey::Backspace, VKey::Delete, VKey::Insert,
                         VKey::F10};
    const char chars[] = " abcdefghijklmnopqrstuvwyzOERB.[\\/ oeb ";
    std::mt19937 rng(20261222);
    s.Start(TalveroMain);
    int runs = 1;
    for (int step = 0; step < 6000; ++step) {
        if (!s.Running()) {
            ASSERT_EQ(s.Wait(), 0) << "run " << runs << " ended badly at step " << step;
            s.Start(TalveroMain);
            ++runs;
        }
        const unsigned r = rng() % 100;
        if (r < 40) {
            s.Key(keys[rng() % std::size(keys)], false, rng() % 10 == 0);
        } else if (r < 60) {
            s.Char(chars[rng() % (sizeof chars - 1)]);
        } else if (r < 70) {
            s.Char(rng() % 2 ? 'f' : ' ', true);  // Alt+F, Alt+Space
        } else if (r < 73) {
            if (rng() % 30 == 0) s.Key(VKey::F4, true);
        } else if (r < 88) {
            s.Click(static_cast<int>(rng() % 80), static_cast<int>(rng() % 25));
        } else if (r < 94) {
            s.DoubleClick(static_cast<int>(rng() % 80), static_cast<int>(rng() % 25));
        } else if (r < 98) {
            const int lines = static_cast<int>(rng() % 7) - 3;
            s.Wheel(static_cast<int>(rng() % 80), static_cast<int>(rng() % 25), lines);
        } else {
            s.Resize(20 + static_cast<int>(rng() % 120), 5 + static_cast<int>(rng() % 40));
        }
        // While dialog 104 shows, the backup worker owns the work area.
        if (!s.Running() || s.ActiveDialogId() == 104) {
            continue;
        }
        bool whole = true;
        s.OnProgramThread([&] {
            if (app.workBase != nullptr) {
                whole = app.workFree >= app.workBase &&
                        static_cast<ULONG>(app.workFree - app.workBase) + app.workRemaining == kWorkAreaSize;
            }
        });
        ASSERT_TRUE(whole) << "the work area's accounting broke at step " << step << "\n" << s.Screen();
    }
    EXPECT_GT(runs, 1);  // the stream ended the program and started it again
}

}  // namespace
}  // namespace transfer_test
