// What the commands that change a profile share: the dry run's diff, and a
// batch applied (or only shown).  The words of an edit job's failure are in
// words.cpp.
#include <sys/stat.h>

#include "cli/internal.h"
#include "cli/names.h"
#include "textform/diff.h"
#include "textform/text_form.h"

namespace talvero::cli {

bool ShowChange(const std::string& file, const Profile& before, const Profile& after, bool json) {
    bool differ = false;
    return WriteDifference(ShownFile(file), ShownFile(file) + " (changed)", before, after, json, differ);
}

std::string Quoted(std::string_view cp850) {
    // Built by appending: g++ 12 at -O3 takes "..." + string for an overlapping copy.
    std::string quoted = "\"";
    quoted += Shown(cp850);
    quoted += '"';
    return quoted;
}

bool HexBytes(const std::string& text, std::string& bytes) {
    bytes.clear();
    int half = -1;
    for (const char c : text) {
        if (c == ' ' || c == '\t') continue;
        const int v = text::HexDigit(c);
        if (v < 0) return false;
        if (half < 0) {
            half = v;
        } else {
            bytes += static_cast<char>(half << 4 | v);
            half = -1;
        }
    }
    return half < 0;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

int ApplyBatchTo(HINI hini, const std::string& name, const BatchFrom& make, bool dryRun,
                 const std::function<std::string(const jobs::Undo&)>& summary, bool json) {
    std::vector<jobs::Change> batch;
    jobs::EditFailure failure;
    Profile before;
    bool made = false;
    if (!ReadContent(hini, [&](const Profile& content) {
            made = make(content, batch, failure);
            if (dryRun) before = content;  // shares the layer's bytes
        }))
        return kFailed;
    if (!made) {
        SayEdit(failure, name);
        return kFailed;
    }
    if (dryRun) {
        Profile after = before;
        jobs::Undo undo;
        if (!jobs::ApplyToContent(after, batch, undo, failure)) {
            SayEdit(failure, name);
            return kFailed;
        }
        return ShowChange(name, before, after, json) ? kDone : kFailed;
    }
    jobs::Undo undo;
    if (!jobs::ApplyChanges(hini, batch, undo, failure)) {
        SayEdit(failure, name);
        return kFailed;
    }
    const std::string said = summary(undo);
    return said.empty() || Emit(said + "\n") ? kDone : kFailed;
}

int ApplyBatchWithJson(HINI hini, const std::string& name, const BatchFrom& make, bool dryRun, bool json,
                       const std::function<std::string(const jobs::Undo&)>& summary, std::string& said) {
    if (!json || dryRun) return ApplyBatchTo(hini, name, make, dryRun, summary, json);
    // The changes made, in the summary's place: the content before and after.
    Profile before;
    if (!ReadContent(hini, [&](const Profile& content) { before = content; })) return kFailed;
    const int status = ApplyBatchTo(hini, name, make, dryRun, summary);
    if (status != kDone) return status;
    if (!ReadContent(hini, [&](const Profile& after) { said = DifferenceJson(before, after); })) return kFailed;
    said.pop_back();  // its newline, which the summary's printing adds
    return kDone;
}

namespace {

// An absent file is made only when the change is written: opened as a copy
// target (nothing is made at the open), the batch applied to its content and
// written at the close; a change that fails or changes nothing is given up,
// so that no empty profile is left behind.
int ApplyToNewFile(const std::string& file, const BatchFrom& make,
                   const std::function<std::string(const jobs::Undo&)>& summary, bool json) {
    OpenFile target;
    if (!target.Open(file, platform::HostOpen::copyTarget)) return kFailed;
    std::vector<jobs::Change> batch;
    jobs::EditFailure failure;
    jobs::Undo undo;
    bool made = false, applied = false;
    if (!ReadContent(target.Handle(), [&](const Profile& content) { made = make(content, batch, failure); }))
        return kFailed;
    if (made && !platform::PrfEditContent(target.Handle(), [&](Profile& content) {
            applied = jobs::ApplyToContent(content, batch, undo, failure);
            return applied && !undo.empty();
        })) {
        SayLayerFailure();
        platform::PrfDiscardChanges(target.Handle());
        return kFailed;
    }
    if (!made || !applied || undo.empty()) platform::PrfDiscardChanges(target.Handle());
    if (!made || !applied) {
        SayEdit(failure, file);
        return kFailed;
    }
    std::string said;
    // With json the changes made, in the summary's place: all of the new profile.
    if (json && !ReadContent(target.Handle(), [&](const Profile& after) { said = DifferenceJson(Profile(), after); }))
        return kFailed;
    if (json) said.pop_back();  // its newline, which the summary's printing adds
    if (!target.Close()) return kFailed;
    if (!json) said = summary(undo);
    return said.empty() || Emit(said + "\n") ? kDone : kFailed;
}

}  // namespace

int ApplyBatch(const std::string& file, const BatchFrom& make, bool dryRun, bool create,
               const std::function<std::string(const jobs::Undo&)>& summary, bool json) {
    if (dryRun && create && !Exists(file)) {
        // An absent file is not made by a dry run: the change to an empty profile.
        std::vector<jobs::Change> batch;
        jobs::EditFailure failure;
        Profile before, after;
        jobs::Undo undo;
        if (!make(before, batch, failure) || !jobs::ApplyToContent(after, batch, undo, failure)) {
            SayEdit(failure, file);
            return kFailed;
        }
        return ShowChange(file, before, after, json) ? kDone : kFailed;
    }
    OpenFile target;
    if (create && !dryRun && !Exists(file)) return ApplyToNewFile(file, make, summary, json);
    if (!target.Open(file, dryRun ? platform::HostOpen::readOnly : platform::HostOpen::existing)) return kFailed;
    // The summary is told once the change is on disk.
    std::string said;
    const int status = ApplyBatchWithJson(target.Handle(), file, make, dryRun, json, [&](const jobs::Undo& undo) {
        said = summary(undo);
        return std::string();
    }, said);
    if (status != kDone || !target.Close()) return kFailed;
    return said.empty() || Emit(said + "\n") ? kDone : kFailed;
}

}  // namespace talvero::cli
