// Segments: zeroed blocks of up to 64 KB named by a 16-bit selector.
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/dos.h"
#include "platform/dos/internal.h"

namespace {

// Allocating, freeing and address lookup share one mutex-guarded table that owns the blocks, so a
// selector is valid from DosAllocSeg until DosFreeSeg.
struct Segments {
    std::mutex mutex;
    std::map<SEL, std::unique_ptr<BYTE[]>> blocks;
    SEL next = 1;
};

Segments& TheSegments() {
    static Segments* segments = new Segments;  // outlives every static destructor
    return *segments;
}

}  // namespace

using namespace platform::dos;

USHORT DosAllocSeg(USHORT size, SEL* selector, USHORT /*flags*/) {
    if (!selector) return ERROR_INVALID_PARAMETER;
    // A USHORT cannot hold 65536, so size 0 asks for the full 64 KB.
    const std::size_t bytes = size == 0 ? 0x10000 : size;
    Segments& s = TheSegments();
    std::lock_guard lock(s.mutex);
    // With all 65535 nonzero selectors taken, the search below would never end.
    if (s.blocks.size() >= 0xFFFF) return ERROR_NOT_ENOUGH_MEMORY;
    while (s.next == 0 || s.blocks.count(s.next)) ++s.next;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[bytes]());
    if (!block) return ERROR_NOT_ENOUGH_MEMORY;
    // After 0xFFFF this wraps to 0, which the search skips next time.
    const SEL sel = s.next++;
    s.blocks.emplace(sel, std::move(block));
    *selector = sel;
    return NO_ERROR;
}

USHORT DosFreeSeg(SEL selector) {
    Segments& s = TheSegments();
    std::lock_guard lock(s.mutex);
    return s.blocks.erase(selector) ? NO_ERROR : ERROR_ACCESS_DENIED;
}

void* SelectorToPointer(SEL selector) {
    Segments& s = TheSegments();
    std::lock_guard lock(s.mutex);
    auto it = s.blocks.find(selector);
    // The lock covers only the lookup; DosFreeSeg leaves pointers handed out earlier dangling.
    return it == s.blocks.end() ? nullptr : it->second.get();
}
