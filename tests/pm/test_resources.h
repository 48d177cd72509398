// The window-system tests' own dialog templates, menu and strings, so that
// they need none of the program's resources.  The dialogs are sized as the
// program's are (72 columns at most), so that what they show at 80x25 is
// what a user of the program meets.
#pragma once

#include "platform/os2def.h"
#include "platform/resource.h"

namespace pm_test {

// Dialogs.
constexpr USHORT kListDialog = 10;   // "Test List": a single-selection list and two buttons
constexpr USHORT kMultiDialog = 11;  // a multiple-selection list
constexpr USHORT kFormDialog = 12;   // an entry field, three lists and a right-aligned text
constexpr USHORT kTextDialog = 13;   // a label and a long left-aligned text

// Controls.
constexpr USHORT kSingleList = 110;  // kListDialog
constexpr USHORT kMultiList = 111;   // kMultiDialog
constexpr USHORT kEntry = 120;       // kFormDialog, ES_RIGHT | ES_MARGIN, in tab order first
constexpr USHORT kDriveList = 121;   // kFormDialog, then these three lists
constexpr USHORT kDirList = 122;
constexpr USHORT kFileList = 123;
constexpr USHORT kRightText = 124;   // kFormDialog, DT_RIGHT
constexpr USHORT kLabel = 130;       // kTextDialog, "Text:"
constexpr USHORT kLongText = 131;    // kTextDialog, left-aligned, wide

// Menu kTestMenu: "~File" with five commands.
constexpr USHORT kTestMenu = 7;
constexpr USHORT kCmdOpen = 501;     // "~Open..."
constexpr USHORT kCmdGet = 502;      // "~Get..."
constexpr USHORT kCmdReturn = 503;   // "~Return..."
constexpr USHORT kCmdSave = 504;     // "~Save a copy..."
constexpr USHORT kCmdExit = 505;     // "E~xit"

// Strings 1 and 2.
constexpr char kString1[] = "The first test string";
constexpr char kString2[] = "The second test string";

const ResourceProvider& TestResources();

}  // namespace pm_test
