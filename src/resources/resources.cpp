// The program's own resources: menu 1, string table bundle 1 and dialog
// templates 100 to 104.  Texts are code page 850 bytes.
#include "resources/resources.h"

#include "resources/ids.h"

namespace {

// Dialogs 100 to 110 share this style, so a change here reaches all of them. What sets a dialog
// apart is the frame flag that follows it in its DlgTemplate. WS_SAVEBITS asks for the screen
// under the dialog to be kept and put back when it closes.
constexpr ULONG kDialogStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_NOBYTEALIGN;

// Dialog 100: group selection.
const DlgItemTemplate kItems100[] = {
    {WC_BUTTON, DID_OK, "Enter", 18, 6, 38, 13, WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP},
    {WC_BUTTON, DID_CANCEL, "Cancel", 165, 6, 38, 13, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
    {WC_LISTBOX, IDL_GROUPS, "", 21, 28, 179, 47, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDT_GROUPPROMPT, "Select a group to process.", 51, 80, 117, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
};

}  // namespace

// Dialog 101's instruction line: the template's text below stands until the
// dialog's WM_INITDLG replaces it by one of these two.
const char kInstructionToSave[] = "Select Installed Programs(s) to Save";
// Both instruction texts stand outside the unnamed namespaces because other files reach them
// through resources.h. A const at namespace scope is local to its file unless an extern
// declaration comes first, so without that include the definitions would no longer satisfy the
// linker.
const char kInstructionToRestore[] = "Select Installed Programs(s) to Restore";

namespace {

// Dialog 101: program selection and transfer.
const DlgItemTemplate kItems101[] = {
    {WC_BUTTON, DID_OK, "Enter", 11, 6, 38, 13, WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP},
    {WC_BUTTON, DID_CANCEL, "Cancel", 216, 6, 38, 13, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
    {WC_STATIC, IDT_GROUPTITLE, "", 7, 93, 250, 8, WS_VISIBLE | SS_TEXT | DT_CENTER | WS_GROUP},
    {WC_STATIC, IDT_INSTRUCTION, "Select Installed Program(s) to Save", 15, 80, 225, 8,
     WS_VISIBLE | SS_TEXT | DT_CENTER | WS_GROUP},
    {WC_LISTBOX, IDL_PROGRAMS, "", 10, 28, 244, 49, WS_VISIBLE | WS_TABSTOP | LS_MULTIPLESEL},
};

// Dialog 102: the profile file.
const DlgItemTemplate kItems102[] = {
    {WC_BUTTON, DID_OK, "Enter", 9, 6, 38, 13, WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP},
    {WC_BUTTON, DID_CANCEL, "Cancel", 245, 6, 38, 13, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
    {WC_STATIC, IDT_NAMELABEL, "Name:", 11, 97, 32, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_STATIC, IDT_EXTENSION, ".INI", 260, 97, 20, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_ENTRYFIELD, IDC_NAME, "", 201, 97, 50, 8, WS_VISIBLE | ES_RIGHT | ES_MARGIN | WS_TABSTOP},
    {WC_STATIC, IDT_DRIVELABEL, "Drive", 11, 76, 24, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_LISTBOX, IDC_DRIVES, "", 10, 27, 40, 47, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDT_DIRLABEL, "Directory", 89, 76, 41, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_LISTBOX, IDC_DIRS, "", 71, 27, 92, 47, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDT_FILELABEL, "File Name", 207, 76, 45, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_LISTBOX, IDC_FILES, "", 191, 27, 95, 47, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDC_CURDIR, "", 42, 97, 151, 8, WS_VISIBLE | SS_TEXT | DT_RIGHT},
};

// Dialog 103: the backup target.
const DlgItemTemplate kItems103[] = {
    {WC_BUTTON, DID_OK, "Enter", 87, 8, 38, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT},
    {WC_BUTTON, DID_CANCEL, "Cancel", 207, 6, 38, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {WC_STATIC, IDT_PATHLABEL, "Path:", 11, 97, 23, 8, WS_VISIBLE | WS_GROUP | SS_TEXT},
    {WC_STATIC, IDT_BACKUPDRIVELABEL, "Drive", 90, 79, 24, 8, WS_VISIBLE | WS_GROUP | SS_TEXT},
    {WC_LISTBOX, IDL_DRIVES, "", 88, 29, 40, 47, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDT_BACKUPDIRLABEL, "Directory", 172, 79, 41, 8, WS_VISIBLE | WS_GROUP | SS_TEXT},
    {WC_LISTBOX, IDL_DIRECTORIES, "", 154, 29, 92, 47, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDT_PATH, "", 41, 97, 241, 8, WS_VISIBLE | SS_TEXT},
    {WC_STATIC, IDT_BACKUPPROMPT, "Select drive/directory to create files OS2SV.INI and OS2SYSSV.INI", 5, 31, 64, 43,
     WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER | DT_WORDBREAK},
};

// Dialog 104: the running backup.
const DlgItemTemplate kItems104[] = {
    {WC_STATIC, IDT_RUNNING, "INI Backup Process Running", 40, 18, 62, 26,
     WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER | DT_WORDBREAK},
};

// Dialog 105: the profile browser.  Inside: 76 columns, 19 rows, for a
// terminal of 80x24 with the status line.
constexpr ULONG kButton = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
// Heights count from the bottom edge, so the stack reads upwards: buttons at 0 to 8, the value
// list to 72, its label to 80, the two upper lists to 144, their labels to 152. That fills the 152
// units of kDialog105 exactly; a further row needs a taller template. No item here has DID_OK or
// BS_DEFAULT, so the template names no default button.
const DlgItemTemplate kItems105[] = {
    {WC_STATIC, IDT_BRAPPSLABEL, "Applications", 4, 144, 116, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_LISTBOX, IDL_BRAPPS, "", 0, 80, 124, 64, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDT_BRKEYSLABEL, "Keys", 132, 144, 168, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_LISTBOX, IDL_BRKEYS, "", 128, 80, 176, 64, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDT_BRVALUELABEL, "Value", 4, 72, 296, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_LISTBOX, IDL_BRVALUE, "", 0, 8, 304, 64, WS_VISIBLE | WS_TABSTOP},
    {WC_BUTTON, IDB_BRFIND, "Find", 2, 0, 36, 8, kButton},
    {WC_BUTTON, IDB_BRCHANGE, "Change", 45, 0, 36, 8, kButton},
    {WC_BUTTON, IDB_BRADD, "Add", 88, 0, 36, 8, kButton},
    {WC_BUTTON, IDB_BRDELETE, "Delete", 131, 0, 36, 8, kButton},
    {WC_BUTTON, IDB_BRCOPY, "Copy", 174, 0, 36, 8, kButton},
    {WC_BUTTON, IDB_BRUNDO, "Undo", 217, 0, 36, 8, kButton},
    {WC_BUTTON, DID_CANCEL, "Close", 264, 0, 36, 8, kButton},
};

// Dialog 106: find.
const DlgItemTemplate kItems106[] = {
    {WC_STATIC, IDT_FINDPROMPT, "A text of names or values, or hex and bytes (hex 0a ff):", 4, 32, 224, 8,
     WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_ENTRYFIELD, IDC_FINDTEXT, "", 4, 16, 224, 8, WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP},
    {WC_BUTTON, DID_OK, "Next", 8, 0, 40, 8, kButton | BS_DEFAULT},
    {WC_BUTTON, IDB_FINDPREVIOUS, "Previous", 60, 0, 48, 8, kButton},
    {WC_BUTTON, DID_CANCEL, "Cancel", 184, 0, 40, 8, kButton},
};

// Dialog 107: a new value.
const DlgItemTemplate kItems107[] = {
    {WC_STATIC, IDT_CHANGEPROMPT, "", 4, 32, 280, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_ENTRYFIELD, IDC_CHANGETEXT, "", 4, 16, 280, 8, WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP},
    {WC_BUTTON, DID_OK, "Enter", 8, 0, 40, 8, kButton | BS_DEFAULT},
    {WC_BUTTON, DID_CANCEL, "Cancel", 240, 0, 40, 8, kButton},
};

// Dialog 108: a new key.
const DlgItemTemplate kItems108[] = {
    {WC_STATIC, IDT_ADDAPPLABEL, "Application:", 4, 64, 52, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_ENTRYFIELD, IDC_ADDAPP, "", 60, 64, 224, 8, WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP},
    {WC_STATIC, IDT_ADDKEYLABEL, "Key:", 4, 48, 52, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_ENTRYFIELD, IDC_ADDKEY, "", 60, 48, 224, 8, WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP},
    {WC_STATIC, IDT_ADDVALUELABEL, "Value:", 4, 32, 52, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_ENTRYFIELD, IDC_ADDVALUE, "", 60, 32, 224, 8, WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP},
    {WC_STATIC, IDT_ADDHINT, "A text is stored with its NUL; hex 0a ff stores those bytes.", 4, 16, 280, 8,
     WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_BUTTON, DID_OK, "Enter", 8, 0, 40, 8, kButton | BS_DEFAULT},
    {WC_BUTTON, DID_CANCEL, "Cancel", 240, 0, 40, 8, kButton},
};

// Dialog 109: where a copy goes.
const DlgItemTemplate kItems109[] = {
    {WC_STATIC, IDT_COPYWHAT, "", 4, 64, 224, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_LISTBOX, IDL_COPYTARGETS, "", 4, 24, 224, 40, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDT_COPYHINT, "Merge keeps the target's other keys; Replace leaves only the copied ones.", 4, 8,
     224, 16, WS_VISIBLE | SS_TEXT | DT_WORDBREAK | WS_GROUP},
    {WC_BUTTON, DID_OK, "Merge", 8, 0, 40, 8, kButton | BS_DEFAULT},
    {WC_BUTTON, IDB_COPYREPLACE, "Replace", 60, 0, 44, 8, kButton},
    {WC_BUTTON, DID_CANCEL, "Cancel", 184, 0, 40, 8, kButton},
};

// Dialog 110: a group, or programs of it, to remove.
const DlgItemTemplate kItems110[] = {
    {WC_STATIC, IDT_RMGROUPSLABEL, "Groups", 4, 88, 100, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_LISTBOX, IDL_RMGROUPS, "", 0, 24, 112, 64, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDT_RMPROGRAMSLABEL, "Programs (Space picks)", 124, 88, 108, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
    {WC_LISTBOX, IDL_RMPROGRAMS, "", 120, 24, 128, 64, WS_VISIBLE | WS_TABSTOP | LS_MULTIPLESEL},
    {WC_STATIC, IDT_RMHINT, "Remove takes the programs picked, or the whole group when none is.", 4, 8, 240, 16,
     WS_VISIBLE | SS_TEXT | DT_WORDBREAK | WS_GROUP},
    {WC_BUTTON, DID_OK, "Remove", 8, 0, 44, 8, kButton | BS_DEFAULT},
    {WC_BUTTON, DID_CANCEL, "Cancel", 200, 0, 40, 8, kButton},
};

// Taking the array by reference lets the compiler deduce N, so a template's count follows its rows
// when one is added or removed. A plain pointer does not compile here, which rules out a count
// taken from the wrong kind of argument.
template <std::size_t N>
constexpr std::size_t Count(const DlgItemTemplate (&)[N]) {
    // For kItems100 this is 4, its two buttons, list and prompt.
    return N;
}

// The value just before the items is 0 in dialogs 100 to 104, while 105 to 110 put the id of one
// of their own controls there. Such an id has to change together with the item's row. The items
// are held by pointer, so the array and its count must come from the same kItems.
const DlgTemplate kDialog100 = {IDD_GROUPS, "Currently Installed Groups", 9, 16, 219, 96, kDialogStyle, FCF_TITLEBAR,
                                0, kItems100, Count(kItems100)};
const DlgTemplate kDialog101 = {IDD_PROGRAMS, "Installed Programs", 9, 10, 264, 104, kDialogStyle, FCF_TITLEBAR,
                                0, kItems101, Count(kItems101)};
// The items reach 286 across (the file list, 191 + 95) and 105 up (the bottom row of texts, 97 +
// 8), inside the 289 by 116 given here.
const DlgTemplate kDialog102 = {IDD_OPENINI, "Select \"Restore from\" or \"Save to\" Ini File", 8, 5, 289, 116,
                                kDialogStyle, FCF_TITLEBAR, 0, kItems102, Count(kItems102)};
const DlgTemplate kDialog103 = {IDD_BACKUP, "Backup OS2.INI and OS2SYS.INI", 8, 5, 289, 116, kDialogStyle,
                                FCF_TITLEBAR, 0, kItems103, Count(kItems103)};
// The one dialog without FCF_TITLEBAR, hence the empty title. Its single item is a text, so the
// template offers the user nothing to press.
const DlgTemplate kDialog104 = {IDD_BACKUPRUN, "", 9, 16, 148, 59, kDialogStyle, 0, 0, kItems104,
                                Count(kItems104)};

// Four units make a column and eight a row: 304 / 4 = 76 columns and 152 / 8 = 19 rows.
// Coordinates off these multiples do not fall on a character cell.
const DlgTemplate kDialog105 = {IDD_BROWSER, "Profile", 4, 8, 304, 152, kDialogStyle, FCF_TITLEBAR, IDL_BRAPPS,
                                kItems105, Count(kItems105)};
const DlgTemplate kDialog106 = {IDD_BRFIND, "Find", 40, 72, 232, 40, kDialogStyle, FCF_TITLEBAR, IDC_FINDTEXT,
                                kItems106, Count(kItems106)};
const DlgTemplate kDialog107 = {IDD_BRCHANGE, "Change", 12, 72, 288, 40, kDialogStyle, FCF_TITLEBAR,
                                IDC_CHANGETEXT, kItems107, Count(kItems107)};
// Each label and its field take one row and leave one free, at 64, 48 and 32, with the hint at 16
// and the buttons at 0. One more pair therefore costs 16 units of height on top of these 72.
const DlgTemplate kDialog108 = {IDD_BRADD, "Add a key", 12, 48, 288, 72, kDialogStyle, FCF_TITLEBAR, IDC_ADDAPP,
                                kItems108, Count(kItems108)};
// DID_OK is the Merge button here and also the default, so the plain way of accepting is the one
// that keeps the target's other keys. Replace has an id of its own, which the dialog's procedure
// must tell apart from DID_OK.
const DlgTemplate kDialog109 = {IDD_BRCOPY, "Copy", 40, 48, 232, 72, kDialogStyle, FCF_TITLEBAR, IDL_COPYTARGETS,
                                kItems109, Count(kItems109)};

// The group list takes one choice and the program list several (LS_MULTIPLESEL). The right list
// ends at 120 + 128 = 248, the full width.
const DlgTemplate kDialog110 = {IDD_BRGROUPS, "Remove a group or its programs", 32, 40, 248, 96, kDialogStyle,
                                FCF_TITLEBAR, IDL_RMGROUPS, kItems110, Count(kItems110)};

// FindDialog searches this array and kBrowserDialogs, so a template listed in neither is not found
// by its id. The choice of array matters too: DialogsNeed in shell.cpp takes the largest extent
// over this one, and a big dialog added here raises the terminal size handed to StatusStart.
const DlgTemplate* const kDialogs[] = {&kDialog100, &kDialog101, &kDialog102, &kDialog103, &kDialog104};
// The browser's own: larger than the others (it needs 80x24), so that the
// others' need stays what it was.
const DlgTemplate* const kBrowserDialogs[] = {&kDialog105, &kDialog106, &kDialog107, &kDialog108, &kDialog109,
                                                &kDialog110};

// The last value is the depth: a 0 opens a pulldown and the 1s after it are its entries, so order
// decides where an entry appears. File has the next five rows, Browse the last four. An entry's id
// arrives in WM_COMMAND, and RunCommand ignores one it has no case for. The letter after the tilde
// is the entry's mnemonic and differs within each pulldown.
const MenuItemTemplate kMenu1Items[] = {
    {IDM_FILE, "~File", 0},
    {IDM_OPENINI, "~Open .INI file...", 1},
    {IDM_EXTRACT, "~Extract from system...", 1},
    {IDM_RELOAD, "~Reload to System...", 1},
    {IDM_BACKUP, "~Backup system INIs...", 1},
    {IDM_EXIT, "E~xit", 1},
    {IDM_BROWSE, "~Browse", 0},
    {IDM_BROWSEUSER, "~User profile", 1},
    {IDM_BROWSESYSTEM, "~System profile", 1},
    {IDM_BROWSEOPENED, "~Opened .INI file", 1},
    {IDM_BROWSEOTHER, "Other ~file...", 1},
};
// CreateMainWindow hands this same id to WinCreateStdWindow as the resource id, which is how the
// main window gets its menu.
const MenuTemplate kMenu1 = {ID_MAINMENU, kMenu1Items, sizeof kMenu1Items / sizeof kMenu1Items[0]};

// String table bundle 1: strings 0 to 15.
const char* const kStrings[16] = {
    "", "Window creation failed!", "Window positioning failed!", "", "", "", "", "",  // IDS_CREATEFAILED, IDS_POSITIONFAILED
    "", "", "", "", "", "", "", "",
};

// Ids must be unique across both arrays, since the first match wins and a later duplicate would
// never be reached. The result points to a template that lives as long as the program, so the
// caller has nothing to free.
const DlgTemplate* FindDialog(USHORT id) {
    for (const DlgTemplate* d : kDialogs) {
        if (d->id == id) return d;
    }
    // The separate arrays matter for the size reckoning alone; a lookup by id covers both.
    for (const DlgTemplate* d : kBrowserDialogs) {
        if (d->id == id) return d;
    }
    return nullptr;
}

const MenuTemplate* FindMenu(USHORT id) { return id == ID_MAINMENU ? &kMenu1 : nullptr; }

// The id is the index into kStrings, so the 16 here must stay equal to the array's size. An unused
// id below it, such as 5, gives an empty string, while 16 and above give null.
const char* FindString(USHORT id) { return id < 16 ? kStrings[id] : nullptr; }

}  // namespace

// The three lookups are local to this file and are reached through the pointers in this provider.
// RunProgram installs it before WinInitialize, ahead of the first window, menu or dialog.
const ResourceProvider& ProgramResources() {
    // Built on the first call and kept until the program ends, so a reference to it stays valid.
    // The functions must stand in the order of ResourceProvider's fields.
    static const ResourceProvider provider{FindDialog, FindMenu, FindString};
    return provider;
}

// Despite its name it leaves out the browser's dialogs: the count is 5, for 100 to 104. The count
// is written without a check, so the pointer must not be null.
const DlgTemplate* const* AllDialogTemplates(std::size_t* count) {
    *count = sizeof kDialogs / sizeof kDialogs[0];
    return kDialogs;
}

// The counterpart for the browser's six dialogs, 105 to 110, under the same rule for the count
// pointer.
const DlgTemplate* const* BrowserDialogTemplates(std::size_t* count) {
    *count = sizeof kBrowserDialogs / sizeof kBrowserDialogs[0];
    return kBrowserDialogs;
}
