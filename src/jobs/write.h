// What Enter in dialog 101 writes, as a procedure of its own: the group, the
// keys of its application and the chosen programs, from the transfer's source
// into its target (app.hiniSource, app.hiniTarget).  The dialog and the
// command line's extract and reload both run it.
#pragma once

#include <cstddef>

#include "platform/os2def.h"

// One program to transfer: its handle in the source and its title.
struct TransferProgram {
    HPROGRAM handle = 0;
    const char* title = "";
};

constexpr std::size_t kTransferMessageSize = 1400;

// Creates the group `title` in the target, copies every key of the source's
// application of that name, adds each program in the order given, and saves
// the target.  True when all of it was written; otherwise message (code page
// 850) says what was not, naming the target as targetName.  When the group
// cannot be created (its title names one of the desktop's own applications,
// say) nothing at all is written.  A second program of one title is not
// written and is named in the message.
bool TransferGroup(const char* title, const TransferProgram* programs, ULONG count, const char* targetName,
                   char* message, std::size_t room);
