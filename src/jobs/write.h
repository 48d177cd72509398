// What Enter in dialog 101 writes, as a procedure of its own: the group, the
// keys of its application and the chosen programs, from a source profile
// into a target.  The dialog (with the transfer's endpoints of AppState) and
// the command line's extract and reload both run it; the words for its
// report are made where it is shown (words/words.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/os2def.h"
#include "platform/profile/profile_format.h"

// One program to transfer: its handle in the source and its title.
struct TransferProgram {
    HPROGRAM handle = 0;
    const char* title = "";
};

// One thing of a group that a transfer could not write.
struct TransferMiss {
    enum class What {
        keyList,     // the key list of the group's application could not be read (name: the application)
        keyValue,    // the key's value could not be read
        key,         // the key could not be written
        repeated,    // a program of the same title was written already
        definition,  // the program's definition could not be read
        program,     // the program could not be added
    };
    What what = What::key;
    std::string name;  // the key's or the program's name, code page 850
};

// How a transfer of one group went.
struct TransferReport {
    // Refused: the title names an application of the target that is none
    // of its groups, whose keys the group's settings would be written over;
    // nothing was written.
    bool foreignApplication = false;
    bool created = false;               // the group was made in the target
    platform::Failure groupFailure;     // why it was not (then nothing was written)
    std::vector<TransferMiss> missed;   // what was not written, in the order met
    bool saved = false;                 // the target was saved
    platform::Failure saveFailure;      // why not
    bool Whole() const { return created && missed.empty() && saved; }
};

// Whether `title` names an application of the profile that is none of its
// groups: a transfer of a group of that title would write the group's
// settings over that application's keys.  The transfer refuses it (and the
// command line asks it of every group before it writes any).
bool IsForeignApplication(const platform::profile::Profile& target, std::string_view title);

// Creates the group `title` in target, copies every key of the source's
// application of that name, adds each program in the order given, and saves
// the target.  A title that names an application of the target that is
// none of its groups is refused (foreignApplication) before anything is
// written.  When the group cannot be created (its title names one of the
// desktop's own applications, say) nothing at all is written.  A second
// program of one title is not written and is named in the report.
TransferReport TransferGroup(HINI source, HINI target, const char* title, const TransferProgram* programs,
                             ULONG count);
