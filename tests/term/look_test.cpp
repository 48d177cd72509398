// What cells look like on a terminal: the plain ASCII of a locale that is not
// UTF-8, and the colours and video attributes of the cell roles.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <utility>
#include <vector>

#include "platform/term/look.h"

using platform::Attr;
using platform::term::AsciiFallback;
using platform::term::CellStyle;
using platform::term::ChoosePalette;
using platform::term::Palette;
using platform::term::StyleFor;

namespace {

TEST(AsciiFallback, EveryCharacterBecomesOnePrintableAsciiCharacter) {
    for (int ch = 0; ch < 256; ++ch) {
        const char c = AsciiFallback(static_cast<std::uint8_t>(ch));
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "character 0x" << std::hex << ch;
        if (ch >= 0x20 && ch < 0x7F) {
            EXPECT_EQ(c, static_cast<char>(ch));
        }
    }
}

TEST(AsciiFallback, LinesLettersAndSymbols) {
    const std::vector<std::pair<std::uint8_t, char>> cases = {
        {0x00, ' '},                                                  // empty cell
        {0xC4, '-'}, {0xCD, '-'},                                     // ─ ═
        {0xB3, '|'}, {0xBA, '|'},                                     // │ ║
        {0xDA, '+'}, {0xBF, '+'}, {0xC0, '+'}, {0xD9, '+'}, {0xC5, '+'},  // ┌ ┐ └ ┘ ┼
        {0xC9, '+'}, {0xBB, '+'}, {0xC8, '+'}, {0xBC, '+'}, {0xCE, '+'},  // ╔ ╗ ╚ ╝ ╬
        {0xC3, '+'}, {0xB4, '+'}, {0xC2, '+'}, {0xC1, '+'},              // ├ ┤ ┬ ┴
        {0x82, 'e'}, {0x8A, 'e'}, {0x88, 'e'}, {0x89, 'e'},              // é è ê ë
        {0x8E, 'A'}, {0x99, 'O'}, {0x9A, 'U'}, {0x80, 'C'}, {0x87, 'c'}, // Ä Ö Ü Ç ç
        {0xA4, 'n'}, {0xA5, 'N'}, {0xE1, 's'}, {0x9B, 'o'}, {0xD5, 'i'}, // ñ Ñ ß ø ı
        {0xDB, '#'}, {0xB0, '#'}, {0xB1, '#'}, {0xB2, '#'}, {0xDF, '#'}, // █ ░ ▒ ▓ ▀
        {0x1E, '^'}, {0x1F, 'v'}, {0x10, '>'}, {0x11, '<'},              // ▲ ▼ ► ◄
        {0x18, '^'}, {0x19, 'v'}, {0x1A, '>'}, {0x1B, '<'},              // ↑ ↓ → ←
        {0xFF, ' '},                                                  // no-break space
        {0x01, '?'}, {0x9C, '?'}, {0xB8, '?'},                         // ☺ £ ©
    };
    for (const auto& [ch, expected] : cases) {
        EXPECT_EQ(AsciiFallback(ch), expected) << "character 0x" << std::hex << static_cast<int>(ch);
    }
}

TEST(Palette, NoColorMonochromeAndColourCounts) {
    EXPECT_EQ(ChoosePalette(true, true, 256, 65536), Palette::Mono);   // NO_COLOR
    EXPECT_EQ(ChoosePalette(false, false, 0, 0), Palette::Mono);       // no colours
    EXPECT_EQ(ChoosePalette(false, true, 8, 16), Palette::Mono);       // too few pairs
    EXPECT_EQ(ChoosePalette(false, true, 8, 64), Palette::Colour8);
    EXPECT_EQ(ChoosePalette(false, true, 16, 256), Palette::Colour16);
    EXPECT_EQ(ChoosePalette(false, true, 256, 65536), Palette::Colour16);
}

// Roles that must look different from each other, or the user cannot see
// where the focus, the selection or the active window is.
const std::vector<std::pair<Attr, Attr>> kMustDiffer = {
    {Attr::TitleActive, Attr::TitleInactive},
    {Attr::MenuSelected, Attr::MenuItem},
    {Attr::MenuSelectedMnemonic, Attr::MenuSelected},
    {Attr::MenuMnemonic, Attr::MenuItem},
    {Attr::MenuSelectedMnemonic, Attr::MenuMnemonic},
    {Attr::ButtonFocus, Attr::Button},
    {Attr::ButtonDefault, Attr::Button},
    {Attr::ButtonFocus, Attr::ButtonDefault},
    {Attr::EntryFocus, Attr::Entry},
    {Attr::Entry, Attr::Window},        // a field shows also without the focus
    {Attr::StatusLine, Attr::Desktop},  // the bottom row stands apart from the desktop
    {Attr::ListSelected, Attr::List},
    {Attr::ListCursor, Attr::List},
    {Attr::ListSelectedCursor, Attr::List},
    {Attr::ListCursor, Attr::ListSelected},
    {Attr::ListSelectedCursor, Attr::ListSelected},
    {Attr::ListSelectedCursor, Attr::ListCursor},
    {Attr::Entry, Attr::Window},
};

TEST(Palette, FocusAndSelectionShowInEveryPalette) {
    for (Palette palette : {Palette::Mono, Palette::Colour8, Palette::Colour16}) {
        SCOPED_TRACE(static_cast<int>(palette));
        for (const auto& [a, b] : kMustDiffer) {
            EXPECT_NE(StyleFor(a, palette), StyleFor(b, palette))
                << static_cast<int>(a) << " and " << static_cast<int>(b);
        }
    }
}

TEST(Palette, MonochromeUsesNoColoursAndReversesTheSelection) {
    using namespace platform::term;
    for (int i = 0; i < static_cast<int>(Attr::Count); ++i) {
        const CellStyle style = StyleFor(static_cast<Attr>(i), Palette::Mono);
        EXPECT_EQ(style.fg, -1);
        EXPECT_EQ(style.bg, -1);
    }
    for (Attr a : {Attr::TitleActive, Attr::MenuSelected, Attr::ButtonFocus, Attr::EntryFocus,
                   Attr::ListSelected, Attr::ListSelectedCursor, Attr::StatusLine}) {
        EXPECT_TRUE(StyleFor(a, Palette::Mono).flags & kReverse) << static_cast<int>(a);
    }
    EXPECT_EQ(StyleFor(Attr::Window, Palette::Mono).flags, 0u);
    EXPECT_EQ(StyleFor(Attr::Desktop, Palette::Mono).flags, 0u);
}

TEST(Palette, ColoursAreInRangeAndTextIsReadable) {
    using namespace platform::term;
    for (Palette palette : {Palette::Colour8, Palette::Colour16}) {
        const short limit = palette == Palette::Colour8 ? 8 : 16;
        for (int i = 0; i < static_cast<int>(Attr::Count); ++i) {
            const CellStyle style = StyleFor(static_cast<Attr>(i), palette);
            EXPECT_GE(style.fg, 0);
            EXPECT_LT(style.fg, limit);
            EXPECT_GE(style.bg, 0);
            EXPECT_LT(style.bg, limit);
            // Shadow is the only role meant to hide what it covers.
            if (static_cast<Attr>(i) != Attr::Shadow) {
                EXPECT_NE(style.fg, style.bg) << i;
            }
        }
        // The look of the platform: teal desktop, grey windows with black
        // text, blue active title with white text, red mnemonics.
        EXPECT_EQ(StyleFor(Attr::Desktop, palette).bg, kCyan);
        EXPECT_EQ(StyleFor(Attr::Window, palette), (CellStyle{kBlack, kWhite, 0}));
        EXPECT_EQ(StyleFor(Attr::TitleActive, palette).bg, kBlue);
        EXPECT_EQ(StyleFor(Attr::TitleActive, palette).fg % 8, kWhite);
        EXPECT_EQ(StyleFor(Attr::MenuMnemonic, palette).fg, kRed);
        // The hot-key letters are underlined in colour too, not only coloured.
        EXPECT_TRUE(StyleFor(Attr::MenuMnemonic, palette).flags & kUnderline);
        EXPECT_TRUE(StyleFor(Attr::MenuSelectedMnemonic, palette).flags & kUnderline);
    }
}

}  // namespace
