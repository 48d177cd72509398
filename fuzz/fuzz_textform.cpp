// Arbitrary bytes read as a profile's text form, as `talvero load` reads it.
// The reader either refuses, naming a line and column inside the text and
// saying why in printable text, or gives a profile.  A profile it gives is one the profile
// layer takes: every name and value within the format's limits, and the file
// it saves opens again through both readers of the binary form as the same
// profile.  Its dump reads back as the same profile and dumps to the same
// text, with line feeds or carriage return and line feed alike.  Read as a
// merge reads it (delete lines and all), it merges into a profile soundly,
// and a profile's own dump merged into it changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "textform/text_form.h"
#include "platform/cp850.h"
#include "platform/profile/profile_format.h"

namespace {

using platform::profile::Profile;

// The line of the text that a fault names (1 is the first), without its
// line feed and its carriage return; false when the text has no such line.
bool LineOf(std::string_view text, std::size_t number, std::string_view& line) {
    std::size_t start = 0;
    for (std::size_t n = 1; n < number; ++n) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) return false;
        start = feed + 1;
    }
    if (start >= text.size() && number > 1) return false;
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

// A message for a terminal: UTF-8 without control characters.
bool Printable(std::string_view message) {
    for (std::size_t i = 0, len; i < message.size(); i += len) {
        char32_t cp;
        if (!platform::DecodeUtf8(message, i, cp, len) || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
    }
    return true;
}

std::size_t Characters(std::string_view line) {
    std::size_t n = 0;
    for (const char c : line) n += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// What the profile layer checks of content before it takes it, then the
// file saved from it read back by the quick and the careful reader.
void RequireSound(const Profile& p) {
    for (std::size_t a = 0; a < p.AppCount(); ++a) {
        if (!Profile::ValidName(p.AppName(a)) || p.FindApp(p.AppName(a)) != static_cast<std::int64_t>(a))
            std::abort();
        for (std::size_t k = 0; k < p.KeyCount(a); ++k) {
            if (!Profile::ValidName(p.KeyName(a, k)) ||
                p.FindKey(a, p.KeyName(a, k)) != static_cast<std::int64_t>(k) ||
                p.Value(a, k).size() > platform::profile::kMaxValueLength)
                std::abort();
        }
    }
    std::vector<char> bytes;
    if (!p.Serialise(bytes) || bytes.size() != p.SerialisedSize()) std::abort();
    std::string fault;
    if (!Profile::CheckHeader(bytes.data(), bytes.size(), bytes.size(), fault)) std::abort();
    Profile quick;
    if (!Profile::Parse(bytes, quick, fault) || !(quick == p)) std::abort();
    Profile careful;
    if (!Profile::ParseCarefully(platform::profile::ByteBuffer(bytes.data(), bytes.size()), careful, fault) ||
        !(careful == p))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Profile loaded;
    talvero::text::Fault fault;
    // The same text read as a merge reads it, delete lines and all.
    Profile entries;
    std::vector<talvero::text::Deletion> deletions;
    talvero::text::Fault mergeFault;
    talvero::text::Reader mergeReader(entries, &deletions);
    if (mergeReader.Text(text, mergeFault) && mergeReader.End(mergeFault)) {
        RequireSound(entries);
        // Merged into a profile of its own entries: every key it names holds
        // its value, no application or key deleted and not named stays, and
        // the result is sound.  The merge of the result's own dump into it
        // changes nothing.
        Profile target = entries;
        talvero::text::MergeCounts counts;
        if (!talvero::text::Merge(target, entries, deletions, counts)) std::abort();
        RequireSound(target);
        for (std::size_t a = 0; a < entries.AppCount(); ++a) {
            const std::int64_t t = target.FindApp(entries.AppName(a));
            for (std::size_t k = 0; k < entries.KeyCount(a); ++k) {
                const std::int64_t tk = t < 0 ? -1 : target.FindKey(static_cast<std::size_t>(t), entries.KeyName(a, k));
                if (tk < 0 || target.Value(static_cast<std::size_t>(t), static_cast<std::size_t>(tk)) != entries.Value(a, k))
                    std::abort();
            }
        }
        for (const talvero::text::Deletion& d : deletions) {
            const std::int64_t named = entries.FindApp(d.app);
            const std::int64_t t = target.FindApp(d.app);
            if (d.application && named < 0 && t >= 0) std::abort();
            if (!d.application && t >= 0 && target.FindKey(static_cast<std::size_t>(t), d.key) >= 0 &&
                (named < 0 || entries.FindKey(static_cast<std::size_t>(named), d.key) < 0))
                std::abort();
        }
        Profile own;
        talvero::text::Fault ownFault;
        if (!talvero::text::Load(talvero::text::Dump(target), own, ownFault)) std::abort();
        const Profile before = target;
        if (!talvero::text::Merge(target, own, {}, counts) || counts.Changed() || !(target == before)) std::abort();
    } else {
        std::string_view line;
        if (mergeFault.reason.empty() || !Printable(mergeFault.reason) || mergeFault.line == 0 ||
            mergeFault.column == 0 || !LineOf(text, mergeFault.line, line) ||
            mergeFault.column > Characters(line) + 1)
            std::abort();
    }

    if (!talvero::text::Load(text, loaded, fault)) {
        // A refusal names a line of the text, a column within it (or just
        // past its end) and a reason that shows as it is in a terminal.
        std::string_view line;
        if (fault.reason.empty() || !Printable(fault.reason) || fault.line == 0 || fault.column == 0 || !LineOf(text, fault.line, line) ||
            fault.column > Characters(line) + 1)
            std::abort();
        return 0;
    }
    RequireSound(loaded);

    const std::string dumped = talvero::text::Dump(loaded);
    Profile back;
    if (!talvero::text::Load(dumped, back, fault) || !(back == loaded)) std::abort();
    if (talvero::text::Dump(back) != dumped) std::abort();

    // The same dump after a trip through a host that ends lines with CR LF.
    std::string crlf;
    crlf.reserve(dumped.size() + dumped.size() / 8);
    for (const char c : dumped) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    Profile fromCrlf;
    if (!talvero::text::Load(crlf, fromCrlf, fault) || !(fromCrlf == loaded)) std::abort();
    return 0;
}
