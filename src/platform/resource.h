// The shapes of the program's resources: dialog templates, menus and the
// string table.  The data itself lives in src/resources.
#pragma once

#include <cstddef>

#include "platform/os2def.h"

struct DlgItemTemplate {
    const char* windowClass;  // WC_BUTTON, WC_STATIC, WC_ENTRYFIELD, WC_LISTBOX
    USHORT id;
    const char* text;         // code page 850; "" when none
    SHORT x, y, cx, cy;       // dialog units, origin at the dialog's lower-left corner
    ULONG style;
};

struct DlgTemplate {
    USHORT id;
    const char* title;        // code page 850; "" when none
    SHORT x, y, cx, cy;       // dialog units, origin at the desktop's lower-left corner
    ULONG style;              // WS_ and FS_ flags
    ULONG frameFlags;         // FCF_ flags
    USHORT focusId;           // control that gets the focus first; 0 when the template names none
    const DlgItemTemplate* items;  // in template (tab) order
    std::size_t itemCount;
};

struct MenuItemTemplate {
    USHORT id;
    const char* text;         // code page 850, '~' before the mnemonic
    int level;                // 0 on the action bar, 1 in the pulldown of the item before
};

struct MenuTemplate {
    USHORT id;
    const MenuItemTemplate* items;
    std::size_t itemCount;
};

// Lookups; null when the program has no such resource.
const DlgTemplate* FindDialogTemplate(USHORT id);
const MenuTemplate* FindMenuTemplate(USHORT id);
const char* FindStringResource(USHORT id);
// All dialog templates, for checks over every one.
const DlgTemplate* const* AllDialogTemplates(std::size_t* count);

// Dialog units to cells: 4 horizontal units a column, 8 vertical units a row.
constexpr int kUnitsPerColumn = 4;
constexpr int kUnitsPerRow = 8;
