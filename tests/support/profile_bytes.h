// Profile files built byte by byte for the tests, in the layout the
// platform's writers use (header, then each application record with its
// name, then each of its key records with its name and value), without going
// through the program's own writer.  The two fixtures hold an empty
// application name and an empty key name amid ordinary ones.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile/profile_format.h"

namespace talvero_test {

// Profile files byte for byte: a header, then application and key records
// each followed by its name (and value), in the usual layout.  The offsets of
// the pieces are kept, so that a test can break any one of them.
class ProfileBuilder {
public:
    struct Key {
        std::string name;
        std::string value;
    };
    struct App {
        std::string name;
        std::vector<Key> keys;
    };

    explicit ProfileBuilder(std::vector<App> apps = {}) : apps_(std::move(apps)) {}

    std::string Build() {
        namespace format = platform::profile;
        namespace header = platform::profile::header;
        namespace app_record = platform::profile::app_record;
        namespace key_record = platform::profile::key_record;
        std::string out(format::kHeaderSize, '\0');
        appOffsets.clear();
        keyOffsets.clear();
        std::uint32_t previousApp = 0;
        for (const App& a : apps_) {
            const std::uint32_t at = static_cast<std::uint32_t>(out.size());
            appOffsets.push_back(at);
            if (previousApp == 0) {
                Put32(out, header::kFirstApp, at);
            } else {
                Put32(out, previousApp + app_record::kNext, at);
            }
            previousApp = at;
            out.append(format::kAppRecordSize, '\0');
            PutName(out, at + app_record::kNameLength, at + app_record::kNameLength2, at + app_record::kName,
                    a.name);
            std::uint32_t previousKey = 0;
            for (const Key& k : a.keys) {
                const std::uint32_t kat = static_cast<std::uint32_t>(out.size());
                keyOffsets.push_back(kat);
                Put32(out, previousKey == 0 ? at + app_record::kFirstKey : previousKey + key_record::kNext, kat);
                previousKey = kat;
                out.append(format::kKeyRecordSize, '\0');
                PutName(out, kat + key_record::kNameLength, kat + key_record::kNameLength2,
                        kat + key_record::kName, k.name);
                Put16(out, kat + key_record::kValueLength, static_cast<std::uint16_t>(k.value.size()));
                Put16(out, kat + key_record::kValueLength2, static_cast<std::uint16_t>(k.value.size()));
                Put32(out, kat + key_record::kValue, static_cast<std::uint32_t>(out.size()));
                out += k.value;
            }
        }
        Put32(out, header::kSignature, format::kSignature);
        Put32(out, header::kFileSize, static_cast<std::uint32_t>(out.size()));
        return out;
    }

    // The name with its NUL at the end of out, its two lengths and its offset in the record.
    static void PutName(std::string& out, std::size_t lengthAt, std::size_t length2At, std::size_t offsetAt,
                        const std::string& name) {
        const auto length = static_cast<std::uint16_t>(name.size() + 1);
        Put16(out, lengthAt, length);
        Put16(out, length2At, length);
        Put32(out, offsetAt, static_cast<std::uint32_t>(out.size()));
        out += name;
        out += '\0';
    }
    static void Put16(std::string& s, std::size_t at, std::uint16_t v) {
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>(v >> 8);
    }
    static void Put32(std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    }

    std::vector<std::uint32_t> appOffsets;
    std::vector<std::uint32_t> keyOffsets;

private:
    std::vector<App> apps_;
};

using FixtureKey = ProfileBuilder::Key;
using FixtureApp = ProfileBuilder::App;

// The file's bytes, every record behind the one before it.
inline std::string LaidOut(const std::vector<FixtureApp>& apps) { return ProfileBuilder(apps).Build(); }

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

// The file that the program's own writer makes of a profile; empty when it
// cannot write it.
inline std::string Serialised(const platform::profile::Profile& profile) {
    std::vector<char> bytes;
    if (!profile.Serialise(bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace talvero_test
