#include "platform/term/look.h"

#include <string_view>

#include "platform/cp850.h"

namespace platform::term {
namespace {

// Base letters of U+00C0-U+00FF ('?' where there is none).
constexpr std::string_view kLatin1Letters =
    "AAAAAAACEEEEIIII"   // C0-CF
    "DNOOOOOxOUUUUY?s"   // D0-DF
    "aaaaaaaceeeeiiii"   // E0-EF
    "dnooooo/ouuuuy?y";  // F0-FF

char BoxFallback(char32_t cp) {
    switch (cp) {
    case 0x2500: case 0x2501: case 0x2504: case 0x2505: case 0x2508: case 0x2509:
    case 0x254C: case 0x254D: case 0x2550:
        return '-';
    case 0x2502: case 0x2503: case 0x2506: case 0x2507: case 0x250A: case 0x250B:
    case 0x254E: case 0x254F: case 0x2551:
        return '|';
    default:
        // Corners, tees and crossings end up here, as does any other code passed in: U+2554, a
        // double corner, gives '+'.
        return '+';
    }
}

// Monochrome: plain text, with the focus, the selections, the active title
// and the default button marked by the video attributes.
unsigned MonoFlags(Attr attr) {
    switch (attr) {
    case Attr::TitleActive: return kReverse | kBold;
    case Attr::FrameButton: return kReverse;
    case Attr::MenuSelected: return kReverse;
    case Attr::MenuMnemonic: return kUnderline;
    case Attr::MenuSelectedMnemonic: return kReverse | kUnderline;
    case Attr::ButtonDefault: return kBold;
    case Attr::ButtonFocus: return kReverse | kBold;
    case Attr::Entry: return kUnderline;
    case Attr::EntryFocus: return kReverse;
    case Attr::ListSelected: return kReverse;
    case Attr::ListCursor: return kUnderline | kBold;
    // Joins the flags of ListSelected (2) and ListCursor (4 | 1) into 7, so a row that is both
    // shows both.
    case Attr::ListSelectedCursor: return kReverse | kBold | kUnderline;
    case Attr::Disabled: return kDim;
    case Attr::StatusLine: return kReverse;
    default: return 0;
    }
}

// Colour: the teal desktop, light grey windows and menus with black text, a
// blue active title, red underlined mnemonics, blue for what is selected or
// focused.
CellStyle ColourStyle(Attr attr) {
    switch (attr) {
    case Attr::Desktop: return {kBlack, kCyan, 0};
    case Attr::Window:
    case Attr::Border:
    case Attr::Static:
    case Attr::MenuBar:
    case Attr::MenuItem:
    case Attr::List:
    case Attr::MessageBox:
    case Attr::FrameButton:
    case Attr::Button: return {kBlack, kWhite, 0};
    case Attr::TitleActive: return {kBrightWhite, kBlue, 0};
    case Attr::TitleInactive: return {kWhite, kGrey, 0};
    case Attr::MenuSelected: return {kBrightWhite, kBlue, 0};
    // Underlined as well where the terminal can, as the README says of them.
    case Attr::MenuMnemonic: return {kRed, kWhite, kUnderline};
    case Attr::MenuSelectedMnemonic: return {kYellow, kBlue, kBold | kUnderline};
    case Attr::ButtonDefault: return {kBlue, kWhite, kBold};
    case Attr::ButtonFocus: return {kBrightWhite, kBlue, kBold};
    case Attr::Entry: return {kBlack, kCyan, 0};
    case Attr::EntryFocus: return {kBlack, kCyan, kUnderline};
    case Attr::ListSelected: return {kBlack, kCyan, 0};
    case Attr::ListCursor: return {kBlue, kWhite, kBold | kUnderline};
    case Attr::ListSelectedCursor: return {kBrightWhite, kBlue, kBold};
    case Attr::Shadow: return {kWhite, kBlack, 0};
    case Attr::StatusLine: return {kBlack, kWhite, 0};
    case Attr::Disabled: return {kGrey, kWhite, 0};
    case Attr::Count: break;
    }
    return {kBlack, kWhite, 0};
}

}  // namespace

char AsciiFallback(std::uint8_t ch) {
    // Byte 0 counts as a blank without a glyph lookup, as in the backend's SetUpGlyphs.
    const char32_t cp = ch == 0 ? U' ' : Cp850Glyph(ch);
    if (cp >= 0x20 && cp < 0x7F) return static_cast<char>(cp);
    // The range test keeps the index within the table's 64 characters: U+00E9 gives 0xE9 - 0xC0 =
    // 41, an 'e'.
    if (cp >= 0xC0 && cp <= 0xFF) return kLatin1Letters[cp - 0xC0];
    if (cp >= 0x2500 && cp <= 0x257F) return BoxFallback(cp);
    if ((cp >= 0x2580 && cp <= 0x259F) || cp == 0x25A0 || cp == 0x25AC) return '#';
    switch (cp) {
    case 0x00A0: return ' ';
    case 0x00AB: return '<';
    case 0x00BB: return '>';
    case 0x00A6: return '|';
    case 0x00AD: case 0x00AF: return '-';
    case 0x00B7: return '.';
    case 0x0131: return 'i';
    case 0x0192: return 'f';
    case 0x2017: return '_';
    case 0x2022: return '*';
    case 0x2191: case 0x25B2: return '^';
    case 0x2193: case 0x25BC: return 'v';
    case 0x2192: case 0x25BA: return '>';
    case 0x2190: case 0x25C4: return '<';
    case 0x2194: return '-';
    case 0x2195: case 0x21A8: return '|';
    default: return '?';
    }
}

Palette ChoosePalette(bool noColor, bool hasColours, int colours, int colourPairs) {
    // Curses reserves pair 0 for the default colours and the backend gives role i the pair i + 1,
    // so one pair more than there are roles is needed.
    constexpr int kPairsNeeded = static_cast<int>(Attr::Count) + 1;
    if (noColor || !hasColours || colours < 8 || colourPairs < kPairsNeeded) return Palette::Mono;
    return colours >= 16 ? Palette::Colour16 : Palette::Colour8;
}

CellStyle StyleFor(Attr attr, Palette palette) {
    if (palette == Palette::Mono) return CellStyle{-1, -1, MonoFlags(attr)};
    CellStyle style = ColourStyle(attr);
    if (palette == Palette::Colour8) {
        // Eight colours: bright foregrounds by bold; the grey of the inactive
        // title becomes black, the grey of disabled text dim black.
        if (style.fg == kGrey) {
            // Handled apart from the other bright colours: 8 - 8 would give black too, but with
            // bold instead of dim.
            style.fg = kBlack;
            style.flags |= kDim;
        } else if (style.fg >= 8) {
            // kBrightWhite becomes 15 - 8 = 7, kWhite, and bold joins the flags already set.
            style.fg = static_cast<short>(style.fg - 8);
            style.flags |= kBold;
        }
        // No flag makes up for a lost bright background: TitleInactive ends as white on black.
        if (style.bg >= 8) style.bg = kBlack;
    }
    return style;
}

}  // namespace platform::term
