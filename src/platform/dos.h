// The kernel services: segments, threads, the current drive and directory and
// the directory search, on this host.  Drive C: is the host's root directory
// (a test may give it another directory); no other drive exists.
#pragma once

#include <string>

#include "platform/os2def.h"

// Result codes (0 is success).
constexpr USHORT ERROR_FILE_NOT_FOUND = 2;
constexpr USHORT ERROR_PATH_NOT_FOUND = 3;
constexpr USHORT ERROR_ACCESS_DENIED = 5;
constexpr USHORT ERROR_INVALID_HANDLE = 6;
constexpr USHORT ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr USHORT ERROR_INVALID_DRIVE = 15;
constexpr USHORT ERROR_NO_MORE_FILES = 18;
constexpr USHORT ERROR_INVALID_PARAMETER = 87;
constexpr USHORT ERROR_NO_PROC_SLOTS = 89;
constexpr USHORT ERROR_BUFFER_OVERFLOW = 111;
constexpr USHORT ERROR_INVALID_THREADID = 309;

// Segments.
USHORT DosAllocSeg(USHORT size, SEL* selector, USHORT flags);  // size 0 means 65536
USHORT DosFreeSeg(SEL selector);
void* SelectorToPointer(SEL selector);  // the segment's first byte; null when not allocated
constexpr USHORT SEG_NONSHARED = 0;

// Threads.  The host's threads bring their own stacks: stackTop is recorded only.
using PFNTHREAD = void (*)();
USHORT DosCreateThread(PFNTHREAD entry, TID* tid, BYTE* stackTop);
USHORT DosWaitThread(TID tid);  // returns when the thread has ended; unknown ids fail
USHORT DosSleep(ULONG milliseconds);
// EXIT_THREAD on a thread that DosCreateThread started ends that thread alone:
// its stack unwinds (destructors run) by an exception that code on it must not
// catch (no catch (...) that keeps going).  On any other thread, and with
// EXIT_PROCESS, the process ends with the result as its exit status.
[[noreturn]] void DosExit(USHORT action, USHORT result);
constexpr USHORT EXIT_THREAD = 0;
constexpr USHORT EXIT_PROCESS = 1;

// Current drive and directory (the process's own).
USHORT DosQCurDisk(USHORT* drive, ULONG* driveMap);
USHORT DosQCurDir(USHORT drive, BYTE* path, USHORT* pathSize);
USHORT DosSelectDisk(USHORT drive);
USHORT DosChDir(const char* dir, ULONG reserved);

// Directory search.
constexpr USHORT FILE_NORMAL = 0x00;
constexpr USHORT FILE_READONLY = 0x01;
constexpr USHORT FILE_HIDDEN = 0x02;
constexpr USHORT FILE_SYSTEM = 0x04;
constexpr USHORT FILE_DIRECTORY = 0x10;
constexpr USHORT FILE_ARCHIVED = 0x20;
constexpr HDIR HDIR_SYSTEM = 1;
constexpr HDIR HDIR_CREATE = 0xFFFF;

#pragma pack(push, 1)
struct FDATE {
    USHORT value;
};
struct FTIME {
    USHORT value;
};
struct FILEFINDBUF {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    USHORT attrFile;
    UCHAR cchName;
    CHAR achName[256];
};
#pragma pack(pop)
static_assert(sizeof(FILEFINDBUF) == 279);

// *count asks for that many entries (0 counts as 1) and tells how many came:
// as many as there are and the buffer holds, each packed right after the one
// before, at its name's NUL (offsetof(FILEFINDBUF, achName) + cchName + 1).
USHORT DosFindFirst(const char* pattern, HDIR* hdir, USHORT attribute, FILEFINDBUF* buffer,
                    USHORT bufferSize, USHORT* count, ULONG reserved);
USHORT DosFindNext(HDIR hdir, FILEFINDBUF* buffer, USHORT bufferSize, USHORT* count);
USHORT DosFindClose(HDIR hdir);

namespace platform {

// The host directory that stands for drive C:'s root ("/" unless a test sets
// another).  Setting it also moves the current directory: to the start
// directory when that lies under the root, else to the root.
void SetDriveRoot(const std::string& hostDirectory);
const std::string& DriveRoot();

// A path of the platform (code page 850, "C:\A\B.INI", "B.INI" relative to the
// current directory, "\A" from the root) as a host path (UTF-8).  False when
// it names another drive or holds what the host cannot take.
bool HostPathFromPlatform(const char* path, std::string& hostPath);
// The whole drive C: path of a platform path, as a message names the file:
// "B.INI" with the current directory C:\A gives "C:\A\B.INI".  Resolved
// against the current directory as HostPathFromPlatform does, links not
// followed; in code page 850, with a ? for what the code page cannot show.
// False when HostPathFromPlatform is.
bool WholePlatformPath(const char* path, std::string& wholePath);
// The same path for a message: the whole path, else the path as given.
std::string ShownPlatformPath(const char* path);

// A search like DosFindFirst (continued with DosFindNext, ended with
// DosFindClose) that gives names and the directory and hidden bits only: no
// size, date or read-only bit, so no entry but a link is looked at.  The
// searches of one directory share one read of it until
// ForgetDirectoryReads, which the program calls whenever its message loop
// goes idle (its idle hook, IdleWork in the shell): the lists of one fill of
// a dialog come from one read.
USHORT FindFirstNames(const char* pattern, HDIR* hdir, USHORT attribute, FILEFINDBUF* buffer,
                      USHORT bufferSize, USHORT* count);
void ForgetDirectoryReads();

}  // namespace platform
