// The grid as text: every code page 850 character is one character of the
// UTF-8 row, so columns found in a row's text are the cells' columns.
#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"

namespace {

std::size_t CodePoints(const std::string& utf8) {
    std::size_t n = 0;
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(Grid, EveryCharacterIsOneCellOfText) {
    platform::Grid grid(256, 2);
    for (int ch = 0; ch < 256; ++ch) grid.At(ch, 0).ch = static_cast<std::uint8_t>(ch);
    const std::string row = grid.RowText(0);
    EXPECT_EQ(CodePoints(row), 256u);
    EXPECT_EQ(grid.RowText(1), std::string(256, ' '));
    EXPECT_EQ(grid.Text(), row + "\n" + std::string(256, ' ') + "\n");
    EXPECT_EQ(grid.RowText(2), "");
    // Line drawing and accented letters as they look.
    platform::Grid small(4, 1);
    const char* cp850 = "\xC9\xCD\x82\x8E";
    for (int i = 0; i < 4; ++i) small.At(i, 0).ch = static_cast<std::uint8_t>(cp850[i]);
    EXPECT_EQ(small.RowText(0), "╔═éÄ");
}

}  // namespace
