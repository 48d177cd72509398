// The one list of the program's resource ids: dialogs, their controls, the
// menu and its commands, the strings.  The templates (resources.cpp), the
// procedures that run them and the tests all take them from here.
#pragma once

#include "platform/os2def.h"

// Menu 1, the main window's action bar, and its commands.
constexpr USHORT ID_MAINMENU = 1;
constexpr USHORT IDM_FILE = 1000;
constexpr USHORT IDM_OPENINI = 1050;
constexpr USHORT IDM_EXTRACT = 1100;
constexpr USHORT IDM_RELOAD = 1150;
constexpr USHORT IDM_BACKUP = 1200;
constexpr USHORT IDM_EXIT = 1250;
// The second pulldown: the profile browser (dialog 105) on a profile.
constexpr USHORT IDM_BROWSE = 1300;
constexpr USHORT IDM_BROWSEUSER = 1310;
constexpr USHORT IDM_BROWSESYSTEM = 1320;
constexpr USHORT IDM_BROWSEOPENED = 1330;
constexpr USHORT IDM_BROWSEOTHER = 1340;

// String table bundle 1.
constexpr USHORT IDS_CREATEFAILED = 1;
constexpr USHORT IDS_POSITIONFAILED = 2;

// Dialog 100: group selection.
constexpr USHORT IDD_GROUPS = 100;
constexpr USHORT IDL_GROUPS = 1010;
constexpr USHORT IDT_GROUPPROMPT = 1901;

// Dialog 101: program selection and transfer.
constexpr USHORT IDD_PROGRAMS = 101;
constexpr USHORT IDL_PROGRAMS = 2010;
constexpr USHORT IDT_GROUPTITLE = 2901;
constexpr USHORT IDT_INSTRUCTION = 2902;

// Dialog 102: the profile file.
constexpr USHORT IDD_OPENINI = 102;
constexpr USHORT IDC_NAME = 3010;
constexpr USHORT IDC_DRIVES = 3020;
constexpr USHORT IDC_DIRS = 3030;
constexpr USHORT IDC_FILES = 3040;
constexpr USHORT IDC_CURDIR = 3060;
constexpr USHORT IDT_NAMELABEL = 3901;
constexpr USHORT IDT_EXTENSION = 3902;
constexpr USHORT IDT_DRIVELABEL = 3903;
constexpr USHORT IDT_DIRLABEL = 3904;
constexpr USHORT IDT_FILELABEL = 3905;

// Dialog 103: the backup target.
constexpr USHORT IDD_BACKUP = 103;
constexpr USHORT IDT_BACKUPPROMPT = 4006;
constexpr USHORT IDT_PATH = 4010;
constexpr USHORT IDL_DRIVES = 4020;
constexpr USHORT IDL_DIRECTORIES = 4030;
constexpr USHORT IDT_PATHLABEL = 4901;
constexpr USHORT IDT_BACKUPDRIVELABEL = 4903;
constexpr USHORT IDT_BACKUPDIRLABEL = 4904;

// Dialog 104: the running backup, and the worker's notice to it.
constexpr USHORT IDD_BACKUPRUN = 104;
constexpr USHORT IDT_RUNNING = 5901;
constexpr USHORT IDC_BACKUPDONE = 999;

// Dialog 105: the profile browser, and the dialogs it runs (106-109).
constexpr USHORT IDD_BROWSER = 105;
constexpr USHORT IDL_BRAPPS = 6010;
constexpr USHORT IDL_BRKEYS = 6020;
constexpr USHORT IDL_BRVALUE = 6030;
constexpr USHORT IDT_BRAPPSLABEL = 6901;
constexpr USHORT IDT_BRKEYSLABEL = 6902;
constexpr USHORT IDT_BRVALUELABEL = 6903;
constexpr USHORT IDB_BRFIND = 6101;
constexpr USHORT IDB_BRCHANGE = 6102;
constexpr USHORT IDB_BRADD = 6103;
constexpr USHORT IDB_BRDELETE = 6104;
constexpr USHORT IDB_BRCOPY = 6105;
constexpr USHORT IDB_BRUNDO = 6106;

// Dialog 106: what to find.
constexpr USHORT IDD_BRFIND = 106;
constexpr USHORT IDC_FINDTEXT = 7010;
constexpr USHORT IDB_FINDPREVIOUS = 7101;
constexpr USHORT IDT_FINDPROMPT = 7901;

// Dialog 107: a value's new text, or the new bytes of a line of its dump.
constexpr USHORT IDD_BRCHANGE = 107;
constexpr USHORT IDC_CHANGETEXT = 8010;
constexpr USHORT IDT_CHANGEPROMPT = 8901;

// Dialog 108: a new key.
constexpr USHORT IDD_BRADD = 108;
constexpr USHORT IDC_ADDAPP = 9010;
constexpr USHORT IDC_ADDKEY = 9020;
constexpr USHORT IDC_ADDVALUE = 9030;
constexpr USHORT IDT_ADDAPPLABEL = 9901;
constexpr USHORT IDT_ADDKEYLABEL = 9902;
constexpr USHORT IDT_ADDVALUELABEL = 9903;
constexpr USHORT IDT_ADDHINT = 9904;

// Dialog 109: where a copy goes.
constexpr USHORT IDD_BRCOPY = 109;
constexpr USHORT IDL_COPYTARGETS = 10010;
constexpr USHORT IDB_COPYREPLACE = 10101;
constexpr USHORT IDT_COPYWHAT = 10901;
constexpr USHORT IDT_COPYHINT = 10902;

// Dialog 110: a group, or programs of it, to remove.
constexpr USHORT IDD_BRGROUPS = 110;
constexpr USHORT IDL_RMGROUPS = 11010;
constexpr USHORT IDL_RMPROGRAMS = 11020;
constexpr USHORT IDT_RMGROUPSLABEL = 11901;
constexpr USHORT IDT_RMPROGRAMSLABEL = 11902;
constexpr USHORT IDT_RMHINT = 11903;
