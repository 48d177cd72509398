// Profile files built byte by byte for the tests, in the layout the
// platform's writers use (header, then each application record with its
// name, then each of its key records with its name and value), without going
// through the program's own writer.  The two fixtures hold an empty
// application name and an empty key name amid ordinary ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile/profile_format.h"

namespace talvero_test {

struct FixtureKey {
    std::string name;
    std::string value;  // bytes
};
struct FixtureApp {
    std::string name;
    std::vector<FixtureKey> keys;
};

// The file's bytes, every record behind the one before it.
inline std::string LaidOut(const std::vector<FixtureApp>& apps) {
    std::string b(platform::profile::kHeaderSize, '\0');
    auto put32 = [&](std::size_t at, std::uint64_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](std::size_t at, std::uint64_t v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    namespace format = platform::profile;
    namespace h = platform::profile::header;
    namespace ar = platform::profile::app_record;
    namespace kr = platform::profile::key_record;
    put32(h::kSignature, format::kSignature);
    put32(h::kFirstApp, apps.empty() ? 0 : format::kHeaderSize);
    for (std::size_t a = 0; a < apps.size(); ++a) {
        const std::size_t rec = b.size();
        b.resize(rec + format::kAppRecordSize, '\0');
        put16(rec + ar::kNameLength, apps[a].name.size() + 1);
        put16(rec + ar::kNameLength2, apps[a].name.size() + 1);
        put32(rec + ar::kName, b.size());
        b += apps[a].name;
        b += '\0';
        if (!apps[a].keys.empty()) put32(rec + ar::kFirstKey, b.size());
        for (std::size_t k = 0; k < apps[a].keys.size(); ++k) {
            const FixtureKey& key = apps[a].keys[k];
            const std::size_t krec = b.size();
            b.resize(krec + format::kKeyRecordSize, '\0');
            put16(krec + kr::kNameLength, key.name.size() + 1);
            put16(krec + kr::kNameLength2, key.name.size() + 1);
            put32(krec + kr::kName, b.size());
            b += key.name;
            b += '\0';
            put16(krec + kr::kValueLength, key.value.size());
            put16(krec + kr::kValueLength2, key.value.size());
            put32(krec + kr::kValue, b.size());
            b += key.value;
            if (k + 1 < apps[a].keys.size()) put32(krec + kr::kNext, b.size());
        }
        if (a + 1 < apps.size()) put32(rec + ar::kNext, b.size());
    }
    put32(h::kFileSize, b.size());
    return b;
}

// An ordinary application holding a key whose name is empty.
inline std::vector<FixtureApp> EmptyKeyNameApps() {
    return {
        {"PM_Colors", {{"Background", std::string("204 204 204\0", 12)}}},
        {"Editor", {{"Width", std::string("80\0", 3)},
                    {"", std::string("the blank key\0", 14)},
                    {"Height", std::string("25\0", 3)}}},
        {"Zeta", {{"Last", "z"}}},
    };
}

// An application whose name is empty, with two keys, between two others.
inline std::vector<FixtureApp> EmptyAppNameApps() {
    return {
        {"Player", {{"Volume", std::string("\x40\x00", 2)}}},
        {"", {{"Track", std::string("7\0", 2)}, {"Mode", std::string("shuffle\0", 8)}}},
        {"PM_National", {{"iCountry", std::string("1\0", 2)}}},
    };
}

}  // namespace talvero_test
