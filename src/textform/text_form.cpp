#include "textform/text_form.h"

#include <cstdint>
#include <cstdio>

#include <set>

#include "platform/cp850.h"

namespace talvero::text {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
namespace {

using platform::profile::Profile;

// Code page 850 characters that a reader would not see: the soft hyphen and
// the no-break space.  They are written as escapes.
bool Invisible(std::uint8_t b) { return b == 0xF0 || b == 0xFF; }

bool Readable(std::uint8_t b) {
    if (b == '\n' || b == '\t' || b == '\r') return true;
    if (b < 0x20 || b == 0x7F) return false;
    return !Invisible(b);
}

void AppendHexByte(std::string& out, std::uint8_t b) {
    static const char digits[] = "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 0xF];
}

// The characters that stand for themselves between the quotes.
bool Plain(std::uint8_t b) { return b >= 0x20 && b < 0x7F && b != '"' && b != '\\'; }

void AppendQuoted(std::string& out, std::string_view bytes) {
    out += '"';
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        // A run of plain characters goes in at once.
        const char* const run = at;
        while (at < end && Plain(static_cast<std::uint8_t>(*at))) ++at;
        out.append(run, at);
        if (at == end) break;
        const auto b = static_cast<std::uint8_t>(*at++);
        switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case 0: out += "\\0"; break;
        default:
            if (b < 0x20 || b == 0x7F || Invisible(b)) {
                out += "\\x";
                AppendHexByte(out, b);
            } else {
                platform::AppendUtf8(out, platform::Cp850ToUnicode(b));
            }
        }
    }
    out += '"';
}

// True when the value is a text as the platform's string calls write it:
// one NUL, at its end.
bool PlainText(std::string_view value) {
    return !value.empty() && value.back() == '\0' && value.find('\0') == value.size() - 1;
}

// The notations of a value, chosen by its bytes alone.
enum class Notation { text, bytes, hex };

// A value of at most this many bytes is a number or a small structure of
// numbers unless every byte of it reads as a character: it is written as hex
// when any does not (a 32-bit number in quotes reads as nonsense).
constexpr std::size_t kShortValue = 16;
// A long value is written over several lines: hex kHexPerLine bytes a line,
// b"..." kQuotedPerLine bytes a line (at most 80 columns when each is an
// escape), so that each line stays within about 80 columns and a change of a
// byte changes one line.
constexpr std::size_t kHexPerLine = 24;
constexpr std::size_t kQuotedPerLine = 20;

Notation NotationOf(std::string_view value) {
    std::size_t readable = 0;
    for (const char c : value) readable += Readable(static_cast<std::uint8_t>(c)) ? 1 : 0;
    if (PlainText(value) && (value.size() > kShortValue || readable == value.size() - 1)) return Notation::text;
    if (value.size() <= kShortValue) return readable == value.size() ? Notation::bytes : Notation::hex;
    return readable * 2 >= value.size() ? Notation::bytes : Notation::hex;
}

void AppendHex(std::string& out, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        AppendHexByte(out, static_cast<std::uint8_t>(bytes[i]));
    }
}

// The pieces of a quoted value, kQuotedPerLine bytes each: a change of a
// byte changes its own piece alone, whatever its escape.
std::vector<std::string> QuotedPieces(std::string_view bytes) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < bytes.size() || at == 0; at += kQuotedPerLine) {
        std::string quoted;
        AppendQuoted(quoted, bytes.substr(at, kQuotedPerLine));
        pieces.push_back(quoted.substr(1, quoted.size() - 2));
    }
    return pieces;
}

// The value in its notation; a long binary value goes on over further
// lines, each begun with `indent` (null: all on one line).
void AppendValue(std::string& out, std::string_view value, const char* indent = nullptr) {
    switch (NotationOf(value)) {
    case Notation::text:
        AppendQuoted(out, value.substr(0, value.size() - 1));
        return;
    case Notation::bytes: {
        out += 'b';
        if (!indent) {
            AppendQuoted(out, value);
            return;
        }
        const std::vector<std::string> pieces = QuotedPieces(value);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                out += " \\\n";
                out += indent;
            }
            out += '"';
            out += pieces[i];
            out += '"';
        }
        return;
    }
    case Notation::hex:
        out += "hex ";
        if (!indent) {
            AppendHex(out, value);
            return;
        }
        for (std::size_t at = 0; at < value.size() || at == 0; at += kHexPerLine) {
            if (at > 0) {
                out += " \\\n";
                out += indent;
            }
            AppendHex(out, value.substr(at, kHexPerLine));
        }
        return;
    }
}

}  // namespace

std::string Thousands(std::size_t n) {
    // Built by appending: g++ 12 at -O3 takes an insert for an overlapping copy.
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

void AppendApplicationLine(std::string& out, std::string_view name) {
    out += "application ";
    AppendQuoted(out, name);
}

std::string QuoteName(std::string_view name) {
    std::string out;
    AppendQuoted(out, name);
    return out;
}

std::string ValueNotation(std::string_view value) {
    std::string out;
    AppendValue(out, value);
    return out;
}


void AppendKey(std::string& out, std::string_view name, std::string_view value) {
    AppendQuoted(out, name);
    out += " = ";
    AppendValue(out, value);
}

void AppendKeyLines(std::string& out, std::string_view name, std::string_view value, const char* indent) {
    AppendQuoted(out, name);
    out += " = ";
    AppendValue(out, value, indent);
}

bool DumpTo(const Profile& profile, const TextWriter& write, const std::vector<std::size_t>* apps) {
    // A line goes whole into the piece; the piece is handed over once it
    // holds kDumpPiece bytes, so it passes that by one line at most.
    std::string piece;
    piece.reserve(kDumpPiece + 1024);
    piece += kHeaderName;
    piece += ' ';
    piece += std::to_string(kVersion);
    piece += '\n';
    const auto flush = [&] {
        if (piece.size() < kDumpPiece) return true;
        if (!write(piece)) return false;
        piece.clear();
        return true;
    };
    const std::size_t count = apps ? apps->size() : profile.AppCount();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t a = apps ? (*apps)[i] : i;
        AppendApplicationLine(piece, profile.AppName(a));
        piece += '\n';
        for (std::size_t k = 0; k < profile.KeyCount(a); ++k) {
            if (!flush()) return false;
            piece += "  ";
            AppendKeyLines(piece, profile.KeyName(a, k), profile.Value(a, k), "    ");
            piece += '\n';
        }
        if (!flush()) return false;
    }
    return piece.empty() || write(piece);
}

std::string Dump(const Profile& profile) {
    std::string out;
    DumpTo(profile, [&](std::string_view text) {
        out += text;
        return true;
    });
    return out;
}

// ---------------------------------------------------------------- reading

// One line being read; `at` is the byte position in it.
class LineReader {
public:
    LineReader(std::string_view line, std::size_t number) : line_(line), number_(number) {}

    bool AtEnd() const { return at_ >= line_.size(); }
    char Peek() const { return AtEnd() ? '\0' : line_[at_]; }
    std::string_view Rest() const { return line_.substr(at_); }
    void Skip(std::size_t n) { at_ += n; }
    void SkipBlanks() {
        while (!AtEnd() && (line_[at_] == ' ' || line_[at_] == '\t')) ++at_;
    }

    bool Fail(Fault& fault, std::string reason) const { return FailAt(fault, at_, std::move(reason)); }
    bool FailAt(Fault& fault, std::size_t at, std::string reason) const {
        fault.line = number_;
        fault.column = 1;
        for (std::size_t i = 0; i < at && i < line_.size(); ++i) {
            if ((static_cast<std::uint8_t>(line_[i]) & 0xC0) != 0x80) ++fault.column;
        }
        fault.reason = std::move(reason);
        return false;
    }

    // A quoted text at the position, decoded to its bytes.
    bool Quoted(std::string& out, Fault& fault) {
        out.clear();
        if (Peek() != '"') return Fail(fault, "a quoted text was expected here");
        const std::size_t open = at_;
        ++at_;
        while (true) {
            if (AtEnd()) return FailAt(fault, open, "the quoted text does not end on this line");
            const auto b = static_cast<std::uint8_t>(line_[at_]);
            if (b == '"') {
                ++at_;
                return true;
            }
            if (b == '\\') {
                if (!Escape(out, fault)) return false;
                continue;
            }
            // A character below 0x80 is the same byte in code page 850: a
            // run of them goes in at once.
            std::size_t run = at_;
            while (run < line_.size() && static_cast<std::uint8_t>(line_[run]) < 0x80 && line_[run] != '"' &&
                   line_[run] != '\\')
                ++run;
            if (run > at_) {
                out.append(line_.substr(at_, run - at_));
                at_ = run;
                continue;
            }
            if (!Character(out, fault)) return false;
        }
    }

    // Hexadecimal digits, blanks between them allowed, up to the line's end.
    bool Hex(std::string& out, Fault& fault) {
        out.clear();
        int half = -1;
        std::size_t firstDigit = at_;
        for (; !AtEnd(); ++at_) {
            const char c = line_[at_];
            if (c == ' ' || c == '\t') continue;
            if (c == '\\') break;  // the value goes on on the next line
            const int v = HexDigit(c);
            if (v < 0) return Fail(fault, "a hexadecimal digit was expected here");
            if (half < 0) {
                half = v;
                firstDigit = at_;
            } else {
                out += static_cast<char>((half << 4) | v);
                half = -1;
            }
        }
        if (half >= 0) return FailAt(fault, firstDigit, "the hexadecimal bytes end in half a byte");
        return true;
    }

    std::size_t Position() const { return at_; }

private:
    bool Escape(std::string& out, Fault& fault) {
        const std::size_t start = at_;
        ++at_;
        if (AtEnd()) return FailAt(fault, start, "the quoted text does not end on this line");
        const char c = line_[at_++];
        switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case 'n': out += '\n'; return true;
        case 't': out += '\t'; return true;
        case 'r': out += '\r'; return true;
        case '0': out += '\0'; return true;
        case 'x': {
            const int hi = at_ < line_.size() ? HexDigit(line_[at_]) : -1;
            const int lo = at_ + 1 < line_.size() ? HexDigit(line_[at_ + 1]) : -1;
            if (hi < 0 || lo < 0) return FailAt(fault, start, "\\x takes two hexadecimal digits");
            out += static_cast<char>((hi << 4) | lo);
            at_ += 2;
            return true;
        }
        default:
            return FailAt(fault, start,
                          "unknown escape; the escapes are \\\" \\\\ \\n \\t \\r \\0 and \\xHH");
        }
    }

    // One UTF-8 character, as its code page 850 byte.
    bool Character(std::string& out, Fault& fault) {
        char32_t cp;
        std::size_t length;
        std::uint8_t byte;
        if (!platform::DecodeUtf8(line_, at_, cp, length)) return Fail(fault, "this is not UTF-8 text");
        if (!platform::UnicodeToCp850(cp, byte)) {
            // Named by its number too, as it may not show (a zero-width
            // space); a control character, by its number alone.
            char number[16];
            std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(cp));
            std::string text = "code page 850 has no character ";
            if (cp < 0xA0) {
                text += number;
            } else {
                text += '"';
                text.append(line_.substr(at_, length));
                text += "\" (";
                text += number;
                text += ')';
            }
            text += "; write the byte as \\xHH";
            return Fail(fault, std::move(text));
        }
        out += static_cast<char>(byte);
        at_ += length;
        return true;
    }

    std::string_view line_;
    std::size_t number_;
    std::size_t at_ = 0;
};

namespace {

bool CheckName(const LineReader& reader, std::size_t at, std::string_view name, const char* what,
               Fault& fault) {
    if (name.size() > platform::profile::kMaxNameLength)
        return reader.FailAt(fault, at,
                             std::string("a") + what + " name holds at most 65,534 bytes; this one has " +
                                 Thousands(name.size()));
    if (name.find('\0') != std::string_view::npos)
        return reader.FailAt(fault, at, std::string("a") + what + " name cannot hold a NUL");
    if (!Profile::ValidName(name))
        return reader.FailAt(fault, at, std::string("the profile format does not take this") + what + " name");
    return true;
}

bool ReadHeader(std::string_view line, Fault& fault) {
    const LineReader reader(line, 1);
    const std::string expected = std::string(kHeaderName) + ' ' + std::to_string(kVersion);
    std::string_view trimmed = line;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
    if (trimmed == expected) return true;
    if (trimmed.substr(0, kHeaderName.size() + 1) == std::string(kHeaderName) + ' ') {
        // The version is named when it is a short word of visible
        // characters: the message goes to a terminal.
        const std::string_view version = trimmed.substr(kHeaderName.size() + 1);
        bool shown = version.size() <= 16;
        for (const char c : version) shown = shown && c > ' ' && c < 0x7F;
        return reader.FailAt(fault, kHeaderName.size() + 1,
                             (shown ? "version " + std::string(version) : std::string("this version")) +
                                 " of the text form is not known; this program reads version " +
                                 std::to_string(kVersion));
    }
    return reader.FailAt(fault, 0, "the first line must be \"" + expected + "\"; this is not a profile's text form");
}

}  // namespace

Reader::Reader(Profile& out, std::vector<Deletion>* deletions) : out_(out), deletions_(deletions) {
    out_ = Profile();
}

bool Reader::TooLong(std::string_view rest, Fault& fault) const {
    // The column of the first byte past the bound, in characters.
    std::size_t column = 1;
    const auto count = [&](std::string_view bytes) {
        for (const char c : bytes) column += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    };
    count(held_);
    count(rest.substr(0, kMaxLineBytes - held_.size()));
    fault = {number_ + 1, column,
             "the line is longer than " + std::to_string(kMaxLineBytes) +
                 " bytes, more than a name and a value can take in any notation"};
    return false;
}

bool Reader::Text(std::string_view piece, Fault& fault) {
    for (std::size_t feed; (feed = piece.find('\n')) != std::string_view::npos; piece.remove_prefix(feed + 1)) {
        if (held_.size() + feed > kMaxLineBytes) return TooLong(piece, fault);
        bool sound;
        if (held_.empty()) {
            sound = Line(piece.substr(0, feed), fault);
        } else {
            held_.append(piece.substr(0, feed));
            sound = Line(held_, fault);
            held_.clear();
        }
        if (!sound) return false;
    }
    if (held_.size() + piece.size() > kMaxLineBytes) return TooLong(piece, fault);
    held_.append(piece);
    return true;
}

bool Reader::End(Fault& fault) {
    if (!held_.empty()) {
        const std::string last = std::move(held_);
        held_.clear();
        if (!Line(last, fault)) return false;
    }
    if (open_ != Open::none) {
        fault = {number_, 1, "the text ends where the value of the line before was to go on (after its \\)"};
        return false;
    }
    if (number_ > 0) return true;
    fault = {1, 1, "the text is empty; a text form starts with \"" + std::string(kHeaderName) + " " +
                       std::to_string(kVersion) + "\""};
    return false;
}

// One piece of the value being read, at the reader's position, then the end
// of the line or a backslash that carries the value on to the next line;
// the key is written once its last piece is read.
bool Reader::Piece(LineReader& reader, std::size_t pieceAt, Fault& fault) {
    if (open_ == Open::hex) {
        if (!reader.Hex(piece_, fault)) return false;
    } else {
        if (reader.Peek() != '"') return reader.Fail(fault, "the value's next quoted piece was expected here");
        if (!reader.Quoted(piece_, fault)) return false;
    }
    value_ += piece_;
    reader.SkipBlanks();
    const bool more = reader.Peek() == '\\';
    if (more) {
        reader.Skip(1);
        reader.SkipBlanks();
    }
    if (!reader.AtEnd())
        return reader.Fail(fault, more ? "nothing may follow the \\ that carries a value on to the next line"
                                       : "nothing may follow the value");
    const std::size_t size = value_.size() + (open_ == Open::text ? 1 : 0);
    if (size > platform::profile::kMaxValueLength)
        return reader.FailAt(fault, pieceAt,
                             "a value holds at most 65,535 bytes; this one has " +
                                 std::string(more ? "more than " : "") + Thousands(size));
    if (more) return true;
    if (open_ == Open::text) value_ += '\0';
    open_ = Open::none;
    if (twice_) {
        fault = twiceFault_;
        return false;
    }
    if (out_.Write(appName_, keyName_, value_) == Profile::WriteResult::tooLarge)
        return reader.FailAt(fault, pieceAt, "the profile would grow past 4 GB");
    return true;
}

bool Reader::Line(std::string_view line, Fault& fault) {
    const std::size_t number = ++number_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on another host
    if (number == 1) return ReadHeader(line, fault);
    LineReader reader(line, number);
    reader.SkipBlanks();
    if (open_ != Open::none) {
        if (reader.AtEnd() || reader.Peek() == '#')
            return reader.Fail(fault, "the value of the line before goes on here (after its \\)");
        return Piece(reader, reader.Position(), fault);
    }
    if (reader.AtEnd() || reader.Peek() == '#') return true;

    Profile& out = out_;
    std::string& appName = appName_;
    std::string& keyName = keyName_;
    std::string& value = value_;
    const auto word = [&](std::string_view w) {
        const std::string_view rest = reader.Rest();
        return rest.substr(0, w.size()) == w && (rest.size() == w.size() || rest[w.size()] == ' ' || rest[w.size()] == '\t');
    };
    constexpr std::string_view kApplication = "application";
    constexpr std::string_view kDelete = "delete";
    if (word(kDelete)) {
        if (!deletions_)
            return reader.Fail(fault, "a delete line is read only when the text is merged into a profile (load --merge)");
        reader.Skip(kDelete.size());
        reader.SkipBlanks();
        Deletion deletion;
        const bool application = word(kApplication);
        if (application) {
            reader.Skip(kApplication.size());
            reader.SkipBlanks();
        } else if (reader.Peek() != '"') {
            return reader.Fail(fault, "delete takes a key's quoted name, or application and an application's quoted name");
        }
        const std::size_t nameAt = reader.Position();
        std::string& name = application ? deletion.app : deletion.key;
        if (!reader.Quoted(name, fault) ||
            !CheckName(reader, nameAt, name, application ? "n application" : " key", fault))
            return false;
        reader.SkipBlanks();
        if (!reader.AtEnd()) return reader.Fail(fault, "nothing may follow the name that is deleted");
        if (application) {
            app_ = -1;  // the keys after it would have no application
        } else {
            if (app_ < 0) return reader.FailAt(fault, nameAt, "a key is deleted before any application line");
            deletion.app = appName;
        }
        deletion.application = application;
        deletions_->push_back(std::move(deletion));
        return true;
    }
    if (reader.Rest().substr(0, kApplication.size()) == kApplication) {
        reader.Skip(kApplication.size());
        if (reader.Peek() != ' ' && reader.Peek() != '\t')
            return reader.Fail(fault, "a blank and the application's quoted name were expected here");
        reader.SkipBlanks();
        const std::size_t nameAt = reader.Position();
        if (!reader.Quoted(appName, fault) || !CheckName(reader, nameAt, appName, "n application", fault))
            return false;
        reader.SkipBlanks();
        if (!reader.AtEnd()) return reader.Fail(fault, "nothing may follow the application's name");
        if (out.FindApp(appName) >= 0)
            return reader.FailAt(fault, nameAt, "the application " + QuoteName(appName) + " appears twice");
        if (out.AddApp(appName) == Profile::WriteResult::tooLarge)
            return reader.FailAt(fault, nameAt, "the profile would grow past 4 GB");
        app_ = out.FindApp(appName);
        return true;
    }
    if (reader.Peek() != '"')
        return reader.Fail(fault, "expected an application line, a key line (a quoted name) or a comment (#)");
    const std::size_t nameAt = reader.Position();
    if (!reader.Quoted(keyName, fault) || !CheckName(reader, nameAt, keyName, " key", fault)) return false;
    if (app_ < 0) return reader.FailAt(fault, nameAt, "a key comes before any application line");
    // A key named twice is told once its value has been read: a fault in
    // the value comes first.
    const auto a = static_cast<std::size_t>(app_);
    twice_ = out.FindKey(a, keyName) >= 0;
    if (twice_)
        reader.FailAt(twiceFault_, nameAt,
                      "the key " + QuoteName(keyName) + " appears twice in the application " + QuoteName(out.AppName(a)));
    reader.SkipBlanks();
    if (reader.Peek() != '=') return reader.Fail(fault, "\"=\" was expected here");
    reader.Skip(1);
    reader.SkipBlanks();
    const std::size_t valueAt = reader.Position();
    const std::string_view rest = reader.Rest();
    value.clear();
    if (rest.substr(0, 1) == "\"") {
        open_ = Open::text;
    } else if (rest.substr(0, 2) == "b\"") {
        reader.Skip(1);
        open_ = Open::bytes;
    } else if (rest.substr(0, 3) == "hex" && (rest.size() == 3 || rest[3] == ' ' || rest[3] == '\t')) {
        reader.Skip(3);
        open_ = Open::hex;
    } else {
        return reader.Fail(fault, "a value was expected here: \"text\", b\"bytes\" or hex");
    }
    return Piece(reader, valueAt, fault);
}

bool Merge(Profile& target, const Profile& entries, const std::vector<Deletion>& deletions, MergeCounts& counts) {
    counts = MergeCounts{};
    // The merge adds at most what entries hold: past 4 GB is refused before
    // anything changes.
    if (target.SerialisedSize() + entries.SerialisedSize() > 0xFFFFFFFFull) return false;
    std::set<std::string_view> keysDeleted;  // applications that a key's delete line names
    for (const Deletion& d : deletions) {
        const std::int64_t a = target.FindApp(d.app);
        if (!d.application) keysDeleted.insert(d.app);
        if (a < 0) continue;
        if (d.application) {
            target.EraseApp(static_cast<std::size_t>(a));
            ++counts.deletedApps;
            continue;
        }
        const std::int64_t k = target.FindKey(static_cast<std::size_t>(a), d.key);
        if (k < 0) continue;
        target.EraseKey(static_cast<std::size_t>(a), static_cast<std::size_t>(k));
        ++counts.deletedKeys;
    }
    for (std::size_t a = 0; a < entries.AppCount(); ++a) {
        const std::string_view app = entries.AppName(a);
        const std::int64_t present = target.FindApp(app);
        if (entries.KeyCount(a) == 0) {
            // An application line alone adds the application; one that only
            // heads delete lines does not.
            if (present < 0 && keysDeleted.count(app) == 0) {
                target.AddApp(app);
                ++counts.addedApps;
            }
            continue;
        }
        if (present < 0) ++counts.addedApps;
        for (std::size_t k = 0; k < entries.KeyCount(a); ++k) {
            const std::int64_t at = target.FindApp(app);
            const bool had = at >= 0 && target.FindKey(static_cast<std::size_t>(at), entries.KeyName(a, k)) >= 0;
            if (target.Write(app, entries.KeyName(a, k), entries.Value(a, k)) != Profile::WriteResult::changed)
                continue;
            ++(had ? counts.replaced : counts.added);
        }
    }
    return true;
}

}  // namespace talvero::text
