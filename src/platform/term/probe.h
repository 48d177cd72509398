// Looking a terminal type up before taking the terminal.
#pragma once

#include <string>

namespace platform::term {

// True when the terminal database knows the type and the type can place the
// cursor; otherwise false with a one-line reason.  Takes nothing: a failed
// look-up this way leaves nothing behind, as a failed newterm does.
bool ProbeTerminal(const std::string& name, int fd, std::string& error);

}  // namespace platform::term
