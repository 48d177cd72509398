#include "textform/diff.h"

#include <cstdint>
#include <string>
#include <vector>

#include "textform/text_form.h"

namespace talvero::text {

using platform::profile::Profile;

// Walking both in order, each lookup tries the same position in the other
// first, so profiles in the same order are compared without their key indexes.
bool Differences(const Profile& a, const Profile& b, const std::function<void(const Change&)>& each) {
    bool any = false;
    const auto tell = [&](Change change) {
        any = true;
        each(change);
    };
    const auto whole = [&](const Profile& p, std::size_t app, Change::Kind kind) {
        const bool removed = kind == Change::Kind::removed;
        tell({kind, p.AppName(app), {}, true});
        for (std::size_t k = 0; k < p.KeyCount(app); ++k) {
            Change key{kind, p.AppName(app), p.KeyName(app, k), true};
            (removed ? key.before : key.after) = p.Value(app, k);
            tell(key);
        }
    };
    // The entries both hold stand in another order when their positions in
    // B do not rise as A's do; that is told also beside other changes.
    bool appsMoved = false;
    std::int64_t lastApp = -1;
    for (std::size_t i = 0; i < a.AppCount(); ++i) {
        const std::string_view name = a.AppName(i);
        const std::int64_t j = b.FindAppNear(name, i);
        if (j < 0) {
            whole(a, i, Change::Kind::removed);
            continue;
        }
        appsMoved = appsMoved || j < lastApp;
        lastApp = j;
        const auto bj = static_cast<std::size_t>(j);
        bool keysMoved = false;
        std::int64_t lastKey = -1;
        for (std::size_t k = 0; k < a.KeyCount(i); ++k) {
            const std::string_view keyName = a.KeyName(i, k);
            const std::int64_t l = b.FindKeyNear(bj, keyName, k);
            if (l < 0) {
                tell({Change::Kind::removed, name, keyName, false, a.Value(i, k)});
                continue;
            }
            keysMoved = keysMoved || l < lastKey;
            lastKey = l;
            const std::string_view bv = b.Value(bj, static_cast<std::size_t>(l));
            if (bv != a.Value(i, k)) tell({Change::Kind::changed, name, keyName, false, a.Value(i, k), bv});
        }
        for (std::size_t l = 0; l < b.KeyCount(bj); ++l) {
            if (a.FindKeyNear(i, b.KeyName(bj, l), l) < 0)
                tell({Change::Kind::added, name, b.KeyName(bj, l), false, {}, b.Value(bj, l)});
        }
        if (keysMoved) tell({Change::Kind::keysReordered, name});
    }
    for (std::size_t j = 0; j < b.AppCount(); ++j) {
        if (a.FindAppNear(b.AppName(j), j) < 0) whole(b, j, Change::Kind::added);
    }
    if (appsMoved) tell({Change::Kind::appsReordered});
    return any;
}

bool Difference(const Profile& a, const Profile& b, const std::function<void(std::string_view)>& write) {
    std::string out;
    // The application whose line was written last: the changes of its keys follow it.
    bool headed = false;
    std::string_view heading;
    const auto head = [&](char sign, std::string_view name) {
        out += sign;
        AppendApplicationLine(out, name);
        out += '\n';
        headed = true;
        heading = name;
    };
    // A long value goes on over lines of its own, as in a dump, each with the sign.
    const auto keyLine = [&](char sign, std::string_view key, std::string_view value) {
        const char indent[] = {sign, ' ', ' ', ' ', '\0'};
        out += sign;
        out += ' ';
        AppendKeyLines(out, key, value, indent);
        out += '\n';
    };
    // A changed value that goes over as many lines before as after shows
    // only the lines that changed, the key's line heading them and a comment
    // counting each run of the same lines: a byte's change is two lines.
    const auto changedKey = [&](std::string_view key, std::string_view before, std::string_view after) {
        std::string was, is;
        AppendKeyLines(was, key, before, "");
        AppendKeyLines(is, key, after, "");
        const auto split = [](std::string_view all) {
            std::vector<std::string_view> parts;
            for (std::size_t at = 0;;) {
                const std::size_t feed = all.find('\n', at);
                parts.push_back(all.substr(at, feed == std::string_view::npos ? std::string_view::npos : feed - at));
                if (feed == std::string_view::npos) return parts;
                at = feed + 1;
            }
        };
        const std::vector<std::string_view> old = split(was), now = split(is);
        if (old.size() < 2 || old.size() != now.size()) {
            keyLine('-', key, before);
            keyLine('+', key, after);
            return;
        }
        const auto line = [&](char sign, std::size_t n, std::string_view piece) {
            out += sign;
            out += n == 0 ? " " : "   ";
            out += piece;
            out += '\n';
        };
        const auto sameRun = [&](std::size_t same) {
            if (same > 0) out += "# " + Thousands(same) + (same == 1 ? " line" : " lines") + " the same\n";
        };
        std::size_t same = 0;
        for (std::size_t n = 0; n < old.size(); ++n) {
            if (n > 0 && old[n] == now[n]) {
                ++same;
                continue;
            }
            sameRun(same);
            same = 0;
            if (old[n] == now[n]) {
                line(' ', n, old[n]);  // the key's line, as it was
            } else {
                line('-', n, old[n]);
                line('+', n, now[n]);
            }
        }
        sameRun(same);
    };
    bool wrote = false;  // a change was written before this one
    const bool any = Differences(a, b, [&](const Change& c) {
        using Kind = Change::Kind;
        if (c.kind == Kind::appsReordered) {
            out += wrote ? "# the applications also stand in another order\n"
                         : "# the applications are the same, in another order\n";
        } else if (c.kind == Kind::keysReordered) {
            // After the changes of the application's keys, if there were any.
            const bool also = headed && heading == c.application;
            if (!also) head(' ', c.application);
            out += also ? "# the keys also stand in another order\n" : "# the keys are the same, in another order\n";
        } else if (c.whole && c.key.empty()) {
            head(c.kind == Kind::removed ? '-' : '+', c.application);
        } else {
            if (!c.whole && !(headed && heading == c.application)) head(' ', c.application);
            if (c.kind == Kind::changed) {
                changedKey(c.key, c.before, c.after);
            } else {
                keyLine(c.kind == Kind::removed ? '-' : '+', c.key, c.kind == Kind::removed ? c.before : c.after);
            }
        }
        wrote = true;
        // Handed over in pieces of whole lines.
        if (out.size() >= kDumpPiece) {
            write(out);
            out.clear();
        }
    });
    if (!out.empty()) write(out);
    return any;
}

}  // namespace talvero::text
