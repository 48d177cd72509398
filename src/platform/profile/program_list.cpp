#include "platform/profile/program_list.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace platform::profile {

namespace {

// Goes byte by byte because list records start at multiples of 67 and so are often unaligned. Each
// byte is widened to 32 unsigned bits before its shift; as an int, a high byte of 0x80 or more
// would reach the sign bit.
std::uint32_t Get32(const unsigned char* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void Put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// A handle as written in names: decimal, no leading zero, never 0.
bool ParseHandle(std::string_view text, HPROGRAM& handle) {
    // Refusing a leading zero leaves one spelling per handle, the one std::to_string gives, so a
    // key accepted here is also found by Definition's FindKey. Ten digits at most keep v far from
    // overflowing 64 bits; the range test below then cuts it to what HPROGRAM holds.
    if (text.empty() || text.size() > 10 || text[0] == '0') return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > std::numeric_limits<HPROGRAM>::max()) return false;
    handle = static_cast<HPROGRAM>(v);
    return true;
}

// The group whose programs an application of that name holds ("PM_Group:<handle>").
bool GroupOfApp(std::string_view name, HPROGRAM& group) {
    return name.starts_with(kGroupAppPrefix) && ParseHandle(name.substr(kGroupAppPrefix.size()), group);
}

// An absent application, an absent key and an empty value all give an empty view, which the record
// loops take as a list without groups.
std::string_view GroupList(const Profile& profile) {
    const std::int64_t app = profile.FindApp(kProgramListApp);
    if (app < 0) return {};
    const std::int64_t key = profile.FindKey(static_cast<std::size_t>(app), kProgramListKey);
    if (key < 0) return {};
    return profile.Value(static_cast<std::size_t>(app), static_cast<std::size_t>(key));
}

HPROGRAM RecordHandle(const char* record) {
    return Get32(reinterpret_cast<const unsigned char*>(record + kGroupHandleOffset));
}

// The length is bounded by the field, so a title that fills it without a NUL doesn't run on into
// the next record.
std::string RecordTitle(const char* record) {
    const char* title = record + kGroupTitleOffset;
    return std::string(title, strnlen(title, kGroupTitleField));
}

// One more than the highest handle that the profile holds anywhere; 0 when
// the sequence is used up.
HPROGRAM NextHandle(const Profile& profile) {
    std::uint64_t highest = 0;
    const std::string_view list = GroupList(profile);
    // Adding to at, rather than subtracting the record size from list.size(), keeps an empty or
    // short list from wrapping round to a huge unsigned bound.
    for (std::size_t at = 0; at + kGroupRecordSize <= list.size(); at += kGroupRecordSize)
        highest =
            std::max<std::uint64_t>(highest, RecordHandle(list.data() + at));
    // Group applications count even when the list has no record for them, and keys count even when
    // their blocks can't be read, so a new handle never lands on such a leftover and overwrites
    // it. With groups 1 and 4 listed and a key "7" in "PM_Group:4", the next handle is 8.
    for (std::size_t a = 0; a < profile.AppCount(); ++a) {
        HPROGRAM h = 0;
        if (!GroupOfApp(profile.AppName(a), h)) continue;
        highest = std::max<std::uint64_t>(highest, h);
        for (std::size_t k = 0; k < profile.KeyCount(a); ++k) {
            if (ParseHandle(profile.KeyName(a, k), h)) highest = std::max<std::uint64_t>(highest, h);
        }
    }
    // Gaps lower down are not reused: one entry holding the highest possible handle is enough to
    // end the sequence.
    return highest >= std::numeric_limits<HPROGRAM>::max() ? 0 : static_cast<HPROGRAM>(highest + 1);
}

// The title of a sound ProgramDetails block: the first of its texts.
std::string_view BlockTitle(std::string_view block) {
    const std::string_view texts = block.substr(kProgramDetailsHeader);
    return texts.substr(0, texts.find('\0'));
}

// What the adds of one transfer work out again and again, kept for the
// profile's state in which it was worked out (Profile::State) and carried
// over each add's own write: the next handle, and the titles of the group
// the programs go into (the first program of each title), so that adding n
// programs one by one takes time in n, not in n squared.  Per thread: a
// profile is for one thread at a time.
struct AddCache {
    std::uint64_t state = 0;  // 0: nothing kept
    HPROGRAM next = 0;
    HPROGRAM group = 0;       // 0: no titles kept
    // The first program of each title of the group: the position of its key
    // in the group's application (appIndex; -1 while the group has none)
    // and its handle side by side, found through the index by position.
    // The titles are read where they lie, in the programs' blocks: a few
    // blocks for any number of programs, not one each, and no title copied.
    std::int64_t appIndex = -1;
    std::vector<std::uint32_t> keys;
    std::vector<HPROGRAM> handles;
    NameIndex index;
    // The name of the application of group appGroup (0: none yet), which
    // every add to it writes under.
    HPROGRAM appGroup = 0;
    std::string app;
    // Adds to group distinctGroup carry titles that differ from each other,
    // on their caller's word (DistinctTitles); 0: no such word.
    HPROGRAM distinctGroup = 0;
    // Programs were added on that word to the group, which held none, and
    // their titles not kept: they are worked out again at the first add
    // without the word.
    bool unkept = false;

    void ClearTitles() {
        group = 0;
        unkept = false;
        appIndex = -1;
        keys.clear();
        handles.clear();
        index.Clear();
    }
    std::string_view TitleAt(const Profile& profile, std::uint32_t pos) const {
        return BlockTitle(profile.Value(static_cast<std::size_t>(appIndex), keys[pos]));
    }
};

AddCache& TheAddCache() {
    static thread_local AddCache cache;
    return cache;
}

// The next handle, worked out once for a state of the profile.
HPROGRAM CachedNextHandle(const Profile& profile) {
    AddCache& cache = TheAddCache();
    if (cache.state != profile.State()) {
        cache.state = profile.State();
        cache.next = NextHandle(profile);
        cache.ClearTitles();
    }
    return cache.next;
}

// After a write of handle (a new one when it was the next) into the profile
// whose state the cache was for: the cache follows the write.
void NoteWritten(std::uint64_t before, const Profile& profile, HPROGRAM handle) {
    AddCache& cache = TheAddCache();
    if (cache.state != before) return;
    if (handle == cache.next)
        cache.next = handle == std::numeric_limits<HPROGRAM>::max() ? 0 : handle + 1;
    cache.state = profile.State();
}

}  // namespace

void DistinctTitles(HPROGRAM group) { TheAddCache().distinctGroup = group; }

std::string GroupAppName(HPROGRAM group) { return std::string(kGroupAppPrefix) + std::to_string(group); }

bool BuildProgramDetails(const ProgramInfo& info, std::string& block) {
    // This order is the block's layout and must match the order in which ReadProgramDetails hands
    // out parts.
    const std::string* texts[] = {&info.title, &info.executable, &info.parameters, &info.startupDir,
                                  &info.environment};
    // Title "A", executable "B.EXE" and three empty texts give 16 + 2 + 6 + 1 + 1 + 1 = 27 bytes.
    // The whole length is settled before block is touched, so a refusal leaves the caller's block
    // as it was.
    std::size_t length = kProgramDetailsHeader;
    for (const std::string* t : texts) {
        if (t->find('\0') != std::string::npos) return false;
        length += t->size() + 1;
    }
    if (info.title.empty() || length > kMaxProgramDetails) return false;
    block.clear();
    block.reserve(length);
    Put32(block, kProgramDetailsMagic);
    Put32(block, static_cast<std::uint32_t>(length));
    Put16(block, kProgramDetailsVersion);
    Put16(block, info.type);
    Put32(block, 0);
    for (const std::string* t : texts) block.append(t->c_str(), t->size() + 1);
    return true;
}

std::size_t ReadProgramDetails(const void* details, std::size_t available, ProgramInfo* info) {
    const auto* b = static_cast<const unsigned char*>(details);
    if (!b || available < kProgramDetailsHeader) return 0;
    // The magic first: only then is the length field worth believing.
    if (Get32(b) != kProgramDetailsMagic) return 0;
    const std::uint32_t length = Get32(b + 4);
    if (length < kProgramDetailsHeader + 5 || length > kMaxProgramDetails || length > available) return 0;
    if ((b[8] | b[9] << 8) != kProgramDetailsVersion) return 0;
    const char* text = reinterpret_cast<const char*>(b) + kProgramDetailsHeader;
    const char* end = reinterpret_cast<const char*>(b) + length;
    if (!info) {
        // Five texts, each ended by its NUL, fill the rest exactly and the
        // title is not empty: the last byte is a NUL, the first is not, and
        // there are five NULs in all.
        if (*text == '\0' || end[-1] != '\0') return 0;
        std::size_t nuls = 0;
        for (const char* c = text; c != end; ++c) nuls += *c == '\0' ? 1 : 0;
        return nuls == 5 ? length : 0;
    }
    std::string_view parts[5];
    for (std::string_view& part : parts) {
        const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(end - text));
        if (!nul) return 0;
        part = std::string_view(text, static_cast<std::size_t>(static_cast<const char*>(nul) - text));
        text = static_cast<const char*>(nul) + 1;
    }
    if (text != end || parts[0].empty()) return 0;
    info->type = static_cast<std::uint16_t>(b[10] | b[11] << 8);
    info->title = parts[0];
    info->executable = parts[1];
    info->parameters = parts[2];
    info->startupDir = parts[3];
    info->environment = parts[4];
    return length;
}

std::vector<GroupInfo> Groups(const Profile& profile) {
    std::vector<GroupInfo> groups;
    const std::string_view list = GroupList(profile);
    for (std::size_t at = 0; at + kGroupRecordSize <= list.size(); at += kGroupRecordSize) {
        const char* rec = list.data() + at;
        const auto* b = reinterpret_cast<const unsigned char*>(rec);
        // Records of handle 0 and repeated titles are listed as they stand, whereas HasGroup never
        // accepts handle 0.
        groups.push_back({Get32(b), static_cast<std::uint16_t>(b[4] | b[5] << 8), RecordTitle(rec)});
    }
    return groups;
}

bool HasGroup(const Profile& profile, HPROGRAM group) {
    if (group == 0) return false;
    const std::string_view list = GroupList(profile);
    for (std::size_t at = 0; at + kGroupRecordSize <= list.size(); at += kGroupRecordSize) {
        if (Get32(reinterpret_cast<const unsigned char*>(list.data() + at)) == group) return true;
    }
    return false;
}

bool IsDesktopApp(std::string_view name) { return name.substr(0, kDesktopAppPrefix.size()) == kDesktopAppPrefix; }

HPROGRAM CreateGroup(Profile& profile, std::string_view title, std::uint8_t visibility, bool& changed,
                     std::string& error) {
    changed = false;
    if (title.empty() || title.size() > kMaxGroupTitle || title.find('\0') != std::string_view::npos) {
        error = "A group title must have 1 to 60 characters";
        return 0;
    }
    // The group's own application is named by its title: a title that names
    // an application of the desktop's would have the group's settings written
    // over the group list, another group's programs or the colours.
    if (IsDesktopApp(title)) {
        error = "The group title \"" + std::string(title) + "\" names one of the desktop's own applications";
        return 0;
    }
    const std::string_view list = GroupList(profile);
    const std::size_t whole = list.size() / kGroupRecordSize * kGroupRecordSize;
    for (std::size_t at = 0; at < whole; at += kGroupRecordSize) {
        if (RecordTitle(list.data() + at) != title) continue;
        const HPROGRAM present = RecordHandle(list.data() + at);
        // A record of handle 0 names no group that programs could go into.
        if (present == 0) error = "The group list holds " + std::string(title) + " without a handle";
        return present;
    }
    const HPROGRAM handle = CachedNextHandle(profile);
    if (handle == 0) {
        error = "The profile has no program handle left";
        return 0;
    }
    std::string record;
    Put32(record, handle);
    Put16(record, visibility);
    record.append(title);
    record.resize(kGroupRecordSize, '\0');
    // The new record goes behind the whole records; bytes past them stay behind it.
    std::string value(list.substr(0, whole));
    value += record;
    value.append(list.substr(whole));
    if (value.size() > kMaxValueLength) {
        error = "The group list is full";
        return 0;
    }
    const std::uint64_t before = profile.State();
    const Profile::WriteResult r = profile.Write(kProgramListApp, kProgramListKey, value);
    if (r == Profile::WriteResult::tooLarge) {
        error = "The profile would grow past 4 GB";
        return 0;
    }
    NoteWritten(before, profile, handle);
    changed = r == Profile::WriteResult::changed;
    return handle;
}

bool Programs(const Profile& profile, HPROGRAM group, std::vector<ProgramEntry>& out, std::size_t* unreadable) {
    out.clear();
    if (unreadable) *unreadable = 0;
    const std::int64_t app = group ? profile.FindApp(GroupAppName(group)) : -1;
    // A group gets its application only with its first program, so a listed group without one is
    // known but empty. An application found above is enough by itself, with no record in the list
    // needed.
    if (app < 0) return HasGroup(profile, group);
    const auto a = static_cast<std::size_t>(app);
    for (std::size_t k = 0; k < profile.KeyCount(a); ++k) {
        HPROGRAM h = 0;
        if (!ParseHandle(profile.KeyName(a, k), h)) continue;  // not a program: left alone, never listed
        ProgramInfo info;
        const std::string_view value = profile.Value(a, k);
        // A block whose length is not its value's is not a program either: its
        // definition could not be read.
        if (ReadProgramDetails(value.data(), value.size(), &info) != value.size()) {
            if (unreadable) ++*unreadable;
            continue;
        }
        out.push_back({h, std::move(info.title)});
    }
    return true;
}

std::string_view Definition(const Profile& profile, HPROGRAM program, bool* ambiguous) {
    if (ambiguous) *ambiguous = false;
    if (program == 0) return {};
    char digits[16];
    const char* const digitsEnd = std::to_chars(digits, digits + sizeof digits, program).ptr;
    const std::string_view key(digits, static_cast<std::size_t>(digitsEnd - digits));
    // A transfer asks for a group's programs in their order: the key after
    // the one found last is tried first, before the application's index.
    static thread_local std::size_t after = 0;
    std::string_view found;
    for (std::size_t a = 0; a < profile.AppCount(); ++a) {
        HPROGRAM g = 0;
        if (!GroupOfApp(profile.AppName(a), g)) continue;
        const std::int64_t k = profile.FindKeyNear(a, key, after);
        if (k < 0) continue;
        after = static_cast<std::size_t>(k) + 1;
        const std::string_view value = profile.Value(a, static_cast<std::size_t>(k));
        if (ReadProgramDetails(value.data(), value.size(), nullptr) != value.size()) continue;
        // Two groups that give one handle to two programs: neither is known to be the one meant.
        if (!found.empty() && found != value) {
            if (ambiguous) *ambiguous = true;
            return {};
        }
        found = value;
    }
    return found;
}

HPROGRAM AddProgram(Profile& profile, std::string_view block, HPROGRAM group, bool& changed,
                    std::string& error) {
    changed = false;
    const std::size_t length = ReadProgramDetails(block.data(), block.size(), nullptr);
    if (length == 0) {
        error = "The program definition is not valid";
        return 0;
    }
    return AddSoundProgram(profile, block.substr(0, length), group, changed, error);
}

HPROGRAM AddSoundProgram(Profile& profile, std::string_view block, HPROGRAM group, bool& changed,
                         std::string& error) {
    changed = false;
    const std::string_view title = BlockTitle(block);
    const HPROGRAM next = CachedNextHandle(profile);
    AddCache& cache = TheAddCache();
    if (cache.appGroup != group) {
        cache.appGroup = 0;
        cache.app = GroupAppName(group);
        cache.appGroup = group;
    }
    const auto titleAt = [&cache, &profile](std::uint32_t pos) { return cache.TitleAt(profile, pos); };
    // A group whose titles are kept is in the profile's group list.
    if (cache.group != group || (cache.unkept && cache.distinctGroup != group)) {
        if (!HasGroup(profile, group)) {
            error = "The profile has no group " + std::to_string(group);
            return 0;
        }
        cache.ClearTitles();
        // The group's programs as Programs lists them: keys named by a
        // handle whose value is a sound block of its length.
        const std::int64_t app = profile.FindApp(cache.app);
        if (app >= 0) {
            const auto a = static_cast<std::size_t>(app);
            const std::size_t n = profile.KeyCount(a);
            cache.appIndex = app;
            cache.keys.reserve(n);
            cache.handles.reserve(n);
            cache.index.Reserve(n);
            for (std::size_t k = 0; k < n; ++k) {
                HPROGRAM h = 0;
                if (!ParseHandle(profile.KeyName(a, k), h)) continue;
                const std::string_view value = profile.Value(a, k);
                if (ReadProgramDetails(value.data(), value.size(), nullptr) != value.size()) continue;
                // The first program of each title is the one kept.
                const auto pos = static_cast<std::uint32_t>(cache.keys.size());
                cache.keys.push_back(static_cast<std::uint32_t>(k));
                if (cache.index.Insert(pos, NameIndex::Hash(BlockTitle(value)), titleAt)) {
                    cache.handles.push_back(h);
                } else {
                    cache.keys.pop_back();
                }
            }
        }
        cache.group = group;
    }
    // The same title: that program is replaced in its place.  A new title
    // is filed under the next handle once it is written.  On the caller's
    // word that the titles of its adds differ, a group that held no program
    // holds none of this title, and the titles are not kept.
    const bool unlooked = cache.distinctGroup == group && cache.keys.empty();
    const std::uint32_t hash = unlooked ? 0 : NameIndex::Hash(title);
    const std::int64_t found = unlooked ? -1 : cache.index.Find(title, hash, titleAt);
    const bool fresh = found < 0;
    const HPROGRAM handle = fresh ? next : cache.handles[static_cast<std::size_t>(found)];
    if (handle == 0) {
        error = "The profile has no program handle left";
        return 0;
    }
    char digits[16];
    const char* const digitsEnd = std::to_chars(digits, digits + sizeof digits, handle).ptr;
    const std::string_view key(digits, static_cast<std::size_t>(digitsEnd - digits));
    const std::uint64_t before = profile.State();
    // A new title's key is the next handle, which no key of the profile
    // holds (NextHandle): it is not looked for.
    const Profile::WriteResult r = fresh ? profile.WriteNewKey(cache.app, key, block)
                                         : profile.Write(cache.app, key, block);
    if (r == Profile::WriteResult::tooLarge) {
        error = "The profile would grow past 4 GB";
        return 0;
    }
    if (fresh && cache.state == before && unlooked) {
        cache.unkept = true;
    } else if (fresh && cache.state == before) {
        // The program is written whatever happens here: titles that cannot
        // all be kept are dropped, to be worked out again at the next add.
        try {
            if (cache.appIndex < 0) cache.appIndex = profile.FindApp(cache.app);
            // WriteNewKey put the new key behind the others.
            const std::size_t k = profile.KeyCount(static_cast<std::size_t>(cache.appIndex)) - 1;
            const auto pos = static_cast<std::uint32_t>(cache.keys.size());
            cache.keys.push_back(static_cast<std::uint32_t>(k));
            cache.handles.push_back(handle);
            cache.index.InsertNew(pos, hash);
        } catch (const std::bad_alloc&) {
            cache.ClearTitles();
        }
    }
    NoteWritten(before, profile, handle);
    changed = r == Profile::WriteResult::changed;
    return handle;
}

}  // namespace platform::profile
