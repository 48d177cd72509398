// The writing half of a transfer (see transfer/write.h).  Lists, values and
// definitions go through the free region of the work area when they fit
// there, otherwise through a block of their own; without a work area every
// one goes through such a block.
#include "jobs/write.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/appstate.h"
#include "common/workarea.h"
#include "platform/prf.h"

namespace {

// A program definition is read into a block of its own when it does not fit
// the free region.
constexpr ULONG kDefinitionSizes[] = {0x10000, 0x100000};

// A text built in a fixed buffer; what does not fit is cut off.
template <std::size_t N>
struct BoundedText {
    char text[N] = {};
    std::size_t length = 0;

    [[gnu::format(printf, 2, 3)]] void Addf(const char* format, ...) {
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text + length, N - length, format, args);
        va_end(args);
        if (n > 0) {
            length = std::min(N - 1, length + static_cast<std::size_t>(n));
        }
    }
};

// What an Enter could not write, gathered for one message box.
struct TransferReport {
    static constexpr int kListed = 8;
    BoundedText<1024> lines;
    int items = 0;

    void Add(const char* what, const char* name, const char* why = "") {
        if (items++ < kListed) {
            lines.Addf("\n- %s \"%s\"%s", what, name, why);
        }
    }
};

// Copies every key of the group's application from the source to the target.
// The key list goes to workFree and each value behind it, or to a block of
// their own when they do not fit the free region.
void CopyGroupKeys(HINI source, HINI target, const char* title, TransferReport& report) {
    ULONG listNeed = 0;
    if (!PrfQueryProfileSize(source, title, nullptr, &listNeed)) {
        return;  // the source has no application of that name
    }
    std::vector<BYTE> listSpill;   // a key list too long for the free region
    std::vector<BYTE> valueSpill;  // a value too long for what is left of it
    BYTE* list = app.workFree;
    ULONG listCap = WorkRoom();
    if (0ULL + listNeed + 1 > listCap) {
        listSpill.assign(listNeed + 1, 0);
        list = listSpill.data();
        listCap = listNeed + 1;
    }
    ULONG k = listCap - 1;
    if (!PrfQueryProfileData(source, title, nullptr, list, &k)) {
        report.Add("the keys of application", title, ": the key list could not be read");
        return;
    }
    list[k] = 0;  // the list's closing empty name lies within k + 1 bytes

    const bool listInArea = list == app.workFree;
    BYTE* values = listInArea ? app.workFree + k + 1 : app.workFree;
    const ULONG valuesCap = listInArea ? WorkRoom() - k - 1 : WorkRoom();
    const auto copyKey = [&](const char* key) {
        ULONG need = 0;
        PrfQueryProfileSize(source, title, key, &need);
        BYTE* buffer = values;
        ULONG length = valuesCap;
        if (need > valuesCap) {
            valueSpill.resize(need);
            buffer = valueSpill.data();
            length = need;
        }
        if (!PrfQueryProfileData(source, title, key, buffer, &length)) {
            report.Add("key", key, ": its value could not be read");
            return;
        }
        if (!PrfWriteProfileData(target, title, key, buffer, length)) {
            report.Add("key", key);
        }
    };
    // A key whose name is empty cannot stand in the list (it would end it):
    // with one, the keys are copied in the order of the layer's list of every
    // name, so that it keeps its place among them.
    ULONG emptyNeed = 0;
    const bool withEmpty = PrfQueryProfileSize(source, title, "", &emptyNeed) != FALSE;
    std::vector<std::string> ordered;
    if (withEmpty && platform::PrfQueryKeyNames(source, title, ordered)) {
        for (const std::string& key : ordered) {
            copyKey(key.c_str());
        }
        return;
    }
    const char* end = reinterpret_cast<const char*>(list + k);
    for (const char* key = reinterpret_cast<const char*>(list); key < end && *key != '\0';
         key += std::strlen(key) + 1) {
        copyKey(key);
    }
    if (withEmpty) {
        copyKey("");  // asked for by its name, after the others
    }
}

// Reads a program's definition to workFree, or to `spill` when it does not fit
// there; null when it cannot be read.
const BYTE* ReadDefinition(HINI source, HPROGRAM program, std::vector<BYTE>& spill) {
    if (PrfQueryDefinition(source, program, app.workFree, WorkRoom()) > 0) {
        return app.workFree;
    }
    for (ULONG size : kDefinitionSizes) {
        spill.resize(size);
        if (PrfQueryDefinition(source, program, spill.data(), size) > 0) {
            return spill.data();
        }
    }
    return nullptr;
}

}  // namespace

bool TransferGroup(const char* title, const TransferProgram* programs, ULONG count, const char* targetName,
                   char* message, std::size_t room) {
    if (room > 0) {
        message[0] = '\0';
    }
    TransferReport report;
    const HPROGRAM group = PrfCreateGroup(app.hiniTarget, title, 0);
    if (group == 0) {
        // Nothing is written without the group: its settings and programs
        // would have nowhere to go, and a title that names one of the
        // desktop's applications would have them written over it.
        if (room > 0) {
            std::snprintf(message, room, "Group \"%s\" was not written to %s:\n%s", title, targetName,
                          platform::PrfLastError().c_str());
        }
        return false;
    }
    CopyGroupKeys(app.hiniSource, app.hiniTarget, title, report);
    std::vector<BYTE> spill;
    // A program whose title an earlier one had is not added: the group keeps
    // one program of a title, and it would replace that earlier one.
    std::unordered_set<std::string_view> added;  // the callers' titles, which outlive the call
    added.reserve(count);
    for (ULONG i = 0; i < count; ++i) {
        if (added.contains(programs[i].title)) {
            report.Add("program", programs[i].title, ": a program of the same title was written already");
            continue;
        }
        const BYTE* details = ReadDefinition(app.hiniSource, programs[i].handle, spill);
        if (details == nullptr) {
            report.Add("program", programs[i].title, ": its definition could not be read");
        } else if (PrfAddProgram(app.hiniTarget, details, group) == 0) {
            report.Add("program", programs[i].title);
        } else {
            added.emplace(programs[i].title);
        }
    }

    // The target is on disk before anything else reads it.
    const bool saved = platform::PrfSaveProfile(app.hiniTarget) != FALSE;
    if (report.items == 0 && saved) {
        return true;
    }
    BoundedText<kTransferMessageSize> text;
    text.Addf("Not everything of group \"%s\" could be written to %s.", title, targetName);
    if (report.items > 0) {
        text.Addf("\nNot written:%s", report.lines.text);
        if (report.items > TransferReport::kListed) {
            text.Addf("\n- and %d more", report.items - TransferReport::kListed);
        }
    }
    if (!saved) {
        const std::string& reason = platform::PrfLastError();
        if (reason.empty()) {
            text.Addf("\n%s could not be saved.", targetName);
        } else {
            text.Addf("\n%s", reason.c_str());
        }
    }
    if (room > 0) {
        std::snprintf(message, room, "%s", text.text);
    }
    return false;
}
