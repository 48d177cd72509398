/*
 * Looks a terminal type up in terminfo and checks that it can move the cursor, then puts the
 * previous current terminal back.
 */
#include "platform/term/probe.h"

#include <curses.h>
#include <term.h>  // alone in this file: its macros would spoil others

namespace platform::term {

bool ProbeTerminal(const std::string& name, int fd, std::string& error) {
    TERMINAL* before = cur_term;
    // Given a status pointer, setupterm returns an error instead of printing a message and
    // exiting.
    int status = 0;
    if (setupterm(name.c_str(), fd, &status) != OK) {
        set_curterm(before);
        error = status == -1 ? "no terminal database to look up '" + name + "' in"
                             : "unknown terminal type '" + name + "'";
        return false;
    }
    const char* cup = tigetstr("cup");
    const bool canPlace = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    // The cup string belongs to the probed entry, so it is tested before that entry is freed.
    TERMINAL* probed = set_curterm(before);
    del_curterm(probed);
    if (!canPlace) {
        error = "terminal type '" + name + "' cannot place the cursor";
        return false;
    }
    return true;
}

}  // namespace platform::term
