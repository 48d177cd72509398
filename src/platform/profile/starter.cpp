/*
 * Builds two default profiles in memory from fixed data and returns them by value. The user
 * profile takes its desktop settings from direct writes and its groups from constant tables, which
 * one loop walks: it creates a group, adds that group's programs through the handle it got, then
 * writes the group's window settings. The system profile is plain text values only. Plain settings
 * in both go through Text, while program entries are packed by BuildProgramDetails first.
 */
#include "platform/profile/starter.h"

#include <string>
#include <string_view>

#include "platform/profile/program_list.h"

namespace platform::profile {

namespace {

// There is no environment field: StarterUserProfile derives it from the type.
struct StarterProgram {
    std::uint16_t type;
    const char* title;
    const char* executable;
    const char* parameters;
    const char* startupDir;
};

// A pointer carries no array length, so count must match the table that programs points to;
// std::size in kGroups keeps the two in step when a program is added.
struct StarterGroup {
    const char* title;
    const char* position;  // the group window's "x y cx cy"
    const char* view;
    const StarterProgram* programs;
    std::size_t count;
};

constexpr StarterProgram kMainGroup[] = {
    {kProgTypeFullScreen, "OS/2 Full Screen", "C:\\OS2\\CMD.EXE", "", "C:\\"},
    {kProgTypeWindowed, "OS/2 Window", "C:\\OS2\\CMD.EXE", "", "C:\\"},
    {kProgTypeDos, "DOS Command Prompt", "C:\\COMMAND.COM", "", "C:\\"},
    {kProgTypePM, "Control Panel", "C:\\OS2\\CONTROL.EXE", "", "C:\\OS2"},
    {kProgTypePM, "System Editor", "C:\\OS2\\E.EXE", "", "C:\\"},
};
constexpr StarterProgram kUtilities[] = {
    {kProgTypePM, "File Manager", "C:\\OS2\\FILEMGR.EXE", "", "C:\\"},
    {kProgTypePM, "Print Manager", "C:\\OS2\\PRINTMGR.EXE", "", "C:\\SPOOL"},
    {kProgTypeFullScreen, "Check Disk", "C:\\OS2\\CHKDSK.COM", "C: /F", "C:\\"},
    {kProgTypeWindowed, "Backup Files", "C:\\OS2\\BACKUP.EXE", "C:\\*.* A: /S", "C:\\"},
};
constexpr StarterProgram kGames[] = {
    {kProgTypePM, "Reversi", "C:\\GAMES\\REVERSI.EXE", "", "C:\\GAMES"},
    {kProgTypePM, "Solitaire", "C:\\GAMES\\SOLITAIR.EXE", "/DECK:2", "C:\\GAMES"},
    {kProgTypeDos, "Maze Runner", "C:\\GAMES\\MAZE.COM", "", "C:\\GAMES"},
};

constexpr StarterGroup kGroups[] = {
    {"Main Group", "12 220 300 180", "Icons", kMainGroup, std::size(kMainGroup)},
    {"Utilities", "40 180 280 150", "Icons", kUtilities, std::size(kUtilities)},
    {"Games", "70 140 240 120", "Details", kGames, std::size(kGames)},
};

// A text value as the platform's string calls write it: with its NUL.
void Text(Profile& p, std::string_view app, std::string_view key, std::string_view text) {
    // The view's length leaves out the terminator, so it is appended to a copy and counted in the
    // value: "1" is written as two bytes, and an empty text would be one NUL.
    std::string value(text);
    value.push_back('\0');
    p.Write(app, key, value);
}

}  // namespace

Profile StarterUserProfile() {
    Profile p;
    Text(p, "PM_Colors", "Background", "204 204 204");
    Text(p, "PM_Colors", "WindowText", "0 0 0");
    Text(p, "PM_Colors", "Window", "255 255 255");
    Text(p, "PM_Colors", "ActiveTitle", "0 0 128");
    Text(p, "PM_National", "iCountry", "1");
    Text(p, "PM_National", "iDate", "0");
    Text(p, "PM_National", "sDate", "-");
    Text(p, "PM_National", "iTime", "0");
    Text(p, "PM_National", "sTime", ":");
    Text(p, "PM_National", "sThousand", ",");
    Text(p, "PM_National", "sDecimal", ".");
    Text(p, "PM_ControlPanel", "Beep", "1");
    Text(p, "PM_ControlPanel", "CursorBlinkRate", "550");
    Text(p, "PM_ControlPanel", "DoubleClickRate", "500");

    for (const StarterGroup& g : kGroups) {
        bool changed = false;
        std::string error;
        const HPROGRAM group = CreateGroup(p, g.title, 0, changed, error);
        for (std::size_t i = 0; i < g.count; ++i) {
            const StarterProgram& sp = g.programs[i];
            ProgramInfo info{sp.type, sp.title, sp.executable, sp.parameters, sp.startupDir, ""};
            // Only DOS programs get an environment, its settings parted by a newline; the others
            // keep the empty string.
            if (sp.type == kProgTypeDos) info.environment = "DOS_BREAK=ON\nDOS_FILES=30";
            std::string block;
            BuildProgramDetails(info, block);
            AddProgram(p, block, group, changed, error);
        }
        // The group's title doubles as the application name here, so renaming a group in kGroups
        // moves its settings too.
        Text(p, g.title, "Position", g.position);
        Text(p, g.title, "View", g.view);
        Text(p, g.title, "Sort", "None");
    }
    return p;
}

Profile StarterSystemProfile() {
    Profile p;
    // The spooler's names refer to one another: QUEUE names LPT1Q, whose entry names PRINTER1,
    // whose entry names LPT1 and LPT1Q again. A rename has to be made in both keys and values.
    Text(p, "PM_SPOOLER", "QUEUE", "LPT1Q;");
    Text(p, "PM_SPOOLER", "PRINTER", "PRINTER1;");
    Text(p, "PM_SPOOLER", "DIR", "C:\\SPOOL;");
    Text(p, "PM_SPOOLER_QUEUE", "LPT1Q", "PRINTER1;");
    Text(p, "PM_SPOOLER_PRINTER", "PRINTER1", "LPT1;GENERIC;LPT1Q;;");
    Text(p, "PM_SPOOLER_PORT", "LPT1", "; ");
    Text(p, "PM_SYSTEM", "SwapPath", "C:\\OS2\\SYSTEM");
    return p;
}

}  // namespace platform::profile
