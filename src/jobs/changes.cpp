// Changes of a profile's entries in memory, their undo, the batches of
// copies and of the removal of groups, and find (see jobs/changes.h).
#include "jobs/changes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <set>

#include "platform/cp850.h"
#include "platform/profile/program_list.h"
#include "platform/program_records.h"

namespace jobs {

namespace {

using platform::profile::Profile;

// What ApplyOne reports for one change. After nothing, the content already was as asked and
// ApplyToContent keeps no undo record; after changed it keeps one; after failed it stops the batch
// and takes back the changes made before it.
enum class Outcome { changed, nothing, failed };

// An application index of -1, FindApp's answer for a missing one, passes through as a missing key,
// so callers can chain the two lookups and test only the result.
std::int64_t KeyOf(const Profile& p, std::int64_t app, std::string_view key) {
    return app < 0 ? -1 : p.FindKey(static_cast<std::size_t>(app), key);
}

// The keys in their stored order, as strings of their own: they stay valid when the application is
// erased afterwards, which ApplyOne relies on for undo.
std::vector<KeyValue> KeysOf(const Profile& p, std::size_t app) {
    std::vector<KeyValue> keys;
    keys.reserve(p.KeyCount(app));
    for (std::size_t k = 0; k < p.KeyCount(app); ++k)
        keys.push_back({std::string(p.KeyName(app, k)), std::string(p.Value(app, k))});
    return keys;
}

// The result is false in every case, so a check can end with "return Fail(...)". Only kind, app
// and key are set here; ApplyToContent adds the index of the change, and RemoveGroupBatch sets the
// disagreement and count before it calls this.
bool Fail(EditFailure& failure, EditFault kind, std::string_view app, std::string_view key = {}) {
    failure.kind = kind;
    failure.app = app;
    failure.key = key;
    return false;
}

// The checks of a write: the names and the value within the format's limits.
bool Sound(std::string_view app, std::string_view key, std::string_view value, EditFailure& failure) {
    if (!Profile::ValidName(app) || !Profile::ValidName(key)) return Fail(failure, EditFault::badName, app, key);
    // A value of exactly kMaxValueLength bytes still passes.
    if (value.size() > platform::profile::kMaxValueLength)
        return Fail(failure, EditFault::valueTooLong, app, key);
    return true;
}

// Writes a key; false (tooLarge) when the file would pass 4 GB.
bool Write(Profile& p, std::string_view app, std::string_view key, std::string_view value) {
    return p.Write(app, key, value) != Profile::WriteResult::tooLarge;
}

// Makes the application hold exactly these keys, at position `at` (or at
// the end when it is past the others); false when the file would pass 4 GB,
// the application then holding part of them.
bool Place(Profile& p, const std::string& app, const std::vector<KeyValue>& keys, std::size_t at) {
    // The old application goes first, so no key outside the given ones survives. The caller must
    // therefore hold its own copy of the old keys if it wants them back, as putApp does in r.keys.
    if (const std::int64_t a = p.FindApp(app); a >= 0) p.EraseApp(static_cast<std::size_t>(a));
    if (p.AddApp(app) == Profile::WriteResult::tooLarge) return false;
    bool sound = true;
    // After the first write that fails, the && skips the remaining ones, but the loop runs out and
    // the application still moves to its position.
    for (const KeyValue& kv : keys) sound = sound && Write(p, app, kv.key, kv.value);
    // The new application is the last one, so it is moved from there. With 5 applications after
    // the add, at = 2 moves it from 4 to 2, while at = 9 is cut to 4 and leaves it at the end.
    p.MoveApp(p.AppCount() - 1, std::min(at, p.AppCount() - 1));
    return sound;
}

// Puts back one change.
void Restore(Profile& p, const Replaced& r) {
    // The record decides how much goes back: an application that was not there is erased with all
    // it holds, a whole one is rebuilt from r.keys, and otherwise a single key is set right.
    // Positions fit only when later changes have been undone already.
    const std::int64_t a = p.FindApp(r.app);
    if (!r.appWas) {
        if (a >= 0) p.EraseApp(static_cast<std::size_t>(a));
        return;
    }
    if (r.whole) {
        Place(p, r.app, r.keys, r.appAt);
        return;
    }
    // The key's application existed before but is gone now: it is made again without keys at its
    // old position, so that the FindApp below finds it.
    if (a < 0) Place(p, r.app, {}, r.appAt);
    const auto app = static_cast<std::size_t>(p.FindApp(r.app));
    const std::int64_t k = p.FindKey(app, r.key);
    if (!r.keyWas) {
        if (k >= 0) p.EraseKey(app, static_cast<std::size_t>(k));
        return;
    }
    Write(p, r.app, r.key, r.value);
    // A key that was missing has just been written as the last one and moves back to its old
    // place. A key that was there only gets its old value and needs no move.
    if (k < 0) p.MoveKey(app, p.KeyCount(app) - 1, std::min(r.keyAt, p.KeyCount(app) - 1));
}

// The state of the entry that r concerns, as it is now: what restoring r replaces.
Replaced Snapshot(const Profile& p, const Replaced& r) {
    Replaced now;
    now.app = r.app;
    now.key = r.key;
    // Undoing the creation of an application erases it with all its keys, so the redo record must
    // carry them all, even when the change was to a single key.
    now.whole = r.whole || !r.appWas;  // an application that r removes goes back whole
    const std::int64_t a = p.FindApp(r.app);
    now.appWas = a >= 0;
    now.appAt = a >= 0 ? static_cast<std::size_t>(a) : 0;
    // Without the application there is nothing more to record: appWas is false, and Restore with
    // this record simply erases the application again.
    if (a < 0) return now;
    if (now.whole) {
        now.keys = KeysOf(p, static_cast<std::size_t>(a));
        return now;
    }
    const std::int64_t k = KeyOf(p, a, r.key);
    now.keyWas = k >= 0;
    now.keyAt = k >= 0 ? static_cast<std::size_t>(k) : 0;
    if (k >= 0) now.value = p.Value(static_cast<std::size_t>(a), static_cast<std::size_t>(k));
    return now;
}

// Carries out one change and fills r with what Restore needs to reverse it. What is replaced is
// always recorded before the content is touched, since afterwards it could no longer be read. On
// nothing or failed the caller drops r, so a failed change must leave no trace that only r could
// remove.
Outcome ApplyOne(Profile& p, const Change& c, Replaced& r, EditFailure& failure) {
    const std::int64_t a = p.FindApp(c.app);
    r.app = c.app;
    r.key = c.key;
    r.appWas = a >= 0;
    r.appAt = a >= 0 ? static_cast<std::size_t>(a) : 0;
    const auto failed = [&](EditFault kind) {
        Fail(failure, kind, c.app, c.key);
        return Outcome::failed;
    };
    switch (c.kind) {
    case Change::Kind::setKey: {
        if (!Sound(c.app, c.key, c.value, failure)) return Outcome::failed;
        const std::int64_t k = KeyOf(p, a, c.key);
        // When the key must be present, the fault tells a missing application from a missing key
        // in an existing one. With a = -1, KeyOf has given -1 too, so this test covers both.
        if (c.require == Require::present && k < 0) return failed(a < 0 ? EditFault::noApplication : EditFault::noKey);
        if (c.require == Require::absent && k >= 0) return failed(EditFault::keyExists);
        r.keyWas = k >= 0;
        r.keyAt = k >= 0 ? static_cast<std::size_t>(k) : 0;
        if (k >= 0) {
            const std::string_view old = p.Value(static_cast<std::size_t>(a), static_cast<std::size_t>(k));
            // Writing the value already there counts as no change, so it adds no step to the undo
            // list.
            if (old == c.value) return Outcome::nothing;
            // The old value is copied out before the write, as the view points into the content
            // about to change.
            r.value = old;
        }
        if (!Write(p, c.app, c.key, c.value)) return failed(EditFault::tooLarge);
        return Outcome::changed;
    }
    case Change::Kind::deleteKey: {
        const std::int64_t k = KeyOf(p, a, c.key);
        if (k < 0) {
            // Deleting a key that is not there is a failure only under Require::present; otherwise
            // the wish is met already.
            if (c.require != Require::present) return Outcome::nothing;
            return failed(a < 0 ? EditFault::noApplication : EditFault::noKey);
        }
        r.keyWas = true;
        r.keyAt = static_cast<std::size_t>(k);
        // A key was found, so the application exists and r.appAt is a real index here, not the 0
        // that stands in for a missing one.
        r.value = p.Value(r.appAt, r.keyAt);
        p.EraseKey(r.appAt, r.keyAt);
        return Outcome::changed;
    }
    case Change::Kind::deleteApp:
        r.whole = true;
        if (a < 0) return c.require == Require::present ? failed(EditFault::noApplication) : Outcome::nothing;
        // All keys are copied before the erase; Restore builds the application again from them.
        r.keys = KeysOf(p, r.appAt);
        p.EraseApp(r.appAt);
        return Outcome::changed;
    case Change::Kind::addApp:
        r.whole = true;
        // An existing application keeps its keys: adding it again is neither a fault nor a change.
        if (a >= 0) return Outcome::nothing;
        if (!Profile::ValidName(c.app)) return failed(EditFault::badName);
        if (p.AddApp(c.app) == Profile::WriteResult::tooLarge) return failed(EditFault::tooLarge);
        return Outcome::changed;
    case Change::Kind::putApp: {
        r.whole = true;
        // All keys and values are checked before the first one is written, so a bad one late in
        // the list costs no rollback.
        for (const KeyValue& kv : c.keys) {
            if (!Sound(c.app, kv.key, kv.value, failure)) return Outcome::failed;
        }
        // The loop above checks the application's name only along with a key, so an application
        // put without keys needs this check of its own.
        if (!Profile::ValidName(c.app)) return failed(EditFault::badName);
        if (a >= 0) {
            r.keys = KeysOf(p, r.appAt);
            // The comparison includes the order: the same keys and values in another order count
            // as a change and are placed anew.
            if (r.keys == c.keys) return Outcome::nothing;
        }
        // An existing application keeps its position; for a new one AppCount() lies past the last
        // index, which Place takes as the end.
        if (!Place(p, c.app, c.keys, a >= 0 ? r.appAt : p.AppCount())) {
            // Place may have erased the old application and written part of the new one. The
            // caller gets no undo record for a failed change, so the old state is put back here.
            Restore(p, r);
            return failed(EditFault::tooLarge);
        }
        return Outcome::changed;
    }
    }
    return Outcome::nothing;
}

}  // namespace

// The terminating zero is part of the stored value: "AB" becomes 3 bytes.
std::string TextValue(std::string_view text) {
    std::string value(text);
    value.push_back('\0');
    return value;
}

// Four bytes, the lowest first, whatever the byte order of the machine: 0x01020304 is stored as 04
// 03 02 01.
std::string NumberValue(std::uint32_t number) {
    std::string value(4, '\0');
    for (int i = 0; i < 4; ++i) value[static_cast<std::size_t>(i)] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return value;
}

// These makers fill Change by position, in the order kind, app, key, value, keys, require; a
// member added or moved in Change must be followed in each of them.
Change SetKey(std::string app, std::string key, std::string value, Require require) {
    return Change{Change::Kind::setKey, std::move(app), std::move(key), std::move(value), {}, require};
}
Change DeleteKey(std::string app, std::string key, Require require) {
    return Change{Change::Kind::deleteKey, std::move(app), std::move(key), {}, {}, require};
}
Change DeleteApp(std::string app, Require require) {
    return Change{Change::Kind::deleteApp, std::move(app), {}, {}, {}, require};
}
Change AddApp(std::string app) { return Change{Change::Kind::addApp, std::move(app), {}, {}, {}, Require::any}; }
Change PutApp(std::string app, std::vector<KeyValue> keys) {
    return Change{Change::Kind::putApp, std::move(app), {}, {}, std::move(keys), Require::any};
}

// All or nothing for a batch: on success undo has grown by one record per real change, and on a
// failure the records of this batch are played back and removed. Records that undo held before the
// call stay. An empty batch succeeds.
bool ApplyToContent(Profile& content, const std::vector<Change>& batch, Undo& undo, EditFailure& failure) {
    const std::size_t first = undo.size();
    // Declared outside the try block because the catch and the code after it need to know which
    // change was being carried out.
    std::size_t i = 0;
    try {
        for (; i < batch.size(); ++i) {
            Replaced r;
            const Outcome outcome = ApplyOne(content, batch[i], r, failure);
            if (outcome == Outcome::failed) break;
            if (outcome == Outcome::changed) undo.push_back(std::move(r));
        }
    } catch (const std::bad_alloc&) {
        Fail(failure, EditFault::noMemory, batch[i].app, batch[i].key);
    }
    if (i == batch.size()) return true;
    failure.change = i;
    // Back as it was, the last change first.
    while (undo.size() > first) {
        Restore(content, undo.back());
        undo.pop_back();
    }
    return false;
}

void UndoContent(Profile& content, const Undo& undo, Undo* redo) {
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        // The snapshot must come before the restore that overwrites what it records. Since redo
        // receives its records in the order of undoing, passing it to this function as undo
        // repeats the changes in their first order. It must be a different list from undo, which
        // is being walked here.
        if (redo) redo->push_back(Snapshot(content, *it));
        Restore(content, *it);
    }
}

// ---------------------------------------------------------------- copies

bool CopyBatch(const Profile& source, const std::vector<std::string>& apps, const std::vector<std::string>& keys,
               CopyMode mode, std::vector<Change>& batch, EditFailure& failure) {
    // The batch is built against the source alone; the target is touched only when the batch is
    // applied. After a false result batch may already hold changes for the keys that came earlier,
    // so it must not be applied.
    batch.clear();
    if (!keys.empty()) {
        // Chosen keys belong to one application, the first of apps; further names in apps are not
        // looked at, and neither is mode.
        const std::string& app = apps.empty() ? std::string() : apps.front();
        const std::int64_t a = source.FindApp(app);
        if (a < 0) return Fail(failure, EditFault::noApplication, app);
        std::set<std::string_view> seen;
        for (const std::string& key : keys) {
            const std::int64_t k = source.FindKey(static_cast<std::size_t>(a), key);
            if (k < 0) return Fail(failure, EditFault::noKey, app, key);
            // A key named twice is copied once. The set holds views of the caller's strings, which
            // outlive it.
            if (!seen.insert(key).second) continue;
            batch.push_back(SetKey(app, key,
                                   std::string(source.Value(static_cast<std::size_t>(a), static_cast<std::size_t>(k)))));
        }
        return true;
    }
    std::vector<std::size_t> chosen;
    if (apps.empty()) {
        for (std::size_t a = 0; a < source.AppCount(); ++a) chosen.push_back(a);
    }
    std::set<std::size_t> seen;
    for (const std::string& name : apps) {
        const std::int64_t a = source.FindApp(name);
        if (a < 0) return Fail(failure, EditFault::noApplication, name);
        // Repeated names are dropped by index, and the applications keep the order in which they
        // were first named.
        if (seen.insert(static_cast<std::size_t>(a)).second) chosen.push_back(static_cast<std::size_t>(a));
    }
    for (const std::size_t a : chosen) {
        const std::string name(source.AppName(a));
        // Replacing makes the target's application equal to the source's, so keys found only in
        // the target vanish. The other way sets key by key and leaves those in place; an
        // application without keys then adds nothing to the batch.
        if (mode == CopyMode::replace) {
            batch.push_back(PutApp(name, KeysOf(source, a)));
            continue;
        }
        for (std::size_t k = 0; k < source.KeyCount(a); ++k)
            batch.push_back(SetKey(name, std::string(source.KeyName(a, k)), std::string(source.Value(a, k))));
    }
    return true;
}

// ---------------------------------------------------------------- groups

bool RemoveGroupBatch(const Profile& profile, std::string_view title, const std::vector<std::string>& programs,
                      std::vector<Change>& batch, EditFailure& failure) {
    namespace pl = platform::profile;
    // Nothing is removed here: the profile is only read, and the batch describes the removal. The
    // title must lead to exactly one group with a handle, because that handle names the
    // application that holds its programs.
    batch.clear();
    const auto disagree = [&](GroupDisagreement why, std::size_t count = 0, std::string_view program = {}) {
        failure.disagreement = why;
        failure.count = count;
        return Fail(failure, EditFault::disagree, title, program);
    };
    std::vector<pl::GroupInfo> matches;
    for (pl::GroupInfo& g : pl::Groups(profile)) {
        if (g.title == title) matches.push_back(std::move(g));
    }
    if (matches.empty()) return Fail(failure, EditFault::noGroup, title);
    if (matches.size() > 1) return disagree(GroupDisagreement::twoGroups, matches.size());
    const HPROGRAM handle = matches.front().handle;
    if (handle == 0) return disagree(GroupDisagreement::noHandle);
    // The batch for a whole group ends by deleting the application named like the title, so a
    // title that IsDesktopApp recognises is refused.
    if (pl::IsDesktopApp(title)) return disagree(GroupDisagreement::desktopTitle);
    const std::string programsApp = pl::GroupAppName(handle);

    // With programs named, only their keys go; the group, its record in the list and its other
    // programs stay.
    if (!programs.empty()) {
        std::vector<pl::ProgramEntry> entries;
        pl::Programs(profile, handle, entries);
        std::set<std::string_view> seen;
        for (const std::string& wanted : programs) {
            if (!seen.insert(wanted).second) continue;
            std::vector<HPROGRAM> found;
            for (const pl::ProgramEntry& e : entries) {
                if (e.title == wanted) found.push_back(e.handle);
            }
            if (found.empty()) return Fail(failure, EditFault::noProgram, title, wanted);
            // A title that two programs share cannot tell which one is meant, so neither is
            // removed.
            if (found.size() > 1) return disagree(GroupDisagreement::twoPrograms, found.size(), wanted);
            // The key of a program is its handle in decimal: handle 17 is the key "17". The key
            // must still be there when the batch is applied.
            batch.push_back(DeleteKey(programsApp, std::to_string(found.front()), Require::present));
        }
        return true;
    }

    // The list without the group's record; bytes past the whole records stay.
    const std::int64_t listApp = profile.FindApp(kProgramListApp);
    const std::int64_t listKey = KeyOf(profile, listApp, kProgramListKey);
    const std::string_view list =
        profile.Value(static_cast<std::size_t>(listApp), static_cast<std::size_t>(listKey));
    std::string rest;
    for (std::size_t at = 0; at < list.size(); at += kGroupRecordSize) {
        const std::string_view record = list.substr(at, kGroupRecordSize);
        // A record goes only when both its handle and its title match. The size test comes first
        // so that a short piece at the end of the list is never read past its end; it is kept as
        // it is. The handle is stored lowest byte first: 11 00 01 00 in hexadecimal is 0x00010011.
        // strnlen bounds the title, which may fill its field without a terminating zero.
        const bool ours = record.size() == kGroupRecordSize &&
                          static_cast<HPROGRAM>(static_cast<std::uint8_t>(record[0]) |
                                                static_cast<std::uint8_t>(record[1]) << 8 |
                                                static_cast<std::uint8_t>(record[2]) << 16 |
                                                static_cast<std::uint32_t>(static_cast<std::uint8_t>(record[3])) << 24) ==
                              handle &&
                          std::string_view(record.data() + kGroupTitleOffset,
                                           strnlen(record.data() + kGroupTitleOffset, kGroupTitleField)) == title;
        if (!ours) rest.append(record);
    }
    // A list left empty goes with its application when that holds nothing
    // else, as before the first group came.
    if (rest.empty() && profile.KeyCount(static_cast<std::size_t>(listApp)) == 1)
        batch.push_back(DeleteApp(std::string(kProgramListApp)));
    else
        batch.push_back(SetKey(std::string(kProgramListApp), std::string(kProgramListKey), rest));
    // The group's programs and the application under its title go in the same batch as its record,
    // so that a failure in one step takes the others back too.
    batch.push_back(DeleteApp(programsApp));
    batch.push_back(DeleteApp(std::string(title)));
    return true;
}

// ---------------------------------------------------------------- find

namespace {

// Where the next match lies in a run of bytes, remembered between the
// entries: the names and values of a profile lie in one store, mostly one
// behind the other, so one pass of the search over the store serves them all.
class Matcher {
public:
    Matcher(std::string_view store, std::string_view needle) : store_(store), needle_(needle) {}

    // The first match inside [at, at + length) of the store; npos when none.
    std::size_t In(std::size_t at, std::size_t length) {
        if (length < needle_.size()) return std::string_view::npos;
        // The remembered result still holds when the search began at or before this run and its
        // match does not lie before it; an npos then means no match further on either. Otherwise
        // the search starts anew. For needle AB in xxABxxAB, In(0, 2) finds the match at 2,
        // outside its run; In(2, 2) uses it without searching and returns 0; In(4, 4) searches
        // from 4, finds 6 and returns 2.
        if (from_ > at || (next_ != std::string_view::npos && next_ < at)) {
            from_ = at;
            next_ = Search(at);
        }
        // A match that starts inside and runs past the end: a later one may
        // start inside still.
        while (next_ != std::string_view::npos && next_ < at + length) {
            if (next_ + needle_.size() <= at + length) return next_ - at;
            from_ = next_ + 1;
            next_ = Search(from_);
        }
        return std::string_view::npos;
    }

private:
    std::size_t Search(std::size_t from) const {
        if (from > store_.size()) return std::string_view::npos;
        // memmem compares plain bytes, so zeros in the store or the needle do not end the search.
        // The needle must not be empty; Find turns an empty one away.
        const void* hit = ::memmem(store_.data() + from, store_.size() - from, needle_.data(), needle_.size());
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - store_.data()) : std::string_view::npos;
    }

    std::string_view store_;
    std::string_view needle_;
    // The largest value makes the first call of In search, as it lies past any position asked for.
    std::size_t from_ = std::numeric_limits<std::size_t>::max();  // where next_ was searched from
    std::size_t next_ = std::string_view::npos;
};

}  // namespace

// Reports at most one hit for each name or value, the first match in it, in stored order: an
// application's name, then each key's name and value. A limit of 0 means no limit.
std::vector<FindHit> Find(const Profile& profile, const FindQuery& query, std::size_t limit) {
    std::vector<FindHit> hits;
    if (query.bytes.empty()) return hits;
    std::string_view store = profile.Store();
    std::string needle = query.bytes;
    std::string folded;
    if (query.ignoreCase) {
        // Both sides in capitals: one pass over the store, then the same search.
        folded.resize(store.size());
        for (std::size_t i = 0; i < store.size(); ++i)
            folded[i] = static_cast<char>(platform::Cp850Upper(static_cast<std::uint8_t>(store[i])));
        for (char& c : needle) c = static_cast<char>(platform::Cp850Upper(static_cast<std::uint8_t>(c)));
        // From here store views folded, so folded must live as long as the matcher does. The
        // folding works byte for byte, which keeps each offset the same as in the profile's own
        // store.
        store = folded;
    }
    Matcher matcher(store, needle);
    // The names and values handed to look are views into the original store, so their positions
    // are measured from its start, not from folded.
    const char* base = profile.Store().data();
    const auto look = [&](std::string_view text, std::string_view app, std::string_view key, FoundIn where) {
        // Since the needle is not empty, this also turns away empty texts before their data
        // pointer is used in the subtraction below.
        if (text.size() < needle.size()) return;
        const std::size_t at = static_cast<std::size_t>(text.data() - base);
        const std::size_t offset = matcher.In(at, text.size());
        if (offset == std::string_view::npos) return;
        FindHit hit;
        hit.app = app;
        hit.key = key;
        hit.where = where;
        hit.offset = offset;
        // The excerpt begins up to a third of its length before the match, so that some text ahead
        // of it shows. If kExcerpt were 60, a match at 50 would start the excerpt at 30, and one
        // at 15 at 0. It is cut from the original text, so it keeps its small letters even when
        // case is ignored.
        hit.excerptAt = offset > kExcerpt / 3 ? offset - kExcerpt / 3 : 0;
        hit.excerpt = text.substr(hit.excerptAt, kExcerpt);
        hit.length = text.size();
        hits.push_back(std::move(hit));
    };
    for (std::size_t a = 0; a < profile.AppCount(); ++a) {
        const std::string_view app = profile.AppName(a);
        if (query.names) look(app, app, {}, FoundIn::appName);
        for (std::size_t k = 0; k < profile.KeyCount(a); ++k) {
            if (limit != 0 && hits.size() >= limit) return hits;
            const std::string_view key = profile.KeyName(a, k);
            if (query.names) look(key, app, key, FoundIn::keyName);
            if (query.values) look(profile.Value(a, k), app, key, FoundIn::value);
        }
        if (limit != 0 && hits.size() >= limit) {
            hits.resize(limit);
            return hits;
        }
    }
    return hits;
}

}  // namespace jobs
