// Profile calls that only tests use, in a library of their own
// (talvero_profile_testing) that the program does not link.
#include "platform/profile/prf_internal.h"


using namespace platform::prf_internal;

namespace platform {

// Lists applications and keys in stored order. The list is emptied before the handle is resolved,
// so a failed call leaves it empty.
BOOL PrfQueryEntries(HINI hini, std::vector<PrfEntry>& entries) {
    entries.clear();
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    const Profile& data = p->data;
    // An upper bound: two applications with 3 and 0 keys reserve 5 places and fill 4.
    entries.reserve(data.TotalKeys() + data.AppCount());
    for (std::size_t a = 0; a < data.AppCount(); ++a) {
        const std::string_view app = data.AppName(a);
        // Without this entry an application that has no keys would vanish from the list.
        if (data.KeyCount(a) == 0) entries.push_back(PrfEntry{std::string(app), {}, {}, false});
        for (std::size_t k = 0; k < data.KeyCount(a); ++k)
            entries.push_back(PrfEntry{std::string(app), std::string(data.KeyName(a, k)),
                                       std::string(data.Value(a, k)), true});
    }
    return TRUE;
}

// Builds the new content aside, so a bad entry at any position returns before the profile's
// content is replaced.
BOOL PrfReplaceEntries(HINI hini, const std::vector<PrfEntry>& entries) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p || !Writable(*p)) return FALSE;
    Profile content;
    for (const PrfEntry& e : entries) {
        // Checked here because Write and AddApp test only the total size, not names or value
        // lengths.
        if (!Profile::ValidName(e.app) || (e.hasKey && !Profile::ValidName(e.key))) {
            Fail(FailureOf(platform::FailureKind::badName));
            return FALSE;
        }
        if (e.value.size() > profile::kMaxValueLength) {
            Fail(ValueTooLong(e.value.size()));
            return FALSE;
        }
        // A repeated key keeps its first position and takes the last value; a repeated application
        // adds nothing.
        const Profile::WriteResult r = e.hasKey ? content.Write(e.app, e.key, e.value) : content.AddApp(e.app);
        if (r == Profile::WriteResult::tooLarge) {
            Fail(FailureOf(platform::FailureKind::profileTooLarge));
            return FALSE;
        }
    }
    // An empty list gets here too and installs a profile without applications.
    InstallContent(*p, content);
    return TRUE;
}

}  // namespace platform
