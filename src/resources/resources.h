// Talvero's resources: menu 1, the string table and dialog templates 100-104,
// for the window system (platform::InstallResources).
#pragma once

#include <cstddef>

#include "platform/resource.h"

const ResourceProvider& ProgramResources();
// All dialog templates, for checks over every one.
const DlgTemplate* const* AllDialogTemplates(std::size_t* count);
