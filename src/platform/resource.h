// The shapes of a program's resources as the window system reads them:
// dialog templates, menus and the string table.  Talvero's own are in
// src/resources.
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

// Where the window system finds the program's resources: each lookup gives
// null when the program has no such resource.  The program hands its own
// provider to the window system before WinInitialize (platform::InstallResources);
// without one, no template or string is found.
struct ResourceProvider {
    const DlgTemplate* (*dialog)(USHORT id) = nullptr;
    const MenuTemplate* (*menu)(USHORT id) = nullptr;
    const char* (*string)(USHORT id) = nullptr;
};

// Dialog units to cells: 4 horizontal units a column, 8 vertical units a row.
constexpr int kUnitsPerColumn = 4;
constexpr int kUnitsPerRow = 8;
