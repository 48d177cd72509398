// The drive, directory and file lists of the file dialogs and the actions
// that move the process to another drive or directory.
#pragma once

#include "platform/os2def.h"

// Each filler returns 0, or -1 when a kernel call failed.
// FillCurrentDir shows a current directory too deep for the text (over 75
// characters: the program started there) by its end, cut from the left after
// the drive: C:«\deep\dir\.  Such a text names no path, so the dialogs read
// the text through QueryCurrentDirText, which gives "" for it: a name then
// stands for a file of the current directory, as with any empty directory
// text.  Otherwise it reads the text as WinQueryDlgItemText does.
SHORT FillCurrentDir(HWND dlg, USHORT id);
USHORT QueryCurrentDirText(HWND dlg, USHORT id, SHORT size, char* text);
SHORT FillDriveList(HWND dlg, USHORT list);
SHORT FillDirList(HWND dlg, USHORT list);
SHORT FillFileList(HWND dlg, USHORT list, const char* pattern);

// The WM_CONTROL handling of a drive or directory list: on LN_ENTER with a
// line selected, make its drive or directory current and post WM_INITDLG.
// The line is read into lineText, at most limit bytes with the terminator.
// A drive that cannot be made current, and a directory whose path would not
// fit the current-directory text (75 characters), are not entered: a message
// says why.
void ApplyDriveChoice(HWND dlg, USHORT list, USHORT notification, USHORT limit, char* lineText);
void ApplyDirectoryChoice(HWND dlg, USHORT list, USHORT notification, USHORT limit, char* lineText);

// Makes the directory of a path typed into a name field (C:\OS2, ..\OTHER,
// a name of the current directory) current, as a pick of its line would;
// false, after saying why, when it is not there, cannot be read or would not
// fit the current-directory text.  The caller fills the lists again.
bool EnterTypedDirectory(HWND dlg, const char* path);

// Tells the user that the drive (a letter) cannot be used: the answer to a
// drive line that cannot be made current, and to a typed name on such a drive.
void ShowDriveNotAvailable(HWND dlg, char letter);

// The selected line's text into lineText (at most limit bytes with the
// terminator) and its index; false when no line is selected, or when the
// selected line lies past the last one that an item-text request can name
// (its index travels in the low word, whose two top values are LIT_ codes):
// a cut index would read, and act on, another line.
bool ReadSelectedLine(HWND dlg, USHORT list, USHORT limit, char* lineText, USHORT& index);
