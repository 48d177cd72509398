// Talvero's resources: menu 1, the string table and dialog templates 100-104,
// for the window system (platform::InstallResources).
#pragma once

#include <cstddef>

#include "platform/resource.h"

const ResourceProvider& ProgramResources();
// The dialog templates of the File menu (100-104), whose size the status
// line's notice of a small terminal names, and the profile browser's
// (105-109), which need a screen of their own size.
const DlgTemplate* const* AllDialogTemplates(std::size_t* count);
const DlgTemplate* const* BrowserDialogTemplates(std::size_t* count);

// The texts of dialog 101's instruction line during an extraction and a
// reload; its template holds a third, shown only before WM_INITDLG.
extern const char kInstructionToSave[];
extern const char kInstructionToRestore[];
