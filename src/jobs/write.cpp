// The writing half of a transfer (see jobs/write.h).  Lists, values and
// definitions go through the free region of the work area when they fit
// there, otherwise through a block of their own; without a work area every
// one goes through such a block.
#include "jobs/write.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/appstate.h"
#include "common/workarea.h"
#include "platform/prf.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"

namespace {

// Copies every key of the group's application from the source to the target.
// The key list goes to workFree and each value behind it, or to a block of
// their own when they do not fit the free region.
void CopyGroupKeys(HINI source, HINI target, const char* title, TransferReport& report) {
    const auto miss = [&](TransferMiss::What what, const char* name) { report.missed.push_back({what, name}); };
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
        miss(TransferMiss::What::keyList, title);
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
            miss(TransferMiss::What::keyValue, key);
            return;
        }
        if (!PrfWriteProfileData(target, title, key, buffer, length)) {
            miss(TransferMiss::What::key, key);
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
// there; null when it cannot be read, else its `size`.  No definition is
// longer than kMaxProgramDetails, so that one block of that size takes any;
// without a work area (the command line) the definition goes straight to it.
const BYTE* ReadDefinition(HINI source, HPROGRAM program, std::vector<BYTE>& spill, ULONG& size) {
    const ULONG room = WorkRoom();
    if (room > 0 && (size = PrfQueryDefinition(source, program, app.workFree, room)) > 0) {
        return app.workFree;
    }
    if (spill.size() < platform::profile::kMaxProgramDetails) spill.resize(platform::profile::kMaxProgramDetails);
    if ((size = PrfQueryDefinition(source, program, spill.data(), static_cast<ULONG>(spill.size()))) > 0) {
        return spill.data();
    }
    return nullptr;
}

// Whether the definition of size bytes at details has that title.
bool HasTitle(const BYTE* details, ULONG size, const char* title) {
    const std::size_t n = std::strlen(title) + 1;  // its NUL too
    return size >= platform::profile::kProgramDetailsHeader + n &&
           std::memcmp(details + platform::profile::kProgramDetailsHeader, title, n) == 0;
}

}  // namespace

bool IsForeignApplication(const platform::profile::Profile& target, std::string_view title) {
    // A desktop application's title is refused by the group's creation, in words of its own.
    if (platform::profile::IsDesktopApp(title) || target.FindApp(title) < 0) return false;
    const std::vector<platform::profile::GroupInfo> groups = platform::profile::Groups(target);
    return std::none_of(groups.begin(), groups.end(),
                        [&](const platform::profile::GroupInfo& g) { return g.title == title; });
}

TransferReport TransferGroup(HINI source, HINI target, const char* title, const TransferProgram* programs,
                             ULONG count) {
    TransferReport report;
    // A target that cannot be read is left to the group's creation to tell.
    platform::PrfReadContent(target, [&](const platform::profile::Profile& content) {
        report.foreignApplication = IsForeignApplication(content, title);
    });
    if (report.foreignApplication) {
        return report;
    }
    const HPROGRAM group = PrfCreateGroup(target, title, 0);
    if (group == 0) {
        // Nothing is written without the group: its settings and programs
        // would have nowhere to go, and a title that names one of the
        // desktop's applications would have them written over it.
        report.groupFailure = platform::PrfLastFailure();
        return report;
    }
    report.created = true;
    CopyGroupKeys(source, target, title, report);
    // A program whose title an earlier one had is not added once one of
    // that title has been: the group keeps one program of a title, and it
    // would replace that earlier one.  first[i] is the position of the first
    // program of programs[i]'s title, all found in one pass before the
    // programs are read (one look each, in a loop of nothing else).
    namespace profile = platform::profile;
    std::vector<std::uint32_t> first(count);
    {
        profile::NameIndex titles;
        titles.Reserve(count);
        const auto titleAt = [programs](std::uint32_t i) { return std::string_view(programs[i].title); };
        for (ULONG i = 0; i < count; ++i) {
            const std::string_view t(programs[i].title);
            const std::uint32_t hash = profile::NameIndex::Hash(t);
            const std::int64_t found = titles.Find(t, hash, titleAt);
            if (found >= 0) {
                first[i] = static_cast<std::uint32_t>(found);
            } else {
                titles.InsertNew(i, hash);
                first[i] = i;
            }
        }
    }
    std::vector<bool> taken(count);  // by the first of a title: one of that title was added
    std::vector<BYTE> spill;
    // The programs added have titles that differ from each other, so that
    // the adds need not look for each other's: given while every definition
    // read carries the title it was chosen by.
    profile::DistinctTitles(group);
    for (ULONG i = 0; i < count; ++i) {
        if (taken[first[i]]) {
            report.missed.push_back({TransferMiss::What::repeated, programs[i].title});
            continue;
        }
        ULONG size = 0;
        const BYTE* details = ReadDefinition(source, programs[i].handle, spill, size);
        if (details != nullptr && !HasTitle(details, size, programs[i].title)) profile::DistinctTitles(0);
        if (details == nullptr) {
            report.missed.push_back({TransferMiss::What::definition, programs[i].title});
        } else if (PrfAddProgram(target, details, group) == 0) {
            report.missed.push_back({TransferMiss::What::program, programs[i].title});
        } else {
            taken[first[i]] = true;
        }
    }
    profile::DistinctTitles(0);

    // The target is on disk before anything else reads it.
    report.saved = platform::PrfSaveProfile(target) != FALSE;
    if (!report.saved) report.saveFailure = platform::PrfLastFailure();
    return report;
}
