// The program's save hook: every step runs.  Alone in its file, see save_hooks.h.
#include "platform/profile/save_hooks.h"

namespace platform::profile {

int SaveHook(SaveStep, const char*) { return 0; }

}  // namespace platform::profile
