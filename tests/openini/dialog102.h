// Helpers of the dialog 102 tests (tests/openini, tests/badinput): the real
// program in a headless session, driven to and through dialog 102 as a user
// does it, files on its drive C: and a small builder of profile files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/appstate.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "support/files.h"
#include "support/profile_bytes.h"
#include "support/session.h"
#include "support/words.h"
#include "support/failure_words.h"

namespace openini_test {

using platform::VKey;
using talvero_test::HeadlessSession;

constexpr USHORT kDialog = IDD_OPENINI;
constexpr USHORT kName = IDC_NAME;
constexpr USHORT kDrives = IDC_DRIVES;
constexpr USHORT kDirs = IDC_DIRS;
constexpr USHORT kFiles = IDC_FILES;
constexpr USHORT kCurDir = IDC_CURDIR;
constexpr USHORT kMessageBox = ID_MESSAGEBOX;

using talvero_test::ReadBytes;
using talvero_test::WriteBytes;

using talvero_test::ProfileBuilder;

// A small valid profile.
inline std::string ValidProfile() {
    return ProfileBuilder({{"PM_Colors", {{"Background", std::string("255 255 255\0", 12)}}},
                           {"Talvero", {{"One", "1"}, {"Two", std::string("\0\1\2", 3)}}}})
        .Build();
}

using talvero_test::ShowsWordsInOrder;

// The real program in a headless session, with dialog 102 at hand.
class Dialog102Test : public ::testing::Test {
protected:
    void SetUp() override {
        session.Start(TalveroMain);
        ASSERT_TRUE(session.Running());
    }
    void TearDown() override {
        for (int i = 0; i < 4 && session.Running() && session.ActiveDialogId() != 0; ++i) {
            session.Key(VKey::Esc);
        }
        if (session.Running()) {
            session.Alt('f');
            session.Char('x');
        }
        EXPECT_EQ(session.Wait(), 0);
    }

    std::string Root() const { return platform::DriveRoot(); }
    std::string Host(const std::string& relative) const { return Root() + "/" + relative; }

    // A copy of AppState as the program thread sees it.
    AppState State() {
        AppState seen;
        session.OnProgramThread([&] { seen = app; });
        return seen;
    }
    // Moves the program's current directory (a platform path such as "C:\\A").
    void ChangeDir(const std::string& platformDir) {
        session.OnProgramThread([&] { DosChDir(platformDir.c_str(), 0); });
    }

    // File, "Open .INI file...": dialog 102 comes up.
    void OpenDialog() {
        session.Alt('f');
        session.Char('o');
        ASSERT_EQ(session.ActiveDialogId(), kDialog);
    }
    // The focus moves by Tab to a control of the dialog.
    void FocusOn(USHORT id) {
        for (int i = 0; i < 12 && session.FocusId() != id; ++i) {
            session.Key(VKey::Tab);
        }
        ASSERT_EQ(session.FocusId(), id);
    }
    // Types a name into the empty name field (what it held is erased first).
    void TypeName(const std::string& name) {
        FocusOn(kName);
        session.Key(VKey::End);
        for (std::size_t n = NameText().size(); n > 0; --n) {
            session.Key(VKey::Backspace);
        }
        session.Type(name);
    }
    std::string ItemText(USHORT id) {
        char text[256] = {};
        session.OnProgramThread([&] { WinQueryDlgItemText(session.ActiveDialog(), id, sizeof text, text); });
        return text;
    }
    std::string NameText() { return ItemText(kName); }
    std::string DirText() { return ItemText(kCurDir); }
    // The lines of one of the dialog's lists.
    std::vector<std::string> Lines(USHORT list) {
        std::vector<std::string> lines;
        session.OnProgramThread([&] {
            const HWND dlg = session.ActiveDialog();
            const SHORT count = SHORT1FROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYITEMCOUNT, 0, 0));
            for (SHORT i = 0; i < count; ++i) {
                char text[256] = {};
                WinSendDlgItemMsg(dlg, list, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof text),
                                  MPFROMP(text));
                lines.push_back(text);
            }
        });
        return lines;
    }
    // Selects a line of a list by keyboard: focus, then Home/Down to it.
    void SelectLine(USHORT list, const std::string& line) {
        const std::vector<std::string> lines = Lines(list);
        std::size_t index = 0;
        while (index < lines.size() && lines[index] != line) {
            ++index;
        }
        ASSERT_LT(index, lines.size()) << "no line " << line;
        FocusOn(list);
        session.Key(VKey::Home);
        for (std::size_t i = 0; i < index; ++i) {
            session.Key(VKey::Down);
        }
        SHORT selected = LIT_NONE;
        session.OnProgramThread([&] {
            selected = SHORT1FROMMR(WinSendDlgItemMsg(session.ActiveDialog(), list, LM_QUERYSELECTION, 0, 0));
        });
        ASSERT_EQ(selected, static_cast<SHORT>(index));
    }
    // True while the profile handle is open.
    bool IsOpen(HINI hini) {
        BOOL ok = FALSE;
        session.OnProgramThread([&] {
            ULONG size = 0;
            ok = PrfQueryProfileSize(hini, nullptr, nullptr, &size);
        });
        return ok != FALSE;
    }
    // The reason of the last failing profile call on the program thread.
    std::string LastProfileError() {
        std::string reason;
        session.OnProgramThread([&] { reason = talvero_test::LayerError(); });
        return reason;
    }
    // Dismisses the message box that is up and returns the screen it showed.
    std::string DismissBox() {
        EXPECT_EQ(session.ActiveDialogId(), kMessageBox);
        const std::string screen = session.Screen();
        session.Key(VKey::Enter);
        return screen;
    }

    HeadlessSession session;
};

}  // namespace openini_test
