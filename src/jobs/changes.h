// Changes of single entries of a profile in memory, without a file or a
// handle: set a value, delete a key or an application, put an application
// whole; a batch of them applied whole or not at all, and what each replaced
// (an Undo), from which the profile is put back as it was.  Besides, the
// batches that copy applications or keys from another profile and that
// remove a group or programs of it, and find over names and values.  The
// jobs on profile handles (jobs/edit.h) and the text form's merge run them.
//
// Names and values are bytes (code page 850), as the profile holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/profile/profile_format.h"

namespace jobs {

// Why a job did not do what it was asked; the caller makes the words.
enum class EditFault {
    none,
    layer,         // the profile layer refused (a handle not open, a file only read, memory): see layer
    noApplication, // the application is not there
    noKey,         // the key is not there
    keyExists,     // a change that must create the key found it there
    badName,       // a name longer than 65,534 bytes
    valueTooLong,  // a value longer than 65,535 bytes
    tooLarge,      // the file would pass the format's 4 GB
    sameFile,      // a copy whose target is its source
    noGroup,       // no group of that title
    disagree,      // the records of a group do not agree: see disagreement
    noProgram,     // the group has no program of that title
    noMemory,      // not enough memory: nothing was changed
    notSaved,      // the changes were made but the save failed: see layer
};

// What the records of a group say against each other, for disagree.
enum class GroupDisagreement {
    none,
    twoGroups,        // the group list holds more than one group of the title
    noHandle,         // the group's record has no handle
    desktopTitle,     // the title names one of the desktop's own applications
    twoPrograms,      // the group holds more than one program of the title
};

// A failure as a record: its kind, the file (as the profile layer names
// it), the entry it concerns and, where the layer or the host said why, its
// words (code page 850).  `change` is the position of the failing change in
// its batch.
struct EditFailure {
    EditFault kind = EditFault::none;
    std::string file;
    std::string app;
    std::string key;
    platform::Failure layer;  // the profile layer's record of why it failed
    GroupDisagreement disagreement = GroupDisagreement::none;
    std::size_t change = 0;
    std::size_t count = 0;  // for twoGroups and twoPrograms: how many
};

struct KeyValue {
    std::string key;
    std::string value;
    bool operator==(const KeyValue&) const = default;
};

// What a change asks of the entry before it.
enum class Require {
    any,      // a set creates or replaces; a delete of what is absent does nothing
    present,  // fails (noApplication, noKey) unless the entry is there
    absent,   // a set fails (keyExists) if the key is there
};

struct Change {
    enum class Kind {
        setKey,     // app, key, value: creates or replaces the key
        deleteKey,  // app, key
        deleteApp,  // app, with all its keys
        putApp,     // app holds exactly `keys` afterwards, in their order, in its place
        addApp,     // app, without keys, when it is not there
    };
    Kind kind = Kind::setKey;
    std::string app;
    std::string key;
    std::string value;
    std::vector<KeyValue> keys;
    Require require = Require::any;
};

// The values that the platform's calls store: a text with its NUL, a
// 32-bit little-endian number.
std::string TextValue(std::string_view text);
std::string NumberValue(std::uint32_t number);

Change SetKey(std::string app, std::string key, std::string value, Require require = Require::any);
Change DeleteKey(std::string app, std::string key, Require require = Require::any);
Change DeleteApp(std::string app, Require require = Require::any);
Change AddApp(std::string app);
Change PutApp(std::string app, std::vector<KeyValue> keys);

// What one change replaced: enough to put it back.
struct Replaced {
    std::string app;
    std::string key;
    bool whole = false;         // the application as a whole (deleteApp, putApp)
    bool appWas = false;        // the application was there, at appAt
    std::size_t appAt = 0;
    bool keyWas = false;        // (not whole) the key was there, at keyAt, with value
    std::size_t keyAt = 0;
    std::string value;
    std::vector<KeyValue> keys;  // (whole) the application's keys
};
// The changes applied, in their order; the changes that found nothing to do
// are not among them.
using Undo = std::vector<Replaced>;

// The same on a profile in memory (no handle, no save): the batch whole or
// not at all (the changes made before a failing one are put back).
bool ApplyToContent(platform::profile::Profile& content, const std::vector<Change>& batch, Undo& undo,
                    EditFailure& failure);
// Puts back what an undo holds, the last change first; redo, when given,
// receives what this replaced in turn.
void UndoContent(platform::profile::Profile& content, const Undo& undo, Undo* redo = nullptr);

// ---------------------------------------------------------------- copies

enum class CopyMode {
    replace,  // an application that the target holds takes the source's keys alone
    merge,    // it keeps its keys; the source's are written over them, key by key
};
// The changes that copy applications of the source (all of them when `apps`
// is empty) into a target, or only the named keys of one application
// (`keys` not empty: apps holds that one application).  False when the
// source lacks an application or a key named (failure says which).
bool CopyBatch(const platform::profile::Profile& source, const std::vector<std::string>& apps,
               const std::vector<std::string>& keys, CopyMode mode, std::vector<Change>& batch,
               EditFailure& failure);

// ---------------------------------------------------------------- groups

// The changes that remove the group of that title from the profile: its
// record in the group list, the application of its programs and its own
// application (named by its title); with `programs` not empty only those
// programs of it (by title).  Refused, with nothing changed, where the
// records do not agree: two groups of the title, a record without a handle,
// a title that names one of the desktop's applications, two programs of a
// title named.
bool RemoveGroupBatch(const platform::profile::Profile& profile, std::string_view title,
                      const std::vector<std::string>& programs, std::vector<Change>& batch,
                      EditFailure& failure);

// ---------------------------------------------------------------- find

struct FindQuery {
    std::string bytes;          // what to look for (code page 850 text, or bytes)
    bool ignoreCase = false;    // letters of code page 850 without regard to case
    bool names = true;          // application and key names
    bool values = true;
};
enum class FoundIn { appName, keyName, value };
struct FindHit {
    std::string app;
    std::string key;           // empty for an application's name
    FoundIn where = FoundIn::value;
    std::size_t offset = 0;    // where in the name or value the match starts
    std::string excerpt;       // a few bytes around the match, at most kExcerpt
    std::size_t excerptAt = 0; // where the excerpt starts in the name or value
    std::size_t length = 0;    // of the whole name or value
};
inline constexpr std::size_t kExcerpt = 48;
// Every entry where the query is found, in the profile's order: one hit per
// name and per value (the first match in it).  `limit` 0: all.
std::vector<FindHit> Find(const platform::profile::Profile& profile, const FindQuery& query,
                          std::size_t limit = 0);

}  // namespace jobs
