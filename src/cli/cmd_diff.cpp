// talvero diff A B [--json]: what differs between two profiles.
#include <nlohmann/json.hpp>

#include "cli/internal.h"
#include "cli/names.h"
#include "textform/diff.h"
#include "textform/text_form.h"

namespace talvero::cli {
namespace {

// A change as an element of diff --json: what changed ("removed", "added",
// "changed", "order"), of which application and key, and the values of A
// and of B in the text form's notation.
nlohmann::json ChangeJson(const text::Change& c) {
    using Kind = text::Change::Kind;
    static const char* const kWords[] = {"removed", "added", "changed", "order", "order"};
    nlohmann::json j = {{"change", kWords[static_cast<int>(c.kind)]}};
    if (c.kind == Kind::appsReordered) return j;
    j["application"] = FromCp850(c.application);
    if (c.key.empty() && (c.whole || c.kind == Kind::keysReordered)) return j;
    j["key"] = FromCp850(c.key);
    if (c.kind == Kind::removed || c.kind == Kind::changed) j["a"] = text::ValueNotation(c.before);
    if (c.kind == Kind::added || c.kind == Kind::changed) j["b"] = text::ValueNotation(c.after);
    return j;
}

}  // namespace

std::string DifferenceJson(const Profile& before, const Profile& after) {
    std::string text;
    JsonArray list([&](std::string_view piece) {
        text += piece;
        return true;
    });
    text::Differences(before, after, [&](const text::Change& c) { list.Add(ChangeJson(c)); });
    list.End();
    return text;
}

bool WriteDifference(const std::string& shownA, const std::string& shownB, const Profile& a, const Profile& b,
                     bool json, bool& differ) {
    Output out;
    const auto write = [&](std::string_view piece) { return out.Write(piece); };
    if (json) {
        JsonArray list(write);
        differ = text::Differences(a, b, [&](const text::Change& c) { list.Add(ChangeJson(c)); });
        list.End();
        return out.Finish();
    }
    // The header that names both files goes first, once there is a line to show.
    bool started = false;
    differ = text::Difference(a, b, [&](std::string_view piece) {
        if (!started) out.Write("--- " + shownA + "\n+++ " + shownB + "\n");
        started = true;
        out.Write(piece);
    });
    return out.Finish();
}

int Diff(const std::string& first, const std::string& second, bool json) {
    // A is kept as a copy, which shares the bytes of the layer's, and the
    // layer's is let go: both profiles are in memory once, not twice.
    Profile a;
    {
        OpenFile file;
        if (!file.Open(first, platform::HostOpen::readOnly) ||
            !ReadContent(file.Handle(), [&](const Profile& content) { a = content; }))
            return kTrouble;
    }
    OpenFile file;
    if (!file.Open(second, platform::HostOpen::readOnly)) return kTrouble;
    bool differ = false, written = false;
    if (!ReadContent(file.Handle(), [&](const Profile& b) {
            written = WriteDifference(ShownFile(first), ShownFile(second), a, b, json, differ);
        }))
        return kTrouble;
    // 0 the same, 1 different, 2 trouble: a difference that could not be
    // written is trouble, not a result.
    if (!written) return kTrouble;
    return differ ? kFailed : kDone;
}

}  // namespace talvero::cli
