// Key decoding of the terminal backend, without a terminal: sequences of
// what ncurses delivers in, input events out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/keys.h"

#include <curses.h>  // KEY_ codes; last, for its macros

using platform::InputEvent;
using platform::MouseKind;
using platform::VKey;
using platform::term::ClickTracker;
using platform::term::KeyCode;
using platform::term::KeyDecoder;
using platform::term::KeyInfo;

namespace {

// Turns each code point into a character code of its own, as if ncurses had recognised no key. A
// sequence spelled this way reaches the decoder raw: U"\x1b[A" becomes three character codes, not
// KEY_UP.
std::vector<KeyCode> Chars(std::u32string_view text) {
    std::vector<KeyCode> out;
    for (char32_t c : text) out.push_back(KeyCode::Char(c));
    return out;
}

// Decodes every event of codes as the backend does once the escape delay
// has passed.
std::vector<InputEvent> DecodeAll(const KeyDecoder& decoder, std::vector<KeyCode> codes) {
    std::vector<InputEvent> out;
    // A view into the by-value parameter, which outlives the loop; the view shrinks from the front
    // while the vector stays as it is.
    std::span<const KeyCode> rest(codes);
    while (!rest.empty()) {
        InputEvent ev;
        // Decode answers 0 while the codes could still be the start of something longer. The first
        // call leaves that door open; only when it answers 0 does the second call, with true,
        // force a decision on what is there.
        std::size_t used = decoder.Decode(rest, false, ev);
        if (used == 0) used = decoder.Decode(rest, true, ev);
        EXPECT_GT(used, 0u);
        // Without this break a decoder that uses nothing would loop for ever; this way the test
        // fails and ends.
        if (used == 0) break;
        // Codes can be used up without giving an event. Such input is left out of the result, but
        // the view still moves past it.
        if (ev.type != InputEvent::Type::None) out.push_back(ev);
        rest = rest.subspan(used);
    }
    return out;
}

// For input that must give exactly one event. The check is an EXPECT because ASSERT needs a
// function that returns void, so the empty case has to return something: a default event, on which
// the caller's own checks can still run.
InputEvent One(const KeyDecoder& decoder, std::vector<KeyCode> codes) {
    auto events = DecodeAll(decoder, std::move(codes));
    EXPECT_EQ(events.size(), 1u);
    return events.empty() ? InputEvent{} : events[0];
}

// One row of the key table. All three modifiers are compared, so a row with false there also fails
// when the decoder reports a modifier that was not pressed.
struct KeyCase {
    const char* name;
    std::vector<KeyCode> codes;
    VKey key;
    bool alt, shift, ctrl;
};

TEST(KeyDecode, KeysFromCursesCodesCharactersAndRawSequences) {
    // Two numberings explain the modifier rows. Function keys come in blocks of twelve: 15 = 12 +
    // 3 is Shift+F3, 29 = 24 + 5 is Ctrl+F5, 52 = 48 + 4 is Alt+F4. In raw sequences the second
    // parameter is one more than a sum of Shift 1, Alt 2 and Ctrl 4: in ESC[1;5B, 5 - 1 = 4 is
    // Ctrl, in ESC[1;3S, 3 - 1 = 2 is Alt.
    const std::vector<KeyCase> cases = {
        {"CR", Chars(U"\r"), VKey::Enter, false, false, false},
        {"LF", Chars(U"\n"), VKey::Enter, false, false, false},
        {"KEY_ENTER", {KeyCode::Key(KEY_ENTER)}, VKey::Enter, false, false, false},
        {"Tab", Chars(U"\t"), VKey::Tab, false, false, false},
        {"KEY_BTAB", {KeyCode::Key(KEY_BTAB)}, VKey::BackTab, false, false, false},
        {"DEL 127", Chars(U"\x7f"), VKey::Backspace, false, false, false},
        {"BS 8", Chars(U"\b"), VKey::Backspace, false, false, false},
        {"KEY_BACKSPACE", {KeyCode::Key(KEY_BACKSPACE)}, VKey::Backspace, false, false, false},
        {"KEY_DC", {KeyCode::Key(KEY_DC)}, VKey::Delete, false, false, false},
        {"KEY_IC", {KeyCode::Key(KEY_IC)}, VKey::Insert, false, false, false},
        {"KEY_UP", {KeyCode::Key(KEY_UP)}, VKey::Up, false, false, false},
        {"KEY_SR", {KeyCode::Key(KEY_SR)}, VKey::Up, false, true, false},
        {"KEY_DOWN", {KeyCode::Key(KEY_DOWN)}, VKey::Down, false, false, false},
        {"KEY_SLEFT", {KeyCode::Key(KEY_SLEFT)}, VKey::Left, false, true, false},
        {"KEY_RIGHT", {KeyCode::Key(KEY_RIGHT)}, VKey::Right, false, false, false},
        {"KEY_PPAGE", {KeyCode::Key(KEY_PPAGE)}, VKey::PageUp, false, false, false},
        {"KEY_NPAGE", {KeyCode::Key(KEY_NPAGE)}, VKey::PageDown, false, false, false},
        {"KEY_HOME", {KeyCode::Key(KEY_HOME)}, VKey::Home, false, false, false},
        {"KEY_FIND (ESC[1~)", {KeyCode::Key(KEY_FIND)}, VKey::Home, false, false, false},
        {"KEY_A1", {KeyCode::Key(KEY_A1)}, VKey::Home, false, false, false},
        {"KEY_END", {KeyCode::Key(KEY_END)}, VKey::End, false, false, false},
        {"KEY_SELECT (ESC[4~)", {KeyCode::Key(KEY_SELECT)}, VKey::End, false, false, false},
        {"KEY_C1", {KeyCode::Key(KEY_C1)}, VKey::End, false, false, false},
        {"KEY_SEND", {KeyCode::Key(KEY_SEND)}, VKey::End, false, true, false},
        {"F1", {KeyCode::Key(KEY_F(1))}, VKey::F1, false, false, false},
        {"F10", {KeyCode::Key(KEY_F(10))}, VKey::F10, false, false, false},
        {"F12", {KeyCode::Key(KEY_F(12))}, VKey::F12, false, false, false},
        {"Shift+F3 = F15", {KeyCode::Key(KEY_F(15))}, VKey::F3, false, true, false},
        {"Ctrl+F5 = F29", {KeyCode::Key(KEY_F(29))}, VKey::F5, false, false, true},
        {"Alt+F4 = F52", {KeyCode::Key(KEY_F(52))}, VKey::F4, true, false, false},
        // Esc then a key within the delay: the key with Alt.
        {"Esc F4", {KeyCode::Char(0x1B), KeyCode::Key(KEY_F(4))}, VKey::F4, true, false, false},
        {"Esc Enter", Chars(U"\x1b\r"), VKey::Enter, true, false, false},
        {"Esc KEY_LEFT", {KeyCode::Char(0x1B), KeyCode::Key(KEY_LEFT)}, VKey::Left, true, false, false},
        // Sequences that the terminal description lacks.
        {"ESC[A", Chars(U"\x1b[A"), VKey::Up, false, false, false},
        {"ESC[1;5B", Chars(U"\x1b[1;5B"), VKey::Down, false, false, true},
        {"ESC[1;3S", Chars(U"\x1b[1;3S"), VKey::F4, true, false, false},
        {"ESC[1~", Chars(U"\x1b[1~"), VKey::Home, false, false, false},
        {"ESC[4~", Chars(U"\x1b[4~"), VKey::End, false, false, false},
        {"ESC[7~", Chars(U"\x1b[7~"), VKey::Home, false, false, false},
        {"ESC[8~", Chars(U"\x1b[8~"), VKey::End, false, false, false},
        {"ESC[3;2~", Chars(U"\x1b[3;2~"), VKey::Delete, false, true, false},
        {"ESC[6~", Chars(U"\x1b[6~"), VKey::PageDown, false, false, false},
        {"ESC[21~", Chars(U"\x1b[21~"), VKey::F10, false, false, false},
        {"ESC[24;3~", Chars(U"\x1b[24;3~"), VKey::F12, true, false, false},
        {"ESC[Z", Chars(U"\x1b[Z"), VKey::BackTab, false, false, false},
        {"ESC O H", Chars(U"\x1bOH"), VKey::Home, false, false, false},
        {"ESC O F", Chars(U"\x1bOF"), VKey::End, false, false, false},
        {"ESC O S", Chars(U"\x1bOS"), VKey::F4, false, false, false},
        {"ESC O M", Chars(U"\x1bOM"), VKey::Enter, false, false, false},
    };
    // One decoder serves all rows. It is passed on as const and gets no AddKey, so the rows test
    // the keys it knows from the start.
    KeyDecoder decoder;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const InputEvent ev = One(decoder, c.codes);
        EXPECT_EQ(ev.type, InputEvent::Type::Key);
        EXPECT_EQ(ev.key, c.key);
        EXPECT_EQ(ev.alt, c.alt);
        EXPECT_EQ(ev.shift, c.shift);
        EXPECT_EQ(ev.ctrl, c.ctrl);
    }
}

// Calls Decode directly where the flag matters, since DecodeAll hides the difference between an
// answer of 0 and a forced decision.
TEST(KeyDecode, EscAloneWaitsForTheDelayThenIsEsc) {
    KeyDecoder decoder;
    const auto esc = Chars(U"\x1b");
    InputEvent ev;
    // Within the delay more may come: nothing yet.
    EXPECT_EQ(decoder.Decode(esc, false, ev), 0u);
    // The delay has passed: Esc.
    ASSERT_EQ(decoder.Decode(esc, true, ev), 1u);
    EXPECT_EQ(ev.type, InputEvent::Type::Key);
    EXPECT_EQ(ev.key, VKey::Esc);
    EXPECT_FALSE(ev.alt);

    // A partial sequence also waits, and is dropped when the rest never comes.
    const auto partial = Chars(U"\x1b[1;");
    EXPECT_EQ(decoder.Decode(partial, false, ev), 0u);
    EXPECT_EQ(decoder.Decode(partial, true, ev), partial.size());
    // ev held the Esc key from the call further up, so this holds only if Decode sets the type
    // itself when it drops a sequence.
    EXPECT_EQ(ev.type, InputEvent::Type::None);

    // An endless sequence is not waited for.
    std::u32string endless = U"\x1b[";
    // Makes 102 codes with no final character. Even with false, Decode must take some of them
    // instead of answering 0, or input without an end would hold up every key after it.
    endless.append(100, U'1');
    InputEvent dropped;
    const std::size_t used = decoder.Decode(Chars(endless), false, dropped);
    EXPECT_GT(used, 2u);
    // Fewer than all of them are used: the decoder stops at a limit of its own and does not
    // swallow whatever has arrived.
    EXPECT_LT(used, endless.size());
    EXPECT_EQ(dropped.type, InputEvent::Type::None);
    // One too long for a key that has come whole goes whole, its tail not typed;
    // so does one broken off by another code.
    for (const auto& [end, alt] : {std::pair{U"~x", false}, std::pair{U"\x1bx", true}}) {
        std::u32string overlong = U"\x1b[";
        // 47 codes before the ending. With "~x" the tilde still belongs to the sequence and x is a
        // plain character; with Esc and x the Esc cuts the sequence short and starts Alt+x.
        overlong.append(45, U'9');
        overlong += end;
        const auto events = DecodeAll(decoder, Chars(overlong));
        // A single event means that none of the nines came out as typed characters. ASSERT,
        // because the next lines index into the vector.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, InputEvent::Type::Char);
        EXPECT_EQ(events[0].ch, 'x');
        EXPECT_EQ(events[0].alt, alt);
    }

    // Two Escs are two Esc keys, not Alt+Esc.
    const auto both = DecodeAll(decoder, Chars(U"\x1b\x1b"));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].key, VKey::Esc);
    EXPECT_EQ(both[1].key, VKey::Esc);
    EXPECT_FALSE(both[1].alt);
}

TEST(KeyDecode, AltLettersSpaceAndPlainCharacters) {
    KeyDecoder decoder;
    struct Case {
        std::u32string input;
        // The expected character is a code page 850 byte, not a code point: é is U+00E9 but is
        // expected as 0x82.
        std::uint8_t ch;
        bool alt, ctrl;
    };
    // Control codes come back as the character with Ctrl: 0x01 + 0x60 is 'a', and 0x1C + 0x40 is
    // the backslash. 0x1F does not follow that sum, which would give '_'; it is expected as '/'.
    // The lone ESC [ becomes Alt+[ only through the second, forced call in DecodeAll.
    const std::vector<Case> cases = {
        {U"\x1b" U"f", 'f', true, false},
        {U"\x1b" U"F", 'F', true, false},
        {U"\x1b ", ' ', true, false},  // Alt+Space: the system menu
        {U"\x1b[", '[', true, false},  // Alt+[ when nothing follows
        {U"x", 'x', false, false},
        {U" ", ' ', false, false},
        {U"\x01", 'a', false, true},   // Ctrl+A
        {U"\x18", 'x', false, true},   // Ctrl+X
        {U"\x1c", '\\', false, true},  // Ctrl+\: deselect all
        {U"\x1f", '/', false, true},   // Ctrl+/: select all
        {U"\u00e9", 0x82, false, false},  // é
        {U"\u00c4", 0x8E, false, false},  // Ä
        {U"\u2500", 0xC4, false, false},  // ─
        {U"\u00a0", 0xFF, false, false},  // no-break space
        {U"\x1bOp", '0', false, false},   // the keypad in application mode
        {U"\x1bOy", '9', false, false},
        {U"\x1bOk", '+', false, false},
    };
    for (const Case& c : cases) {
        // The cast makes the trace show a number; a std::uint8_t would print as a raw character.
        SCOPED_TRACE(static_cast<int>(c.ch));
        const InputEvent ev = One(decoder, Chars(c.input));
        EXPECT_EQ(ev.type, InputEvent::Type::Char);
        EXPECT_EQ(ev.ch, c.ch);
        EXPECT_EQ(ev.alt, c.alt);
        EXPECT_EQ(ev.ctrl, c.ctrl);
    }
}

TEST(KeyDecode, WhatGivesNothingIsDroppedAndTheRestKept) {
    KeyDecoder decoder;
    // An unknown key, a release, an unknown sequence: all dropped; the keys
    // around them survive.  A character code page 850 lacks is not typed but
    // comes as Lacking, so that the program says why.
    const std::vector<KeyCode> codes = {
        KeyCode::Char(U'a'),    KeyCode::Char(U'\u20ac'), KeyCode::Key(KEY_F(0)),
        KeyCode::Mouse(1, 1, BUTTON1_RELEASED),            KeyCode::Char(0x1B),
        KeyCode::Char(U'['),    KeyCode::Char(U'9'),      KeyCode::Char(U'9'),
        KeyCode::Char(U'~'),    KeyCode::Char(U'b'),
    };
    const auto events = DecodeAll(decoder, codes);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].ch, 'a');
    EXPECT_EQ(events[1].type, InputEvent::Type::Lacking);
    EXPECT_EQ(events[1].lacking, U'\u20ac');
    EXPECT_EQ(events[2].ch, 'b');
    EXPECT_FALSE(events[2].alt);
}

TEST(KeyDecode, MouseResizeAndSgrReports) {
    KeyDecoder decoder;
    // Positions in a curses mouse code are already 0-based and pass through unchanged, unlike
    // those in the raw reports below.
    InputEvent ev = One(decoder, {KeyCode::Mouse(12, 7, BUTTON1_PRESSED)});
    EXPECT_EQ(ev.type, InputEvent::Type::Mouse);
    EXPECT_EQ(ev.mouse, MouseKind::Press);
    EXPECT_EQ(ev.x, 12);
    EXPECT_EQ(ev.y, 7);
    // Curses reports the wheel as presses of buttons 4 and 5.
    EXPECT_EQ(One(decoder, {KeyCode::Mouse(3, 4, BUTTON4_PRESSED)}).mouse, MouseKind::WheelUp);
    EXPECT_EQ(One(decoder, {KeyCode::Mouse(3, 4, BUTTON5_PRESSED)}).mouse, MouseKind::WheelDown);
    EXPECT_EQ(One(decoder, {KeyCode::Key(KEY_RESIZE)}).type, InputEvent::Type::Resize);

    // SGR reports that reach us raw are 1-based.
    ev = One(decoder, Chars(U"\x1b[<0;10;5M"));
    EXPECT_EQ(ev.type, InputEvent::Type::Mouse);
    EXPECT_EQ(ev.mouse, MouseKind::Press);
    EXPECT_EQ(ev.x, 9);
    EXPECT_EQ(ev.y, 4);
    EXPECT_EQ(One(decoder, Chars(U"\x1b[<65;1;1M")).mouse, MouseKind::WheelDown);
    // The final letter tells the two apart: M is a press, m is a release. A release is used up
    // without an event.
    EXPECT_TRUE(DecodeAll(decoder, Chars(U"\x1b[<0;10;5m")).empty());  // release
    EXPECT_TRUE(DecodeAll(decoder, Chars(U"\x1b[<2;10;5M")).empty());  // the right button

    // Reports that arrive together are each one event.
    const auto clicks = DecodeAll(decoder, Chars(U"\x1b[<0;1;1M\x1b[<0;1;1m\x1b[<0;7;2M\x1b[<0;7;2m"));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].x, 6);
    EXPECT_EQ(clicks[1].y, 1);

    // The old form: ESC [ M, then button, column and row as characters + 32.
    ev = One(decoder, Chars(U"\x1b[M *%"));
    EXPECT_EQ(ev.type, InputEvent::Type::Mouse);
    EXPECT_EQ(ev.mouse, MouseKind::Press);
    EXPECT_EQ(ev.x, 9);
    EXPECT_EQ(ev.y, 4);
    EXPECT_TRUE(DecodeAll(decoder, Chars(U"\x1b[M#*%")).empty());  // release
    // '`' is 96, and 96 - 32 = 64 is the wheel turned up; '!' is 33, the first column and row.
    EXPECT_EQ(One(decoder, Chars(U"\x1b[M`!!")).mouse, MouseKind::WheelUp);
    InputEvent part;
    // The row is still to come, so even with its final-looking M the report has to wait.
    EXPECT_EQ(decoder.Decode(Chars(U"\x1b[M *"), false, part), 0u);  // the rest is on its way
}

TEST(KeyDecode, ExtendedKeysOfTheTerminalDescription) {
    KeyInfo info;
    // The digit at the end of the name is the same modifier parameter as in the raw sequences: 2
    // is Shift, 3 is Alt, 5 is Ctrl.
    ASSERT_TRUE(platform::term::KeyFromExtendedName("kUP5", info));
    EXPECT_EQ(info.key, VKey::Up);
    EXPECT_TRUE(info.ctrl);
    EXPECT_FALSE(info.shift);
    ASSERT_TRUE(platform::term::KeyFromExtendedName("kHOM3", info));
    EXPECT_EQ(info.key, VKey::Home);
    EXPECT_TRUE(info.alt);
    ASSERT_TRUE(platform::term::KeyFromExtendedName("kDC2", info));
    EXPECT_EQ(info.key, VKey::Delete);
    EXPECT_TRUE(info.shift);
    // A name without a digit, with a digit out of range or with an unknown stem is refused.
    EXPECT_FALSE(platform::term::KeyFromExtendedName("kUP", info));
    EXPECT_FALSE(platform::term::KeyFromExtendedName("kUP9", info));
    EXPECT_FALSE(platform::term::KeyFromExtendedName("kXYZ5", info));

    KeyDecoder decoder;
    // Ties a key code to a key and its modifiers; the last flag is Ctrl. From then on the code
    // decodes like a built-in one.
    decoder.AddKey(600, KeyInfo{VKey::Right, false, false, true});
    const InputEvent ev = One(decoder, {KeyCode::Key(600)});
    EXPECT_EQ(ev.key, VKey::Right);
    EXPECT_TRUE(ev.ctrl);
}

TEST(Utf8Assembler, CharactersWholeAndBadBytesDroppedAlone) {
    struct Case {
        // Ends at the first zero byte, so no row can hold one. Some literals are split, as in
        // "\xff" "a", because a hex escape would otherwise take the letter after it as another
        // digit.
        const char* bytes;
        std::u32string chars;
    };
    const Case cases[] = {
        {"a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", U"a\u00e9\u20ac\U0001F600"},
        {"\xff" "a\x80" "b\xfe", U"ab"},           // bytes that no character holds
        {"\xc3" "a\xe2\x82" "b", U"ab"},            // leads cut off by another byte
        {"\xc0\xaf" "c\xe0\x80\xaf", U"c"},        // overlong forms of '/'
        {"\xed\xa0\x80" "d\xf4\x90\x80\x80", U"d"},  // a surrogate, past U+10FFFF
        {"\xc3\xc3\xa9", U"\u00e9"},               // a lead after a lead starts afresh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // A new assembler for each row, so that a character left unfinished in one cannot join the
        // bytes of the next.
        platform::term::Utf8Assembler utf8;
        std::u32string got;
        for (const char* p = c.bytes; *p; ++p) {
            char32_t ch = 0;
            // Feed is true only for the byte that completes a character: for E2 82 AC it is false
            // twice, then gives U+20AC. The cast keeps bytes above 0x7F from going negative where
            // char is signed.
            if (utf8.Feed(static_cast<std::uint8_t>(*p), ch)) got += ch;
        }
        EXPECT_EQ(got, c.chars);
    }
    // A key code between the bytes of a character drops the part before it.
    platform::term::Utf8Assembler utf8;
    char32_t ch = 0;
    EXPECT_FALSE(utf8.Feed(0xC3, ch));
    utf8.Reset();
    // Without the Reset, C3 and A9 would join into é here; after it, A9 is a stray byte.
    EXPECT_FALSE(utf8.Feed(0xA9, ch));
}

TEST(ClickTracker, SecondPressOnTheSameCellWithinTheIntervalIsADoubleClick) {
    ClickTracker clicks(400);
    EXPECT_FALSE(clicks.Press(5, 5, 1000));
    EXPECT_TRUE(clicks.Press(5, 5, 1300));
    // Only 50 after the last press, yet no double click: a pair that has matched is used up, so
    // this press is the first of a new one, which 1700 completes 350 later.
    EXPECT_FALSE(clicks.Press(5, 5, 1350));  // a third press starts over
    EXPECT_TRUE(clicks.Press(5, 5, 1700));
    EXPECT_FALSE(clicks.Press(5, 5, 3000));
    // 401 after the press at 3000, one more than the interval.
    EXPECT_FALSE(clicks.Press(5, 5, 3401));  // too late
    EXPECT_FALSE(clicks.Press(6, 5, 3500));  // another cell
    // The press on the new cell, though no double click itself, was remembered as a first press,
    // so this one pairs with it.
    EXPECT_TRUE(clicks.Press(6, 5, 3600));
}

}  // namespace
