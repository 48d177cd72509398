// talvero set FILE APP KEY VALUE: writes one value, as a text (a NUL added,
// as the platform's string calls store it), as bytes, as hex, from a file or
// as a 32-bit little-endian number; --existing and --new ask that the key
// be there, or not, before.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "textform/text_form.h"

namespace talvero::cli {
namespace {

// A number as the platform stores its numeric settings: 32 bits, little-endian.
bool Number(const std::string& text, std::string& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const bool negative = text[0] == '-';
    const long long n = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || n > 0xFFFFFFFFLL || n < -0x80000000LL) return false;
    (void)negative;
    value = jobs::NumberValue(static_cast<std::uint32_t>(n));
    return true;
}

// The bytes of a file, - standard input; false after saying why.
bool FileBytes(const std::string& path, std::string& value) {
    if (path == "-") {
        value.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) {
            Say(texts::CannotReadStandardInput(std::strerror(errno)));
            return false;
        }
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Say(texts::CannotRead(ShownName(path), std::strerror(errno ? errno : ENOENT)));
        return false;
    }
    value.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Say(texts::CannotRead(ShownName(path)));
        return false;
    }
    return true;
}

}  // namespace

int Set(const std::string& file, const std::string& appArg, const std::string& keyArg, const SetValue& how,
        bool existing, bool fresh, bool dryRun, bool json) {
    if (existing && fresh) {
        Say(texts::ExistingAndNew());
        return kUsage;
    }
    const int forms = (how.value ? 1 : 0) + (how.file ? 1 : 0) + (how.number ? 1 : 0);
    if (forms != 1 || ((how.bytes || how.hex) && !how.value) || (how.bytes && how.hex)) {
        Say(texts::SetTakesOneValue());
        return kUsage;
    }
    std::string app, key, value;
    if (!ToCp850(appArg, texts::kTheApplication, app) || !ToCp850(keyArg, texts::kTheKey, key)) return kFailed;
    if (how.number) {
        if (!Number(*how.number, value)) {
            Say(texts::NotANumber(ShownName(*how.number)));
            return kFailed;
        }
    } else if (how.file) {
        if (!FileBytes(*how.file, value)) return kFailed;
    } else if (how.hex) {
        if (!HexBytes(*how.value, value)) {
            Say(texts::NotHex(ShownName(*how.value)));
            return kFailed;
        }
    } else {
        if (!ToCp850(*how.value, texts::kTheValue, value)) return kFailed;
        if (!how.bytes) value = jobs::TextValue(value);
    }
    const jobs::Require require = existing ? jobs::Require::present : fresh ? jobs::Require::absent : jobs::Require::any;
    const auto make = [&](const Profile&, std::vector<jobs::Change>& batch, jobs::EditFailure&) {
        batch.push_back(jobs::SetKey(app, key, value, require));
        return true;
    };
    return ApplyBatch(file, make, dryRun, !existing, [&](const jobs::Undo& undo) {
        const std::string what = texts::KeyIn(ShownName(keyArg), ShownName(appArg), ShownName(file));
        if (undo.empty()) return texts::HoldsThatValue(what);
        return texts::SetKey(undo.front().keyWas, what, value.size());
    }, json);
}

}  // namespace talvero::cli
