// The profile layer as a command uses it: started on the user (and system)
// profile, and profile files opened by their host paths.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <tuple>

#include "cli/internal.h"
#include "cli/texts.h"

namespace talvero::cli {

// Only shuts the layer down; PrfSaveAll is called in Finish alone, so a command that must know
// whether its changes were saved calls Finish before the Session goes out of scope.
Session::~Session() {
    if (started_) platform::PrfShutdown();
}

bool Session::Start(const Options& options, Needs needs) {
    // The options stand for the variables; the start-up checks them alike.
    for (const auto& [option, file, variable] : {std::tuple{"--user", &options.user, "USER_INI"},
                                                 std::tuple{"--system", &options.system, "SYSTEM_INI"}}) {
        // An option not given leaves its variable as the environment has it.
        if (file->empty()) continue;
        struct stat st {};
        // Only a file that does not exist is refused here, under the option's name. Any other stat
        // error goes on to PrfStartup with the variable set.
        if (::stat(file->c_str(), &st) != 0 && errno == ENOENT) {
            platform::Failure failure;
            failure.kind = platform::FailureKind::namedFileAbsent;
            failure.file = *file;
            failure.detail = option;
            SayFailure(failure);
            return false;
        }
        ::setenv(variable, file->c_str(), 1);
    }
    platform::PrfStartupOptions how;
    // The needs map onto the flags like this: readUser is read-only without the system profile,
    // writeUser is writable without it, and replaceBoth is writable with it and sets toReplace. A
    // new value of Needs comes out read-only with the system profile unless these tests name it.
    how.readOnly = needs != Needs::writeUser && needs != Needs::replaceBoth;
    how.system = needs != Needs::readUser && needs != Needs::writeUser;
    how.toReplace = needs == Needs::replaceBoth;
    how.starter = false;
    how.advice = texts::RealProfilesAdvice();
    platform::Failure failure;
    if (!platform::PrfStartup(failure, how)) {
        SayFailure(failure);
        return false;
    }
    // Set only after a start that worked, so neither Finish nor the destructor shuts down a layer
    // that never came up.
    started_ = true;
    return true;
}

// Saves first, reports a failed save while the layer is still up, then shuts down in either case.
// With started_ cleared, a second call returns true and the destructor does nothing.
bool Session::Finish() {
    if (!started_) return true;
    const bool saved = platform::PrfSaveAll() != FALSE;
    if (!saved) SayLayerFailure();
    platform::PrfShutdown();
    started_ = false;
    return saved;
}

bool OpenFile::Open(const std::string& path, platform::HostOpen how) {
    if (Try(path, how)) return true;
    // When Try stopped before PrfOpenHostProfile, the layer's last failure is not about this file,
    // so it is not reported.
    if (reached_) SayFailure(LastFailure());
    return false;
}

platform::Failure OpenFile::LastFailure() const {
    platform::Failure failure = platform::PrfLastFailure();
    // Standard input, kept in a file of its own, is named as itself.
    if (dash_ && !failure.file.empty()) failure.file = texts::kStandardInput;
    return failure;
}

bool OpenFile::Try(const std::string& path, platform::HostOpen how) {
    reached_ = false;
    dash_ = IsStandardInput(path);
    if (dash_) {
        if (how != platform::HostOpen::readOnly) {
            Say(texts::ProfileNotToDash());
            return false;
        }
        // Standard input can be read only once, so Keep runs only while no kept file has a path; a
        // later Try on the same object opens that file again.
        if (input_.Path().empty() && !input_.Keep()) return false;
    }
    reached_ = true;
    hini_ = platform::PrfOpenHostProfile(dash_ ? input_.Path() : path, how);
    return hini_ != 0;
}

// True means refused, with the reason already said, so the caller stops on true, the reverse of
// the other functions here.
bool RefuseDash(const std::string& value, const std::string& command, const char* what) {
    if (!IsStandardInput(value)) return false;
    Say(texts::CannotWriteToDash(command, what));
    return true;
}

bool OpenFile::Close() {
    if (hini_ == 0) return true;
    const bool saved = PrfCloseProfile(hini_) != FALSE;
    // Cleared even when the close failed, so that a second Close cannot pass the same handle on
    // again.
    hini_ = 0;
    if (!saved) SayLayerFailure();
    return saved;
}

bool ReadContent(HINI hini, const std::function<void(const Profile&)>& read) {
    if (platform::PrfReadContent(hini, read)) return true;
    SayLayerFailure();
    return false;
}

}  // namespace talvero::cli

namespace talvero::cli {

bool IsSystemProfileFile(const std::string& path) {
    // Where the start-up finds the system profile: SYSTEM_INI (which
    // --system sets), else the default beside the user profile's.
    std::string system;
    if (const char* named = std::getenv("SYSTEM_INI"); named && *named) {
        system = named;
    } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        // A relative XDG_CONFIG_HOME is passed over for HOME, and an empty SYSTEM_INI counts as
        // unset.
        system = std::string(xdg) + "/talvero/OS2SYS.INI";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        system = std::string(home) + "/.config/talvero/OS2SYS.INI";
    } else {
        return false;
    }
    struct stat a {}, b {};
    // Device and inode are compared, not the paths, so a link or another spelling of the path
    // still matches. If either file cannot be examined the answer is false.
    return ::stat(system.c_str(), &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace talvero::cli
