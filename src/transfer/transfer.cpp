// Dialog 100 lists the groups of the transfer's source and runs dialog 101 for
// the group picked; dialog 101 lists that group's programs and, on Enter,
// writes the group, its application's keys and the selected programs into the
// target.  Both keep their data in the work area (see shell/workarea.h).
#include "transfer/transfer.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/appstate.h"
#include "common/dialog_state.h"
#include "common/messages.h"
#include "common/status.h"
#include "common/workarea.h"
#include "filesel/openini.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "platform/program_records.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "words/words.h"
#include "words/screen.h"
#include "jobs/write.h"

namespace {

// The group list's GroupRecords and the ProgramTitleEntries are laid out in
// platform/program_records.h; this dialog reads a record's title and a title
// entry's handle and title offset, and nothing else of them.

// Outside the work area, a list of titles is read into a block of its own
// only when it does not fit the free region.
constexpr ULONG kTitleProbeSize = 0x100000;

ULONG ReadULong(const BYTE* p) {
    ULONG v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

const char* GroupTitle(const BYTE* record) { return reinterpret_cast<const char*>(record + kGroupTitleOffset); }
// The handle of the group record at currentGroup.
HPROGRAM CurrentGroupHandle() { return ReadULong(app.currentGroup + kGroupHandleOffset); }

// How the messages name a profile: a file as the profile layer's reasons
// name it, by its whole path, also where iniPath holds a name relative to a
// directory too deep for the dialogs' path text.
std::string ProfileName(HINI hini) {
    if (hini == HINI_USERPROFILE) {
        return texts::kTheUserProfile;
    }
    const std::string path = platform::PrfShownPath(hini);
    return path.empty() ? std::string(app.iniPath) : path;
}

void PostCommand(HWND hwnd, USHORT command) { WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(command), 0); }

// The chosen title of dialog 100 lives at workFree; it is emptied by one NUL.
void ClearChosenTitle() {
    if (WorkRoom() > 0) {
        app.workFree[0] = '\0';
    }
}

// ---------------------------------------------------------------------------
// Dialog 100

// Makes the free region big enough for the source's group list, its two extra
// bytes and a chosen title behind them, taking the whole area back when it
// has to (no other dialog holds data there while dialog 100 initialises).
// False, after saying so, when the list is too long for the whole area.
bool MakeRoomForGroupList(HWND hwnd) {
    ULONG listBytes = 0;
    if (!PrfQueryProfileSize(app.hiniSource, kProgramListApp, kProgramListKey, &listBytes)) {
        listBytes = 0;
    }
    const unsigned long long needed = 0ULL + listBytes + 2 + kGroupTitleField;
    if (needed <= WorkRoom()) {
        return true;
    }
    if (needed <= kWorkAreaSize && app.workBase != nullptr) {
        WorkReset();
        return true;
    }
    // The message box's text holds 199 characters at most.
    const std::string text =
        texts::GroupListTooBig(ProfileName(app.hiniSource), static_cast<unsigned long>(listBytes)).substr(0, 199);
    ShowMessage(hwnd, text.c_str(), {ProfileName(app.hiniSource)});
    return false;
}

// The source holds no group to choose: the list stays empty, and the status
// line says why (a reload then changes nothing).
void SayNoGroups() {
    if (app.hiniSource == HINI_USERPROFILE) {
        StatusSay("%s", texts::NothingToExtract().c_str());
    } else if (app.hiniSource == app.hiniOpened && OpenedFileWasCreated()) {
        // A name typed for a file that was not there: dialog 102 made it.
        const std::string source = ProfileName(app.hiniSource);
        StatusSayPaths({source}, "%s", texts::NothingToReloadMadeEmpty(source).c_str());
    } else {
        const std::string source = ProfileName(app.hiniSource);
        StatusSayPaths({source}, "%s", texts::NothingToReloadNoGroups(source).c_str());
    }
}

// What dialogs 100 and 101 keep while they are up, with their windows
// (common/dialog_state.h).  hintShown: the status line shows what Enter with
// nothing chosen needs; once Enter goes on with a choice, or the dialog is
// cancelled, the hint is taken back (it would stand there, wrong, while the
// next dialog is up).  damagedPrograms: the programs of dialog 101's group
// whose stored definitions are damaged: its list leaves them out, and no
// transfer can copy them.
struct GroupsState {
    bool hintShown = false;
};
struct ProgramsState {
    bool hintShown = false;
    ULONG damagedPrograms = 0;
};

void TakeBackHint(bool& hintShown) {
    if (hintShown) {
        hintShown = false;
        StatusNewCommand();
    }
}

// Enter with no chosen title does nothing: the status line says what to do.
void SayNoGroupChosen(HWND hwnd) {
    if (SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDL_GROUPS, LM_QUERYITEMCOUNT, 0, 0)) <= 0) {
        SayNoGroups();  // the outcome of the command, which stays
        return;
    }
    DialogState<GroupsState>(hwnd).hintShown = true;
    if (SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDL_GROUPS, LM_QUERYSELECTION, 0, 0)) == LIT_NONE) {
        StatusSay("%s", texts::NoGroupSelected().c_str());
    } else {
        // The title chosen was used up by the program dialog's run.
        StatusSay("%s", texts::NoGroupChosen().c_str());
    }
}

MRESULT GroupsInit(HWND hwnd) {
    DialogState<GroupsState>(hwnd) = GroupsState{};
    WinSendDlgItemMsg(hwnd, IDL_GROUPS, LM_DELETEALL, 0, 0);
    if (app.hiniSource == 0) {
        if (WinDlgBox(HWND_DESKTOP, hwnd, OPENINIMSGPROC, 0, IDD_OPENINI, nullptr) == 0) {
            PostCommand(hwnd, DID_CANCEL);
            return 0;
        }
        app.hiniSource = app.hiniOpened;
    }
    if (!MakeRoomForGroupList(hwnd)) {
        PostCommand(hwnd, DID_CANCEL);
        return 0;
    }

    ULONG size = WorkRoom();
    PrfQueryProfileData(app.hiniSource, kProgramListApp, kProgramListKey, app.workFree, &size);
    const ULONG n = size;
    app.groupList = app.currentGroup = app.workFree;
    app.groupListBytes = n + 1;
    app.groupListEnd = app.workFree + n + 1;
    WorkReserve(app.groupListBytes + 1);

    const USHORT count = static_cast<USHORT>(n / kGroupRecordSize);
    for (USHORT i = 0; i < count; ++i) {
        // A title that fills its field without a NUL is cut at 60 characters.
        app.currentGroup[kGroupTitleOffset + kGroupTitleField - 1] = 0;
        WinSendDlgItemMsg(hwnd, IDL_GROUPS, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING),
                          MPFROMP(GroupTitle(app.currentGroup)));
        app.currentGroup += kGroupRecordSize;
    }
    ClearChosenTitle();
    if (count == 0) {
        SayNoGroups();
    } else if (app.hiniTarget == HINI_USERPROFILE) {
        // The dialog looks as it does for an extraction: the status line
        // says where the groups come from and where the one chosen goes.
        StatusSay("%s", texts::ReloadFrom(platform::PrfDrivePath(app.hiniSource)).c_str());
    }
    return 0;
}

MRESULT GroupsControl(HWND hwnd, MPARAM mp1) {
    if (SHORT1FROMMP(mp1) != IDL_GROUPS) {
        return 0;
    }
    const SHORT line = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDL_GROUPS, LM_QUERYSELECTION, 0, 0));
    if (line == LIT_NONE) {
        ClearChosenTitle();
    } else if (WorkRoom() > 0) {
        WinSendDlgItemMsg(hwnd, IDL_GROUPS, LM_QUERYITEMTEXT,
                          MPFROM2SHORT(static_cast<USHORT>(line), WorkRoom() & 0xFFFF), MPFROMP(app.workFree));
    }
    if (SHORT2FROMMP(mp1) == LN_ENTER) {
        PostCommand(hwnd, DID_OK);
    }
    return 0;
}

// The first record, in stored order, whose title is the chosen one; null when none is.
BYTE* FindChosenGroup() {
    const char* chosen = reinterpret_cast<const char*>(app.workFree);
    const ULONG count = (app.groupListBytes - 1) / kGroupRecordSize;
    BYTE* record = app.groupList;
    for (ULONG i = 0; i < count; ++i, record += kGroupRecordSize) {
        if (std::strncmp(GroupTitle(record), chosen, kGroupTitleField) == 0) {
            return record;
        }
    }
    return nullptr;
}

MRESULT GroupsCommand(HWND hwnd, MPARAM mp1) {
    switch (SHORT1FROMMP(mp1)) {
    case DID_OK: {
        if (WorkRoom() == 0 || app.workFree[0] == '\0') {
            SayNoGroupChosen(hwnd);
            return 0;
        }
        BYTE* group = FindChosenGroup();
        if (group == nullptr) {
            return 0;
        }
        app.currentGroup = group;
        TakeBackHint(DialogState<GroupsState>(hwnd).hintShown);
        WinDlgBox(HWND_DESKTOP, hwnd, SAVEPGMSMSGPROC, 0, IDD_PROGRAMS, nullptr);
        // The next chosen title is read to workFree: when dialog 101 left too
        // little room for a whole one, its titles (no dialog uses them now)
        // are given back, so that a cut title cannot pick another group.
        if (WorkRoom() < kGroupTitleField) {
            WorkGiveBackFrom(app.groupListEnd + 1);
        }
        ClearChosenTitle();
        return 0;
    }
    case DID_CANCEL:
        TakeBackHint(DialogState<GroupsState>(hwnd).hintShown);
        WinDismissDlg(hwnd, 0);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Dialog 101

// The bytes the title query needs for the current group, learnt by reading the
// titles into a block of their own, four times larger at each try up to
// kTitleProbeLimit (a group of a hundred thousand programs needs some 3 MB);
// 0 when the group has no programs.
ULONG ProbeTitleBytes() {
    constexpr ULONG kTitleProbeLimit = 64u << 20;
    for (ULONG size = kTitleProbeSize; size <= kTitleProbeLimit; size *= 4) {
        std::unique_ptr<BYTE[]> block(new BYTE[size]);
        ULONG count = 0;
        if (const ULONG bytes = PrfQueryProgramTitles(app.hiniSource, CurrentGroupHandle(), block.get(), size, &count))
            return bytes;
    }
    return 0;
}

// Reads the current group's title entries to workFree and returns the bytes
// placed.  When they (with their extra byte and dialog 100's marker behind
// them) do not fit, everything behind dialog 100's group list is taken back
// and the query tried again; false, after saying so, when even that is not
// enough.
bool PlaceTitles(HWND hwnd, ULONG& bytes, ULONG& count) {
    const HPROGRAM group = CurrentGroupHandle();
    ULONG room = WorkRoom();
    count = 0;
    bytes = PrfQueryProgramTitles(app.hiniSource, group, app.workFree, room, &count);
    ULONG needed = bytes;
    if (bytes == 0) {
        needed = ProbeTitleBytes();
        if (needed == 0) {
            count = 0;
            return true;  // a group without programs
        }
    } else if (bytes + 2 <= room) {
        return true;
    }

    BYTE* behindGroups = app.groupListEnd + 1;
    const ULONG wholeRoom = kWorkAreaSize - static_cast<ULONG>(behindGroups - app.workBase);
    if (0ULL + needed + 2 <= wholeRoom) {
        WorkGiveBackFrom(behindGroups);
        room = WorkRoom();
        count = 0;
        bytes = PrfQueryProgramTitles(app.hiniSource, group, app.workFree, room, &count);
        if (bytes > 0 && bytes + 2 <= room) {
            return true;
        }
    }
    const std::string text = texts::ProgramListTooBig(GroupTitle(app.currentGroup)).substr(0, 319);
    ShowMessage(hwnd, text.c_str());
    bytes = 0;
    count = 0;
    return false;
}


// Dialog 101 lists the readable programs only: the status line says what
// is missing from its list, which the user would otherwise take for whole.
void SayDamagedPrograms(HWND hwnd) {
    ULONG& damagedPrograms = DialogState<ProgramsState>(hwnd).damagedPrograms;
    damagedPrograms = platform::PrfUnreadablePrograms(app.hiniSource, CurrentGroupHandle());
    if (damagedPrograms == 0) {
        return;
    }
    StatusSay("%s", texts::DamagedPrograms(damagedPrograms, GroupTitle(app.currentGroup)).c_str());
}

MRESULT ProgramsInit(HWND hwnd) {
    DialogState<ProgramsState>(hwnd) = ProgramsState{};
    WinSendDlgItemMsg(hwnd, IDL_PROGRAMS, LM_DELETEALL, 0, 0);
    WinSetDlgItemText(hwnd, IDT_GROUPTITLE, GroupTitle(app.currentGroup));
    WinSetDlgItemText(hwnd, IDT_INSTRUCTION,
                      app.hiniSource == HINI_USERPROFILE ? kInstructionToSave : kInstructionToRestore);
    ULONG count = 0;
    ULONG bytes = 0;
    if (!PlaceTitles(hwnd, bytes, count)) {
        PostCommand(hwnd, DID_CANCEL);
        return 0;
    }

    app.titleCursor = app.workFree;
    app.titleBytes = bytes;
    app.titleEnd = app.titleCursor + app.titleBytes;
    *app.titleEnd = 0;  // the reserved byte behind the titles: none reads past it
    for (ULONG i = 0; i < count && (i + 1) * kTitleEntrySize <= bytes; ++i) {
        const ULONG ref = ReadULong(app.titleCursor + kTitleEntryTitleOffset);
        const char* title = ref < bytes ? reinterpret_cast<const char*>(app.workFree + ref) : "";
        WinSendDlgItemMsg(hwnd, IDL_PROGRAMS, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(title));
        app.titleCursor += kTitleEntrySize;
    }
    app.titleCursor = app.workFree;
    WorkReserve(app.titleBytes + 1);
    SayDamagedPrograms(hwnd);
    return 0;
}

// The title that list line `line` shows.
const char* ProgramTitle(ULONG line) {
    const ULONG ref = ReadULong(app.titleCursor + kTitleEntrySize * line + kTitleEntryTitleOffset);
    return ref < app.titleBytes ? reinterpret_cast<const char*>(app.titleCursor + ref) : "";
}

// The selected programs, in ascending line order.
std::vector<TransferProgram> SelectedPrograms(HWND hwnd) {
    const ULONG lines = app.titleBytes / kTitleEntrySize;
    std::vector<TransferProgram> programs;
    SHORT line = LIT_FIRST;
    for (;;) {
        const SHORT next = SHORT1FROMMR(
            WinSendDlgItemMsg(hwnd, IDL_PROGRAMS, LM_QUERYSELECTION, MPFROMSHORT(line), 0));
        if (next == LIT_NONE || next <= line || static_cast<ULONG>(next) >= lines) {
            break;
        }
        line = next;
        const BYTE* entry = app.titleCursor + kTitleEntrySize * static_cast<ULONG>(line);
        programs.push_back({ReadULong(entry + kTitleEntryHandleOffset), ProgramTitle(static_cast<ULONG>(line))});
    }
    return programs;
}

// Enter with no program selected does nothing: the status line says why.
void SayNoProgramSelected(HWND hwnd) {
    ProgramsState& state = DialogState<ProgramsState>(hwnd);
    state.hintShown = true;
    if (SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDL_PROGRAMS, LM_QUERYITEMCOUNT, 0, 0)) <= 0) {
        if (state.damagedPrograms > 0) {
            StatusSay("%s", texts::OnlyDamagedPrograms(GroupTitle(app.currentGroup)).c_str());
        } else {
            StatusSay("%s", texts::NoPrograms(GroupTitle(app.currentGroup)).c_str());
        }
    } else {
        StatusSay("%s", texts::NoProgramSelected().c_str());
    }
}

MRESULT ProgramsEnter(HWND hwnd) {
    if (SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDL_PROGRAMS, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)) ==
        LIT_NONE) {
        SayNoProgramSelected(hwnd);
        return 0;
    }
    ProgramsState& state = DialogState<ProgramsState>(hwnd);
    TakeBackHint(state.hintShown);
    if (app.hiniTarget == 0) {
        if (WinDlgBox(HWND_DESKTOP, hwnd, OPENINIMSGPROC, 0, IDD_OPENINI, nullptr) == 0) {
            return 0;
        }
        app.hiniTarget = app.hiniOpened;
    }

    const char* title = GroupTitle(app.currentGroup);
    const std::vector<TransferProgram> programs = SelectedPrograms(hwnd);
    const TransferReport report =
        TransferGroup(app.hiniSource, app.hiniTarget, title, programs.data(), static_cast<ULONG>(programs.size()));
    if (!report.Whole()) {
        const std::string target = ProfileName(app.hiniTarget);
        ShowMessage(hwnd, TransferFailureText(report, title, target.c_str()).c_str(),
                    {target, report.saveFailure.file, report.groupFailure.file});
    } else {
        const std::size_t n = programs.size();
        if (app.hiniTarget == HINI_USERPROFILE) {
            StatusSay("%s", texts::WrittenIntoUserProfile(title, n, state.damagedPrograms).c_str());
        } else {
            const std::string target = platform::PrfDrivePath(app.hiniTarget);
            StatusSayPaths({target}, "%s", texts::WrittenTo(title, n, target, state.damagedPrograms).c_str());
        }
    }
    WinDismissDlg(hwnd, 1);
    return 0;
}

}  // namespace

MRESULT DSPLGRPSMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        return GroupsInit(hwnd);
    case WM_CONTROL:
        return GroupsControl(hwnd, mp1);
    case WM_COMMAND:
        return GroupsCommand(hwnd, mp1);
    case WM_CLOSE:
        PostCommand(hwnd, DID_CANCEL);
        return 0;
    case WM_DESTROY:
        DropDialogState<GroupsState>(hwnd);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT SAVEPGMSMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        return ProgramsInit(hwnd);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            return ProgramsEnter(hwnd);
        case DID_CANCEL:
            TakeBackHint(DialogState<ProgramsState>(hwnd).hintShown);
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            return 0;
        }
    case WM_CONTROL:
        return 0;
    case WM_CLOSE:
        PostCommand(hwnd, DID_CANCEL);
        return 0;
    case WM_DESTROY:
        DropDialogState<ProgramsState>(hwnd);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
