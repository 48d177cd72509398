// How cells look on a terminal: the character a code page 850 byte shows as
// where the locale cannot show its glyph, and the colours and video
// attributes of each cell role.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace platform::term {

// Plain ASCII for a code page 850 character: itself when printable ASCII,
// line drawing as '-', '|' and '+', accented letters as their base letter,
// blocks and shades as '#', arrows and triangles as '^', 'v', '<', '>', a
// blank as ' ' and anything else as '?'.
char AsciiFallback(std::uint8_t ch);

// Video attributes, turned into the curses ones by the backend.
enum StyleFlag : unsigned {
    kBold = 1,
    kReverse = 2,
    kUnderline = 4,
    kDim = 8,
};

// The 16 colours of a PC text screen, in curses numbering (0-7 the
// normal ones, 8-15 the bright ones).
enum Colour : short {
    kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6, kWhite = 7,
    kGrey = 8, kBrightWhite = 15,
};

struct CellStyle {
    short fg = -1;       // -1: no colour (monochrome)
    short bg = -1;
    unsigned flags = 0;  // StyleFlag bits
    bool operator==(const CellStyle&) const = default;
};

enum class Palette : std::uint8_t {
    Mono,      // no colours: NO_COLOR, or a terminal without them
    Colour8,   // eight colours (bright ones by bold only)
    Colour16,  // sixteen colours or more
};

// NO_COLOR set (to anything) or too few colour pairs gives Mono.
Palette ChoosePalette(bool noColor, bool hasColours, int colours, int colourPairs);

CellStyle StyleFor(Attr attr, Palette palette);

}  // namespace platform::term
