// Registration of the built-in control classes.
#include "platform/pm.h"
#include "platform/pm/internal.h"

namespace platform::pm {

void RegisterControlClasses() {}

}  // namespace platform::pm
