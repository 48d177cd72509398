// The program's own resources: menu 1, string table bundle 1 and dialog
// templates 100 to 104.  Texts are code page 850 bytes.
#include "resources/resources.h"

#include "resources/ids.h"

namespace {

// One style for all five dialogs. WS_VISIBLE shows a dialog as soon as it is created, and
// WS_SAVEBITS asks for the screen behind it to be kept, so that closing it need not repaint the
// main window.
constexpr ULONG kDialogStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_NOBYTEALIGN;

// Dialog 100: group selection.
const DlgItemTemplate kItems100[] = {
    {WC_BUTTON, DID_OK, "Enter", 18, 6, 38, 13, WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP},
    {WC_BUTTON, DID_CANCEL, "Cancel", 165, 6, 38, 13, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
    {WC_LISTBOX, IDL_GROUPS, "", 21, 28, 179, 47, WS_VISIBLE | WS_TABSTOP},
    {WC_STATIC, IDT_GROUPPROMPT, "Select a group to process.", 51, 80, 117, 8, WS_VISIBLE | SS_TEXT | WS_GROUP},
};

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

// Takes the array by reference, so that N comes from its type: kItems100 gives 4, kItems102 gives
// 12. A plain pointer does not compile here, and a control added to a list is counted without
// further change.
template <std::size_t N>
constexpr std::size_t Count(const DlgItemTemplate (&)[N]) {
    return N;
}

// The four numbers are x, y, width and height in dialog units, with y counted upward from the
// bottom: the buttons at y 6 lie below the list at 28, and the prompt at 80 is on top.
const DlgTemplate kDialog100 = {IDD_GROUPS, "Currently Installed Groups", 9, 16, 219, 96, kDialogStyle, FCF_TITLEBAR,
                                0, kItems100, Count(kItems100)};
// ProgramsInit fills the empty group title and replaces the instruction text, which depends on the
// direction of the transfer.
const DlgTemplate kDialog101 = {IDD_PROGRAMS, "Installed Programs", 9, 10, 264, 104, kDialogStyle, FCF_TITLEBAR,
                                0, kItems101, Count(kItems101)};
// With dialog 103 this is the widest and the tallest: 8 + 289 = 297 units across and 5 + 116 = 121
// up. DialogsNeed derives the screen size from these sums, so enlarging either dialog raises what
// the program asks of the terminal.
const DlgTemplate kDialog102 = {IDD_OPENINI, "Select \"Restore from\" or \"Save to\" Ini File", 8, 5, 289, 116,
                                kDialogStyle, FCF_TITLEBAR, 0, kItems102, Count(kItems102)};
const DlgTemplate kDialog103 = {IDD_BACKUP, "Backup OS2.INI and OS2SYS.INI", 8, 5, 289, 116, kDialogStyle,
                                FCF_TITLEBAR, 0, kItems103, Count(kItems103)};
// No frame flags, so no title bar, and the title stays empty. The template holds no button either,
// only the text.
const DlgTemplate kDialog104 = {IDD_BACKUPRUN, "", 9, 16, 148, 59, kDialogStyle, 0, 0, kItems104,
                                Count(kItems104)};

// Both FindDialog and AllDialogTemplates read this list. A template left out of it cannot be found
// by its id and is not measured by DialogsNeed.
const DlgTemplate* const kDialogs[] = {&kDialog100, &kDialog101, &kDialog102, &kDialog103, &kDialog104};

// The last number is the depth: File at 0 is on the bar, and the entries at 1 after it form its
// menu, so their order matters. The tilde marks the letter that chooses the entry, as the x in
// Exit.
const MenuItemTemplate kMenu1Items[] = {
    {IDM_FILE, "~File", 0},
    {IDM_OPENINI, "~Open .INI file...", 1},
    {IDM_EXTRACT, "~Extract from system...", 1},
    {IDM_RELOAD, "~Reload to System...", 1},
    {IDM_BACKUP, "~Backup system INIs...", 1},
    {IDM_EXIT, "E~xit", 1},
};
const MenuTemplate kMenu1 = {ID_MAINMENU, kMenu1Items, sizeof kMenu1Items / sizeof kMenu1Items[0]};

// String table bundle 1: strings 0 to 15.
const char* const kStrings[16] = {
    "", "Window creation failed!", "Window positioning failed!", "", "", "", "", "",  // IDS_CREATEFAILED, IDS_POSITIONFAILED
    "", "", "", "", "", "", "", "",
};

// Compares ids one by one and returns the first match, so ids must differ between templates.
const DlgTemplate* FindDialog(USHORT id) {
    for (const DlgTemplate* d : kDialogs) {
        if (d->id == id) return d;
    }
    return nullptr;
}

const MenuTemplate* FindMenu(USHORT id) { return id == ID_MAINMENU ? &kMenu1 : nullptr; }

// The id is the index itself. An unused id below 16, such as 3, gives an empty string, while 16
// and above give null. USHORT has no sign, so one comparison is enough.
const char* FindString(USHORT id) { return id < 16 ? kStrings[id] : nullptr; }

}  // namespace

const ResourceProvider& ProgramResources() {
    // Built at the first call and kept until the program ends, so the reference stays valid for
    // the window system. The functions must stand in the order of ResourceProvider's fields.
    static const ResourceProvider provider{FindDialog, FindMenu, FindString};
    return provider;
}

// The count is written through the pointer without a check, so it must not be null. The array
// returned is static and must not be freed.
const DlgTemplate* const* AllDialogTemplates(std::size_t* count) {
    *count = sizeof kDialogs / sizeof kDialogs[0];
    return kDialogs;
}
