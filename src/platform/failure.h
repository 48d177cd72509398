// Why a call of the platform failed, as a record: what kind of failure, which
// file, the host's error where there is one, and the lower layer's detail.
// The profile layer keeps the last one per thread (platform::PrfLastFailure);
// the words that a user reads are made from it at the screen
// (common/words.h) and at the command line (cli/words.h), never here, and no
// code looks into words to learn what failed.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class FailureKind : std::uint8_t {
    none,

    // Of a profile file (file names it).
    noFileNamed,      // no profile file was named
    notOnDrive,       // not a valid path on drive C:
    cannotResolve,    // its path cannot be followed (detail)
    leadsOffDrive,    // a link on its way leads outside drive C:
    isLink,           // a backup's target is a symbolic link, which is not followed
    absent,           // it does not exist
    notProfile,       // it is not a profile (detail: the format's fault)
    inUse,            // another program (another Talvero) holds its lock
    cannotRead,       // it could not be read (detail)
    cannotCreate,     // it could not be made (detail)
    cannotSave,       // it could not be saved (detail)
    changedOutside,   // the save found it changed by another program (detail)
    deletedOutside,   // the save found it removed by another program (detail)
    notFlushed,       // written, but its directory could not be flushed (detail)
    noMemoryToOpen,
    noMemoryToSave,
    noMemoryToWrite,
    readOnly,         // it was opened for reading only
    beingCopiedInto,  // a copy is going into it: it is written at the copy's end

    // Of a handle.
    userNotLoaded,
    systemNotLoaded,
    handleNotOpen,    // number: the handle
    staysOpen,        // the user and system profiles are not closed

    // Of a call's arguments or of what the profile holds.
    noApplication,    // app
    noKey,            // app, key
    noGroup,          // number: the group's handle
    noProgram,        // number: the program's handle
    programsDiffer,   // number: groups hold different programs of that handle
    noSizeGiven,
    noApplicationName,
    noValueGiven,
    noGroupTitle,
    listRoom,         // the list needs `number` bytes, `given` were given
    valueRoom,        // the value needs `number` bytes, `given` were given
    titlesRoom,       // the program titles need `number` bytes, `given` were given
    definitionRoom,   // the definition needs `number` bytes, `given` were given
    listTooLarge,     // a list larger than 4 GB
    applicationNameTooLong,
    keyNameTooLong,
    badName,          // a name too long or holding a NUL
    valueTooLong,     // number: its length
    profileTooLarge,  // the profile would grow past 4 GB
    badDefinition,    // a program definition that is not valid
    refused,          // the format refused a change (detail: its words)
    pathTooLong,      // a file's path is longer than the platform's texts hold

    // Of the start-up (file: the host path, as given).
    namedFileAbsent,  // detail: the variable or option that names it
    noProfileThere,   // detail: "user" or "system"; advice: what to do
    cannotMakeDirectory,  // file: the directory; detail
    cannotOpen,       // detail
    noHome,           // neither the variables nor HOME say where the profiles are
};

struct Failure {
    FailureKind kind = FailureKind::none;
    std::string file;    // the file as the user knows it (code page 850, a host path at the start-up)
    int error = 0;       // the host's errno, 0 when the failure is not the host's
    std::string detail;  // the lower layer's detail (the format's fault, the host's words)
    std::string app;     // the application and the key concerned
    std::string key;
    std::uint64_t number = 0;  // a handle, a length, the bytes needed
    std::uint64_t given = 0;   // the bytes given
    std::string advice;        // what to do instead (the start-up's)

    explicit operator bool() const { return kind != FailureKind::none; }
    bool operator==(const Failure&) const = default;
};

}  // namespace platform
