// A headless run of the whole program for the transfer tests, with helpers
// that read and prepare profiles on the program thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/appstate.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "platform/program_records.h"
#include "platform/screen.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "support/files.h"
#include "support/session.h"

namespace transfer_test {

using talvero_test::HeadlessSession;
using platform::VKey;

constexpr USHORT kGroupDialog = IDD_GROUPS;
constexpr USHORT kProgramDialog = IDD_PROGRAMS;
constexpr USHORT kFileDialog = IDD_OPENINI;
constexpr USHORT kGroupList = IDL_GROUPS;
constexpr USHORT kProgramList = IDL_PROGRAMS;
constexpr ULONG kRecord = kGroupRecordSize;

struct Group {
    HPROGRAM handle = 0;
    std::string title;
};

struct Program {
    HPROGRAM handle = 0;
    std::string title;
};

using Keys = std::vector<std::pair<std::string, std::string>>;

// Profile reads and writes; call them on the program thread (Desk::Run).
inline std::string ReadValue(HINI hini, const char* appName, const char* key) {
    ULONG size = 0;
    if (!PrfQueryProfileSize(hini, appName, key, &size)) {
        return {};
    }
    std::string value(size + 1, '\0');
    ULONG got = size + 1;
    if (!PrfQueryProfileData(hini, appName, key, value.data(), &got)) {
        return {};
    }
    value.resize(got);
    return value;
}

inline std::vector<std::string> NameList(const std::string& list) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size() && list[at] != '\0';) {
        std::string name(list.c_str() + at);
        at += name.size() + 1;
        names.push_back(name);
    }
    return names;
}

inline std::vector<std::string> AppNames(HINI hini) { return NameList(ReadValue(hini, nullptr, nullptr)); }

inline Keys ReadKeys(HINI hini, const char* appName) {
    Keys keys;
    for (const std::string& key : NameList(ReadValue(hini, appName, nullptr))) {
        keys.emplace_back(key, ReadValue(hini, appName, key.c_str()));
    }
    return keys;
}

inline void WriteKeys(HINI hini, const std::string& appName, const Keys& keys) {
    for (const auto& [key, value] : keys) {
        PrfWriteProfileData(hini, appName.c_str(), key.c_str(), value.data(), static_cast<ULONG>(value.size()));
    }
}

inline std::string GroupRecord(HPROGRAM handle, const std::string& title) {
    std::string record(kRecord, '\0');
    std::memcpy(record.data() + kGroupHandleOffset, &handle, 4);
    const std::size_t length = std::min<std::size_t>(title.size(), kGroupTitleField - 1);
    std::memcpy(record.data() + kGroupTitleOffset, title.data(), length);
    return record;
}

inline std::vector<Group> Groups(HINI hini) {
    const std::string list = ReadValue(hini, kProgramListApp, kProgramListKey);
    std::vector<Group> groups;
    for (std::size_t at = 0; at + kRecord <= list.size(); at += kRecord) {
        Group g;
        std::memcpy(&g.handle, list.data() + at + kGroupHandleOffset, 4);
        g.title = std::string(list.c_str() + at + kGroupTitleOffset);
        groups.push_back(g);
    }
    return groups;
}

inline const Group* FindGroup(const std::vector<Group>& groups, const std::string& title) {
    for (const Group& g : groups) {
        if (g.title == title) {
            return &g;
        }
    }
    return nullptr;
}

inline std::vector<Program> Programs(HINI hini, HPROGRAM group) {
    std::vector<BYTE> buffer(0x100000);
    ULONG count = 0;
    const ULONG bytes = PrfQueryProgramTitles(hini, group, buffer.data(), static_cast<ULONG>(buffer.size()), &count);
    std::vector<Program> programs;
    for (ULONG i = 0; i < count && (i + 1) * 16 <= bytes; ++i) {
        Program p;
        ULONG ref = 0;
        std::memcpy(&p.handle, buffer.data() + 16 * i, 4);
        std::memcpy(&ref, buffer.data() + 16 * i + 12, 4);
        p.title = ref < bytes ? reinterpret_cast<const char*>(buffer.data() + ref) : "";
        programs.push_back(p);
    }
    return programs;
}

inline std::vector<std::string> Titles(const std::vector<Program>& programs) {
    std::vector<std::string> titles;
    for (const Program& p : programs) {
        titles.push_back(p.title);
    }
    return titles;
}

inline std::string Definition(HINI hini, HPROGRAM program) {
    std::string block(0x100000, '\0');
    const ULONG n = PrfQueryDefinition(hini, program, block.data(), static_cast<ULONG>(block.size()));
    block.resize(n);
    return block;
}

// title -> definition block, in list order.
inline std::vector<std::pair<std::string, std::string>> Definitions(HINI hini, HPROGRAM group) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Program& p : Programs(hini, group)) {
        out.emplace_back(p.title, Definition(hini, p.handle));
    }
    return out;
}

using talvero_test::ReadBytes;
using talvero_test::WriteBytes;

class Desk {
public:
    HeadlessSession s;

    Desk() = default;
    // Leaves the dialogs still open with Esc and ends the program through
    // File Exit, taking note of any box it shows on the way out.
    ~Desk() {
        for (int i = 0; i < 6 && s.Running() && s.ActiveDialogId() != 0; ++i) {
            s.Key(VKey::Esc);
        }
        if (s.Running()) {
            s.Alt('f');
            s.Char('x');
        }
        for (int i = 0; i < 4 && s.Running() && s.ActiveDialogId() != 0; ++i) {
            s.Key(VKey::Enter);
        }
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    void Start() {
        s.Start(TalveroMain);
        ASSERT_TRUE(s.Running()) << s.Screen();
    }

    // Runs f on the program thread while it is idle.
    template <class F>
    auto Run(F f) -> decltype(f()) {
        if constexpr (std::is_void_v<decltype(f())>) {
            s.OnProgramThread(f);
        } else {
            decltype(f()) result{};
            s.OnProgramThread([&] { result = f(); });
            return result;
        }
    }

    // The File menu's commands, by keyboard: 'o' Open, 'e' Extract, 'r' Reload.
    void Command(char mnemonic) {
        s.Alt('f');
        s.Char(mnemonic);
    }
    void Extract() { Command('e'); }
    void Reload() { Command('r'); }

    // Replaces the user profile's stored group list by these bytes.
    void SetGroupList(const std::string& bytes) {
        Run([&] {
            PrfWriteProfileData(HINI_USERPROFILE, "PM_ProgramList000", "ProgramEntry", bytes.data(),
                                static_cast<ULONG>(bytes.size()));
        });
    }

    USHORT Dialog() const { return s.ActiveDialogId(); }
    // The left side of the status line: what the last action did; kHints
    // when there is nothing to say (it shows the keys of the focus then).
    static constexpr char kHints[] = "F1 Help  F10 Menu  Alt+F File  Alt+F4 Exit";
    std::string Said() const {
        const std::string left = s.StatusLeft();
        return left.starts_with("F1 Help") ? std::string(kHints) : left;
    }
    ULONG Remaining() { return Run([] { return app.workRemaining; }); }
    long Used() { return Run([] { return static_cast<long>(app.workFree - app.workBase); }); }

    // The lines of a list box of the innermost dialog.
    std::vector<std::string> Lines(USHORT list) {
        return Run([&] {
            std::vector<std::string> lines;
            const HWND dlg = s.ActiveDialog();
            const SHORT n = SHORT1FROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYITEMCOUNT, 0, 0));
            for (SHORT i = 0; i < n; ++i) {
                char text[256] = {};
                WinSendDlgItemMsg(dlg, list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
                lines.emplace_back(text);
            }
            return lines;
        });
    }
    std::string Text(USHORT id) {
        return Run([&] {
            char text[256] = {};
            WinQueryDlgItemText(s.ActiveDialog(), id, sizeof text, text);
            return std::string(text);
        });
    }

    // Moves the focus to a control of the innermost dialog with Tab.
    void TabTo(USHORT id) {
        for (int i = 0; i < 8 && s.FocusId() != id; ++i) {
            s.Key(VKey::Tab);
        }
        ASSERT_EQ(s.FocusId(), id);
    }
    // Puts the list's cursor on its line `line` by keyboard.
    void CursorTo(USHORT list, std::size_t line) {
        TabTo(list);
        s.Key(VKey::Home);
        for (std::size_t i = 0; i < line; ++i) {
            s.Key(VKey::Down);
        }
    }
    static std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
        const auto at = std::find(lines.begin(), lines.end(), text);
        EXPECT_NE(at, lines.end()) << text;
        return static_cast<std::size_t>(at - lines.begin());
    }

    // Dialog 100: moves to the group's line by keyboard and presses Enter there.
    void OpenGroup(const std::string& title) {
        ASSERT_EQ(Dialog(), kGroupDialog);
        CursorTo(kGroupList, IndexOf(Lines(kGroupList), title));
        s.Key(VKey::Enter);
    }
    // Dialog 101: toggles the programs' lines with Space, in the order given.
    void PickPrograms(const std::vector<std::string>& titles) {
        ASSERT_EQ(Dialog(), kProgramDialog);
        const std::vector<std::string> lines = Lines(kProgramList);
        for (const std::string& t : titles) {
            CursorTo(kProgramList, IndexOf(lines, t));
            s.Char(' ');
        }
    }
    void PressEnterButton() {
        s.Key(VKey::Tab);  // from the list, the last tab stop, to the Enter button
        s.Key(VKey::Enter);
    }
    // Dialog 102: types a name into its name field and presses Enter.
    void NameFile(const std::string& name) {
        ASSERT_EQ(Dialog(), kFileDialog);
        TabTo(IDC_NAME);
        s.Type(name);
        s.Key(VKey::Enter);
        s.AnswerNewFile();
    }
    // Host path of a file in drive C:'s root.
    std::string RootFile(const std::string& name) {
        return Run([] { return platform::DriveRoot(); }) + "/" + name;
    }
};

}  // namespace transfer_test
