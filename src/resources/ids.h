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
