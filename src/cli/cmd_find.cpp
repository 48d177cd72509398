// talvero find TEXT FILE... [--ignore-case] [--hex] [--names | --values]
// [--json]: where a text (or bytes) stands in the names and values of
// profiles: application, key and a short excerpt.
#include <nlohmann/json.hpp>

#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "textform/text_form.h"

namespace talvero::cli {

// Turns the search text into bytes once, then opens, searches and reports on one file after
// another. Lines of text are written as each file is done, while JSON hits gather in one array
// that is written after the last file. A file that cannot be read is skipped and the rest are
// still searched, but the exit code is then kFailed, as it is when nothing is found.
int Find(const std::string& what, const std::vector<std::string>& files, const FindOptions& how) {
    jobs::FindQuery query;
    if (how.hex) {
        // Hex input that decodes to no bytes is refused here, so the test for an empty query
        // further down catches only an empty text.
        if (!HexBytes(what, query.bytes) || query.bytes.empty()) {
            Say(texts::NotHex(ShownName(what)));
            return kFailed;
        }
    } else if (!ToCp850(what, texts::kTheText, query.bytes)) {
        return kFailed;
    }
    if (query.bytes.empty()) {
        Say(texts::FindNeedsText());
        return kUsage;
    }
    // Bytes given with --hex are matched exactly: --ignore-case is dropped for them without a
    // message.
    query.ignoreCase = how.ignoreCase && !how.hex;
    // Each option switches the other side off; with neither, names and values are both searched.
    query.names = !how.valuesOnly;
    query.values = !how.namesOnly;
    bool any = false, all = true;
    nlohmann::json list = nlohmann::json::array();
    Output out;
    for (const std::string& file : files) {
        OpenFile source;
        if (!source.Open(file, platform::HostOpen::readOnly)) {
            all = false;
            continue;
        }
        std::vector<jobs::FindHit> hits;
        if (!ReadContent(source.Handle(), [&](const Profile& p) { hits = jobs::Find(p, query); })) {
            all = false;
            continue;
        }
        any = any || !hits.empty();
        std::string lines;
        for (const jobs::FindHit& h : hits) {
            const bool cutBefore = h.excerptAt > 0;
            if (how.json) {
                nlohmann::json j;
                PutName(j, "file", file);
                PutName(j, "application", FromCp850(h.app));
                if (h.where != jobs::FoundIn::appName) PutName(j, "key", FromCp850(h.key));
                j["in"] = h.where == jobs::FoundIn::value ? "value" : "name";
                j["offset"] = h.offset;
                PutName(j, "excerpt", FromCp850(h.excerpt));
                list.push_back(std::move(j));
                continue;
            }
            lines += ShownFile(file) + ": ";
            switch (h.where) {
            case jobs::FoundIn::appName: lines += "application " + Quoted(h.app); break;
            case jobs::FoundIn::keyName: lines += Quoted(h.app) + " key " + Quoted(h.key); break;
            case jobs::FoundIn::value:
                // Dots mark a cut at either end: an excerpt of 40 bytes at offset 10 gets them in
                // front, and behind only if the length is over 50.
                lines += Quoted(h.app) + " " + Quoted(h.key) + " = " + (cutBefore ? "..." : "") + text::QuoteName(h.excerpt) +
                         (h.excerptAt + h.excerpt.size() < h.length ? "..." : "");
                break;
            }
            lines += "\n";
        }
        // Unlike a file that cannot be read, output that cannot be written ends the whole run.
        if (!how.json && !out.Write(lines)) return kFailed;
    }
    if (how.json && !out.Write(JsonText(list))) return kFailed;
    if (!out.Finish()) return kFailed;
    return any && all ? kDone : kFailed;
}

}  // namespace talvero::cli
