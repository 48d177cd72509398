// The binary profile format in memory: a profile as an ordered list of
// applications, each an ordered list of keys with byte values, read from and
// written to the bytes of a .INI file.  Pure: no files, no locks, no handles.
//
// Names and values live in one byte store (at first the file's own bytes, so
// that loading copies nothing); writes append to it and a compaction drops
// the bytes that replaced values left behind.  Copies of a profile share the
// store until one of them is written, which then takes the bytes it still
// uses into a store of its own.  Applications and keys are found
// through hash indexes, so a lookup costs the same in 20 keys as in 20,000.
//
// Two readers: a quick walk for files in the order writers lay them out (each
// record past the one before, so no visited sets), and a careful one for any
// file, which keeps a set of the records met and names every fault.  Both
// make every check that refuses a file.  The quick one stays because it pays:
// `make bench` (Parse) measures it at 0.5-0.62 of the careful reader's time
// at 1 and 10 MB, and nearly every file is in the writers' order; a file
// that is not falls back to the careful walk.  The fuzzer holds the two
// against each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

// The format's limits: a name holds at most 65,534 bytes (its length field
// counts the NUL too), a value at most 65,535.
constexpr std::size_t kMaxNameLength = 65534;
constexpr std::size_t kMaxValueLength = 65535;

// The records of the file and the offsets of their fields; every number is
// little-endian, every offset in a field counts from the file's first byte.
constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kAppRecordSize = 20;
constexpr std::size_t kKeyRecordSize = 24;
constexpr std::uint32_t kSignature = 0xFFFFFFFFu;
namespace header {
constexpr std::size_t kSignature = 0;    // 4 bytes, 0xFFFFFFFF
constexpr std::size_t kFirstApp = 4;     // 4, the first application record; 0 when none
constexpr std::size_t kFileSize = 8;     // 4, the file's size in bytes
constexpr std::size_t kReserved1 = 12;   // 4, 0
constexpr std::size_t kReserved2 = 16;   // 4, 0
}  // namespace header
namespace app_record {
constexpr std::size_t kNext = 0;         // 4, the next application record; 0 for the last
constexpr std::size_t kFirstKey = 4;     // 4, the first key record; 0 when none
constexpr std::size_t kReserved = 8;     // 4, 0
constexpr std::size_t kNameLength = 12;  // 2, the name's length, its NUL included
constexpr std::size_t kNameLength2 = 14; // 2, the same again
constexpr std::size_t kName = 16;        // 4, the name
}  // namespace app_record
namespace key_record {
constexpr std::size_t kNext = 0;          // 4, the application's next key record; 0 for the last
constexpr std::size_t kReserved = 4;      // 4, 0
constexpr std::size_t kNameLength = 8;    // 2, the name's length, its NUL included
constexpr std::size_t kNameLength2 = 10;  // 2, the same again
constexpr std::size_t kName = 12;         // 4, the name
constexpr std::size_t kValueLength = 16;  // 2, the value's length
constexpr std::size_t kValueLength2 = 18; // 2, the same again
constexpr std::size_t kValue = 20;        // 4, the value
}  // namespace key_record

// How many bytes at a file's start the text test looks at: a file without
// control bytes there is a text file, not a binary profile.
constexpr std::size_t kTextTestBytes = 512;

// A run of bytes that grows without clearing what it adds: the store of a
// profile's names and values, and the buffer a file is read into (so that a
// load touches its bytes once, in the read).
class ByteBuffer {
public:
    ByteBuffer() = default;
    // size bytes whose contents are unset.
    explicit ByteBuffer(std::size_t size) { Resize(size); }
    ByteBuffer(const char* data, std::size_t size);
    ByteBuffer(const ByteBuffer& other) : ByteBuffer(other.data(), other.size()) {}
    ByteBuffer& operator=(const ByteBuffer& other);
    // A buffer moved from is empty.
    ByteBuffer(ByteBuffer&& other) noexcept
        : bytes_(std::move(other.bytes_)), size_(other.size_), capacity_(other.capacity_) {
        other.size_ = other.capacity_ = 0;
    }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (&other != this) other.size_ = other.capacity_ = 0;
        return *this;
    }

    // size bytes at data that another owner lent (a file's mapping):
    // release(data, size, token) gives them back when the buffer ends.  The
    // first growth moves them into memory of the buffer's own.
    using Release = void (*)(char* data, std::size_t size, std::uintptr_t token);
    static ByteBuffer Lent(char* data, std::size_t size, Release release, std::uintptr_t token);
    bool IsLent() const { return bytes_.get_deleter().release != nullptr; }

    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }

    // Shrinks, or grows to exactly n bytes, leaving the new ones unset.
    void Resize(std::size_t n);
    void Reserve(std::size_t n);
    // Doubles when full, so that appending is amortised linear.
    void Append(const char* data, std::size_t n);

private:
    struct Free {
        Free() noexcept : release(nullptr), size(0), token(0) {}
        Free(Release r, std::size_t n, std::uintptr_t t) noexcept : release(r), size(n), token(t) {}
        Release release;  // null: malloc'd
        std::size_t size;
        std::uintptr_t token;
        void operator()(char* p) const {
            if (release)
                release(p, size, token);
            else
                std::free(p);
        }
    };
    // malloc'd, so that growth can remap instead of copying; or lent
    std::unique_ptr<char, Free> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// An open-addressing table of positions (0..n-1) into a list of names; the
// names themselves stay with their owner and are reached through nameOf(pos).
class NameIndex {
public:
    // The hash the index files a name under.
    static std::uint32_t Hash(std::string_view name);

    // hash is Hash(name).
    template <class NameOf>
    std::int64_t Find(std::string_view name, std::uint32_t hash, const NameOf& nameOf) const;
    // Records position pos, whose name has that hash; false (and nothing
    // recorded) when its name is in the table already.
    template <class NameOf>
    bool Insert(std::uint32_t pos, std::uint32_t hash, const NameOf& nameOf);
    // Records a position whose name is known to be absent.
    void InsertNew(std::uint32_t pos, std::uint32_t hash);
    // Makes room for n positions in all, so that inserting them rehashes nothing.
    void Reserve(std::size_t n);
    void Clear();
    std::size_t Size() const { return count_; }

private:
    // Whether one more name would fill the table past three quarters.
    bool Full() const { return (static_cast<std::size_t>(count_) + 1) * 4 > slots_.size() * 3; }
    void Grow();

    std::vector<std::uint64_t> slots_;  // hash << 32 | position + 1; 0 marks a free slot
    std::uint32_t count_ = 0;
};

template <class NameOf>
inline std::int64_t NameIndex::Find(std::string_view name, std::uint32_t hash, const NameOf& nameOf) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (slot == 0) return -1;
        const auto pos = static_cast<std::uint32_t>(slot) - 1;
        if (static_cast<std::uint32_t>(slot >> 32) == hash && nameOf(pos) == name) return pos;
    }
}

template <class NameOf>
bool NameIndex::Insert(std::uint32_t pos, std::uint32_t hash, const NameOf& nameOf) {
    if (Full()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (static_cast<std::uint32_t>(slot >> 32) == hash &&
            nameOf(static_cast<std::uint32_t>(slot) - 1) == nameOf(pos))
            return false;
    }
    slots_[i] = static_cast<std::uint64_t>(hash) << 32 | (static_cast<std::uint64_t>(pos) + 1);
    ++count_;
    return true;
}


class Profile {
public:
    // Reads the bytes of a profile file, taking them over as the arena.  False
    // with a fault in words ("key chain loops") when they are not a profile;
    // out is then left empty.
    static bool Parse(ByteBuffer bytes, Profile& out, std::string& fault);
    static bool Parse(const std::vector<char>& bytes, Profile& out, std::string& fault) {
        return Parse(ByteBuffer(bytes.data(), bytes.size()), out, fault);
    }
    // Parse by the careful walk alone, for the fuzzer and tests to hold the
    // quick one against: both must give the same profile or the same fault.
    // Tests only (talvero_profile_format_testing).
    static bool ParseCarefully(ByteBuffer bytes, Profile& out, std::string& fault);
    // Checks the header alone against the file's real size, so that a large
    // file that is not a profile is refused before it is read.
    static bool CheckHeader(const char* data, std::size_t available, std::uint64_t fileSize,
                            std::string& fault);

    // The file's bytes in the usual layout: the header, then each application
    // record followed by its name, each key record followed by its name and
    // its value.  False when the result would not fit the format's 32-bit sizes.
    // Tests only (talvero_profile_format_testing).
    bool Serialise(std::vector<char>& out) const;
    std::uint64_t SerialisedSize() const { return fileSize_; }
    // The same bytes placed at out, which has room for SerialisedSize() (at
    // most 4 GB); every byte of that room is written, gaps and all.
    void SerialiseInto(char* out) const;
    // The same bytes handed to write a piece at a time, in order, each piece
    // laid out in window (windowSize bytes, at least kMaxRecordSize), so that
    // a save needs no buffer of the file's size.  False as soon as write
    // returns false (no later piece is handed over).
    using PieceWriter = std::function<bool(const char* bytes, std::size_t n)>;
    static constexpr std::size_t kMaxRecordSize = kKeyRecordSize + kMaxNameLength + 1 + kMaxValueLength;
    bool SerialiseInPieces(char* window, std::size_t windowSize, const PieceWriter& write) const;

    // Whether the store is, byte for byte, what Serialise gives: a profile
    // read from a file in exactly the layout a save writes, and not changed
    // since.  Its file's bytes are then its save's bytes.
    bool LaidOutAsSaved() const { return laidOut_ && arena_ && arena_->size() == fileSize_; }
    // The bytes that every name and value lies in (AppName, KeyName and
    // Value are views into it), for a search that runs over them at once.
    std::string_view Store() const { return {Bytes().data(), Bytes().size()}; }

    std::size_t AppCount() const { return apps_.size(); }
    std::string_view AppName(std::size_t app) const { return View(apps_[app].name); }
    // -1 when absent.
    std::int64_t FindApp(std::string_view name) const;

    std::size_t KeyCount(std::size_t app) const { return apps_[app].keys.size(); }
    std::string_view KeyName(std::size_t app, std::size_t key) const {
        return View(apps_[app].keys[key].name);
    }
    std::string_view Value(std::size_t app, std::size_t key) const {
        return View(apps_[app].keys[key].value);
    }
    std::int64_t FindKey(std::size_t app, std::string_view name) const;
    std::size_t TotalKeys() const;
    // The same lookups, trying position hint first: callers that walk an
    // application or its keys in order pass the one after the last found.
    std::int64_t FindAppNear(std::string_view name, std::size_t hint) const;
    std::int64_t FindKeyNear(std::size_t app, std::string_view name, std::size_t hint) const;

    enum class WriteResult { unchanged, changed, tooLarge };
    // Creates or replaces the key, creating the application when absent; the
    // names must be valid (ValidName) and the value within kMaxValueLength.
    // unchanged when the profile already held exactly this value; tooLarge
    // when the file would pass the format's 4 GB.
    WriteResult Write(std::string_view app, std::string_view key, std::string_view value);
    // Write of a key that the caller knows the application does not hold:
    // it is added behind the others without a look for it, and filed in
    // the application's index when the index is next looked into.
    WriteResult WriteNewKey(std::string_view app, std::string_view key, std::string_view value);
    // Adds an application without keys when absent.
    WriteResult AddApp(std::string_view app);
    // Removes a key of an application, or an application with all its keys;
    // the others keep their order.  The positions must be valid.
    void EraseKey(std::size_t app, std::size_t key);
    void EraseApp(std::size_t app);
    // Moves a key within its application, or an application, from one
    // position to another, the others keeping their order: a key or an
    // application that a change removed can be put back in its place.
    void MoveKey(std::size_t app, std::size_t from, std::size_t to);
    void MoveApp(std::size_t from, std::size_t to);

    // Adds the source's application `app` with all its keys, sharing the
    // source's store rather than copying the bytes of its names and values:
    // what writing each of its keys here would give, when this profile holds
    // no application of that name.  False, and nothing changed, when it
    // cannot: this profile has bytes of its own (it holds applications and
    // its store is not the source's), already holds that application, or
    // would pass 4 GB; the caller then writes the keys one by one.
    bool TakeApp(const Profile& source, std::size_t app);

    // Same applications and keys in the same order with the same values.
    bool operator==(const Profile& other) const;

    // A number that no other state of any profile in this process has had:
    // new with every change, copy and move, so that what a caller works out
    // from a profile (a group's titles, say) holds while the number stays.
    std::uint64_t State() const { return state_.value; }

    // Within the length limit and without a NUL inside.  An empty name is a
    // name: the platform's own profile calls write them, and files hold them.
    static bool ValidName(std::string_view name);

private:
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    struct Key {
        Span name;
        Span value;
    };
    struct App {
        Span name;
        std::vector<Key> keys;
        // Empty until first looked into (a file's applications mostly are
        // not), then holding every key.  Built by const lookups: a profile
        // is for one thread at a time, even to read (the layer's mutex).
        mutable NameIndex index;
    };

    // Read the chains of the bytes in p's arena into p: quickly where the
    // records lie in the writers' order and the file is sound (false, and
    // nothing said, otherwise), carefully for any file.
    static bool ReadQuickly(Profile& p);
    static bool ReadCarefully(Profile& p, std::string& fault);
    static bool ReadNameCarefully(const char* data, std::uint64_t size, const char* what, std::uint16_t len1,
                                  std::uint16_t len2, std::uint32_t offset, Span& name, std::string& fault);
    static bool ReadKeysCarefully(Profile& p, std::size_t app, std::uint32_t firstKey, std::vector<bool>& seenKey,
                                  std::string& fault);
    // Parse, trying ReadQuickly first or not.
    static bool Read(ByteBuffer bytes, Profile& out, std::string& fault, bool quickFirst);

    template <class Out>
    void SerialiseTo(Out& out) const;
    std::string_view View(Span s) const { return {Bytes().data() + s.offset, s.length}; }
    // The store, shared with copies of the profile until a change.
    const ByteBuffer& Bytes() const;
    std::int64_t FindApp(std::string_view name, std::uint32_t hash) const;
    WriteResult Write(std::string_view app, std::string_view key, std::string_view value, bool lookUp);
    const NameIndex& KeyIndex(std::size_t app) const;
    bool InArena(std::string_view text) const;
    Span Append(std::string_view bytes);
    void Compact(std::size_t more);
    std::size_t NewApp(std::string_view name, std::uint32_t hash);
    // Files every application under its position again, after positions moved.
    void ReindexApps();

    // Every change calls it before it changes anything.
    void Changed() {
        laidOut_ = false;
        state_.Renew();
    }
    // A fresh number (see State) at every construction, copy, move and Renew;
    // a profile moved from gets one too.
    struct StateStamp {
        StateStamp() : value(Next()) {}
        StateStamp(const StateStamp&) : value(Next()) {}
        StateStamp(StateStamp&& other) noexcept : value(Next()) { other.Renew(); }
        StateStamp& operator=(const StateStamp&) {
            Renew();
            return *this;
        }
        StateStamp& operator=(StateStamp&& other) noexcept {
            Renew();
            other.Renew();
            return *this;
        }
        void Renew() { value = Next(); }
        static std::uint64_t Next();
        std::uint64_t value;
    };

    std::shared_ptr<ByteBuffer> arena_;     // null: empty
    std::uint64_t liveBytes_ = 0;           // arena bytes that names and values still use
    std::uint64_t fileSize_ = kHeaderSize;  // what Serialise would produce
    std::vector<App> apps_;
    NameIndex index_;
    std::size_t writtenApp_ = 0;  // the application Write wrote last, tried first by the next
    bool laidOut_ = false;        // see LaidOutAsSaved; cleared by every change
    StateStamp state_;
};

}  // namespace platform::profile
