// The output's screenful: the newest lines that fit, wrapped lines counted by their rows.
#include <gtest/gtest.h>

#include <string>

#include "terminal/console_buffer.h"

namespace af {
namespace {

TEST(ConsoleBuffer, TailCountsWrappedRowsAndAlwaysShowsTheNewest) {
    ConsoleBuffer b("first");
    b.append("\nsecond line\n0123456789abcdef\nлиния");
    EXPECT_EQ(b.lineCount(), 4u);
    struct Case {
        int rows, columns;
        std::size_t back;
        const char* shown;
    };
    const Case cases[] = {
        {1, 80, 0, "линия"},                                   // Cyrillic counts by code point
        {2, 5, 0, "линия"},                                    // 16 characters need 4 rows of 5
        {5, 5, 0, "0123456789abcdef\nлиния"},
        {100, 80, 0, "first\nsecond line\n0123456789abcdef\nлиния"},
        {1, 4, 0, "линия"},                                    // alone taller than the rows
        {2, 80, 1, "second line\n0123456789abcdef"},
        {3, 80, 99, "first"},                                  // scrolled past the top
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.tail(c.rows, c.columns, c.back), c.shown) << c.rows << "x" << c.columns << " back " << c.back;
}

TEST(ConsoleBuffer, EmptyLinesAndResetsKeepTheIndex) {
    ConsoleBuffer b;
    EXPECT_EQ(b.lineCount(), 1u);
    b.append("\n\n");
    EXPECT_EQ(b.lineCount(), 3u);
    EXPECT_EQ(b.tail(2, 10), "\n");
    const auto v = b.version();
    b.reset(":D");
    EXPECT_GT(b.version(), v);
    EXPECT_EQ(b.lineCount(), 1u);
    EXPECT_EQ(b.tail(5, 10), ":D");
}

}  // namespace
}  // namespace af
