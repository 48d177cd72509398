#include "textform/diff.h"

#include <cstdint>
#include <string>

#include "textform/text_form.h"

namespace talvero::text {

using platform::profile::Profile;

namespace {

// The lines of a diff, handed over a piece at a time.
class DiffLines {
public:
    explicit DiffLines(const std::function<void(std::string_view)>& write) : write_(write) {}
    std::string& Pending() { return pending_; }
    // Hands the pending lines over once they fill a piece, or at the end.
    void Flush(bool last = false) {
        if (pending_.empty() || (!last && pending_.size() < kDumpPiece)) return;
        started_ = true;
        write_(pending_);
        pending_.clear();
    }
    bool Started() const { return started_; }

private:
    const std::function<void(std::string_view)>& write_;
    std::string pending_;
    bool started_ = false;
};

}  // namespace

// Walking both in order, each lookup tries the same position in the other
// first, so profiles in the same order are compared without their key indexes.
bool Difference(const Profile& a, const Profile& b, const std::function<void(std::string_view)>& write) {
    DiffLines lines(write);
    std::string& out = lines.Pending();
    // A long value goes on over lines of its own, as in a dump, each with the sign.
    const auto keyLine = [](std::string& text, char sign, std::string_view key, std::string_view value) {
        const char indent[] = {sign, ' ', ' ', ' ', '\0'};
        text += sign;
        text += ' ';
        AppendKeyLines(text, key, value, indent);
        text += '\n';
    };
    const auto appLine = [](std::string& text, char sign, std::string_view name) {
        text += sign;
        AppendApplicationLine(text, name);
        text += '\n';
    };
    const auto keys = [&](const Profile& p, std::size_t app, char sign) {
        for (std::size_t k = 0; k < p.KeyCount(app); ++k) {
            keyLine(out, sign, p.KeyName(app, k), p.Value(app, k));
            lines.Flush();
        }
    };
    // The entries both hold stand in another order when their positions in
    // B do not rise as A's do; that is said also beside other changes.
    bool appsMoved = false;
    std::int64_t lastApp = -1;
    std::string changes;
    for (std::size_t i = 0; i < a.AppCount(); ++i) {
        const std::string_view name = a.AppName(i);
        const std::int64_t j = b.FindAppNear(name, i);
        if (j < 0) {
            appLine(out, '-', name);
            keys(a, i, '-');
            continue;
        }
        appsMoved = appsMoved || j < lastApp;
        lastApp = j;
        const auto bj = static_cast<std::size_t>(j);
        changes.clear();
        bool keysMoved = false;
        std::int64_t lastKey = -1;
        for (std::size_t k = 0; k < a.KeyCount(i); ++k) {
            const std::string_view key = a.KeyName(i, k);
            const std::int64_t l = b.FindKeyNear(bj, key, k);
            if (l < 0) {
                keyLine(changes, '-', key, a.Value(i, k));
                continue;
            }
            keysMoved = keysMoved || l < lastKey;
            lastKey = l;
            const std::string_view bv = b.Value(bj, static_cast<std::size_t>(l));
            if (bv != a.Value(i, k)) {
                keyLine(changes, '-', key, a.Value(i, k));
                keyLine(changes, '+', key, bv);
            }
        }
        for (std::size_t l = 0; l < b.KeyCount(bj); ++l) {
            if (a.FindKeyNear(i, b.KeyName(bj, l), l) < 0) keyLine(changes, '+', b.KeyName(bj, l), b.Value(bj, l));
        }
        if (keysMoved)
            changes += changes.empty() ? "# the keys are the same, in another order\n"
                                       : "# the keys also stand in another order\n";
        if (!changes.empty()) {
            appLine(out, ' ', name);
            out += changes;
            lines.Flush();
        }
    }
    for (std::size_t j = 0; j < b.AppCount(); ++j) {
        if (a.FindAppNear(b.AppName(j), j) >= 0) continue;
        appLine(out, '+', b.AppName(j));
        keys(b, j, '+');
    }
    if (appsMoved)
        out += !lines.Started() && out.empty() ? "# the applications are the same, in another order\n"
                                               : "# the applications also stand in another order\n";
    lines.Flush(true);
    return lines.Started();
}

}  // namespace talvero::text
