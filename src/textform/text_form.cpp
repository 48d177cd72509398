#include "textform/text_form.h"

#include <cstdint>
#include <cstdio>

#include "platform/cp850.h"

namespace talvero::text {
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

void AppendValue(std::string& out, std::string_view value) {
    if (PlainText(value)) {
        AppendQuoted(out, value.substr(0, value.size() - 1));
        return;
    }
    std::size_t readable = 0;
    for (const char c : value) readable += Readable(static_cast<std::uint8_t>(c)) ? 1 : 0;
    if (readable * 2 >= value.size()) {
        out += 'b';
        AppendQuoted(out, value);
        return;
    }
    out += "hex ";
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        AppendHexByte(out, static_cast<std::uint8_t>(value[i]));
    }
}

}  // namespace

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

bool DumpTo(const Profile& profile, const TextWriter& write) {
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
    for (std::size_t a = 0; a < profile.AppCount(); ++a) {
        AppendApplicationLine(piece, profile.AppName(a));
        piece += '\n';
        for (std::size_t k = 0; k < profile.KeyCount(a); ++k) {
            if (!flush()) return false;
            piece += "  ";
            AppendKey(piece, profile.KeyName(a, k), profile.Value(a, k));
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

namespace {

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
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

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

bool CheckName(const LineReader& reader, std::size_t at, std::string_view name, const char* what,
               Fault& fault) {
    if (name.size() > platform::profile::kMaxNameLength)
        return reader.FailAt(fault, at,
                             std::string("a") + what + " name holds at most 65,534 bytes; this one has " +
                                 std::to_string(name.size()));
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

Reader::Reader(Profile& out) : out_(out) { out_ = Profile(); }

bool Reader::Text(std::string_view piece, Fault& fault) {
    for (std::size_t feed; (feed = piece.find('\n')) != std::string_view::npos; piece.remove_prefix(feed + 1)) {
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
    held_.append(piece);
    return true;
}

bool Reader::End(Fault& fault) {
    if (!held_.empty()) {
        const std::string last = std::move(held_);
        held_.clear();
        if (!Line(last, fault)) return false;
    }
    if (number_ > 0) return true;
    fault = {1, 1, "the text is empty; a text form starts with \"" + std::string(kHeaderName) + " " +
                       std::to_string(kVersion) + "\""};
    return false;
}

bool Reader::Line(std::string_view line, Fault& fault) {
    const std::size_t number = ++number_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on another host
    if (number == 1) return ReadHeader(line, fault);
    LineReader reader(line, number);
    reader.SkipBlanks();
    if (reader.AtEnd() || reader.Peek() == '#') return true;

    Profile& out = out_;
    std::string& appName = appName_;
    std::string& keyName = keyName_;
    std::string& value = value_;
    constexpr std::string_view kApplication = "application";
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
    reader.SkipBlanks();
    if (reader.Peek() != '=') return reader.Fail(fault, "\"=\" was expected here");
    reader.Skip(1);
    reader.SkipBlanks();
    const std::size_t valueAt = reader.Position();
    const std::string_view rest = reader.Rest();
    if (rest.substr(0, 1) == "\"") {
        if (!reader.Quoted(value, fault)) return false;
        value += '\0';
    } else if (rest.substr(0, 2) == "b\"") {
        reader.Skip(1);
        if (!reader.Quoted(value, fault)) return false;
    } else if (rest.substr(0, 3) == "hex" && (rest.size() == 3 || rest[3] == ' ' || rest[3] == '\t')) {
        reader.Skip(3);
        if (!reader.Hex(value, fault)) return false;
    } else {
        return reader.Fail(fault, "a value was expected here: \"text\", b\"bytes\" or hex");
    }
    reader.SkipBlanks();
    if (!reader.AtEnd()) return reader.Fail(fault, "nothing may follow the value");
    if (value.size() > platform::profile::kMaxValueLength)
        return reader.FailAt(fault, valueAt,
                             "a value holds at most 65,535 bytes; this one has " + std::to_string(value.size()));
    const auto a = static_cast<std::size_t>(app_);
    if (out.FindKey(a, keyName) >= 0)
        return reader.FailAt(fault, nameAt,
                             "the key " + QuoteName(keyName) + " appears twice in the application " +
                                 QuoteName(out.AppName(a)));
    if (out.Write(appName, keyName, value) == Profile::WriteResult::tooLarge)
        return reader.FailAt(fault, nameAt, "the profile would grow past 4 GB");
    return true;
}

}  // namespace talvero::text
