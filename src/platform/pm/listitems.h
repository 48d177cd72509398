// The lines of a list box: code page 850 texts, each with a selection flag.
//
// Layout: a blocked list.  The lines sit in chunks of at most kMaxChunk
// entries, in order; each chunk keeps its number of selected lines and the set
// of (folded) first characters of its lines.  Two Fenwick trees over the chunks
// give the number of lines and of selected lines before any chunk, so finding
// line i, the index of an inserted line and the next selected line all take
// O(log c + kMaxChunk) for c chunks.  An entry is a small trivially copyable
// record (offset and length of its text in one shared byte pool, and the flag),
// so an insertion moves at most one chunk of such records with one memmove.
// Texts that are replaced or deleted leave garbage in the pool, which is
// compacted once it outweighs the live text (amortised O(1) per change).
// Splitting, merging or removing a chunk rebuilds the trees in O(c); a split
// follows kMaxChunk / 2 insertions into a chunk at least, and a merge or
// removal the deletions that emptied most of one, so the rebuilds amortise
// to O(c / kMaxChunk) per change, which is O(1) up to a quarter of a million lines.
//
// Sorted order (InsertSorted, Compare): the texts compared with the letters
// folded to upper case (a-z and the accented letters of the code page that
// have an upper/lower pair), the raw bytes breaking ties; a new line goes
// after the lines equal to it.  Each entry keeps its first characters folded
// as a number, which decides most comparisons of an insertion alone.
//
// A batch of texts (InsertSorted of a span) into an empty list is sorted
// once, by a radix sort of those numbers, the texts compared only where the
// numbers tie, and laid out in full chunks: the lines that inserting each text in
// turn would give, at a fraction of the cost.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::pm {

class ListItems {
public:
    static constexpr int kNone = -1;
    static constexpr int kMaxChunk = 512;

    int Count() const { return count_; }
    int SelectedCount() const { return selected_; }

    // Inserts before line index (clamped to 0..Count()); returns the index.
    int Insert(int index, std::string_view text);
    int Append(std::string_view text) { return Insert(count_, text); }
    // Inserts in sorted order, after equal lines; returns the index.
    int InsertSorted(std::string_view text);
    // Inserts every text (each ended by a NUL, as a list box's requests give
    // them; a null one is empty) in sorted order: the same lines, in the same order, as
    // InsertSorted of each text in turn.  follow, when given, is a line index
    // (or kNone) that is moved along with its line.
    void InsertSorted(std::span<const char* const> texts, int* follow = nullptr);
    void Erase(int index);
    void Clear();

    // The text of a line; the view is valid until the next change.  An index
    // out of range gives an empty view.
    std::string_view Text(int index) const;
    void SetText(int index, std::string_view text);

    bool Selected(int index) const;
    // Sets or clears the flag; true when it changed.
    bool Select(int index, bool on);
    void DeselectAll();
    void SelectAll();
    // The first selected line after index (kNone, -1: from the start); kNone when none.
    int NextSelected(int after) const;
    // The first line after from whose text starts with ch, regardless of case,
    // searching to the end and then from the start up to from itself (from may
    // be kNone: the whole list from the start); kNone when no line starts with it.
    // A line also starts with its first character after leading spaces and
    // brackets (the drive line " C:", the directory line "[many]").
    int NextStartingWith(int from, std::uint8_t ch) const;

    // The platform's order of texts: negative, zero or positive.
    static int Compare(std::string_view a, std::string_view b);
    // A character with its letter case folded (to upper case).
    static std::uint8_t Fold(std::uint8_t ch);

private:
    // 16 bytes: an insertion moves half a chunk of them on average.
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length : 31;
        std::uint32_t selected : 1;
        // The first 8 characters folded, big-endian, padded with 0: two
        // lines whose keys differ sort as their keys do, without a look at
        // their texts (a sorted insertion into a long list compares often).
        std::uint64_t key;
    };
    static_assert(sizeof(Entry) == 16);
    struct Chunk {
        std::vector<Entry> lines;
        // The key of the last line (0 when empty), beside the chunk itself:
        // a sorted insertion's search among the chunks reads it there
        // instead of in each chunk's own lines.
        std::uint64_t lastKey = 0;
        void NoteLast() { lastKey = lines.empty() ? 0 : lines.back().key; }
        int selected = 0;
        mutable std::bitset<256> firsts;  // may hold letters no longer present
        void AddFirst(const ListItems& owner, const Entry& e) const;
    };
    struct Where {
        int chunk;
        int offset;
    };

    std::string_view TextOf(const Entry& e) const { return {pool_.data() + e.offset, e.length}; }
    Entry Store(std::string_view text);
    static std::uint64_t KeyOf(std::string_view text);
    // Sorts entries stored in turn into the order of InsertSorted in turn.
    void SortInTurn(std::vector<Entry>& lines) const;
    // The lines as chunks of kMaxChunk entries (the list was empty).
    void LayOut(const std::vector<Entry>& lines);
    // Compare(text, e's text), with text's key given.
    int CompareWith(std::string_view text, std::uint64_t key, const Entry& e) const {
        if (key != e.key) return key < e.key ? -1 : 1;
        return Compare(text, TextOf(e));
    }
    void Release(const Entry& e);
    void CompactIfNeeded();
    Where Locate(int index) const;  // index < count_
    int ChunkStart(int chunk) const;
    int SelectedBefore(int chunk) const;
    void RebuildTrees();
    void TreeAdd(std::vector<int>& tree, int chunk, int delta);
    int InsertAt(Where w, std::string_view text);
    void RefreshFirsts(const Chunk& c) const;

    std::vector<Chunk> chunks_;
    std::vector<int> countTree_;     // Fenwick tree of chunk sizes
    std::vector<int> selectedTree_;  // Fenwick tree of selected counts
    std::vector<char> pool_;
    std::size_t garbage_ = 0;
    int count_ = 0;
    int selected_ = 0;
};

}  // namespace platform::pm
