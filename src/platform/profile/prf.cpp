// The profile services (first stubs; the real layer follows).
#include "platform/prf.h"

HINI PrfOpenProfile(HAB, const char*) { return 0; }
BOOL PrfCloseProfile(HINI) { return FALSE; }
BOOL PrfQueryProfileData(HINI, const char*, const char*, void*, ULONG* size) {
    if (size) *size = 0;
    return FALSE;
}
BOOL PrfQueryProfileSize(HINI, const char*, const char*, ULONG* size) {
    if (size) *size = 0;
    return FALSE;
}
BOOL PrfWriteProfileData(HINI, const char*, const char*, const void*, ULONG) { return FALSE; }
ULONG PrfQueryProgramTitles(HINI, HPROGRAM, void*, ULONG, ULONG* count) {
    if (count) *count = 0;
    return 0;
}
HPROGRAM PrfCreateGroup(HINI, const char*, UCHAR) { return 0; }
ULONG PrfQueryDefinition(HINI, HPROGRAM, void*, ULONG) { return 0; }
HPROGRAM PrfAddProgram(HINI, const void*, HPROGRAM) { return 0; }

namespace platform {

BOOL PrfSaveProfile(HINI) { return FALSE; }
BOOL PrfSaveAll() { return TRUE; }
const std::string& PrfLastError() {
    static thread_local std::string error;
    return error;
}
bool PrfStartup(std::string& error) {
    error = "The profile services are not built yet";
    return false;
}
void PrfShutdown() {}

}  // namespace platform
