// The start-up of the profile layer: the user and system profiles found
// (the variables, else the default location), loaded or made with the
// starter desktop; and the shutdown, which saves what is pending.
#include "platform/profile/prf_internal.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/profile/starter.h"

using namespace platform::prf_internal;

namespace {

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// Creates the directory and its parents (0700: they hold the user's settings).
bool MakeDirectories(const std::string& dir, platform::Failure& failure) {
    std::string path;
    std::size_t at = 0;
    while (at <= dir.size()) {
        std::size_t slash = dir.find('/', at);
        if (slash == std::string::npos) slash = dir.size();
        path = dir.substr(0, slash);
        at = slash + 1;
        if (path.empty()) continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            failure = FailureOf(platform::FailureKind::cannotMakeDirectory, dir);
            failure.error = errno;
            return false;
        }
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        failure = FailureOf(platform::FailureKind::cannotMakeDirectory, dir, "not a directory");
        return false;
    }
    return true;
}

// A file that a variable names but that is not there.
platform::Failure Missing(const char* variable, const std::string& hostPath) {
    return FailureOf(platform::FailureKind::namedFileAbsent, hostPath, variable);
}

// False, with the message, when the variable names a file that does not exist
// (or a directory on its way is missing).
bool NamedFileExists(const char* variable, const std::string& hostPath, platform::Failure& error) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0 && errno == ENOENT) {
        error = Missing(variable, hostPath);
        return false;
    }
    return true;
}

// Loads the user or the system profile (`which`) from a host path.  At the
// default location (variable null) an absent file is created with the starter
// content, unless the options say not to; a file that a variable names must
// exist: a desktop made up in place of a mistyped name would be backed up or
// extracted as the machine's.  The message is for the host's terminal (UTF-8).
LoadedProfile* LoadStartupProfile(Layer& layer, const std::string& hostPath, const char* variable, const char* which,
                                  Profile (*starter)(), const platform::PrfStartupOptions& options,
                                  platform::Failure& error) {
    const bool makeStarter = variable == nullptr && options.starter && !options.readOnly;
    platform::Failure absentMessage = Missing(variable ? variable : "", hostPath);
    if (!variable) {
        absentMessage = FailureOf(platform::FailureKind::noProfileThere, hostPath, which);
        absentMessage.advice = options.advice;
    }
    if (!makeStarter) {
        // Nothing is made: an absent file, or a directory on its way, ends the start.
        struct stat st {};
        if (::stat(hostPath.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
            error = absentMessage;
            return nullptr;
        }
    } else {
        const std::string dir = hostPath.substr(0, hostPath.rfind('/'));
        if (!MakeDirectories(dir, error)) return nullptr;
    }
    std::string canonical;
    platform::profile::StorageFault reason;
    if (!platform::profile::CanonicalPath(hostPath, canonical, reason)) {
        error = FailureOf(platform::FailureKind::cannotOpen, hostPath, reason);
        return nullptr;
    }
    if (LoadedProfile* same = FindLoaded(layer, canonical, options.readOnly)) return same;

    auto p = std::make_unique<LoadedProfile>();
    p->hostPath = canonical;
    p->shownPath = ShownHostPath(hostPath);
    p->pinned = true;
    p->readOnly = options.readOnly;
    p->unread = options.toReplace && !options.readOnly;
    // A file that went between the look for it and now is not made either.
    bool absent = false;
    if (!LoadOrCreate(canonical, hostPath, starter, *p, error, makeStarter ? nullptr : &absent)) return nullptr;
    if (absent) {
        error = absentMessage;
        return nullptr;
    }
    layer.profiles.push_back(std::move(p));
    return layer.profiles.back().get();
}

void ShutdownLocked(Layer& layer) {
    for (const auto& p : layer.profiles) Save(*p);
    layer.profiles.clear();
    layer.handles.clear();
    for (const HINI h : {layer.lastHandles[0], layer.lastHandles[1]}) ForgetHandle(layer, h);
    layer.user = layer.system = nullptr;
}

}  // namespace

namespace platform {

bool PrfStartupCreated(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = hini == HINI_USERPROFILE ? layer.user : hini == HINI_SYSTEMPROFILE ? layer.system : nullptr;
    return p && p->created;
}

bool PrfStartup(Failure& error, const PrfStartupOptions& options) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    ShutdownLocked(layer);

    std::string base;
    const char* userEnv = std::getenv("USER_INI");
    const char* systemEnv = std::getenv("SYSTEM_INI");
    const bool userDefault = !userEnv || !*userEnv;
    const bool systemDefault = !systemEnv || !*systemEnv;
    if (userDefault || (options.system && systemDefault)) {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        if (xdg && *xdg == '/') {
            base = xdg;
        } else {
            const std::string home = HomeDirectory();
            if (home.empty()) {
                error = FailureOf(FailureKind::noHome);
                return false;
            }
            base = home + "/.config";
        }
        base += "/talvero";
    }
    const std::string userPath = userDefault ? base + "/OS2.INI" : userEnv;
    const std::string systemPath = systemDefault ? base + "/OS2SYS.INI" : systemEnv;

    // Both named files are looked for before anything is made at a default location.
    if ((!userDefault && !NamedFileExists("USER_INI", userPath, error)) ||
        (options.system && !systemDefault && !NamedFileExists("SYSTEM_INI", systemPath, error)))
        return false;
    LoadedProfile* user = LoadStartupProfile(layer, userPath, userDefault ? nullptr : "USER_INI", "user",
                                             platform::profile::StarterUserProfile, options, error);
    LoadedProfile* system = nullptr;
    if (user && options.system) {
        system = LoadStartupProfile(layer, systemPath, systemDefault ? nullptr : "SYSTEM_INI", "system",
                                    platform::profile::StarterSystemProfile, options, error);
    }
    if (!user || (options.system && !system)) {
        layer.profiles.clear();
        return false;
    }
    layer.user = user;
    layer.system = system;
    return true;
}

void PrfShutdown() {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    ShutdownLocked(layer);
}

}  // namespace platform
