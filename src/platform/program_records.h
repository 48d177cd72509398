// The records of program groups as bytes, the one description of their
// layout: the group list stored under PM_ProgramList000 / ProgramEntry, and
// the title entries that PrfQueryProgramTitles (prf.h) gives.  Numbers are
// little-endian.
#pragma once

#include "platform/os2def.h"

// The application and key of the stored group list.
inline constexpr char kProgramListApp[] = "PM_ProgramList000";
inline constexpr char kProgramListKey[] = "ProgramEntry";

// GroupRecord, back to back in the group list:
//    0   4  group handle
//    4   2  flags, the visibility in the low byte
//    6  61  title, NUL-terminated
constexpr ULONG kGroupRecordSize = 67;
constexpr ULONG kGroupHandleOffset = 0;
constexpr ULONG kGroupFlagsOffset = 4;
constexpr ULONG kGroupTitleOffset = 6;
constexpr ULONG kGroupTitleField = 61;

// ProgramTitleEntry, one for each program at the start of the buffer of
// PrfQueryProgramTitles, the titles behind them:
//    0   4  program handle
//    4   8  0
//   12   4  the title's offset from the start of the buffer
constexpr ULONG kTitleEntrySize = 16;
constexpr ULONG kTitleEntryHandleOffset = 0;
constexpr ULONG kTitleEntryTitleOffset = 12;
