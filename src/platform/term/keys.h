// Turning what the terminal sends into input events, without a terminal:
// the codes that ncurses delivers (characters, KEY_ codes, mouse reports)
// go in, InputEvents come out.  Alt arrives as Esc followed by the key; the
// backend decides how long to wait for the key after the Esc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/screen.h"

namespace platform::term {

// One code read from the terminal.
struct KeyCode {
    enum class Kind : std::uint8_t { Char, Key, Mouse } kind = Kind::Char;
    std::uint32_t value = 0;   // Char: a Unicode character; Key: a KEY_ code
    // Mouse: the cell and the ncurses button state (mmask_t bits).
    int x = 0;
    int y = 0;
    std::uint64_t buttons = 0;

    static KeyCode Char(char32_t c) { return {Kind::Char, static_cast<std::uint32_t>(c)}; }
    static KeyCode Key(int key) { return {Kind::Key, static_cast<std::uint32_t>(key)}; }
    static KeyCode Mouse(int x, int y, std::uint64_t buttons) { return {Kind::Mouse, 0, x, y, buttons}; }
};

// A key with its modifiers.
struct KeyInfo {
    VKey key = VKey::None;
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// The KEY_ code's key; VKey::None when it is none of ours.  Function keys
// above F12 are the shifted, controlled and alted F1-F12 (xterm numbering).
KeyInfo KeyFromCurses(int code);

// A terminal's extended key names ("kUP5", "kHOM3", "kDC2"...): the key and
// the modifiers that the digit gives.  False for other names.
bool KeyFromExtendedName(std::string_view name, KeyInfo& info);
// Every name that KeyFromExtendedName knows, "kUP2" to "kIC8".
std::vector<std::string> ExtendedKeyNames();

// The key of an escape sequence that ncurses did not recognise: the
// parameters and the final byte of "ESC [ ... final" or "ESC O final".
KeyInfo KeyFromSequence(std::string_view params, char32_t final, bool ss3);

class KeyDecoder {
public:
    // Codes that the terminal description adds (the extended keys).
    void AddKey(int code, KeyInfo info) { extra_[code] = info; }

    // Decodes the event at the front of codes and returns how many codes it
    // took; event.type is None when they give nothing (a key of no use, a
    // character that code page 850 lacks).  Returns 0 when codes is empty or
    // when they could still be the start of a longer sequence (an Esc, a
    // partial escape sequence) and more may follow; with final set (the
    // escape delay has passed) the codes are taken as they are.
    std::size_t Decode(std::span<const KeyCode> codes, bool final, InputEvent& event) const;

private:
    KeyInfo Lookup(int code) const;
    std::size_t DecodeEscape(std::span<const KeyCode> codes, bool final, InputEvent& event) const;
    void DecodeKey(const KeyCode& code, InputEvent& event) const;
    std::unordered_map<int, KeyInfo> extra_;
};

// The characters of UTF-8 bytes as the terminal sends them, one byte at a
// time.  A byte that cannot be part of a character (a stray continuation, a
// lead cut off by another, an overlong form, a surrogate) is dropped alone,
// so that one bad byte in a paste costs that byte and nothing after it.
class Utf8Assembler {
public:
    // True when the byte completes a character, which is then in out.
    bool Feed(std::uint8_t byte, char32_t& out);
    // Drops a character begun but not finished (a key code came between).
    void Reset() { need_ = 0; }

private:
    char32_t value_ = 0;
    char32_t min_ = 0;
    int need_ = 0;
};

// Double clicks: the terminal reports presses only; a press on the same cell
// as the previous one within the interval is the second click of a double
// click.  A third press starts over.
class ClickTracker {
public:
    explicit ClickTracker(int intervalMs = 400) : intervalMs_(intervalMs) {}
    // True when this press completes a double click.
    bool Press(int x, int y, std::int64_t timeMs);

private:
    int intervalMs_;
    bool armed_ = false;
    int x_ = 0;
    int y_ = 0;
    std::int64_t time_ = 0;
};

}  // namespace platform::term
