// The command line.  Every command works through the profile layer, as the
// interactive program does: the same opens, checks, refusals and safe saves.
// Extract and reload run the transfer's own writing procedure, backup the
// backup's own copy.  No window system is started: the layer is started here.
#include "cli/cli.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "jobs/backup.h"
#include "textform/text_form.h"
#include "common/appstate.h"
#include "platform/cp850.h"
#include "platform/prf.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"
#include "platform/signals.h"
#include "jobs/write.h"

#ifndef TALVERO_VERSION
#define TALVERO_VERSION "0"
#endif

namespace talvero::cli {
namespace {

using platform::profile::Profile;

// ---------------------------------------------------------------- output

// A reason is given once: a save that failed in a transfer is tried again,
// and fails alike, when its profile is closed and when the command ends.
void Say(const std::string& utf8) {
    static std::vector<std::string> said;
    for (const std::string& earlier : said) {
        if (earlier.find(utf8) != std::string::npos) return;
    }
    said.push_back(utf8);
    std::cerr << "talvero: " << utf8 << '\n';
}

// A note that is said each time, however like an earlier one it reads: two
// groups of one title can each hold damaged programs.
void Note(const std::string& utf8) { std::cerr << "talvero: " << utf8 << '\n'; }

// A text of the profile layer or of the application (code page 850) for the terminal.
std::string FromCp850(std::string_view text) { return platform::Cp850ToUtf8(text); }
std::string LayerError() { return FromCp850(platform::PrfLastError()); }

// A name from a profile as a line of output shows it: UTF-8, with control
// characters as the glyphs the program's screen shows for them, so that no
// name can send the terminal a control sequence.
std::string Shown(std::string_view cp850) {
    std::string out;
    for (const char c : cp850) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x20 || b == 0x7F)
            out += platform::GlyphUtf8(b);
        else
            platform::AppendUtf8(out, platform::Cp850ToUnicode(b));
    }
    return out;
}

// Standard output, written a piece at a time as a command makes it, so that
// an output as large as a profile is never built whole first.  The first
// failure (a full disk) is said once; whatever follows it is dropped.
class Output {
public:
    bool Write(std::string_view text) {
        if (failed_) return false;
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() || Failed();
    }
    // Flushes what is written; false when any of it could not be written.
    bool Finish() { return !failed_ && (std::fflush(stdout) == 0 || Failed()); }

private:
    bool Failed() {
        Say(std::string("cannot write the output: ") + std::strerror(errno));
        failed_ = true;
        return false;
    }
    bool failed_ = false;
};

// Writes the whole text to standard output; false (after saying so) when it
// could not be written, e.g. to a full disk.
bool Emit(std::string_view text) {
    Output out;
    return out.Write(text) && out.Finish();
}

// A command-line text (UTF-8) as the profile's code page 850; false after
// saying so when the code page cannot hold it.
bool ToCp850(const std::string& utf8, const char* what, std::string& cp) {
    if (platform::Utf8ToCp850(utf8, cp)) return true;
    Say(std::string(what) + " \"" + utf8 + "\" cannot be written in code page 850, so no profile holds it");
    return false;
}

// ---------------------------------------------------------------- the layer

struct Options {
    std::string user;
    std::string system;
};

// What a command does with the user and system profiles.  A profile that is
// only read is read without its lock, so a command works while an
// interactive Talvero holds it; one that is written is locked as always.
enum class Needs {
    readUser,   // groups, extract: the user profile, read
    writeUser,  // reload: the user profile, written
    readBoth,   // backup: both, read (its targets are locked as every target)
};

// Starts the profile layer with the user (and the system) profile, from
// USER_INI and SYSTEM_INI, the default location or the options.  Nothing is
// made at the default location: the starter desktop is the interactive
// program's, for its first start, and a command that found it absent would
// work on a made-up desktop.  A closing Finish saves what is still pending
// and ends the layer.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (started_) platform::PrfShutdown();
    }

    bool Start(const Options& options, Needs needs) {
        // The options stand for the variables; the start-up checks them alike.
        for (const auto& [option, file, variable] : {std::tuple{"--user", &options.user, "USER_INI"},
                                                     std::tuple{"--system", &options.system, "SYSTEM_INI"}}) {
            if (file->empty()) continue;
            struct stat st {};
            if (::stat(file->c_str(), &st) != 0 && errno == ENOENT) {
                Say(std::string(option) + " names " + *file + ", which does not exist");
                return false;
            }
            ::setenv(variable, file->c_str(), 1);
        }
        platform::PrfStartupOptions how;
        how.readOnly = needs != Needs::writeUser;
        how.system = needs == Needs::readBoth;
        how.starter = false;
        how.advice = "name the real profiles with USER_INI and SYSTEM_INI, or with --user and --system";
        std::string error;
        if (!platform::PrfStartup(error, how)) {
            Say(error);
            return false;
        }
        started_ = true;
        return true;
    }

    // Saves every changed profile; false (after saying why) when one failed.
    bool Finish() {
        if (!started_) return true;
        const bool saved = platform::PrfSaveAll() != FALSE;
        if (!saved) Say(LayerError());
        platform::PrfShutdown();
        started_ = false;
        return saved;
    }

private:
    bool started_ = false;
};

// A handle onto a profile file named by a host path, closed (and saved) at
// the end of its scope unless closed before.
class OpenFile {
public:
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { Close(); }

    bool Open(const std::string& path, platform::HostOpen how) {
        hini_ = platform::PrfOpenHostProfile(path, how);
        if (hini_ == 0) Say(LayerError());
        return hini_ != 0;
    }
    // False (after saying why) when the pending changes could not be saved.
    bool Close() {
        if (hini_ == 0) return true;
        const bool saved = PrfCloseProfile(hini_) != FALSE;
        hini_ = 0;
        if (!saved) Say(LayerError());
        return saved;
    }
    HINI Handle() const { return hini_; }

private:
    HINI hini_ = 0;
};

// Reads an opened profile where the layer holds it, every entry in its
// order, rather than a copy of it (a profile's records and bytes are most
// of what a command holds); false after saying why.
bool ReadContent(HINI hini, const std::function<void(const Profile&)>& read) {
    if (platform::PrfReadContent(hini, read)) return true;
    Say(LayerError());
    return false;
}

std::string Counts(const Profile& p) {
    return std::to_string(p.AppCount()) + " applications, " + std::to_string(p.TotalKeys()) + " keys";
}

// ---------------------------------------------------------------- groups

struct GroupView {
    HPROGRAM handle = 0;
    std::string title;  // code page 850, cut at 60 characters as dialog 100 shows it
    std::vector<platform::profile::ProgramEntry> programs;
    std::size_t damaged = 0;  // programs left out: their stored definitions cannot be read
};

std::vector<GroupView> ReadGroups(const Profile& profile) {
    std::vector<GroupView> groups;
    for (const auto& g : platform::profile::Groups(profile)) {
        GroupView view;
        view.handle = g.handle;
        view.title = g.title.substr(0, platform::profile::kMaxGroupTitle);
        platform::profile::Programs(profile, g.handle, view.programs, &view.damaged);
        groups.push_back(std::move(view));
    }
    return groups;
}

nlohmann::json ProgramJson(const Profile& profile, const platform::profile::ProgramEntry& entry) {
    nlohmann::json j = {{"title", FromCp850(entry.title)}, {"handle", entry.handle}};
    const std::string_view block = platform::profile::Definition(profile, entry.handle);
    platform::profile::ProgramInfo info;
    if (platform::profile::ReadProgramDetails(block.data(), block.size(), &info) != 0) {
        j["type"] = info.type;
        j["executable"] = FromCp850(info.executable);
        j["parameters"] = FromCp850(info.parameters);
        j["directory"] = FromCp850(info.startupDir);
        j["environment"] = FromCp850(info.environment);
    }
    return j;
}

// "N program(s) of the group "G" of SOURCE is (are) damaged", as dialog 101
// tells it of the group it opens.
std::string Damaged(const GroupView& g, const std::string& sourceName) {
    return std::to_string(g.damaged) + (g.damaged == 1 ? " program" : " programs") + " of the group \"" +
           Shown(g.title) + "\" of " + sourceName + (g.damaged == 1 ? " is" : " are") + " damaged";
}

std::string GroupsText(const std::vector<GroupView>& groups, const Profile& profile, bool json) {
    std::string out;
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const GroupView& g : groups) {
            nlohmann::json programs = nlohmann::json::array();
            for (const auto& p : g.programs) programs.push_back(ProgramJson(profile, p));
            list.push_back({{"title", FromCp850(g.title)},
                            {"handle", g.handle},
                            {"programs", programs},
                            {"damaged", g.damaged}});
        }
        out = list.dump(2) + "\n";
    } else {
        for (const GroupView& g : groups) {
            out += Shown(g.title) + "\n";
            for (const auto& p : g.programs) out += "  " + Shown(p.title) + "\n";
        }
    }
    return out;
}

int Groups(const Options& options, const std::string& file, bool json) {
    Session session;
    OpenFile source;
    if (file.empty() ? !session.Start(options, Needs::readUser) : !source.Open(file, platform::HostOpen::readOnly))
        return kFailed;
    std::string out;
    std::vector<GroupView> groups;
    if (!ReadContent(file.empty() ? HINI_USERPROFILE : source.Handle(), [&](const Profile& profile) {
            groups = ReadGroups(profile);
            out = GroupsText(groups, profile, json);
        }))
        return kFailed;
    source.Close();
    if (!Emit(out)) return kFailed;
    // What the listing leaves out is told after it, a line for each group;
    // the listing itself worked.
    for (const GroupView& g : groups) {
        if (g.damaged > 0) Note(Damaged(g, file.empty() ? "the user profile" : file) + ": not listed, and cannot be copied");
    }
    return session.Finish() ? kDone : kFailed;
}

// ---------------------------------------------------------------- extract and reload

// One group to transfer and the programs chosen of it.
struct Choice {
    const GroupView* group = nullptr;
    std::vector<TransferProgram> programs;
    bool all = false;  // every program of the group was asked for (none by name)
};

// Picks the groups and programs named (all groups when none is; all programs
// of each when none is).  False, after naming what is missing, when a group
// or a program is not in the source.
bool Choose(const std::vector<GroupView>& groups, const std::vector<std::string>& groupNames,
            const std::vector<std::string>& programNames, const std::string& sourceName,
            std::vector<Choice>& out) {
    std::vector<std::string> wanted;
    for (const std::string& name : programNames) {
        std::string cp;
        if (!ToCp850(name, "The program", cp)) return false;
        wanted.push_back(cp);
    }
    std::vector<const GroupView*> picked;
    if (groupNames.empty()) {
        for (const GroupView& g : groups) picked.push_back(&g);
    }
    for (const std::string& name : groupNames) {
        std::string cp;
        if (!ToCp850(name, "The group", cp)) return false;
        // The first group of that title in the stored order, as dialog 100 takes it.
        const GroupView* found = nullptr;
        for (const GroupView& g : groups) {
            if (g.title == cp) {
                found = &g;
                break;
            }
        }
        if (!found) {
            Say(sourceName + " has no group \"" + name + "\"");
            return false;
        }
        // A group named twice is copied once, as a program named twice is.
        if (std::find(picked.begin(), picked.end(), found) == picked.end()) picked.push_back(found);
    }
    std::set<std::string> seen;
    for (const GroupView* g : picked) {
        Choice choice;
        choice.group = g;
        choice.all = wanted.empty();
        for (const auto& p : g->programs) {
            bool take = wanted.empty();
            for (const std::string& w : wanted) take = take || p.title == w;
            if (!take) continue;
            choice.programs.push_back({p.handle, p.title.c_str()});
            seen.insert(p.title);
        }
        out.push_back(std::move(choice));
    }
    std::size_t damaged = 0;
    for (const GroupView* g : picked) damaged += g->damaged;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (seen.count(wanted[i]) == 0) {
            // A damaged program's title cannot be read: it may be the one named.
            const std::string unread =
                damaged == 0 ? std::string()
                             : std::string(picked.size() == 1 ? " (it holds " : " (they hold ") +
                                   std::to_string(damaged) +
                                   (damaged == 1 ? " damaged program, whose title cannot be read)"
                                                 : " damaged programs, whose titles cannot be read)");
            Say((picked.size() == 1 ? "the group \"" + Shown(picked[0]->title) + "\" of " + sourceName
                                    : sourceName + ": no group named") +
                " has no program \"" + programNames[i] + "\"" + unread);
            return false;
        }
    }
    return true;
}

// Runs the transfer's writing procedure for each choice, from source into
// target.  The summary names the groups written whole, and the damaged
// programs that the copy of a whole group had to leave out (the notes, a
// line each); the caller prints them once their saves are done.
bool TransferChoices(HINI source, HINI target, const std::vector<Choice>& choices, const char* targetName,
                     const std::string& verb, const std::string& where, const std::string& sourceName,
                     std::string& summary, std::vector<std::string>& notes) {
    app.hiniSource = source;
    app.hiniTarget = target;
    bool all = true;
    for (const Choice& c : choices) {
        char message[kTransferMessageSize];
        const bool whole = TransferGroup(c.group->title.c_str(), c.programs.data(),
                                         static_cast<ULONG>(c.programs.size()), targetName, message, sizeof message);
        if (!whole) {
            // The message box's text on one line: its lines joined by a
            // blank after a full stop or a colon, else by a semicolon.
            std::string text = FromCp850(message);
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
                const bool ended = at > 0 && (text[at - 1] == '.' || text[at - 1] == ':');
                text.replace(at, 1, ended ? " " : "; ");
            }
            Say(text);
            all = false;
            continue;
        }
        const bool left = c.all && c.group->damaged > 0;
        summary += verb + " group \"" + Shown(c.group->title) + "\" with " + std::to_string(c.programs.size()) +
                   (c.programs.size() == 1 ? " program " : " programs ") + where +
                   (left ? " (" + std::to_string(c.group->damaged) + " damaged left out)" : "") + "\n";
        if (left) notes.push_back(Damaged(*c.group, sourceName) + ": not copied");
    }
    app.hiniSource = app.hiniTarget = 0;
    return all;
}

// The summary of a transfer on standard output, then its notes on standard
// error; false when the summary could not be written.
bool Report(const std::string& summary, const std::vector<std::string>& notes) {
    if (!Emit(summary)) return false;
    for (const std::string& note : notes) Note(note);
    return true;
}

int Extract(const Options& options, const std::string& group, const std::vector<std::string>& programs,
            const std::string& to) {
    Session session;
    std::vector<GroupView> groups;
    if (!session.Start(options, Needs::readUser) ||
        !ReadContent(HINI_USERPROFILE, [&](const Profile& user) { groups = ReadGroups(user); }))
        return kFailed;
    std::vector<Choice> choices;
    // Everything named is found before the target is touched.
    if (!Choose(groups, {group}, programs, "the user profile", choices)) return kFailed;
    OpenFile target;
    if (!target.Open(to, platform::HostOpen::create)) return kFailed;
    std::string targetName;
    if (!platform::Utf8ToCp850(to, targetName)) targetName = to;
    std::string summary;
    std::vector<std::string> notes;
    const bool ok = TransferChoices(HINI_USERPROFILE, target.Handle(), choices, targetName.c_str(), "extracted",
                                    "to " + to, "the user profile", summary, notes);
    // The groups written whole are told once they are on disk.
    const bool closed = target.Close();
    const bool saved = session.Finish() && closed;
    return saved && Report(summary, notes) && ok ? kDone : kFailed;
}

int Reload(const Options& options, const std::string& from, const std::vector<std::string>& groupNames,
           const std::vector<std::string>& programs) {
    Session session;
    if (!session.Start(options, Needs::writeUser)) return kFailed;
    // The source is only read: without its lock, as every file a command only reads.
    OpenFile source;
    std::vector<GroupView> groups;
    if (!source.Open(from, platform::HostOpen::readOnly) ||
        !ReadContent(source.Handle(), [&](const Profile& profile) { groups = ReadGroups(profile); }))
        return kFailed;
    std::vector<Choice> choices;
    if (!Choose(groups, groupNames, programs, from, choices)) return kFailed;
    if (choices.empty()) {
        Say(from + " holds no groups");
        return kFailed;
    }
    std::string summary;
    std::vector<std::string> notes;
    const bool ok = TransferChoices(source.Handle(), HINI_USERPROFILE, choices, "the user profile", "reloaded",
                                    "into the user profile", from, summary, notes);
    const bool closed = source.Close();
    const bool saved = session.Finish() && closed;
    return saved && Report(summary, notes) && ok ? kDone : kFailed;
}

// ---------------------------------------------------------------- backup

// The directory as the backup dialog shows it, "C:\\DIR\\SUB\\" in code page
// 850, and as the host names it, "/DIR/SUB/".
bool PlatformDirectory(const std::string& dir, std::string& text, std::string& host) {
    if (dir.empty()) {
        Say("No directory was named");
        return false;
    }
    char resolved[PATH_MAX];
    struct stat st {};
    if (::realpath(dir.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0) {
        Say("cannot use " + dir + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        Say(dir + " is not a directory");
        return false;
    }
    std::string cp;
    host = resolved;
    if (host.find('\\') != std::string::npos || !platform::Utf8ToCp850(host, cp)) {
        Say(dir + " has a name that drive C: cannot show (a backslash, or a character code page 850 lacks)");
        return false;
    }
    text = "C:";
    for (const char c : cp) text += c == '/' ? '\\' : c;
    if (text.back() != '\\') text += '\\';
    if (host.back() != '/') host += '/';
    return true;
}

int Backup(const Options& options, const std::string& dir) {
    std::string targetDir, hostDir;
    if (!PlatformDirectory(dir, targetDir, hostDir)) return kFailed;
    if (targetDir.size() > kMaxBackupDirLength) {
        Say("the directory " + hostDir + " has too long a name for the backup files: as drive C: names it, " +
            FromCp850(targetDir) + " has " + std::to_string(targetDir.size()) + " characters; at most " +
            std::to_string(kMaxBackupDirLength) + " fit, as in the backup dialog");
        return kFailed;
    }
    Session session;
    std::string user, system;  // their counts, as they were before the backup
    if (!session.Start(options, Needs::readBoth) ||
        !ReadContent(HINI_USERPROFILE, [&](const Profile& p) { user = Counts(p); }) ||
        !ReadContent(HINI_SYSTEMPROFILE, [&](const Profile& p) { system = Counts(p); }))
        return kFailed;
    BackUpBothProfiles(targetDir.c_str());
    const std::string shownDir = FromCp850(targetDir);
    // A message of the backup, its files as this host names them.
    const auto sayHost = [&](const char* text) {
        std::string message = FromCp850(text);
        for (std::size_t at = message.find(shownDir); at != std::string::npos; at = message.find(shownDir, at))
            message.replace(at, shownDir.size(), hostDir);
        Say(message);
    };
    if (LastBackupOutcome().refusal[0] != '\0') {
        sayHost(LastBackupOutcome().refusal);  // nothing was written
        return kFailed;
    }
    bool whole[2] = {true, true};
    for (int i = 0; i < 2; ++i) {
        char text[400];
        if (DescribeBackupFailure(LastBackupOutcome().targets[i], text, sizeof text)) {
            sayHost(text);
            whole[i] = false;
        }
    }
    const bool ok = whole[0] && whole[1];
    // A target written whole is told also when the other failed, since it changed.
    std::string summary;
    if (whole[0]) summary = "the user profile (" + user + ") to OS2SV.INI";
    if (whole[0] && whole[1]) summary += " and ";
    if (whole[1]) summary += "the system profile (" + system + ") to OS2SYSSV.INI";
    if (!summary.empty()) summary = "backed up " + summary + " in " + hostDir + "\n";
    const bool said = Emit(summary);
    return session.Finish() && said && ok ? kDone : kFailed;
}

// ---------------------------------------------------------------- check

int Check(const std::vector<std::string>& files, bool json) {
    bool all = true;
    nlohmann::json list = nlohmann::json::array();
    std::string out;
    for (const std::string& file : files) {
        // Each file is opened, counted where the layer holds it and closed
        // before the next: one profile at a time is in memory.
        const HINI hini = platform::PrfOpenHostProfile(file, platform::HostOpen::readOnly);
        std::size_t apps = 0, keys = 0;
        std::string counts;
        const bool valid = hini != 0 && platform::PrfReadContent(hini, [&](const Profile& profile) {
            apps = profile.AppCount();
            keys = profile.TotalKeys();
            counts = Counts(profile);
        });
        // The layer's message names the file: "F is not a profile: a key chain loops".
        const std::string message = valid ? std::string() : LayerError();
        if (hini != 0) PrfCloseProfile(hini);
        if (valid) {
            out += file + ": a valid profile (" + counts + ")\n";
            list.push_back({{"file", file}, {"valid", true}, {"applications", apps}, {"keys", keys}});
            continue;
        }
        all = false;
        out += message + "\n";
        constexpr std::string_view kNot = " is not a profile: ";
        const std::size_t at = message.find(kNot);
        const std::string reason = at == std::string::npos ? message : message.substr(at + kNot.size());
        list.push_back({{"file", file}, {"valid", false}, {"reason", reason}, {"message", message}});
    }
    if (!Emit(json ? list.dump(2) + "\n" : out)) return kFailed;
    return all ? kDone : kFailed;
}

// ---------------------------------------------------------------- the text form

int Dump(const std::string& file) {
    OpenFile source;
    if (!source.Open(file, platform::HostOpen::readOnly)) return kFailed;
    // Written as it is laid out, a piece at a time: the text is never whole in memory.
    Output out;
    bool written = false;
    if (!ReadContent(source.Handle(), [&](const Profile& profile) {
            written = text::DumpTo(profile, [&](std::string_view piece) { return out.Write(piece); });
        }))
        return kFailed;
    return written && out.Finish() ? kDone : kFailed;
}

// Reads the file at path (- is standard input) to its end, handing take each
// piece as it comes; false after saying why it could not.
bool ReadText(const std::string& path, const std::function<void(const char* data, std::size_t n)>& take) {
    errno = 0;
    char buffer[65536];
    if (path == "-") {
        // main holds Ctrl+C and SIGTERM over a command (they end it once its
        // saves are done), so a read that waits for a terminal looks out for
        // them between waits instead of blocking on.
        for (;;) {
            if (platform::TerminationSignal() != 0) {
                Say("standard input was not read to its end; nothing was written");
                return false;
            }
            pollfd in{0, POLLIN, 0};
            const int ready = ::poll(&in, 1, 100);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n == 0) return true;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            take(buffer, static_cast<std::size_t>(n));
        }
        Say(std::string("cannot read standard input: ") + std::strerror(errno));
        return false;
    }
    if (path.empty()) {
        Say("No text file was named");
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        Say(path + " is a directory");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Say("cannot read " + path + ": " + std::strerror(errno ? errno : ENOENT));
        return false;
    }
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) take(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        Say("cannot read " + path);
        return false;
    }
    return true;
}

// Reads the text form at path (- is standard input) into profile as it
// arrives, a line at a time: the text is never held whole.  The text is
// read to its end even past a fault, so that a read error is told as
// before and whatever writes into a pipe can finish.  False after saying why.
bool ReadTextForm(const std::string& path, Profile& profile) {
    text::Reader reader(profile);
    text::Fault fault;
    bool faulted = false;
    const auto lines = [&](const char* data, std::size_t n) {
        if (!faulted) faulted = !reader.Text(std::string_view(data, n), fault);
    };
    if (!ReadText(path, lines)) return false;
    if (!faulted) faulted = !reader.End(fault);
    if (faulted) {
        Say((path == "-" ? std::string("standard input") : path) + ":" + std::to_string(fault.line) + ":" +
            std::to_string(fault.column) + ": " + fault.reason + "; nothing was written");
        return false;
    }
    return true;
}

int Load(const std::string& textPath, const std::string& file, bool force) {
    // - is standard input, and only for the text: a profile is not written
    // to standard output, nor to a file named - by a slip.
    if (file == "-") {
        Say("load cannot write a profile to -, which stands for standard input as TEXT only; "
            "name ./- for a file called -; see 'talvero load --help'");
        return kUsage;
    }
    Profile profile;
    if (!ReadTextForm(textPath, profile)) return kFailed;
    struct stat st {};
    const bool exists = ::lstat(file.c_str(), &st) == 0;
    if (exists && !force) {
        Say(file + " exists already; give --force to replace it");
        return kFailed;
    }
    OpenFile target;
    // An existing file is opened as it is: one that is not a profile is
    // refused and left alone.  The new content reaches the disk whole at the
    // close, or not at all.
    if (!target.Open(file, platform::HostOpen::copyTarget)) return kFailed;
    if (!platform::PrfReplaceContent(target.Handle(), std::move(profile))) {
        Say(LayerError());
        return kFailed;
    }
    return target.Close() ? kDone : kFailed;
}

// The lines of a diff, handed to standard output a piece at a time; the
// header that names both files goes first, once there is a line to show.
class DiffLines {
public:
    DiffLines(Output& out, std::string header) : out_(out), header_(std::move(header)) {}
    std::string& Pending() { return pending_; }
    // Hands the pending lines over once they fill a piece, or at the end.
    void Flush(bool last = false) {
        if (pending_.empty() || (!last && pending_.size() < text::kDumpPiece)) return;
        if (!started_) out_.Write(header_);
        started_ = true;
        out_.Write(pending_);
        pending_.clear();
    }
    bool Started() const { return started_; }

private:
    Output& out_;
    std::string header_;
    std::string pending_;
    bool started_ = false;
};

// The entries that differ between two profiles, in the text form's notation:
// "-" what only A holds, "+" what only B holds, an application line without
// a sign heads the changes inside an application both hold.  Written to
// lines; whether anything differs.  Walking both in order, each lookup tries
// the same position in the other first, so profiles in the same order are
// compared without their key indexes.
bool Difference(const Profile& a, const Profile& b, DiffLines& lines) {
    std::string& out = lines.Pending();
    const auto keyLine = [](std::string& text, char sign, std::string_view key, std::string_view value) {
        text += sign;
        text += ' ';
        text::AppendKey(text, key, value);
        text += '\n';
    };
    const auto appLine = [](std::string& text, char sign, std::string_view name) {
        text += sign;
        text::AppendApplicationLine(text, name);
        text += '\n';
    };
    const auto keys = [&](const Profile& p, std::size_t app, char sign) {
        for (std::size_t k = 0; k < p.KeyCount(app); ++k) {
            keyLine(out, sign, p.KeyName(app, k), p.Value(app, k));
            lines.Flush();
        }
    };
    bool sameOrder = a.AppCount() == b.AppCount();
    std::string changes;
    for (std::size_t i = 0; i < a.AppCount(); ++i) {
        const std::string_view name = a.AppName(i);
        const std::int64_t j = b.FindAppNear(name, i);
        if (j < 0) {
            appLine(out, '-', name);
            keys(a, i, '-');
            sameOrder = false;
            continue;
        }
        if (sameOrder && b.AppName(i) != name) sameOrder = false;
        const auto bj = static_cast<std::size_t>(j);
        changes.clear();
        bool keyOrder = a.KeyCount(i) == b.KeyCount(bj);
        for (std::size_t k = 0; k < a.KeyCount(i); ++k) {
            const std::string_view key = a.KeyName(i, k);
            const std::int64_t l = b.FindKeyNear(bj, key, k);
            if (l < 0) {
                keyLine(changes, '-', key, a.Value(i, k));
                keyOrder = false;
                continue;
            }
            if (keyOrder && b.KeyName(bj, k) != key) keyOrder = false;
            const std::string_view bv = b.Value(bj, static_cast<std::size_t>(l));
            if (bv != a.Value(i, k)) {
                keyLine(changes, '-', key, a.Value(i, k));
                keyLine(changes, '+', key, bv);
            }
        }
        for (std::size_t l = 0; l < b.KeyCount(bj); ++l) {
            if (a.FindKeyNear(i, b.KeyName(bj, l), l) < 0) keyLine(changes, '+', b.KeyName(bj, l), b.Value(bj, l));
        }
        if (changes.empty() && !keyOrder) changes = "# the keys are the same, in another order\n";
        if (!changes.empty()) {
            appLine(out, ' ', name);
            out += changes;
            lines.Flush();
        }
    }
    for (std::size_t j = 0; j < b.AppCount(); ++j) {
        if (a.FindAppNear(b.AppName(j), j) >= 0) continue;
        appLine(out, '+', b.AppName(j));
        keys(b, j, '+');
    }
    if (!lines.Started() && out.empty() && !sameOrder) out = "# the applications are the same, in another order\n";
    lines.Flush(true);
    return lines.Started();
}

int Diff(const std::string& first, const std::string& second) {
    // A is kept as a copy, which shares the bytes of the layer's, and the
    // layer's is let go: both profiles are in memory once, not twice.
    Profile a;
    {
        OpenFile file;
        if (!file.Open(first, platform::HostOpen::readOnly) ||
            !ReadContent(file.Handle(), [&](const Profile& content) { a = content; }))
            return kFailed;
    }
    OpenFile file;
    if (!file.Open(second, platform::HostOpen::readOnly)) return kFailed;
    Output out;
    DiffLines lines(out, "--- " + first + "\n+++ " + second + "\n");
    bool differ = false;
    if (!ReadContent(file.Handle(), [&](const Profile& b) { differ = Difference(a, b, lines); })) return kFailed;
    if (differ) out.Finish();
    return differ ? kFailed : kDone;
}

// ---------------------------------------------------------------- the parser

const char kDescription[] =
    "Talvero manages the binary profiles (.INI files) of an OS/2 desktop.\n"
    "Without arguments it starts the interactive program in the terminal; with a\n"
    "command it does one job without a screen and ends.";

const char kFooter[] =
    "Exit status: 0 done; 1 failed, the profiles differ or a file is not a profile;\n"
    "2 wrong usage.\n"
    "The user and system profiles are $USER_INI and $SYSTEM_INI, else OS2.INI and\n"
    "OS2SYS.INI in $XDG_CONFIG_HOME/talvero (~/.config/talvero).\n"
    "'talvero help COMMAND' or 'talvero COMMAND --help' describes one command;\n"
    "man talvero describes them all, and the keys of the interactive program.";

// The help of a command that works on the user and system profiles names the
// options that stand for them, which go before or after the command.
const char kGlobalOptions[] = "Global options: --user FILE, --system FILE (see 'talvero --help')\n";

// The words of a usage error for arguments that nothing takes.
std::string NotExpected(const std::vector<std::string>& extras, const std::string& see = "'talvero --help'") {
    std::string text = extras.size() == 1 ? "The following argument was not expected:"
                                          : "The following arguments were not expected:";
    for (const std::string& extra : extras) text += " " + extra;
    return text + "; see " + see;
}

// Whether the argument comes after "--", where it is a name, not an option.
bool AfterMark(int argc, char** argv, const std::string& arg) {
    bool marked = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == arg) return marked;
        marked = marked || std::string_view(argv[i]) == "--";
    }
    return false;
}

// The help that a usage error points to: that of the command given, unless
// what is wrong comes before the command (a global option's), or no command
// was given.
std::string HelpFor(const CLI::App& cli, int argc, char** argv, const std::vector<std::string>& extras) {
    const std::vector<CLI::App*> given = cli.get_subcommands();
    if (given.size() != 1) return "'talvero --help'";
    const std::string& name = given.front()->get_name();
    int command = 1;
    while (command < argc && argv[command] != name) ++command;
    if (!extras.empty()) {
        for (int i = 1; i < command; ++i) {
            if (argv[i] == extras.front()) return "'talvero --help'";
        }
    }
    return "'talvero " + name + " --help'";
}

// The name of the hidden last argument of each command (see Run), which the
// usage line leaves out as the list of arguments does.
constexpr char kRest[] = "REST";

class Formatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string name) const override {
        std::string usage = CLI::Formatter::make_usage(app, std::move(name));
        if (app->get_option_no_throw(kRest) == nullptr) return usage;
        for (const std::string_view shown : {" [...]", " []"}) {
            const std::size_t at = usage.find(shown);
            if (at != std::string::npos) return usage.erase(at, shown.size());
        }
        return usage;
    }
};

}  // namespace

int Run(int argc, char** argv) {
    CLI::App cli(kDescription, "talvero");
    cli.formatter(std::make_shared<Formatter>());
    cli.footer(kFooter);
    cli.set_version_flag("--version", std::string("talvero ") + TALVERO_VERSION, "Show the version and end");
    cli.set_help_flag("-h,--help", "Show this help and end");
    cli.require_subcommand(1, 1);
    cli.fallthrough();
    cli.get_formatter()->label("SUBCOMMAND", "COMMAND");
    cli.get_formatter()->label("SUBCOMMANDS", "COMMANDS");
    cli.get_formatter()->label("Subcommands", "Commands");
    cli.get_formatter()->label("Positionals", "Arguments");
    cli.get_formatter()->label("REQUIRED", "");
    cli.get_formatter()->label("TEXT", "");

    Options options;
    cli.add_option("--user", options.user, "Use FILE as the user profile for this run")->option_text("FILE");
    cli.add_option("--system", options.system, "Use FILE as the system profile for this run")->option_text("FILE");

    std::string file;
    bool json = false;
    CLI::App* groups = cli.add_subcommand("groups", "List the groups of a profile and their programs");
    groups->add_option("FILE", file, "The profile (default: the user profile)");
    groups->add_flag("--json", json, "Write JSON for scripts");

    std::string group, to;
    std::vector<std::string> groupNames, programs;
    CLI::App* extract = cli.add_subcommand("extract", "Copy a group of the user profile into FILE");
    extract->add_option("GROUP", group, "The group's title")->required();
    extract->add_option("--program", programs, "Copy only this program (repeatable); default: all")
        ->option_text("TITLE")
        ->allow_extra_args(false);
    extract->add_option("--to", to, "The profile to write into (created when absent)")
        ->option_text("FILE")
        ->required();

    CLI::App* reload =
        cli.add_subcommand("reload", "Copy groups of FILE into the user profile");
    reload->add_option("FILE", file, "The profile file to read")->required();
    reload->add_option("GROUP", groupNames, "A group's title (repeatable); default: every group");
    reload->add_option("--program", programs, "Copy only this program (repeatable); default: all")
        ->option_text("TITLE")
        ->allow_extra_args(false);

    std::string dir;
    CLI::App* backup = cli.add_subcommand("backup", "Back up the user and system profiles into DIR");
    backup->add_option("DIR", dir, "The directory for OS2SV.INI and OS2SYSSV.INI")->required();

    std::vector<std::string> files;
    CLI::App* check = cli.add_subcommand("check", "Say whether each FILE is a valid profile");
    check->add_option("FILE", files, "The files to check")->required();
    check->add_flag("--json", json, "Write JSON for scripts");

    CLI::App* dump = cli.add_subcommand("dump", "Write a profile's text form to standard output");
    dump->add_option("FILE", file, "The profile")->required();

    std::string textPath;
    bool force = false;
    CLI::App* load = cli.add_subcommand("load", "Make a profile FILE from a text form");
    load->add_option("TEXT", textPath, "The text form; - reads standard input")->required();
    load->add_option("FILE", file, "The profile file to make")->required();
    load->add_flag("--force", force, "Replace FILE when it exists (it must be a profile)");

    std::string first, second;
    CLI::App* diff = cli.add_subcommand("diff", "Show what differs between two profiles");
    diff->add_option("A", first, "The first profile")->required();
    diff->add_option("B", second, "The second profile")->required();

    std::string helpTopic;
    CLI::App* help = cli.add_subcommand("help", "Describe one command");
    help->add_option("COMMAND", helpTopic, "The command to describe");

    // The arguments after "--" are names, also those that read like options
    // ("check A -- --B", "reload FILE G -- --x").  CLI11 hands them back to
    // the top level, which takes them for its own options or as strays, once
    // each of a command's arguments has a value; a last, hidden argument of
    // each command, which its other arguments leave empty, keeps them with
    // the command.  What lands there is an argument not expected (a list of
    // names, as check's and reload's, takes them all before).
    std::map<const CLI::App*, std::vector<std::string>> rest;
    for (CLI::App* sub : cli.get_subcommands({})) {
        sub->group("Commands");
        sub->fallthrough();
        sub->set_help_flag("-h,--help", "Show this help and end");
        CLI::Option* strays = sub->add_option(kRest, rest[sub])->group("");
        // CLI11 takes one list of any length a command.
        if (sub == check || sub == reload) strays->expected(1);
    }
    for (CLI::App* sub : {groups, extract, reload, backup}) sub->footer(std::string(kGlobalOptions) + kFooter);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return Emit(cli.help()) ? kDone : kFailed;
    } catch (const CLI::CallForAllHelp&) {
        return Emit(cli.help("", CLI::AppFormatMode::All)) ? kDone : kFailed;
    } catch (const CLI::CallForVersion& e) {
        // --version stands alone: anything given with it is a stray argument.
        std::vector<std::string> extras;
        bool version = false;
        for (int i = 1; i < argc; ++i) {
            if (!version && std::string_view(argv[i]) == "--version")
                version = true;
            else
                extras.emplace_back(argv[i]);
        }
        if (!extras.empty()) {
            Say(NotExpected(extras));
            return kUsage;
        }
        return Emit(std::string(e.what()) + '\n') ? kDone : kFailed;
    } catch (const CLI::ParseError& e) {
        const std::vector<std::string> extras = cli.remaining();
        std::string see = HelpFor(cli, argc, argv, extras);
        if (cli.get_subcommands().empty() && extras.empty() && (cli.count("--user") > 0 || cli.count("--system") > 0)) {
            // The options stand for the variables for one command; the
            // interactive program starts without arguments.
            Say("--user and --system go with a command; to start the interactive program on other profiles, set "
                "USER_INI and SYSTEM_INI; see 'talvero --help'");
            return kUsage;
        }
        if (cli.get_subcommands().empty() && !extras.empty() && extras.front() == "--") {
            // "--" ends a command's options; before the command it is no option either.
            Say("'--' goes after a command, before the names it takes; see 'talvero --help'");
        } else if (cli.get_subcommands().empty() && !extras.empty() && extras.front().rfind('-', 0) != 0) {
            Say("unknown command '" + extras.front() + "'; see 'talvero --help'");
        } else if (!extras.empty() && extras.front().rfind('-', 0) == 0 && !AfterMark(argc, argv, extras.front())) {
            Say("unknown option '" + extras.front() + "'; see " + see);
        } else {
            std::string what = e.what();
            if (!what.empty() && what.back() == '\n') what.pop_back();
            // CLI11 names a missing value by its type ("--to: 1 required TEXT
            // missing"); the help names it FILE or TITLE.
            // A one-value option given twice reads "--to: At Most 1 required
            // but received 2"; it is told as the option given twice.
            constexpr std::string_view kMissing = ": 1 required TEXT missing";
            constexpr std::string_view kTwice = ": At Most 1 required but received ";
            const std::size_t twice = what.find(kTwice);
            if (what.ends_with(kMissing) || twice != std::string::npos) {
                const std::string name = what.substr(0, twice != std::string::npos ? twice : what.size() - kMissing.size());
                std::string takes = "a value";
                std::vector<CLI::App*> apps = cli.get_subcommands({});
                apps.push_back(&cli);
                for (CLI::App* a : apps) {
                    const CLI::Option* option = a->get_option_no_throw(name);
                    if (option && !option->get_option_text().empty()) takes = "a " + option->get_option_text();
                    // A global option's help is the program's.
                    if (option && a == &cli) see = "'talvero --help'";
                }
                what = twice == std::string::npos
                           ? name + " needs " + takes
                           : name + " is given " + what.substr(twice + kTwice.size()) + " times; it takes " + takes +
                                 ", once";
            }
            Say(what + "; see " + see);
        }
        return kUsage;
    }

    for (const auto& [sub, more] : rest) {
        if (sub->count(kRest) == 0) continue;
        Say(NotExpected(more, "'talvero " + sub->get_name() + " --help'"));
        return kUsage;
    }

    if (help->parsed()) {
        if (helpTopic.empty()) return Emit(cli.help()) ? kDone : kFailed;
        for (CLI::App* sub : cli.get_subcommands({})) {
            if (sub->get_name() == helpTopic) return Emit(sub->help("talvero")) ? kDone : kFailed;
        }
        Say("unknown command '" + helpTopic + "'; see 'talvero --help'");
        return kUsage;
    }
    if (groups->parsed()) {
        // An empty name ("$FILE" of a script, unset) names no file: it is
        // not the user profile, which only the absence of FILE stands for.
        if (groups->count("FILE") > 0 && file.empty()) {
            Say("No profile file was named");
            return kFailed;
        }
        return Groups(options, file, json);
    }
    if (extract->parsed()) return Extract(options, group, programs, to);
    if (reload->parsed()) return Reload(options, file, groupNames, programs);
    if (backup->parsed()) return Backup(options, dir);
    if (check->parsed()) return Check(files, json);
    if (dump->parsed()) return Dump(file);
    if (load->parsed()) return Load(textPath, file, force);
    if (diff->parsed()) return Diff(first, second);
    return kUsage;
}

}  // namespace talvero::cli
