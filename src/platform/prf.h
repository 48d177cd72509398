// The profile services: binary .INI profiles, their applications, keys and
// values, and the program groups stored inside a profile.  Safe to call from
// any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/os2def.h"

namespace platform::profile {
class Profile;
}

constexpr HINI HINI_USERPROFILE = -1;
constexpr HINI HINI_SYSTEMPROFILE = -2;

// Opens (creating when absent) the profile file at a path of the platform
// ("C:\DIR\NAME.INI", code page 850); 0 when it cannot, see PrfLastFailure.
HINI PrfOpenProfile(HAB hab, const char* path);
// Saves pending changes and closes the handle; FALSE when the save failed.
BOOL PrfCloseProfile(HINI hini);

// app null: the name list of all applications; key null: the name list of
// the application's keys; both: the value.  *size is the capacity on entry
// and the bytes placed on return (0 after a failure).  A name list leaves an
// empty name out (it would end the list): platform::PrfQueryEntries has them.
BOOL PrfQueryProfileData(HINI hini, const char* app, const char* key, void* buffer, ULONG* size);
// The size that the matching PrfQueryProfileData needs.
BOOL PrfQueryProfileSize(HINI hini, const char* app, const char* key, ULONG* size);
// Creates or replaces the key.  Names may be empty ("") but not null.  As
// on the platform, a null value (length 0) deletes the key, and a null key
// the whole application; FALSE when it is not there.
BOOL PrfWriteProfileData(HINI hini, const char* app, const char* key, const void* value, ULONG length);

// Program groups and programs.
ULONG PrfQueryProgramTitles(HINI hini, HPROGRAM group, void* buffer, ULONG capacity, ULONG* count);
HPROGRAM PrfCreateGroup(HINI hini, const char* title, UCHAR visibility);
ULONG PrfQueryDefinition(HINI hini, HPROGRAM program, void* buffer, ULONG capacity);
HPROGRAM PrfAddProgram(HINI hini, const void* details, HPROGRAM group);

namespace platform {

// Opens the profile file at a host path (UTF-8, as a command line names it),
// as PrfOpenProfile or PrfOpenCopyTarget does; the drive C: boundary does not
// apply, the caller names the host's files.  `existing`: an absent file is
// not created but refused ("X does not exist").  `readOnly`: the same, and
// the file is only read: it is checked as every open checks it, but takes no
// lock (so a file that another program holds can be read: its saves are
// renames, so a reader always sees a whole file), is never written, and every
// write through the handle fails.  It is read afresh, never shared with a
// handle that may write.
// backupTarget: as copyTarget, for a file in a directory that the user
// picked (a backup's OS2SV.INI): the directory is resolved, the name is
// not: a symbolic link there is refused (FailureKind::isLink), never
// followed, so that nothing outside the directory is written.
enum class HostOpen { existing, create, copyTarget, readOnly, backupTarget };
HINI PrfOpenHostProfile(const std::string& hostPath, HostOpen how);

// The programs of the group that PrfQueryProgramTitles leaves out because
// their stored definitions are damaged (they could not be copied); 0 when
// there are none, or the handle or the group is not there.  Sets no error.
ULONG PrfUnreadablePrograms(HINI hini, HPROGRAM group);

// Where the profile's file is, as the user reads it: a drive C: path
// ("C:\home\ann\OS2.INI") when the file lies on drive C:, else the host
// path; "" for a handle that is not open.  Sets no error.
std::string PrfDrivePath(HINI hini);
// How the profile layer's messages name the profile's file: the whole path
// it was opened by (links not resolved), or the host path given at the
// start; "" for a handle that is not open.  Sets no error.  A message of a
// caller that names the file this way names it as the layer's reasons do.
std::string PrfShownPath(HINI hini);

// Whether the file at hostPath (links followed) is the profile's own file:
// the same device and inode, whatever names lead to it.  False when the
// handle is not open or either file is not there.  Sets no error.
bool PrfIsFileOf(HINI hini, const std::string& hostPath);

// Whether two handles reach one file: one profile, or files of the same
// device and inode (a name, a link or a hard link of the other's).  False
// when either handle is not open.  Sets no error.
bool PrfSameFile(HINI a, HINI b);

// Writes the profile's pending changes to disk now; FALSE when that failed.
BOOL PrfSaveProfile(HINI hini);

// Gives up the profile's changes that are not on disk: it is read again from
// its file, as the file is now, so that no later save writes what a failed
// save was told not to have written (a command that said "nothing was
// written" leaves it so).  Where the file cannot be read again, the profile
// is written no more, and FALSE says why (a profile held unread, say, that
// is damaged within); FALSE also for a handle that is not open.
BOOL PrfDiscardChanges(HINI hini);
// Whether profile files of a megabyte or more are read in place, through a
// private mapping, instead of into memory of their own: for a command, which
// holds its profiles for a moment (see platform/profile/storage.h).  Off at
// the start.  PrfReadInPlaceChanged: whether another program has changed or
// cut short (its lost pages read as zeros) such a file while it was held,
// since they were switched on.
void PrfReadFilesInPlace(bool inPlace);
bool PrfReadInPlaceChanged();
// Saves every changed profile; called by the message loop when it goes idle.
// FALSE when any save failed.  `written`, when given, receives the number of
// profiles whose changes this call wrote.
BOOL PrfSaveAll(ULONG* written = nullptr);

// Why the last failing profile call on this thread failed (kind none when
// nothing failed).  The words for it are made where they are shown
// (common/words.h).
const Failure& PrfLastFailure();

// One entry of a profile: a key of an application with its value, or an
// application that has no keys (hasKey false; key and value empty).  Names
// and values are bytes; a name may be empty.
struct PrfEntry {
    std::string app;
    std::string key;
    std::string value;
    bool hasKey = true;
    bool operator==(const PrfEntry&) const = default;
};
// Every application and key of the profile, in the profile's order, as a copy
// taken at one moment.  Unlike the name lists of PrfQueryProfileData it loses
// no name: an empty application or key name is there like any other, so a
// caller that needs every entry (a whole-profile copy, a dump) uses this.
// FALSE (entries empty) when the handle is not open.  Tests only
// (talvero_profile_testing).
BOOL PrfQueryEntries(HINI hini, std::vector<PrfEntry>& entries);
// Every key name of the application, in the profile's order, an empty one
// included (which the key list of PrfQueryProfileData leaves out).  FALSE
// (names empty) when the handle is not open or has no such application.
BOOL PrfQueryKeyNames(HINI hini, const char* app, std::vector<std::string>& names);
// Makes the profile hold exactly these entries, in their order (as
// PrfQueryEntries lists them), and nothing else; saved as any change is.
// FALSE, the profile unchanged, when a name or value is out of the format's
// limits.  Tests only (talvero_profile_testing).
BOOL PrfReplaceEntries(HINI hini, const std::vector<PrfEntry>& entries);

// Calls read with the profile's content as it is now, the layer locked, for
// a caller that reads a whole profile (a dump, a check, a comparison): it
// reads the profile where it lies instead of a copy of every entry.  A copy
// of the Profile that read keeps shares its bytes (profile_format.h); read
// must not call the profile layer.  FALSE (read not called) when the handle
// is not open.
BOOL PrfReadContent(HINI hini, const std::function<void(const profile::Profile& content)>& read);
// Calls edit with the profile's content, the layer locked, for a caller
// that changes several entries as one (a batch applied whole or not at
// all): edit changes content in place and returns whether it changed
// anything, which makes the profile changed, saved as any change is.  edit
// keeps every name and value within the checks of a write, and puts back
// what it changed when it gives up; it must not call the profile layer.  An
// edit that runs out of memory (std::bad_alloc) is FALSE, and what it had
// changed stays, as changes of the profile.
// FALSE (edit not called) when the handle is not open or was opened only to
// be read.
BOOL PrfEditContent(HINI hini, const std::function<bool(profile::Profile& content)>& edit);
// PrfReplaceEntries for entries that are a whole Profile already (a text
// form read): the profile takes content over, with the same checks of
// every name and value, instead of building it again.  FALSE, the profile
// unchanged (and content left as it was), when a name or value is out of
// the format's limits.
BOOL PrfReplaceContent(HINI hini, profile::Profile&& content);

// Opens a profile, as PrfOpenProfile does, as the target of a copy that must
// reach the disk only whole: an absent file is not created at the open, and
// no save writes the profile (the idle saves, the end of the program) until
// this handle's close, which writes it safely like any save.  A copy cut
// short (the program killed or ended) thus leaves the old file, or none.
// When that close's save fails, nothing of the copy is kept to be written
// later: its caller tells of the failure.  As HostOpen::backupTarget, a
// symbolic link at the name is refused, not followed.
HINI PrfOpenCopyTarget(HAB hab, const char* path);

// What PrfCopyProfile could not write: how many keys, the first one and why;
// and how many applications it went through.
struct PrfCopyShortfall {
    ULONG missed = 0;
    std::string app;
    std::string key;
    Failure failure;  // why the first of them failed
    ULONG applications = 0;  // applications with keys, copied wholly or in part
};
// Told between slices of a copy, on the copying thread and outside the
// profile lock: the applications gone through and all of them.
using PrfCopyProgress = std::function<void(ULONG done, ULONG all)>;
// Makes target an exact copy of source: every application (one without keys
// too) and every key of source, in its order, with the checks of
// PrfWriteProfileData (an empty name is copied like any other), and nothing
// else: what the target held before is gone.  The target is written at its
// next save even if the copy left it as it was, and when the source was
// read from its file unchanged, in the layout a save writes, that save
// copies the file's bytes (inside the kernel).  FALSE when a handle is not
// open, or the target was opened only to be read.
BOOL PrfCopyProfile(HINI source, HINI target, PrfCopyShortfall& shortfall,
                    const PrfCopyProgress& progress = {});

// Makes target an exact copy of source (as PrfCopyProfile does) and saves it
// at once, safely; the source's file's bytes are copied where they are
// provably the copy's.  When the save fails (the file changed or was
// deleted outside, a full disk), target is left exactly as it was, its
// pending changes included, and nothing of the copy is written later.
// keepOldAs (a host path beside target's file): the file the save replaces
// is kept under that name, not removed, without a copy; the save fails,
// replacing nothing, when it cannot be kept (a file system without links).
BOOL PrfReplaceAndSave(HINI target, HINI source, const std::string& keepOldAs = {});

// Whether the file at hostPath is, byte for byte, the profile's own file as
// it was read and checked: the profile unchanged since, its file still that
// file, and the other file holding the same bytes.  Such a file is a valid
// profile equal to this one without being read as one.  Sets no error.
bool PrfFileIsCopyOf(HINI hini, const std::string& hostPath);

// The profile's file as the host names it, links resolved in its directory
// (the path its saves write); "" for a handle that is not open.  Sets no error.
std::string PrfHostPath(HINI hini);

// How PrfStartup loads the profiles; the interactive program takes the defaults.
struct PrfStartupOptions {
    // Every profile loaded is only read, as HostOpen::readOnly reads a file.
    bool readOnly = false;
    // An absent file at the default location gets the starter desktop (the
    // interactive program's first start).  Without, nothing is created and the
    // start fails: "There is no user profile at P", then "; " and `advice`.
    bool starter = true;
    std::string advice;
    // Without, only the user profile is loaded (HINI_SYSTEMPROFILE is not open).
    bool system = true;
    // The profiles are held to be replaced whole by PrfReplaceAndSave (a
    // restore): each file is locked and seen, and its header checked (a file
    // that is no profile at all is refused), but it is not read, so that a
    // profile damaged within can be replaced; its bytes stay whole in the file
    // that the replacement keeps.  Nothing else reads or writes such a profile.
    bool toReplace = false;
};

// Finds the user and system profiles (USER_INI and SYSTEM_INI, else the
// defaults under $XDG_CONFIG_HOME/talvero), creating the starter desktop when
// the defaults are absent, and loads them.  False with the failure in error
// (its file as given, a host path).
bool PrfStartup(Failure& error, const PrfStartupOptions& options = {});
// True when the start-up created the user (HINI_USERPROFILE) or the system
// (HINI_SYSTEMPROFILE) profile with the starter desktop: the first start.
bool PrfStartupCreated(HINI hini);
// Saves and forgets everything: the end of the program, or of a test.
void PrfShutdown();

}  // namespace platform
