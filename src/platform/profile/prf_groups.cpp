// The profile calls on the program groups: the titles of a group, a group
// made, a program's definition read and a program added.
#include "platform/profile/prf_internal.h"

#include <cstring>
#include <new>

#include "platform/profile/program_list.h"
#include "platform/program_records.h"

using namespace platform::prf_internal;

// Returns the bytes placed and puts the number of programs in *count; both are 0 on failure.
ULONG PrfQueryProgramTitles(HINI hini, HPROGRAM group, void* buffer, ULONG capacity, ULONG* count) {
    if (count) *count = 0;
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return 0;
    std::vector<platform::profile::ProgramEntry> programs;
    if (!platform::profile::Programs(p->data, group, programs)) {
        platform::Failure failure = FailureOf(platform::FailureKind::noGroup);
        failure.number = group;
        Fail(std::move(failure));
        return 0;
    }
    // The entries first (program_records.h; the title's offset is from the
    // buffer's start, since addresses here are wider than 32 bits), then the titles.
    std::uint64_t need = kTitleEntrySize * static_cast<std::uint64_t>(programs.size());
    // Each title takes its length and a NUL. For titles "Ab" and "C" the first starts at 2 *
    // kTitleEntrySize, the second 3 bytes later, and the need is 2 * kTitleEntrySize + 5.
    for (const auto& prog : programs) need += prog.title.size() + 1;
    // A group without programs also gives 0, but records no failure.
    if (programs.empty()) return 0;
    // The need is worked out before this test, so a call with a null buffer still leaves the room
    // required in the recorded failure.
    if (!buffer || !count || need > capacity) {
        platform::Failure failure = FailureOf(platform::FailureKind::titlesRoom);
        failure.number = need;
        failure.given = capacity;
        Fail(std::move(failure));
        return 0;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint64_t titleAt = kTitleEntrySize * static_cast<std::uint64_t>(programs.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        unsigned char* entry = out + kTitleEntrySize * i;
        // Cleared first, so that bytes of the entry which neither field covers do not keep what
        // the buffer held.
        std::memset(entry, 0, kTitleEntrySize);
        for (int b = 0; b < 4; ++b) {
            const HPROGRAM handle = programs[i].handle;
            // Both fields are written as four bytes, lowest first, whatever the machine's byte
            // order: an offset of 0x0134 becomes 34 01 00 00.
            entry[kTitleEntryHandleOffset + b] = static_cast<unsigned char>((handle >> (8 * b)) & 0xFF);
            entry[kTitleEntryTitleOffset + b] = static_cast<unsigned char>((titleAt >> (8 * b)) & 0xFF);
        }
        std::memcpy(out + titleAt, programs[i].title.c_str(), programs[i].title.size() + 1);
        titleAt += programs[i].title.size() + 1;
    }
    *count = static_cast<ULONG>(programs.size());
    return static_cast<ULONG>(need);
}

HPROGRAM PrfCreateGroup(HINI hini, const char* title, UCHAR visibility) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return 0;
    if (!Writable(*p)) return 0;
    if (!title) {
        Fail(FailureOf(platform::FailureKind::noGroupTitle));
        return 0;
    }
    bool changed = false;
    std::string error;
    HPROGRAM group = 0;
    platform::Failure failure;
    // The failure is built inside the try too, because copying its texts can also run out of
    // memory. It is recorded only after the try, once it is known that there is no group.
    try {
        group = platform::profile::CreateGroup(p->data, title, visibility, changed, error);
        if (!group) failure = FailureOf(platform::FailureKind::refused, p->shownPath, error);
    } catch (const std::bad_alloc&) {
        failure = FailureOf(platform::FailureKind::noMemoryToWrite, p->shownPath);
    }
    if (!group) Fail(std::move(failure));
    // Tested apart from the group: content reported as changed is marked for saving even when no
    // group came back.
    if (changed) p->dirty = true;
    return group;
}

// Copies the program's block as it stands and returns its length, or 0 on failure. With a null
// buffer or too little room nothing is copied, and the failure tells the length needed.
ULONG PrfQueryDefinition(HINI hini, HPROGRAM program, void* buffer, ULONG capacity) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return 0;
    bool ambiguous = false;
    const std::string_view block = platform::profile::Definition(p->data, program, &ambiguous);
    // An empty block means that there is no single definition to give; ambiguous only picks which
    // failure is told.
    if (block.empty()) {
        platform::Failure failure = FailureOf(ambiguous ? platform::FailureKind::programsDiffer : platform::FailureKind::noProgram);
        failure.number = program;
        Fail(std::move(failure));
        return 0;
    }
    if (!buffer || block.size() > capacity) {
        platform::Failure failure = FailureOf(platform::FailureKind::definitionRoom);
        failure.number = block.size();
        failure.given = capacity;
        Fail(std::move(failure));
        return 0;
    }
    std::memcpy(buffer, block.data(), block.size());
    return static_cast<ULONG>(block.size());
}

// The length read from the block itself bounds the view handed to AddSoundProgram, so the caller
// passes no size. As in PrfCreateGroup, 0 means failure, and a change is marked whether or not a
// program came back.
HPROGRAM PrfAddProgram(HINI hini, const void* details, HPROGRAM group) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p || !Writable(*p)) return 0;
    // The block carries its own length; it is read no further than that, and
    // only once its magic has been seen.
    const std::size_t length =
        platform::profile::ReadProgramDetails(details, platform::profile::kMaxProgramDetails, nullptr);
    if (length == 0) {
        Fail(FailureOf(platform::FailureKind::badDefinition));
        return 0;
    }
    bool changed = false;
    std::string error;
    HPROGRAM program = 0;
    platform::Failure failure;
    try {
        program = platform::profile::AddSoundProgram(
            p->data, std::string_view(static_cast<const char*>(details), length), group, changed, error);
        // Made only for a refusal: an add that works costs no copy of the path.
        if (!program) failure = FailureOf(platform::FailureKind::refused, p->shownPath, error);
    } catch (const std::bad_alloc&) {
        failure = FailureOf(platform::FailureKind::noMemoryToWrite, p->shownPath);
    }
    if (!program) Fail(std::move(failure));
    if (changed) p->dirty = true;
    return program;
}

namespace platform {

// The handle is looked up with ProfileOf, which records no failure, so an earlier one stays
// readable. A result of 0 therefore stands for a closed handle or an absent group as well as for
// no unreadable programs.
ULONG PrfUnreadablePrograms(HINI hini, HPROGRAM group) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = ProfileOf(layer, hini);
    std::vector<profile::ProgramEntry> programs;
    std::size_t unreadable = 0;
    if (!p || !profile::Programs(p->data, group, programs, &unreadable)) return 0;
    return static_cast<ULONG>(unreadable);
}

}  // namespace platform
