// The directory search.
#include "platform/dos.h"
#include "platform/dos/internal.h"

using namespace platform::dos;

USHORT DosFindFirst(const char*, HDIR*, USHORT, FILEFINDBUF*, USHORT, USHORT* count, ULONG) {
    if (count) *count = 0;
    return ERR_NO_MORE_FILES;
}
USHORT DosFindNext(HDIR, FILEFINDBUF*, USHORT, USHORT* count) {
    if (count) *count = 0;
    return ERR_NO_MORE_FILES;
}
USHORT DosFindClose(HDIR) { return NO_ERROR; }
