// The drive, directory and file lists of dialogs 102 and 103.
#include "filesel/lists.h"

SHORT FillCurrentDir(HWND, USHORT) { return -1; }
SHORT FillDriveList(HWND, USHORT) { return -1; }
SHORT FillDirList(HWND, USHORT) { return -1; }
SHORT FillFileList(HWND, USHORT, const char*) { return -1; }
void ApplyDriveChoice(HWND, USHORT, USHORT, USHORT, char*) {}
void ApplyDirectoryChoice(HWND, USHORT, USHORT, USHORT, char*) {}
