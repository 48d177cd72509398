// The changes of single entries of a profile through its handle, without a
// window: batches of changes (jobs/changes.h) applied whole or not at all
// and saved once, their undo, dry runs, and copies from one profile into
// another.  The command line and the profile browser both run them.
//
// A dry run applies nothing and gives the applications it would touch as
// they are and as they would be, for the caller to show as a diff.
#pragma once

#include <string>
#include <vector>

#include "jobs/changes.h"
#include "platform/os2def.h"
#include "platform/profile/profile_format.h"

namespace jobs {

// The applications a batch touches, as they are (before) and as they would
// be (after), in the profile's order: what a diff of the two shows is what
// the batch changes.
struct Preview {
    platform::profile::Profile before;
    platform::profile::Profile after;
};

// Applies the batch to the profile and saves it, or (on a failure) leaves
// the profile as it was.  False with the failure; notSaved when the
// changes stand in memory but the save failed (undo then holds them, and
// the layer keeps them to save later, as any change).  A batch that changes
// nothing writes nothing.
bool ApplyChanges(HINI hini, const std::vector<Change>& batch, Undo& undo, EditFailure& failure);
// The same batch without changing anything: the preview, or the failure
// the batch would meet.
bool PreviewChanges(HINI hini, const std::vector<Change>& batch, Preview& preview, EditFailure& failure);
// Puts back what an ApplyChanges did (its undo, the last change first) and
// saves; redo, when given, receives what this undo replaced in turn.
bool UndoChanges(HINI hini, const Undo& undo, EditFailure& failure, Undo* redo = nullptr);

// Copies into target as one batch, refusing (sameFile) a target that is the
// source's file by its name, a link or a hard link; PreviewCopy gives the
// preview and changes nothing.
bool CopyEntries(HINI source, HINI target, const std::vector<std::string>& apps,
                 const std::vector<std::string>& keys, CopyMode mode, Undo& undo, EditFailure& failure);
bool PreviewCopy(HINI source, HINI target, const std::vector<std::string>& apps,
                 const std::vector<std::string>& keys, CopyMode mode, Preview& preview, EditFailure& failure);

}  // namespace jobs
