#include "platform/term/keys.h"

#include <curses.h>

#include <array>
#include <string>
#include <vector>

#include "platform/cp850.h"

namespace platform::term {
namespace {

constexpr char32_t kEsc = 0x1B;
// Longer escape sequences are not keys: they are dropped, not waited for.
constexpr std::size_t kMaxSequence = 32;

KeyInfo Plain(VKey key) { return KeyInfo{key}; }
KeyInfo Shifted(VKey key) { return KeyInfo{key, true}; }

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4).
KeyInfo WithModifier(VKey key, int modifier) {
    KeyInfo info{key};
    if (modifier > 1) {
        const int bits = modifier - 1;
        info.shift = (bits & 1) != 0;
        info.alt = (bits & 2) != 0;
        info.ctrl = (bits & 4) != 0;
    }
    return info;
}

VKey FunctionKey(int n) { return static_cast<VKey>(static_cast<int>(VKey::F1) + n - 1); }

bool IsChar(const KeyCode& code, char32_t c) { return code.kind == KeyCode::Kind::Char && code.value == c; }

std::vector<int> SplitParams(std::string_view params) {
    std::vector<int> out;
    int value = 0;
    bool any = false;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any = true;
            if (value > 100000) value = 100000;
        } else if (c == ';') {
            out.push_back(any ? value : 1);
            value = 0;
            any = false;
        } else {
            return {};  // private or intermediate bytes: not a key of ours
        }
    }
    if (any || !out.empty()) out.push_back(any ? value : 1);
    return out;
}

void SetKey(InputEvent& event, const KeyInfo& info) {
    event.type = InputEvent::Type::Key;
    event.key = info.key;
    event.shift = info.shift;
    event.alt = info.alt;
    event.ctrl = info.ctrl;
}

void SetChar(InputEvent& event, std::uint8_t ch, bool ctrl) {
    event.type = InputEvent::Type::Char;
    event.ch = ch;
    event.ctrl = ctrl;
}

void SetMouse(InputEvent& event, int button, int x, int y) {
    // Button bits: 0-1 the button (3 a release), 4 Shift, 8 Alt, 16 Ctrl, 64 the wheel.
    event = InputEvent{};
    const int base = button & ~(4 | 8 | 16);
    if (base == 0) {
        event.mouse = MouseKind::Press;
    } else if (base == 64) {
        event.mouse = MouseKind::WheelUp;
    } else if (base == 65) {
        event.mouse = MouseKind::WheelDown;
    } else {
        return;  // a release, another button, a motion: nothing
    }
    event.type = InputEvent::Type::Mouse;
    event.shift = (button & 4) != 0;
    event.alt = (button & 8) != 0;
    event.ctrl = (button & 16) != 0;
    event.x = x;
    event.y = y;
}

// An SGR mouse report: "<button;column;row" with final 'M' (press) or 'm'.
bool DecodeSgrMouse(std::string_view params, char32_t final, InputEvent& event) {
    if (params.empty() || params[0] != '<') return false;
    const std::vector<int> p = SplitParams(params.substr(1));
    event = InputEvent{};
    if (p.size() == 3 && final == U'M' && p[1] >= 1 && p[2] >= 1) SetMouse(event, p[0], p[1] - 1, p[2] - 1);
    return true;
}

// The old mouse report of terminals without the SGR form: "ESC [ M" and
// three bytes, button + 32, column + 33, row + 33.
std::size_t DecodeX10Mouse(std::span<const KeyCode> codes, bool final, InputEvent& event) {
    event = InputEvent{};
    if (codes.size() < 6) return final ? codes.size() : 0;
    int v[3];
    for (std::size_t k = 0; k < 3; ++k) {
        const KeyCode& c = codes[3 + k];
        if (c.kind != KeyCode::Kind::Char || c.value < 32 || c.value > 0x10FFFF) return 3 + k;
        v[k] = static_cast<int>(c.value) - 32;
    }
    if (v[1] >= 1 && v[2] >= 1) SetMouse(event, v[0], v[1] - 1, v[2] - 1);
    return 6;
}

// An escape sequence that the terminal description lacks, "ESC [" or
// "ESC O" then parameter bytes, intermediate bytes and the final byte.
std::size_t DecodeSequence(std::span<const KeyCode> codes, bool final, InputEvent& event) {
    const KeyCode& next = codes[1];
    const bool ss3 = next.value == U'O';
    std::string params;
    std::size_t i = 2;
    for (; i < codes.size(); ++i) {
        const KeyCode& c = codes[i];
        if (c.kind != KeyCode::Kind::Char || c.value < 0x20 || c.value > 0x7E) break;
        if (i >= kMaxSequence) {
            // Too long for a key: dropped through its final byte when
            // that is here, so that its tail is not typed; else what is here.
            for (std::size_t j = i; j < codes.size(); ++j) {
                const KeyCode& t = codes[j];
                if (t.kind != KeyCode::Kind::Char || t.value < 0x20 || t.value > 0x7E) return j;
                if (t.value >= 0x40) return j + 1;
            }
            return i;
        }
        if (c.value >= 0x40) {
            if (!ss3 && i == 2 && c.value == U'M') return DecodeX10Mouse(codes, final, event);
            if (DecodeSgrMouse(params, c.value, event)) return i + 1;
            if (ss3 && c.value >= U'j' && c.value <= U'y') {
                // The keypad in application mode: "ESC O p" is 0, and so on.
                static constexpr std::string_view kKeypad = "*+,-./0123456789";
                SetChar(event, static_cast<std::uint8_t>(kKeypad[c.value - U'j']), false);
                return i + 1;
            }
            SetKey(event, KeyFromSequence(params, c.value, ss3));
            if (event.key == VKey::None) event = InputEvent{};
            return i + 1;
        }
        params += static_cast<char>(c.value);
    }
    if (i == codes.size() && !final) return 0;  // the rest may still come
    if (i == 2) {
        // Nothing followed: Alt+[ or Alt+O.
        SetChar(event, static_cast<std::uint8_t>(next.value), false);
        event.alt = true;
        return 2;
    }
    return i;  // a broken sequence: dropped
}

// A mouse event as ncurses reports it: presses and the wheel count.
void DecodeMouse(const KeyCode& code, InputEvent& event) {
    if (code.buttons & BUTTON1_PRESSED) {
        event.mouse = MouseKind::Press;
    } else if (code.buttons & BUTTON4_PRESSED) {
        event.mouse = MouseKind::WheelUp;
    } else if (code.buttons & BUTTON5_PRESSED) {
        event.mouse = MouseKind::WheelDown;
    } else {
        return;
    }
    event.type = InputEvent::Type::Mouse;
    event.x = code.x;
    event.y = code.y;
    event.shift = (code.buttons & BUTTON_SHIFT) != 0;
    event.ctrl = (code.buttons & BUTTON_CTRL) != 0;
    event.alt = (code.buttons & BUTTON_ALT) != 0;
}

// A character: Enter, Tab and Backspace by their control codes, Ctrl+letter,
// and the printable characters that code page 850 holds; another printable
// character is Lacking.
void DecodeChar(char32_t c, InputEvent& event) {
    if (c == U'\r' || c == U'\n') {
        SetKey(event, Plain(VKey::Enter));
    } else if (c == U'\t') {
        SetKey(event, Plain(VKey::Tab));
    } else if (c == 0x08 || c == 0x7F) {
        SetKey(event, Plain(VKey::Backspace));
    } else if (c >= 0x01 && c <= 0x1A) {
        SetChar(event, static_cast<std::uint8_t>(U'a' + c - 1), true);  // Ctrl+letter
    } else if (c == 0x1C) {
        SetChar(event, '\\', true);  // Ctrl+\ (the terminal's quit character is off)
    } else if (c == 0x1F) {
        SetChar(event, '/', true);  // Ctrl+/ (sent as Ctrl+_ by most terminals)
    } else if (c >= 0x20 && c < 0x7F) {
        SetChar(event, static_cast<std::uint8_t>(c), false);
    } else if (c >= 0xA0) {
        std::uint8_t ch = 0;
        if (UnicodeToCp850(c, ch) && ch >= 0x80) {
            SetChar(event, ch, false);
        } else {
            event.type = InputEvent::Type::Lacking;  // not dropped unsaid: the program tells the user
            event.lacking = c;
        }
    }
}

}  // namespace

KeyInfo KeyFromCurses(int code) {
    if (code >= KEY_F(1) && code <= KEY_F(63)) {
        const int n = code - KEY_F0;
        const int group = (n - 1) / 12;
        KeyInfo info{FunctionKey((n - 1) % 12 + 1)};
        info.shift = group == 1 || group == 3 || group == 5;
        info.ctrl = group == 2 || group == 3;
        info.alt = group == 4 || group == 5;
        return info;
    }
    switch (code) {
    case KEY_ENTER: return Plain(VKey::Enter);
    case KEY_BTAB: return Plain(VKey::BackTab);
    case KEY_BACKSPACE: return Plain(VKey::Backspace);
    case KEY_DC: return Plain(VKey::Delete);
    case KEY_SDC: return Shifted(VKey::Delete);
    case KEY_IC: return Plain(VKey::Insert);
    case KEY_SIC: return Shifted(VKey::Insert);
    case KEY_UP: return Plain(VKey::Up);
    case KEY_SR: return Shifted(VKey::Up);
    case KEY_DOWN: return Plain(VKey::Down);
    case KEY_SF: return Shifted(VKey::Down);
    case KEY_LEFT: return Plain(VKey::Left);
    case KEY_SLEFT: return Shifted(VKey::Left);
    case KEY_RIGHT: return Plain(VKey::Right);
    case KEY_SRIGHT: return Shifted(VKey::Right);
    case KEY_PPAGE:
    case KEY_A3: return Plain(VKey::PageUp);
    case KEY_SPREVIOUS: return Shifted(VKey::PageUp);
    case KEY_NPAGE:
    case KEY_C3: return Plain(VKey::PageDown);
    case KEY_SNEXT: return Shifted(VKey::PageDown);
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: return Plain(VKey::Home);
    case KEY_SHOME: return Shifted(VKey::Home);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
    case KEY_LL: return Plain(VKey::End);
    case KEY_SEND: return Shifted(VKey::End);
    default: return KeyInfo{};
    }
}

// The stems of the extended key names; a digit 2-8 follows each.
constexpr std::array<std::pair<std::string_view, VKey>, 10> kExtendedStems = {{
    {"kUP", VKey::Up}, {"kDN", VKey::Down}, {"kLFT", VKey::Left}, {"kRIT", VKey::Right},
    {"kHOM", VKey::Home}, {"kEND", VKey::End}, {"kNXT", VKey::PageDown}, {"kPRV", VKey::PageUp},
    {"kDC", VKey::Delete}, {"kIC", VKey::Insert},
}};

std::vector<std::string> ExtendedKeyNames() {
    std::vector<std::string> names;
    for (const auto& [stem, key] : kExtendedStems) {
        for (char digit = '2'; digit <= '8'; ++digit) names.push_back(std::string(stem) + digit);
    }
    return names;
}

bool KeyFromExtendedName(std::string_view name, KeyInfo& info) {
    if (name.size() < 2) return false;
    const char digit = name.back();
    if (digit < '2' || digit > '8') return false;
    const std::string_view stem = name.substr(0, name.size() - 1);
    for (const auto& [prefix, key] : kExtendedStems) {
        if (stem == prefix) {
            info = WithModifier(key, digit - '0');
            return true;
        }
    }
    return false;
}

KeyInfo KeyFromSequence(std::string_view params, char32_t final, bool ss3) {
    const std::vector<int> p = SplitParams(params);
    if (p.empty() && !params.empty()) return KeyInfo{};
    // CSI 1;m X carries the modifier second; SS3 m X (some terminals) first.
    int modifier = 1;
    if (p.size() >= 2) {
        modifier = p[1];
    } else if (ss3 && p.size() == 1) {
        modifier = p[0];
    }
    switch (final) {
    case U'A': return WithModifier(VKey::Up, modifier);
    case U'B': return WithModifier(VKey::Down, modifier);
    case U'C': return WithModifier(VKey::Right, modifier);
    case U'D': return WithModifier(VKey::Left, modifier);
    case U'H': return WithModifier(VKey::Home, modifier);
    case U'F': return WithModifier(VKey::End, modifier);
    case U'P': return WithModifier(VKey::F1, modifier);
    case U'Q': return WithModifier(VKey::F2, modifier);
    case U'R': return WithModifier(VKey::F3, modifier);
    case U'S': return WithModifier(VKey::F4, modifier);
    case U'Z': return Plain(VKey::BackTab);
    case U'M': return ss3 ? WithModifier(VKey::Enter, modifier) : KeyInfo{};
    case U'~': break;
    default: return KeyInfo{};
    }
    if (ss3 || p.empty()) return KeyInfo{};
    VKey key = VKey::None;
    switch (p[0]) {
    case 1: case 7: key = VKey::Home; break;
    case 4: case 8: key = VKey::End; break;
    case 2: key = VKey::Insert; break;
    case 3: key = VKey::Delete; break;
    case 5: key = VKey::PageUp; break;
    case 6: key = VKey::PageDown; break;
    case 11: case 12: case 13: case 14: case 15: key = FunctionKey(p[0] - 10); break;
    case 17: case 18: case 19: case 20: case 21: key = FunctionKey(p[0] - 11); break;
    case 23: case 24: key = FunctionKey(p[0] - 12); break;
    default: return KeyInfo{};
    }
    return WithModifier(key, modifier);
}

KeyInfo KeyDecoder::Lookup(int code) const {
    auto it = extra_.find(code);
    if (it != extra_.end()) return it->second;
    return KeyFromCurses(code);
}

std::size_t KeyDecoder::Decode(std::span<const KeyCode> codes, bool final, InputEvent& event) const {
    event = InputEvent{};
    if (codes.empty()) return 0;
    const KeyCode& first = codes[0];
    if (IsChar(first, kEsc)) return DecodeEscape(codes, final, event);
    switch (first.kind) {
    case KeyCode::Kind::Mouse: DecodeMouse(first, event); break;
    case KeyCode::Kind::Key: DecodeKey(first, event); break;
    case KeyCode::Kind::Char: DecodeChar(first.value, event); break;
    }
    return 1;
}

// Codes that begin with an Esc: Esc alone, an escape sequence, or Alt+key.
std::size_t KeyDecoder::DecodeEscape(std::span<const KeyCode> codes, bool final, InputEvent& event) const {
    if (codes.size() == 1) {
        if (!final) return 0;
        SetKey(event, Plain(VKey::Esc));
        return 1;
    }
    const KeyCode& next = codes[1];
    if (IsChar(next, kEsc)) {  // two Escs: the first stands alone
        SetKey(event, Plain(VKey::Esc));
        return 1;
    }
    if (IsChar(next, U'[') || IsChar(next, U'O')) return DecodeSequence(codes, final, event);
    // Esc then a key: the key with Alt.
    const std::size_t used = Decode(codes.subspan(1, 1), true, event);
    if (event.type == InputEvent::Type::Char || event.type == InputEvent::Type::Key) event.alt = true;
    return 1 + used;
}

// A key code of ncurses: a resize, or a key that it or the terminal
// description names.
void KeyDecoder::DecodeKey(const KeyCode& code, InputEvent& event) const {
    const int value = static_cast<int>(code.value);
    if (value == KEY_RESIZE) {
        event.type = InputEvent::Type::Resize;
        return;
    }
    const KeyInfo info = Lookup(value);
    if (info.key != VKey::None) SetKey(event, info);
}

bool Utf8Assembler::Feed(std::uint8_t byte, char32_t& out) {
    if (need_ > 0 && (byte & 0xC0) == 0x80) {
        value_ = value_ << 6 | (byte & 0x3F);
        if (--need_ > 0) return false;
        if (value_ < min_ || value_ > 0x10FFFF || (value_ >= 0xD800 && value_ <= 0xDFFF)) return false;
        out = value_;
        return true;
    }
    need_ = 0;  // whatever was begun is cut off by this byte
    if (byte < 0x80) {
        out = byte;
        return true;
    }
    if ((byte & 0xE0) == 0xC0) {
        value_ = byte & 0x1F;
        need_ = 1;
        min_ = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
        value_ = byte & 0x0F;
        need_ = 2;
        min_ = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
        value_ = byte & 0x07;
        need_ = 3;
        min_ = 0x10000;
    }
    return false;  // a lead byte, or one that no character starts with
}

bool ClickTracker::Press(int x, int y, std::int64_t timeMs) {
    if (armed_ && x == x_ && y == y_ && timeMs >= time_ && timeMs - time_ <= intervalMs_) {
        armed_ = false;
        return true;
    }
    armed_ = true;
    x_ = x;
    y_ = y;
    time_ = timeMs;
    return false;
}

}  // namespace platform::term
