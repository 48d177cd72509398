#include "platform/profile/profile_format.h"

#include <cstring>
#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <new>

namespace platform::profile {

namespace {

std::uint32_t Read32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint16_t Read16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

void Put32(char* p, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(char* p, std::uint64_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

// Text files named .INI are common: no NUL and no control characters besides
// the usual white space in the first bytes.
bool LooksLikeText(const char* data, std::size_t size) {
    const std::size_t n = size < kTextTestBytes ? size : kTextTestBytes;
    if (n == 0) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) return false;
        if (c == 0x7F || c == 0xFF) return false;
    }
    return true;
}

std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t Load32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Names are short (most under 16 bytes): the hash takes a name as two words
// (where it is no longer than 16 bytes, the second overlapping the first
// where its length is not a multiple of 8), mixed by one 64 x 64 -> 128-bit
// multiplication; longer names fold 16 bytes a round.  The length in the mix
// keeps names apart whose words overlap alike.  The same words tell whether
// the name holds a NUL byte: each byte of the name lies in one of them.
constexpr std::uint64_t kLowBits = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kSeed1 = 0xA0761D6478BD642Fu;
constexpr std::uint64_t kSeed2 = 0xE7037ED1A0B428DBu;

[[gnu::always_inline]] inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

[[gnu::always_inline]] inline std::uint64_t ZeroBytes(std::uint64_t w) { return (w - kLowBits) & ~w & kHighBits; }

// The hash of the n bytes at p; nul is set when one of them is a NUL.
[[gnu::always_inline]] inline std::uint32_t ScanName(const char* p, std::size_t n, bool& nul) {
    std::uint64_t seed = kSeed1 ^ n;
    std::uint64_t a = 0, b = 0;
    std::uint64_t zero = 0;  // non-zero once a word holds a zero byte
    if (n > 16) {
        std::size_t i = 0;
        for (; i + 16 < n; i += 16) {
            const std::uint64_t w1 = Load64(p + i), w2 = Load64(p + i + 8);
            zero |= ZeroBytes(w1) | ZeroBytes(w2);
            seed = Mix(w1 ^ kSeed2, w2 ^ seed);
        }
        a = Load64(p + n - 16);
        b = Load64(p + n - 8);
        zero |= ZeroBytes(a) | ZeroBytes(b);
    } else if (n > 8) {
        a = Load64(p);
        b = Load64(p + n - 8);
        zero = ZeroBytes(a) | ZeroBytes(b);
    } else if (n >= 4) {
        a = Load32(p);
        b = Load32(p + n - 4);
        zero = ZeroBytes(a | b << 32);
    } else if (n > 0) {
        a = static_cast<unsigned char>(p[0]) |
            static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
            static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
        zero = ZeroBytes(a | 0xFFFFFFFFFF000000u);  // the three bytes alone
    }
    nul = zero != 0;
    const std::uint64_t h = Mix(a ^ kSeed2, b ^ seed);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Where a name or value of a record may lie.
bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

// The slots of a NameIndex for n names: a power of two, at most three quarters full.
std::size_t SlotsFor(std::size_t n) {
    std::size_t size = 8;
    while (size * 3 < n * 4 + 4) size *= 2;
    return size;
}

// Finds two equal names among the keys of one application after another, for
// the quick reader.  Its table is never cleared: each slot is tagged with the
// application it was filled for, and an older one's slot is free.  At most an
// eighth of it is in use, so that the search for a free slot rarely takes a
// second step and its branch is nearly always guessed right; but at most half
// once it passes 65,536 slots, where an eighth would take 96 bytes a key (an
// application of 600,000 keys, 96 MB).
class DuplicateFinder {
public:
    // Whether two of the n names nameOf(0..n-1), whose hashes are given, are equal.
    template <class NameOf>
    bool AnyEqual(const std::uint32_t* hashes, std::size_t n, const NameOf& nameOf) {
        if (n < 2) return false;
        std::size_t size = 256;
        while (size < n * 8 && (size < 65536 || size < n * 2)) size *= 2;
        if (size > tags_.size() || round_ == std::numeric_limits<std::uint32_t>::max()) {
            tags_.assign(std::max(size, tags_.size()), 0);
            positions_.resize(tags_.size());
            round_ = 0;
        }
        const std::uint64_t round = static_cast<std::uint64_t>(++round_) << 32;
        std::uint64_t* const tags = tags_.data();
        std::uint32_t* const positions = positions_.data();
        const std::size_t mask = tags_.size() - 1;
        for (std::size_t pos = 0; pos < n; ++pos) {
            const std::uint32_t hash = hashes[pos];
            const std::uint64_t tag = round | hash;
            std::size_t i = hash & mask;
            for (; (tags[i] & ~std::uint64_t{0xFFFFFFFFu}) == round; i = (i + 1) & mask) {
                if (tags[i] == tag && nameOf(positions[i]) == nameOf(static_cast<std::uint32_t>(pos))) return true;
            }
            tags[i] = tag;
            positions[i] = static_cast<std::uint32_t>(pos);
        }
        return false;
    }

private:
    std::vector<std::uint64_t> tags_;  // the round it was filled in << 32 | the name's hash
    std::vector<std::uint32_t> positions_;
    std::uint32_t round_ = 0;  // one per application
};

}  // namespace

// ---------------------------------------------------------------- ByteBuffer

ByteBuffer::ByteBuffer(const char* data, std::size_t size) {
    Resize(size);
    if (size) std::memcpy(bytes_.get(), data, size);
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) *this = ByteBuffer(other);
    return *this;
}

ByteBuffer ByteBuffer::Lent(char* data, std::size_t size, Release release, std::uintptr_t token) {
    ByteBuffer b;
    b.bytes_ = std::unique_ptr<char, Free>(data, Free{release, size, token});
    b.size_ = b.capacity_ = size;
    return b;
}

void ByteBuffer::Reserve(std::size_t n) {
    if (n <= capacity_) return;
    if (IsLent()) {
        auto* own = static_cast<char*>(std::malloc(n));
        if (!own) throw std::bad_alloc();
        if (size_) std::memcpy(own, bytes_.get(), size_);
        bytes_ = std::unique_ptr<char, Free>(own);
        capacity_ = n;
        return;
    }
    void* grown = std::realloc(bytes_.get(), n);
    if (!grown) throw std::bad_alloc();
    static_cast<void>(bytes_.release());
    bytes_.reset(static_cast<char*>(grown));
    capacity_ = n;
}

void ByteBuffer::Resize(std::size_t n) {
    Reserve(n);
    size_ = n;
}

void ByteBuffer::Append(const char* data, std::size_t n) {
    if (n == 0) return;
    if (n > capacity_ - size_) Reserve(std::max(size_ + n, 2 * capacity_ + 64));
    std::memcpy(bytes_.get() + size_, data, n);
    size_ += n;
}

// ---------------------------------------------------------------- NameIndex

// A slot holds the name's 32-bit hash above its position + 1; 0 is free.  The
// hash spares most name comparisons and every rehash of names on growth.
std::uint32_t NameIndex::Hash(std::string_view name) {
    bool nul = false;
    return ScanName(name.data(), name.size(), nul);
}

void NameIndex::Grow() {
    // The new table is had before the old one is given up: a growth that
    // runs out of memory leaves every name filed.
    std::vector<std::uint64_t> grown(slots_.empty() ? 8 : slots_.size() * 2, 0);
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_ = std::move(grown);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint64_t slot : old) {
        if (slot == 0) continue;
        std::size_t i = (slot >> 32) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void NameIndex::InsertNew(std::uint32_t pos, std::uint32_t hash) {
    if (Full()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<std::uint64_t>(hash) << 32 | (static_cast<std::uint64_t>(pos) + 1);
    ++count_;
}

void NameIndex::Reserve(std::size_t n) {
    if (count_ != 0 || n * 4 <= slots_.size() * 3) return;
    slots_.assign(SlotsFor(n), 0);
}

void NameIndex::Clear() {
    slots_.clear();
    count_ = 0;
}

// ---------------------------------------------------------------- reading

bool Profile::CheckHeader(const char* data, std::size_t available, std::uint64_t fileSize,
                          std::string& fault) {
    if (fileSize == 0) {
        // A file of /proc or /sys shows a size of 0 and still gives bytes.
        fault = available == 0 ? "the file is empty"
                               : "it is not a regular file with a size (it shows 0 bytes but holds data, as files "
                                 "of /proc do)";
        return false;
    }
    const bool text = LooksLikeText(data, available);
    if (available < kHeaderSize || fileSize < kHeaderSize) {
        fault = text ? "it is a text file, not a binary profile" : "its header is truncated";
        return false;
    }
    if (Read32(data + header::kSignature) != kSignature) {
        fault =
            text ? "it is a text file, not a binary profile" : "it does not start with the profile signature";
        return false;
    }
    const std::uint32_t sizeField = Read32(data + header::kFileSize);
    if (sizeField != fileSize) {
        fault = "its size field says " + std::to_string(sizeField) + " bytes but the file has " +
                std::to_string(fileSize);
        return false;
    }
    return true;
}

bool Profile::ValidName(std::string_view name) {
    return name.size() <= kMaxNameLength && name.find('\0') == std::string_view::npos;
}

// The walk for files laid out as writers lay them out: every record lies past
// the one read before it (application, its keys, the next application...), so
// no chain can loop or share a record, and no set of visited records is
// needed: one comparison per record bounds the walk.  It gives up at the
// first record out of that order and at the first fault of any kind, saying
// nothing; ReadCarefully then reads the file again and names the fault.  What
// it accepts, ReadCarefully accepts alike.
namespace {
constexpr std::uint64_t kPrefetchAhead = 1024;
}  // namespace

bool Profile::ReadQuickly(Profile& p) {
    const char* const data = p.Bytes().data();
    const std::uint64_t size = p.Bytes().size();
    std::uint64_t last = kHeaderSize - 1;  // the start of the record read last
    std::uint64_t keyCount = 0;
    std::uint64_t live = 0;
    // Whether every record, name and value lies where Serialise puts it,
    // with the reserved fields 0: then the file is byte for byte what a save
    // of the profile writes.  `expect` is where the next record would go.
    bool laidOut = Read32(data + header::kReserved1) == 0 && Read32(data + header::kReserved2) == 0;
    std::uint64_t expect = kHeaderSize;

    // A name of len bytes (its NUL included; the NUL alone is an empty name)
    // at offset: sound, and its hash.
    auto name = [&](std::uint64_t len, std::uint64_t offset, Span& out, std::uint32_t& hash) {
        if (len < 1 || offset + len > size || data[offset + len - 1] != '\0') return false;
        bool nul = false;
        hash = ScanName(data + offset, static_cast<std::size_t>(len - 1), nul);
        out = {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(len - 1)};
        return !nul;
    };

    // An application's keys and their hashes gather here and move into it in
    // one piece once its chain has ended; the room only ever grows.
    std::vector<Key> keys(64);
    std::vector<std::uint32_t> hashes(64);
    // Two keys of one name are found here, an application at a time; the
    // applications' own key indexes are built when first looked into.
    DuplicateFinder seen;
    std::uint64_t appOffset = Read32(data + header::kFirstApp);
    while (appOffset != 0) {
        if (appOffset <= last || appOffset + kAppRecordSize > size) return false;
        last = appOffset;
        const char* rec = data + appOffset;
        const std::uint32_t nameLen = Read16(rec + app_record::kNameLength);
        Span appName;
        std::uint32_t appHash = 0;
        if (nameLen != Read16(rec + app_record::kNameLength2) ||
            !name(nameLen, Read32(rec + app_record::kName), appName, appHash))
            return false;
        laidOut = laidOut && appOffset == expect && Read32(rec + app_record::kReserved) == 0 &&
                  Read32(rec + app_record::kName) == expect + kAppRecordSize;
        expect += kAppRecordSize + nameLen;
        const auto app = static_cast<std::uint32_t>(p.apps_.size());
        p.apps_.push_back(App{appName, {}, {}});
        if (!p.index_.Insert(app, appHash, [&](std::uint32_t i) { return p.View(p.apps_[i].name); }))
            return false;
        live += appName.length;

        std::size_t n = 0;
        Key* keyAt = keys.data();
        std::uint32_t* hashAt = hashes.data();
        std::size_t room = keys.size();
        std::uint64_t keyOffset = Read32(rec + app_record::kFirstKey);
        while (keyOffset != 0) {
            if (keyOffset <= last || keyOffset + kKeyRecordSize > size) return false;
            last = keyOffset;
            const char* key = data + keyOffset;
            // Files are mostly laid out in the order of their chains: the
            // bytes a few records on are asked for now, so that the walk
            // does not wait for each page of the file in turn.
            if (keyOffset + kPrefetchAhead < size) __builtin_prefetch(data + keyOffset + kPrefetchAhead);
            // Each length is there twice: its two 16-bit fields read as one 32-bit number.
            const std::uint32_t keyLens = Read32(key + key_record::kNameLength);
            const std::uint32_t valueLens = Read32(key + key_record::kValueLength);
            const std::uint64_t keyLen = keyLens & 0xFFFF;
            const std::uint64_t valueLen = valueLens & 0xFFFF;
            const std::uint64_t nameOffset = Read32(key + key_record::kName);
            const std::uint64_t valueOffset = Read32(key + key_record::kValue);
            if ((keyLens >> 16) != keyLen || (valueLens >> 16) != valueLen || keyLen < 1 ||
                nameOffset + keyLen > size || valueOffset + valueLen > size ||
                data[nameOffset + keyLen - 1] != '\0')
                return false;
            bool nul = false;
            const std::uint32_t hash = ScanName(data + nameOffset, static_cast<std::size_t>(keyLen - 1), nul);
            if (nul) return false;
            laidOut = laidOut && keyOffset == expect && Read32(key + key_record::kReserved) == 0 &&
                      nameOffset == expect + kKeyRecordSize && valueOffset == nameOffset + keyLen;
            expect += kKeyRecordSize + keyLen + valueLen;
            if (n == room) {
                room *= 2;
                keys.resize(room);
                hashes.resize(room);
                keyAt = keys.data();
                hashAt = hashes.data();
            }
            Key& k = keyAt[n];
            k.name.offset = static_cast<std::uint32_t>(nameOffset);
            k.name.length = static_cast<std::uint32_t>(keyLen - 1);
            k.value.offset = valueLen ? static_cast<std::uint32_t>(valueOffset) : 0u;
            k.value.length = static_cast<std::uint32_t>(valueLen);
            hashAt[n] = hash;
            ++n;
            live += keyLen - 1 + valueLen;
            keyOffset = Read32(key + key_record::kNext);
        }
        App& a = p.apps_[app];
        a.keys.assign(keyAt, keyAt + n);
        const Key* const stored = a.keys.data();
        if (seen.AnyEqual(hashAt, n, [&](std::uint32_t i) { return p.View(stored[i].name); })) return false;
        keyCount += n;
        appOffset = Read32(rec + app_record::kNext);
    }
    // Each record, its name's NUL and the header, beside the names and values.
    p.liveBytes_ = live;
    p.fileSize_ = kHeaderSize + (kAppRecordSize + 1) * p.apps_.size() + (kKeyRecordSize + 1) * keyCount + live;
    p.laidOut_ = laidOut && expect == size && p.fileSize_ == size;
    return true;
}

// A name of the given length fields at offset: both lengths the same, the
// name inside the file, ended by its NUL and holding no other.
bool Profile::ReadNameCarefully(const char* data, std::uint64_t size, const char* what, std::uint16_t len1,
                       std::uint16_t len2, std::uint32_t offset, Span& name, std::string& fault) {
    if (len1 != len2) {
        fault = std::string("the two lengths of ") + what + " disagree";
        return false;
    }
    if (!Within(offset, len1, size)) {
        fault = std::string(what) + " lies outside the file";
        return false;
    }
    if (len1 == 0 || data[offset + len1 - 1] != '\0') {
        fault = std::string(what) + " lacks its NUL";
        return false;
    }
    if (std::memchr(data + offset, '\0', len1 - 1u) != nullptr) {
        fault = std::string(what) + " holds a NUL before its end";
        return false;
    }
    name = {offset, static_cast<std::uint32_t>(len1 - 1u)};
    return true;
}

// Any file: record starts already met are kept, to find chains that loop or
// share records; every fault is named.
bool Profile::ReadCarefully(Profile& p, std::string& fault) {
    const char* const data = p.Bytes().data();
    const std::uint64_t size = p.Bytes().size();
    std::vector<bool> seenApp(size), seenKey(size);
    std::uint32_t appOffset = Read32(data + header::kFirstApp);
    while (appOffset != 0) {
        if (appOffset < kHeaderSize || !Within(appOffset, kAppRecordSize, size)) {
            fault = "an application record lies outside the file";
            return false;
        }
        if (seenApp[appOffset]) {
            fault = "the application chain loops";
            return false;
        }
        seenApp[appOffset] = true;
        const char* rec = data + appOffset;
        Span appName;
        if (!ReadNameCarefully(data, size, "an application name", Read16(rec + app_record::kNameLength),
                               Read16(rec + app_record::kNameLength2), Read32(rec + app_record::kName), appName,
                               fault))
            return false;
        const std::size_t app = p.apps_.size();
        p.apps_.push_back(App{appName, {}, {}});
        auto appNameOf = [&](std::uint32_t i) { return p.View(p.apps_[i].name); };
        if (!p.index_.Insert(static_cast<std::uint32_t>(app), NameIndex::Hash(p.View(appName)), appNameOf)) {
            fault = "two applications have the same name";
            return false;
        }
        p.liveBytes_ += appName.length;
        p.fileSize_ += kAppRecordSize + appName.length + 1;
        if (!ReadKeysCarefully(p, app, Read32(rec + app_record::kFirstKey), seenKey, fault)) return false;
        appOffset = Read32(rec + app_record::kNext);
    }
    return true;
}

// The key chain of application app from firstKey, and its key index;
// seenKey holds every key record met in the file so far.
bool Profile::ReadKeysCarefully(Profile& p, std::size_t app, std::uint32_t firstKey, std::vector<bool>& seenKey,
                                std::string& fault) {
    const char* const data = p.Bytes().data();
    const std::uint64_t size = p.Bytes().size();
    std::uint32_t keyOffset = firstKey;
    while (keyOffset != 0) {
        if (keyOffset < kHeaderSize || !Within(keyOffset, kKeyRecordSize, size)) {
            fault = "a key record lies outside the file";
            return false;
        }
        if (seenKey[keyOffset]) {
            // Met before: in this chain it is a loop, else two applications share it.
            bool loop = false;
            std::size_t steps = 0;
            for (std::uint32_t o = firstKey; o != 0 && steps < p.apps_[app].keys.size(); ++steps) {
                if (o == keyOffset) {
                    loop = true;
                    break;
                }
                // Each was inside the file when met; bytes read in place may
                // have changed since.
                if (!Within(o, kKeyRecordSize, size)) break;
                o = Read32(data + o + key_record::kNext);
            }
            fault = loop ? "a key chain loops" : "two applications share a key record";
            return false;
        }
        seenKey[keyOffset] = true;
        const char* key = data + keyOffset;
        Span keyName;
        if (!ReadNameCarefully(data, size, "a key name", Read16(key + key_record::kNameLength),
                               Read16(key + key_record::kNameLength2), Read32(key + key_record::kName), keyName,
                               fault))
            return false;
        const std::uint16_t valueLen = Read16(key + key_record::kValueLength);
        if (valueLen != Read16(key + key_record::kValueLength2)) {
            fault = "the two lengths of a value disagree";
            return false;
        }
        const std::uint32_t valueOffset = Read32(key + key_record::kValue);
        if (!Within(valueOffset, valueLen, size)) {
            fault = "a value lies outside the file";
            return false;
        }
        p.apps_[app].keys.push_back(Key{keyName, {valueLen ? valueOffset : 0, valueLen}});
        p.liveBytes_ += keyName.length + valueLen;
        p.fileSize_ += kKeyRecordSize + keyName.length + 1 + valueLen;
        keyOffset = Read32(key + key_record::kNext);
    }
    // The key index, built once the chain's length is known.
    App& a = p.apps_[app];
    auto keyNameOf = [&](std::uint32_t i) { return p.View(a.keys[i].name); };
    a.index.Reserve(a.keys.size());
    for (std::uint32_t i = 0; i < a.keys.size(); ++i) {
        if (!a.index.Insert(i, NameIndex::Hash(keyNameOf(i)), keyNameOf)) {
            fault = "an application has two keys of the same name";
            return false;
        }
    }
    return true;
}

bool Profile::Read(ByteBuffer bytes, Profile& out, std::string& fault, bool quickFirst) {
    out = Profile();
    if (!CheckHeader(bytes.data(), bytes.size(), bytes.size(), fault)) return false;

    Profile p;
    p.arena_ = std::make_shared<ByteBuffer>(std::move(bytes));
    bool read = quickFirst && ReadQuickly(p);
    if (!read) {
        // Out of the writers' order, or a fault: read again, minding loops,
        // to accept the first or name the second.
        std::shared_ptr<ByteBuffer> arena = std::move(p.arena_);
        p = Profile();
        p.arena_ = std::move(arena);
        read = ReadCarefully(p, fault);
    }
    if (!read) return false;
    // Side by side, the records, names and values of a file take no more
    // bytes than it has: more means that some of them share bytes, which no
    // writer does, and such a profile would be written, copied or dumped at
    // the size it claims (a 2 MB file whose keys share one 64 KB value
    // claims 4 GB).
    if (p.fileSize_ > p.Bytes().size()) {
        fault = "its values or names overlap each other or its records";
        return false;
    }
    out = std::move(p);
    return true;
}

bool Profile::Parse(ByteBuffer bytes, Profile& out, std::string& fault) {
    return Read(std::move(bytes), out, fault, true);
}

// ---------------------------------------------------------------- lookups

std::int64_t Profile::FindApp(std::string_view name, std::uint32_t hash) const {
    return index_.Find(name, hash, [&](std::uint32_t i) { return View(apps_[i].name); });
}

std::int64_t Profile::FindApp(std::string_view name) const { return FindApp(name, NameIndex::Hash(name)); }

std::int64_t Profile::FindAppNear(std::string_view name, std::size_t hint) const {
    if (hint < apps_.size() && AppName(hint) == name) return static_cast<std::int64_t>(hint);
    return FindApp(name);
}

std::int64_t Profile::FindKeyNear(std::size_t app, std::string_view name, std::size_t hint) const {
    if (hint < apps_[app].keys.size() && KeyName(app, hint) == name) return static_cast<std::int64_t>(hint);
    return FindKey(app, name);
}

const NameIndex& Profile::KeyIndex(std::size_t app) const {
    const App& a = apps_[app];
    if (a.index.Size() < a.keys.size()) {
        // The index holds the first Size() keys: none when never looked
        // into since the file was read, fewer than all after new keys were
        // written unfiled.  The rest go in now.
        if (a.index.Size() == 0) a.index.Reserve(a.keys.size());
        for (std::size_t k = a.index.Size(); k < a.keys.size(); ++k)
            a.index.InsertNew(static_cast<std::uint32_t>(k), NameIndex::Hash(View(a.keys[k].name)));
    }
    return a.index;
}

std::int64_t Profile::FindKey(std::size_t app, std::string_view name) const {
    const App& a = apps_[app];
    return KeyIndex(app).Find(name, NameIndex::Hash(name), [&](std::uint32_t i) { return View(a.keys[i].name); });
}

std::size_t Profile::TotalKeys() const {
    std::size_t n = 0;
    for (const App& a : apps_) n += a.keys.size();
    return n;
}

bool Profile::operator==(const Profile& other) const {
    if (apps_.size() != other.apps_.size() || fileSize_ != other.fileSize_) return false;
    // Two profiles that share a store (a copy) hold the same bytes where
    // their spans are the same: those are not compared.
    const bool shared = arena_ && arena_ == other.arena_;
    const auto same = [shared](Span x, Span y) { return shared && x.offset == y.offset && x.length == y.length; };
    for (std::size_t a = 0; a < apps_.size(); ++a) {
        const App& mine = apps_[a];
        const App& theirs = other.apps_[a];
        if (mine.keys.size() != theirs.keys.size()) return false;
        if (!same(mine.name, theirs.name) && AppName(a) != other.AppName(a)) return false;
        for (std::size_t k = 0; k < mine.keys.size(); ++k) {
            const Key& x = mine.keys[k];
            const Key& y = theirs.keys[k];
            if (!same(x.name, y.name) && View(x.name) != other.View(y.name)) return false;
            if (!same(x.value, y.value) && View(x.value) != other.View(y.value)) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- changes

std::uint64_t Profile::StateStamp::Next() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

const ByteBuffer& Profile::Bytes() const {
    static const ByteBuffer empty;
    return arena_ ? *arena_ : empty;
}

// A store shared with a copy is never written: the bytes still in use move
// into a store of this profile's own first, as a compaction moves them.
void Profile::Compact(std::size_t more) {
    Changed();  // called by every change, before it changes anything
    const ByteBuffer& bytes = Bytes();
    const bool shared = arena_ && arena_.use_count() > 1;
    const std::uint64_t garbage = bytes.size() - liveBytes_;
    const bool mustCompact = shared || bytes.size() + more > std::numeric_limits<std::uint32_t>::max();
    if (!mustCompact &&
        (bytes.size() + more <= bytes.capacity() || garbage < 65536 || garbage < bytes.size() / 2))
        return;
    auto fresh = std::make_shared<ByteBuffer>();
    fresh->Reserve(static_cast<std::size_t>(liveBytes_) + more);
    auto move = [&](Span& s) {
        const std::uint32_t at = static_cast<std::uint32_t>(fresh->size());
        fresh->Append(bytes.data() + s.offset, s.length);
        s.offset = s.length ? at : 0;
    };
    for (App& a : apps_) {
        move(a.name);
        for (Key& k : a.keys) {
            move(k.name);
            move(k.value);
        }
    }
    arena_ = std::move(fresh);
}

bool Profile::InArena(std::string_view text) const {
    const std::less_equal<const char*> le;
    const ByteBuffer& bytes = Bytes();
    return !text.empty() && le(bytes.data(), text.data()) && le(text.data() + text.size(), bytes.data() + bytes.size());
}

Profile::Span Profile::Append(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (!arena_ || arena_.use_count() > 1) Compact(bytes.size());
    if (!arena_) arena_ = std::make_shared<ByteBuffer>();
    const Span s{static_cast<std::uint32_t>(arena_->size()), static_cast<std::uint32_t>(bytes.size())};
    arena_->Append(bytes.data(), bytes.size());
    liveBytes_ += bytes.size();
    return s;
}

bool Profile::TakeApp(const Profile& source, std::size_t app) {
    const App& from = source.apps_[app];
    const bool sameStore = arena_ && arena_ == source.arena_;
    if (!sameStore && (!apps_.empty() || !source.arena_)) return false;
    std::uint64_t grows = kAppRecordSize + from.name.length + 1;
    std::uint64_t live = from.name.length;
    for (const Key& k : from.keys) {
        grows += kKeyRecordSize + k.name.length + 1 + k.value.length;
        live += k.name.length + k.value.length;
    }
    if (fileSize_ + grows > std::numeric_limits<std::uint32_t>::max()) return false;
    const std::string_view name = source.View(from.name);
    const std::uint32_t hash = NameIndex::Hash(name);
    if (FindApp(name, hash) >= 0) return false;
    if (!sameStore) {
        arena_ = source.arena_;  // this profile holds no name or value yet
        liveBytes_ = 0;
    }
    Changed();
    const auto at = static_cast<std::uint32_t>(apps_.size());
    apps_.push_back(App{from.name, from.keys, {}});
    index_.InsertNew(at, hash);
    liveBytes_ += live;
    fileSize_ += grows;
    return true;
}

std::size_t Profile::NewApp(std::string_view name, std::uint32_t hash) {
    Changed();
    const std::size_t app = apps_.size();
    apps_.push_back(App{Append(name), {}, {}});
    index_.InsertNew(static_cast<std::uint32_t>(app), hash);
    fileSize_ += kAppRecordSize + name.size() + 1;
    return app;
}

Profile::WriteResult Profile::AddApp(std::string_view app) {
    const std::uint32_t hash = NameIndex::Hash(app);
    if (FindApp(app, hash) >= 0) return WriteResult::unchanged;
    if (fileSize_ + kAppRecordSize + app.size() + 1 > std::numeric_limits<std::uint32_t>::max())
        return WriteResult::tooLarge;
    const std::string copy(app);  // the name may lie in the arena, which moves
    Compact(copy.size());
    NewApp(copy, hash);
    return WriteResult::changed;
}

Profile::WriteResult Profile::Write(std::string_view app, std::string_view key, std::string_view value) {
    return Write(app, key, value, true);
}

Profile::WriteResult Profile::WriteNewKey(std::string_view app, std::string_view key, std::string_view value) {
    return Write(app, key, value, false);
}

Profile::WriteResult Profile::Write(std::string_view app, std::string_view key, std::string_view value,
                                    bool lookUp) {
    // Writes tend to come an application at a time (a copy, a group's
    // programs): the application written last is tried before the index.
    // Each name is hashed at most once, for the lookup and the insertion alike.
    std::int64_t a = -1;
    std::uint32_t appHash = 0;
    if (writtenApp_ < apps_.size() && AppName(writtenApp_) == app) {
        a = static_cast<std::int64_t>(writtenApp_);
    } else {
        appHash = NameIndex::Hash(app);
        a = FindApp(app, appHash);
    }
    const std::uint32_t keyHash = lookUp ? NameIndex::Hash(key) : 0;
    std::int64_t k = -1;
    if (a >= 0 && lookUp) {
        const App& found = apps_[static_cast<std::size_t>(a)];
        k = KeyIndex(static_cast<std::size_t>(a)).Find(key, keyHash,
                                                       [&](std::uint32_t i) { return View(found.keys[i].name); });
    }
    std::uint64_t grows = value.size();
    if (k >= 0) {
        if (Value(static_cast<std::size_t>(a), static_cast<std::size_t>(k)) == value)
            return WriteResult::unchanged;
        grows -= std::min<std::uint64_t>(grows, apps_[a].keys[k].value.length);
    } else {
        grows += kKeyRecordSize + key.size() + 1;
        if (a < 0) grows += kAppRecordSize + app.size() + 1;
    }
    if (fileSize_ + grows > std::numeric_limits<std::uint32_t>::max()) return WriteResult::tooLarge;

    // Texts that lie in the arena itself (a copy within one profile) are
    // taken out before the arena moves.
    std::string held;
    if (InArena(app) || InArena(key) || InArena(value)) {
        held.append(app).append(key).append(value);
        app = std::string_view(held.data(), app.size());
        key = std::string_view(held.data() + app.size(), key.size());
        value = std::string_view(held.data() + app.size() + key.size(), value.size());
    }
    Compact((a < 0 ? app.size() : 0) + (k < 0 ? key.size() : 0) + value.size());
    if (a < 0) a = static_cast<std::int64_t>(NewApp(app, appHash));
    writtenApp_ = static_cast<std::size_t>(a);
    App& target = apps_[static_cast<std::size_t>(a)];
    if (k >= 0) {
        Key& existing = target.keys[static_cast<std::size_t>(k)];
        liveBytes_ -= existing.value.length;
        fileSize_ -= existing.value.length;
        existing.value = Append(value);
    } else {
        const Span name = Append(key);
        target.keys.push_back(Key{name, Append(value)});
        // Filed at once when the index holds every other key; else when next looked into.
        if (lookUp && target.index.Size() + 1 == target.keys.size())
            target.index.InsertNew(static_cast<std::uint32_t>(target.keys.size() - 1), keyHash);
        fileSize_ += kKeyRecordSize + key.size() + 1;
    }
    fileSize_ += value.size();
    return WriteResult::changed;
}

void Profile::ReindexApps() {
    index_.Clear();
    index_.Reserve(apps_.size());
    for (std::size_t a = 0; a < apps_.size(); ++a)
        index_.InsertNew(static_cast<std::uint32_t>(a), NameIndex::Hash(View(apps_[a].name)));
    writtenApp_ = 0;
}

void Profile::EraseKey(std::size_t app, std::size_t key) {
    Changed();
    App& a = apps_[app];
    const Key& k = a.keys[key];
    liveBytes_ -= std::uint64_t{k.name.length} + k.value.length;
    fileSize_ -= kKeyRecordSize + k.name.length + 1 + k.value.length;
    a.keys.erase(a.keys.begin() + static_cast<std::ptrdiff_t>(key));
    a.index.Clear();  // filed again at the next lookup
}

void Profile::EraseApp(std::size_t app) {
    Changed();
    const App& a = apps_[app];
    std::uint64_t bytes = kAppRecordSize + a.name.length + 1;
    std::uint64_t live = a.name.length;
    for (const Key& k : a.keys) {
        bytes += kKeyRecordSize + k.name.length + 1 + k.value.length;
        live += k.name.length + k.value.length;
    }
    fileSize_ -= bytes;
    liveBytes_ -= live;
    apps_.erase(apps_.begin() + static_cast<std::ptrdiff_t>(app));
    ReindexApps();
}

namespace {

// Moves items[from] to position to, the others keeping their order.
template <class T>
void MoveWithin(std::vector<T>& items, std::size_t from, std::size_t to) {
    const auto at = [&](std::size_t i) { return items.begin() + static_cast<std::ptrdiff_t>(i); };
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else
        std::rotate(at(to), at(from), at(from + 1));
}

}  // namespace

void Profile::MoveKey(std::size_t app, std::size_t from, std::size_t to) {
    if (from == to) return;
    Changed();
    MoveWithin(apps_[app].keys, from, to);
    apps_[app].index.Clear();
}

void Profile::MoveApp(std::size_t from, std::size_t to) {
    if (from == to) return;
    Changed();
    MoveWithin(apps_, from, to);
    ReindexApps();
}

// ---------------------------------------------------------------- writing

namespace {

// Where serialised bytes go.  Room(n) gives the next n bytes to fill.
// Flat: one block of the whole file's size.
struct FlatOut {
    char* at;
    char* Room(std::size_t n) {
        char* p = at;
        at += n;
        return p;
    }
};

// A window of a few records, handed to a writer whenever the next record
// would not fit: the whole file never stands in memory at once.
struct PieceOut {
    char* window;
    std::size_t size;
    const Profile::PieceWriter& write;
    std::size_t used = 0;
    bool failed = false;
    char* Room(std::size_t n) {
        if (used + n > size) Flush();
        char* p = window + used;
        used += n;
        return p;
    }
    void Flush() {
        if (used != 0 && !failed && !write(window, used)) failed = true;
        used = 0;
    }
};

}  // namespace

// Each record goes out with its name (and a key's value) right behind it; an
// application's record says where the next one starts, so the size of its
// keys is summed before it is laid out.
template <class Out>
void Profile::SerialiseTo(Out& out) const {
    char* base = out.Room(kHeaderSize);
    Put32(base + header::kSignature, kSignature);
    Put32(base + header::kFirstApp, apps_.empty() ? 0 : kHeaderSize);
    Put32(base + header::kFileSize, fileSize_);
    Put32(base + header::kReserved1, 0);
    Put32(base + header::kReserved2, 0);
    std::uint64_t at = kHeaderSize;
    for (std::size_t a = 0; a < apps_.size(); ++a) {
        const App& app = apps_[a];
        const std::uint64_t nameAt = at + kAppRecordSize;
        const std::uint64_t keysAt = nameAt + app.name.length + 1;
        std::uint64_t end = keysAt;
        for (const Key& key : app.keys) end += kKeyRecordSize + key.name.length + 1 + key.value.length;
        char* rec = out.Room(kAppRecordSize + app.name.length + 1);
        Put32(rec + app_record::kNext, a + 1 < apps_.size() ? end : 0);
        Put32(rec + app_record::kFirstKey, app.keys.empty() ? 0 : keysAt);
        Put32(rec + app_record::kReserved, 0);
        Put16(rec + app_record::kNameLength, app.name.length + 1);
        Put16(rec + app_record::kNameLength2, app.name.length + 1);
        Put32(rec + app_record::kName, nameAt);
        if (app.name.length) std::memcpy(rec + kAppRecordSize, Bytes().data() + app.name.offset, app.name.length);
        rec[kAppRecordSize + app.name.length] = '\0';
        at = keysAt;
        for (std::size_t k = 0; k < app.keys.size(); ++k) {
            const Key& key = app.keys[k];
            const std::uint64_t keyNameAt = at + kKeyRecordSize;
            const std::uint64_t valueAt = keyNameAt + key.name.length + 1;
            const std::uint64_t next = valueAt + key.value.length;
            char* krec = out.Room(kKeyRecordSize + key.name.length + 1 + key.value.length);
            Put32(krec + key_record::kNext, k + 1 < app.keys.size() ? next : 0);
            Put32(krec + key_record::kReserved, 0);
            Put16(krec + key_record::kNameLength, key.name.length + 1);
            Put16(krec + key_record::kNameLength2, key.name.length + 1);
            Put32(krec + key_record::kName, keyNameAt);
            Put16(krec + key_record::kValueLength, key.value.length);
            Put16(krec + key_record::kValueLength2, key.value.length);
            Put32(krec + key_record::kValue, valueAt);
            char* name = krec + kKeyRecordSize;
            if (key.name.length) std::memcpy(name, Bytes().data() + key.name.offset, key.name.length);
            name[key.name.length] = '\0';
            if (key.value.length)
                std::memcpy(name + key.name.length + 1, Bytes().data() + key.value.offset, key.value.length);
            at = next;
        }
    }
}

void Profile::SerialiseInto(char* base) const {
    FlatOut out{base};
    SerialiseTo(out);
}

bool Profile::SerialiseInPieces(char* window, std::size_t windowSize, const PieceWriter& write) const {
    PieceOut out{window, windowSize, write};
    SerialiseTo(out);
    out.Flush();
    return !out.failed;
}

}  // namespace platform::profile
