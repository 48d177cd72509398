#include "platform/pm/listitems.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/cp850.h"

namespace platform::pm {

std::uint8_t ListItems::Fold(std::uint8_t ch) { return Cp850Upper(ch); }

int ListItems::Compare(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    int tie = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<std::uint8_t>(a[i]);
        const auto cb = static_cast<std::uint8_t>(b[i]);
        if (ca == cb) continue;
        const std::uint8_t fa = Cp850Upper(ca);
        const std::uint8_t fb = Cp850Upper(cb);
        if (fa != fb) return fa < fb ? -1 : 1;
        if (tie == 0) tie = ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return tie;
}

namespace {

// The character of a line that a typed one finds besides its first: the first
// after leading spaces and brackets, so that "m" finds the directory line
// "[many]" and "c" the drive line " C:".  0 when there is none.
std::uint8_t InnerFirst(std::string_view text) {
    const std::size_t at = text.find_first_not_of(" [");
    return at == std::string_view::npos ? 0 : static_cast<std::uint8_t>(text[at]);
}

}  // namespace

// The first characters come from the key, which holds them folded (no
// character but the space and the bracket folds to either); the text is read
// only for a line that starts with eight of them.
void ListItems::Chunk::AddFirst(const ListItems& owner, const Entry& e) const {
    if (e.length == 0) return;
    firsts.set(static_cast<std::uint8_t>(e.key >> 56));
    const std::size_t known = std::min<std::size_t>(e.length, 8);
    for (std::size_t i = 0; i < known; ++i) {
        const auto ch = static_cast<std::uint8_t>(e.key >> (56 - 8 * i));
        if (ch != ' ' && ch != '[') {
            firsts.set(ch);
            return;
        }
    }
    if (const std::uint8_t inner = InnerFirst(owner.TextOf(e))) firsts.set(Fold(inner));
}

void ListItems::RefreshFirsts(const Chunk& c) const {
    c.firsts.reset();
    for (const Entry& e : c.lines) c.AddFirst(*this, e);
}

// Folded characters compare as the texts do (a text that ends first sorts
// first, and no character folds to 0), so keys that differ order their texts.
std::uint64_t ListItems::KeyOf(std::string_view text) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = key << 8 | (i < text.size() ? Cp850Upper(static_cast<std::uint8_t>(text[i])) : 0u);
    return key;
}

ListItems::Entry ListItems::Store(std::string_view text) {
    Entry e{static_cast<std::uint32_t>(pool_.size()), static_cast<std::uint32_t>(text.size()), 0, KeyOf(text)};
    pool_.insert(pool_.end(), text.begin(), text.end());
    return e;
}

void ListItems::Release(const Entry& e) { garbage_ += e.length; }

void ListItems::CompactIfNeeded() {
    if (garbage_ < 4096 || garbage_ * 2 < pool_.size()) return;
    std::vector<char> fresh;
    fresh.reserve(pool_.size() - garbage_);
    for (Chunk& c : chunks_) {
        for (Entry& e : c.lines) {
            const auto offset = static_cast<std::uint32_t>(fresh.size());
            fresh.insert(fresh.end(), pool_.begin() + e.offset, pool_.begin() + e.offset + e.length);
            e.offset = offset;
        }
    }
    pool_.swap(fresh);
    garbage_ = 0;
}

// Fenwick trees: tree[k] (1-based) covers chunks (k - lowbit(k), k].
void ListItems::RebuildTrees() {
    const std::size_t n = chunks_.size();
    countTree_.assign(n + 1, 0);
    selectedTree_.assign(n + 1, 0);
    for (std::size_t k = 1; k <= n; ++k) {
        countTree_[k] += static_cast<int>(chunks_[k - 1].lines.size());
        selectedTree_[k] += chunks_[k - 1].selected;
        const std::size_t parent = k + (k & (~k + 1));
        if (parent <= n) {
            countTree_[parent] += countTree_[k];
            selectedTree_[parent] += selectedTree_[k];
        }
    }
}

void ListItems::TreeAdd(std::vector<int>& tree, int chunk, int delta) {
    const std::size_t n = tree.size() - 1;
    for (std::size_t k = static_cast<std::size_t>(chunk) + 1; k <= n; k += k & (~k + 1)) tree[k] += delta;
}

namespace {

// The sum of the first n entries of a Fenwick tree.
int TreeSum(const std::vector<int>& tree, std::size_t n) {
    int sum = 0;
    for (std::size_t k = n; k > 0; k -= k & (~k + 1)) sum += tree[k];
    return sum;
}

// The number of leading entries whose sum is at most rest; rest becomes what
// is left of it past them.
std::size_t TreeFind(const std::vector<int>& tree, int& rest) {
    std::size_t pos = 0;
    std::size_t step = 1;
    while (step * 2 < tree.size()) step *= 2;
    for (; step > 0; step /= 2) {
        if (pos + step < tree.size() && tree[pos + step] <= rest) {
            pos += step;
            rest -= tree[pos];
        }
    }
    return pos;
}

}  // namespace

int ListItems::ChunkStart(int chunk) const { return TreeSum(countTree_, static_cast<std::size_t>(chunk)); }

int ListItems::SelectedBefore(int chunk) const {
    return TreeSum(selectedTree_, static_cast<std::size_t>(chunk));
}

ListItems::Where ListItems::Locate(int index) const {
    // The last chunk whose start is at most index.
    int rest = index;
    const std::size_t chunk = TreeFind(countTree_, rest);
    return {static_cast<int>(chunk), rest};
}

int ListItems::InsertAt(Where w, std::string_view text) {
    if (chunks_[w.chunk].lines.size() >= static_cast<std::size_t>(kMaxChunk)) {
        // Split the full chunk in halves.
        Chunk& full = chunks_[w.chunk];
        Chunk upper;
        const auto half = static_cast<std::ptrdiff_t>(full.lines.size() / 2);
        upper.lines.reserve(kMaxChunk);
        upper.lines.assign(full.lines.begin() + half, full.lines.end());
        full.lines.resize(static_cast<std::size_t>(half));
        full.selected = 0;
        for (const Entry& e : full.lines) full.selected += e.selected ? 1 : 0;
        upper.selected = 0;
        for (const Entry& e : upper.lines) upper.selected += e.selected ? 1 : 0;
        RefreshFirsts(full);
        RefreshFirsts(upper);
        full.NoteLast();
        upper.NoteLast();
        chunks_.insert(chunks_.begin() + w.chunk + 1, std::move(upper));
        if (w.offset > half) {
            ++w.chunk;
            w.offset -= static_cast<int>(half);
        }
        RebuildTrees();
    }
    const Entry e = Store(text);
    Chunk& c = chunks_[w.chunk];
    c.lines.insert(c.lines.begin() + w.offset, e);
    c.NoteLast();
    c.AddFirst(*this, e);
    TreeAdd(countTree_, w.chunk, 1);
    ++count_;
    return ChunkStart(w.chunk) + w.offset;
}

int ListItems::Insert(int index, std::string_view text) {
    if (chunks_.empty()) {
        chunks_.emplace_back();
        chunks_.back().lines.reserve(kMaxChunk);
        RebuildTrees();
    }
    index = std::clamp(index, 0, count_);
    Where w;
    if (index == count_) {
        w.chunk = static_cast<int>(chunks_.size()) - 1;
        w.offset = static_cast<int>(chunks_.back().lines.size());
    } else {
        w = Locate(index);
    }
    return InsertAt(w, text);
}

int ListItems::InsertSorted(std::string_view text) {
    if (chunks_.empty()) return Insert(0, text);
    // The first chunk whose last line sorts after the text; none: the end.
    const std::uint64_t key = KeyOf(text);
    int lo = 0;
    int hi = static_cast<int>(chunks_.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const Chunk& c = chunks_[mid];
        const int order = c.lines.empty()      ? 1
                          : key != c.lastKey ? (key < c.lastKey ? -1 : 1)
                                             : Compare(text, TextOf(c.lines.back()));
        if (order >= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == static_cast<int>(chunks_.size()))
        return InsertAt({lo - 1, static_cast<int>(chunks_.back().lines.size())}, text);
    const std::vector<Entry>& lines = chunks_[lo].lines;
    const auto after = [&](std::string_view t, const Entry& e) { return CompareWith(t, key, e) < 0; };
    const auto it = std::upper_bound(lines.begin(), lines.end(), text, after);
    return InsertAt({lo, static_cast<int>(it - lines.begin())}, text);
}

void ListItems::InsertSorted(std::span<const char* const> texts, int* follow) {
    if (count_ != 0) {
        // Among lines of its own (which another request may have put out of
        // order), each text goes where its own insertion puts it.
        for (const char* text : texts) {
            const int at = InsertSorted(std::string_view(text ? text : ""));
            if (follow && *follow >= at) ++*follow;
        }
        return;
    }
    if (texts.empty()) return;
    std::size_t bytes = 0;
    for (const char* text : texts) bytes += text ? std::strlen(text) : 0;
    pool_.reserve(pool_.size() + bytes);
    std::vector<Entry> lines;
    lines.reserve(texts.size());
    for (const char* text : texts) lines.push_back(Store(text ? text : ""));
    SortInTurn(lines);
    LayOut(lines);
}

// A radix sort on the keys, least significant byte first, with a pass only
// for the bytes in which the keys differ (a directory's names often share
// their first characters); each pass keeps the order of equal bytes, so the
// lines end in key order and, within a key, in turn.  The lines of one key
// are then ordered by their texts, equal texts still in turn: they were
// stored in turn, so their offsets ascend.
void ListItems::SortInTurn(std::vector<Entry>& lines) const {
    const std::size_t n = lines.size();
    if (n < 2) return;
    std::vector<std::array<std::uint32_t, 256>> counts(8);
    for (const Entry& e : lines)
        for (std::size_t b = 0; b < 8; ++b) ++counts[b][(e.key >> (8 * b)) & 0xFF];
    std::vector<Entry> moved(n);
    for (std::size_t b = 0; b < 8; ++b) {
        std::array<std::uint32_t, 256>& at = counts[b];
        if (at[(lines[0].key >> (8 * b)) & 0xFF] == n) continue;  // the same in every key
        std::uint32_t sum = 0;
        for (std::uint32_t& c : at) sum += std::exchange(c, sum);
        for (const Entry& e : lines) moved[at[(e.key >> (8 * b)) & 0xFF]++] = e;
        lines.swap(moved);
    }
    const auto before = [this](const Entry& a, const Entry& b) {
        const int order = Compare(TextOf(a), TextOf(b));
        return order != 0 ? order < 0 : a.offset < b.offset;
    };
    for (std::size_t from = 0; from < n;) {
        std::size_t to = from + 1;
        while (to < n && lines[to].key == lines[from].key) ++to;
        if (to - from > 1)
            std::sort(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to), before);
        from = to;
    }
}

void ListItems::LayOut(const std::vector<Entry>& lines) {
    chunks_.clear();
    chunks_.reserve((lines.size() + kMaxChunk - 1) / kMaxChunk);
    int selected = 0;
    for (std::size_t from = 0; from < lines.size(); from += kMaxChunk) {
        const std::size_t to = std::min(lines.size(), from + kMaxChunk);
        Chunk& c = chunks_.emplace_back();
        c.lines.reserve(kMaxChunk);
        c.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(from),
                       lines.begin() + static_cast<std::ptrdiff_t>(to));
        for (const Entry& e : c.lines) {
            c.selected += e.selected ? 1 : 0;
            c.AddFirst(*this, e);
        }
        selected += c.selected;
        c.NoteLast();
    }
    count_ = static_cast<int>(lines.size());
    selected_ = selected;
    RebuildTrees();
}

void ListItems::Erase(int index) {
    if (index < 0 || index >= count_) return;
    const Where w = Locate(index);
    Chunk& c = chunks_[w.chunk];
    const Entry e = c.lines[w.offset];
    Release(e);
    if (e.selected) {
        --c.selected;
        --selected_;
        TreeAdd(selectedTree_, w.chunk, -1);
    }
    c.lines.erase(c.lines.begin() + w.offset);
    c.NoteLast();
    --count_;
    if (count_ == 0) {
        Clear();
        return;
    }
    constexpr std::size_t kSmall = kMaxChunk / 8;
    if (c.lines.empty()) {
        chunks_.erase(chunks_.begin() + w.chunk);
        RebuildTrees();
    } else if (c.lines.size() < kSmall && w.chunk + 1 < static_cast<int>(chunks_.size()) &&
               c.lines.size() + chunks_[w.chunk + 1].lines.size() <= kMaxChunk / 2) {
        // Fold a small chunk into its successor so that chunks stay well filled.
        Chunk& next = chunks_[w.chunk + 1];
        next.lines.insert(next.lines.begin(), c.lines.begin(), c.lines.end());
        next.selected += c.selected;
        next.firsts |= c.firsts;
        chunks_.erase(chunks_.begin() + w.chunk);
        RebuildTrees();
    } else {
        TreeAdd(countTree_, w.chunk, -1);
    }
    CompactIfNeeded();
}

void ListItems::Clear() {
    chunks_.clear();
    countTree_.clear();
    selectedTree_.clear();
    if (pool_.capacity() > (1u << 20)) {
        std::vector<char>().swap(pool_);
    } else {
        pool_.clear();
    }
    garbage_ = 0;
    count_ = 0;
    selected_ = 0;
}

std::string_view ListItems::Text(int index) const {
    if (index < 0 || index >= count_) return {};
    const Where w = Locate(index);
    return TextOf(chunks_[w.chunk].lines[w.offset]);
}

void ListItems::SetText(int index, std::string_view text) {
    if (index < 0 || index >= count_) return;
    const Where w = Locate(index);
    const Entry stored = Store(text);
    Chunk& c = chunks_[w.chunk];
    Entry& e = c.lines[w.offset];
    Release(e);
    e.offset = stored.offset;
    e.length = stored.length;
    e.key = stored.key;
    c.NoteLast();
    c.AddFirst(*this, e);
    CompactIfNeeded();
}

bool ListItems::Selected(int index) const {
    if (index < 0 || index >= count_) return false;
    const Where w = Locate(index);
    return chunks_[w.chunk].lines[w.offset].selected;
}

bool ListItems::Select(int index, bool on) {
    if (index < 0 || index >= count_) return false;
    const Where w = Locate(index);
    Chunk& c = chunks_[w.chunk];
    Entry& e = c.lines[w.offset];
    if (e.selected == on) return false;
    e.selected = on;
    const int delta = on ? 1 : -1;
    c.selected += delta;
    selected_ += delta;
    TreeAdd(selectedTree_, w.chunk, delta);
    return true;
}

void ListItems::DeselectAll() {
    if (selected_ == 0) return;
    for (Chunk& c : chunks_) {
        if (c.selected == 0) continue;
        for (Entry& e : c.lines) e.selected = false;
        c.selected = 0;
    }
    selected_ = 0;
    RebuildTrees();
}

void ListItems::SelectAll() {
    if (selected_ == count_) return;
    for (Chunk& c : chunks_) {
        for (Entry& e : c.lines) e.selected = true;
        c.selected = static_cast<int>(c.lines.size());
    }
    selected_ = count_;
    RebuildTrees();
}

int ListItems::NextSelected(int after) const {
    int from = std::max(after + 1, 0);
    if (from >= count_ || selected_ == 0) return kNone;
    Where w = Locate(from);
    // First the rest of the chunk holding from.
    const Chunk& c = chunks_[w.chunk];
    if (c.selected > 0) {
        for (std::size_t i = static_cast<std::size_t>(w.offset); i < c.lines.size(); ++i)
            if (c.lines[i].selected) return from + static_cast<int>(i) - w.offset;
    }
    // Then the chunk holding the next selected line after that chunk: the
    // (k+1)-th selected line, k being the number up to the chunk's end.
    const int wanted = SelectedBefore(w.chunk + 1);
    if (wanted >= selected_) return kNone;
    int rest = wanted;
    const std::size_t pos = TreeFind(selectedTree_, rest);
    const Chunk& hit = chunks_[pos];
    for (std::size_t i = 0; i < hit.lines.size(); ++i)
        if (hit.lines[i].selected) return ChunkStart(static_cast<int>(pos)) + static_cast<int>(i);
    return kNone;  // not reached while the counts agree
}

int ListItems::NextStartingWith(int from, std::uint8_t ch) const {
    if (count_ == 0) return kNone;
    const std::uint8_t want = Fold(ch);
    const auto matches = [&](const Entry& e) {
        if (e.length == 0) return false;
        const std::string_view text = TextOf(e);
        if (Fold(static_cast<std::uint8_t>(text[0])) == want) return true;
        const std::uint8_t inner = InnerFirst(text);
        return inner != 0 && Fold(inner) == want;
    };
    // Lines from..count-1 after from, then 0..from: walk the chunks once round,
    // starting in the chunk after from's line, skipping chunks without the letter.
    const int start = (from < 0 || from + 1 >= count_) ? 0 : from + 1;
    const Where w = Locate(start);
    const int chunks = static_cast<int>(chunks_.size());
    for (int step = 0; step <= chunks; ++step) {
        const int k = (w.chunk + step) % chunks;
        const Chunk& c = chunks_[k];
        if (!c.firsts.test(want)) continue;
        int begin = 0;
        int end = static_cast<int>(c.lines.size());
        if (step == 0) begin = w.offset;
        if (step == chunks) end = w.offset;  // back in the first chunk, before start
        for (int i = begin; i < end; ++i)
            if (matches(c.lines[i])) return ChunkStart(k) + i;
        // A whole chunk without the letter: its set was stale.
        if (begin == 0 && end == static_cast<int>(c.lines.size())) RefreshFirsts(c);
    }
    return kNone;
}

}  // namespace platform::pm
