/*
 * Answers requests for dialogs, menus and strings out of constant tables. The item tables feed the
 * dialog templates, which are searched by id, and TestResources hands out the three lookup
 * functions as one provider. The test programs install it before they create a window or load a
 * string. The lookups return pointers to static data, so callers have nothing to free, and null
 * for an unknown id.
 */
#include "test_resources.h"

#include <cstddef>

namespace pm_test {
namespace {

constexpr ULONG kStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_NOBYTEALIGN;
constexpr ULONG kButton = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
constexpr ULONG kList = WS_VISIBLE | WS_TABSTOP;
constexpr ULONG kText = WS_VISIBLE | SS_TEXT;

const DlgItemTemplate kListItems[] = {
    {WC_BUTTON, DID_OK, "Enter", 18, 6, 38, 13, kButton | BS_DEFAULT},
    {WC_BUTTON, DID_CANCEL, "Cancel", 165, 6, 38, 13, kButton},
    {WC_LISTBOX, kSingleList, "", 21, 28, 179, 47, kList},
    {WC_STATIC, 112, "Pick a line.", 51, 80, 117, 8, kText | WS_GROUP},
};
const DlgItemTemplate kMultiItems[] = {
    {WC_BUTTON, DID_OK, "Enter", 11, 6, 38, 13, kButton | BS_DEFAULT},
    {WC_BUTTON, DID_CANCEL, "Cancel", 216, 6, 38, 13, kButton},
    {WC_LISTBOX, kMultiList, "", 10, 28, 244, 49, kList | LS_MULTIPLESEL},
};
// The order of the rows is the tab order, which window_test.cpp expects as Enter, Cancel, entry
// field, then the drive, directory and file lists. Tab passes over the texts because kText lacks
// WS_TABSTOP.
const DlgItemTemplate kFormItems[] = {
    {WC_BUTTON, DID_OK, "Enter", 9, 6, 38, 13, kButton | BS_DEFAULT},
    {WC_BUTTON, DID_CANCEL, "Cancel", 245, 6, 38, 13, kButton},
    {WC_STATIC, 125, "Field:", 11, 97, 32, 8, kText | WS_GROUP},
    {WC_ENTRYFIELD, kEntry, "", 201, 97, 50, 8, WS_VISIBLE | ES_RIGHT | ES_MARGIN | WS_TABSTOP},
    {WC_LISTBOX, kDriveList, "", 10, 27, 40, 47, kList},
    {WC_LISTBOX, kDirList, "", 71, 27, 92, 47, kList},
    {WC_STATIC, 126, "Third List", 207, 76, 45, 8, kText | WS_GROUP},
    {WC_LISTBOX, kFileList, "", 191, 27, 95, 47, kList},
    {WC_STATIC, kRightText, "", 42, 97, 151, 8, kText | DT_RIGHT},
};
const DlgItemTemplate kTextItems[] = {
    {WC_BUTTON, DID_OK, "Enter", 87, 8, 38, 13, kButton | BS_DEFAULT},
    {WC_BUTTON, DID_CANCEL, "Cancel", 207, 6, 38, 13, kButton},
    {WC_STATIC, kLabel, "Text:", 11, 97, 23, 8, kText | WS_GROUP},
    {WC_STATIC, kLongText, "", 41, 97, 241, 8, kText},
};

template <std::size_t N>
constexpr DlgTemplate Dialog(USHORT id, const char* title, SHORT x, SHORT y, SHORT cx, SHORT cy,
                             const DlgItemTemplate (&items)[N]) {
    // N is deduced from the array's type, so the item count cannot disagree with the table.
    return DlgTemplate{id, title, x, y, cx, cy, kStyle, FCF_TITLEBAR, 0, items, N};
}
const DlgTemplate kDialogs[] = {
    Dialog(kListDialog, "Test List", 9, 16, 219, 96, kListItems),
    Dialog(kMultiDialog, "Test Choices", 9, 10, 264, 104, kMultiItems),
    Dialog(kFormDialog, "Test Form", 8, 5, 289, 116, kFormItems),
    Dialog(kTextDialog, "Test Text", 8, 5, 289, 116, kTextItems),
};

// The letter after ~ is the mnemonic. KeyboardMenu counts on this order: Get is the second
// command, and Up from the first wraps to Exit.
const MenuItemTemplate kMenuItems[] = {
    {1000, "~File", 0},
    {kCmdOpen, "~Open...", 1},
    {kCmdGet, "~Get...", 1},
    {kCmdReturn, "~Return...", 1},
    {kCmdSave, "~Save a copy...", 1},
    {kCmdExit, "E~xit", 1},
};
const MenuTemplate kMenu = {kTestMenu, kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]};

const DlgTemplate* FindDialog(USHORT id) {
    for (const DlgTemplate& d : kDialogs) {
        if (d.id == id) return &d;
    }
    return nullptr;
}
const MenuTemplate* FindMenu(USHORT id) { return id == kTestMenu ? &kMenu : nullptr; }
const char* FindString(USHORT id) {
    switch (id) {
    // Id 0 is a string that exists but is empty, unlike an unknown id, which gives null.
    case 0: return "";
    case 1: return kString1;
    case 2: return kString2;
    default: return nullptr;
    }
}

}  // namespace

const ResourceProvider& TestResources() {
    // Built on the first call and kept until the process ends, so the reference stays valid across
    // several sessions.
    static const ResourceProvider provider{FindDialog, FindMenu, FindString};
    return provider;
}

}  // namespace pm_test
