// The starter desktop: what a first start writes into new default profiles,
// so that a newcomer has groups and programs to extract.
#pragma once

#include "platform/profile/profile_format.h"

namespace platform::profile {

// A user profile with three groups of programs ("Main Group", "Utilities",
// "Games"), an application of settings named after each group, and a few
// desktop settings (PM_Colors, PM_National, PM_ControlPanel).
Profile StarterUserProfile();
// A small system profile: the spooler's queue, printer and port.
Profile StarterSystemProfile();

}  // namespace platform::profile
