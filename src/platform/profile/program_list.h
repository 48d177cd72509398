// Program groups and programs stored inside a profile, so that a profile file
// carries its groups wherever it goes.
//
//   "PM_ProgramList000" / "ProgramEntry"   the group list: GroupRecords of 67
//                                           bytes back to back
//   "PM_Group:<group handle>"              one application per group holding
//                                           programs: key "<program handle>",
//                                           value a ProgramDetails block; the
//                                           key order is the program order
//
// Handles are decimal without leading zeros.  Groups and programs draw their
// handles from one sequence per profile: one more than the highest handle the
// profile holds, so they survive saving and loading unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os2def.h"
#include "platform/program_records.h"
#include "platform/profile/profile_format.h"

namespace platform::profile {

// The group list's application and key and its GroupRecords are described
// in platform/program_records.h.
inline constexpr std::string_view kGroupAppPrefix = "PM_Group:";
// The desktop's own applications begin so: the group list and the groups'
// programs, PM_Colors, PM_National, PM_ControlPanel, PM_SPOOLER...,
// PM_SYSTEM and the others it keeps.
inline constexpr std::string_view kDesktopAppPrefix = "PM_";

// Whether an application name is one of the desktop's own, which no group's
// title may name.
bool IsDesktopApp(std::string_view name);

constexpr std::size_t kMaxGroupTitle = kGroupTitleField - 1;

// ProgramDetails, all numbers little-endian:
//   0  4  magic "PDEF"
//   4  4  total length of the block in bytes, header included
//   8  2  version, 1
//  10  2  program type (kProgType*)
//  12  4  reserved, 0
//  16     title, executable, parameters, start-up directory and environment,
//         each NUL-terminated, back to back; the last NUL is the block's last byte
constexpr std::uint32_t kProgramDetailsMagic = 0x46454450;  // "PDEF"
constexpr std::uint16_t kProgramDetailsVersion = 1;
constexpr std::size_t kProgramDetailsHeader = 16;
constexpr std::size_t kMaxProgramDetails = kMaxValueLength;

constexpr std::uint16_t kProgTypeDefault = 0;
constexpr std::uint16_t kProgTypeFullScreen = 1;
constexpr std::uint16_t kProgTypeWindowed = 2;
constexpr std::uint16_t kProgTypePM = 3;
constexpr std::uint16_t kProgTypeDos = 4;

struct ProgramInfo {
    std::uint16_t type = kProgTypeDefault;
    std::string title;
    std::string executable;
    std::string parameters;
    std::string startupDir;
    std::string environment;  // "NAME=value" entries separated by line feeds
    bool operator==(const ProgramInfo&) const = default;
};

// The block for a program; false when a text holds a NUL, the title is empty
// or the block would pass kMaxProgramDetails.
bool BuildProgramDetails(const ProgramInfo& info, std::string& block);
// Reads a block from at most `available` bytes at details; its length on
// success, 0 when the bytes are not a sound ProgramDetails block.
std::size_t ReadProgramDetails(const void* details, std::size_t available, ProgramInfo* info);

struct GroupInfo {
    HPROGRAM handle = 0;
    std::uint16_t flags = 0;
    std::string title;
};
struct ProgramEntry {
    HPROGRAM handle = 0;
    std::string title;
};

// The stored group list, in its order (whole records only).
std::vector<GroupInfo> Groups(const Profile& profile);
bool HasGroup(const Profile& profile, HPROGRAM group);
// The group of that title, created when the profile has none; 0 with a reason
// when the title is empty, too long, names one of the desktop's applications
// (IsDesktopApp) or the profile is full.  `changed` tells
// whether the profile was written.
HPROGRAM CreateGroup(Profile& profile, std::string_view title, std::uint8_t visibility, bool& changed,
                     std::string& error);
// The programs of a group in order; false when the profile knows no such group.
// `unreadable`, when given, receives the number of the group's programs left
// out because their blocks are not sound (keys named by a handle whose value
// is no ProgramDetails block of its length).
bool Programs(const Profile& profile, HPROGRAM group, std::vector<ProgramEntry>& out,
              std::size_t* unreadable = nullptr);
// The stored ProgramDetails block of a program; empty when there is none, or
// when groups hold different programs under its handle (then *ambiguous is set).
std::string_view Definition(const Profile& profile, HPROGRAM program, bool* ambiguous = nullptr);
// Adds the program described by the block to the group, replacing the
// group's program of the same title; its handle, or 0 with a reason.
HPROGRAM AddProgram(Profile& profile, std::string_view block, HPROGRAM group, bool& changed,
                    std::string& error);
// AddProgram of a block already found sound: block is exactly the bytes
// that ReadProgramDetails accepted, so that they are not read through again.
HPROGRAM AddSoundProgram(Profile& profile, std::string_view block, HPROGRAM group, bool& changed,
                         std::string& error);

// The caller's word that the programs it adds to the group from now on
// (on this thread) carry titles that differ from each other, until
// DistinctTitles(0): while the group holds no program but those, an add
// looks for no earlier program of its title to replace.  A transfer that
// has already left out every repeated title gives it.
void DistinctTitles(HPROGRAM group);

std::string GroupAppName(HPROGRAM group);

}  // namespace platform::profile
