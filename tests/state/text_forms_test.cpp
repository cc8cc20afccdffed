/*
 * Pins down text conversions with tables of inputs and exact outputs: floats to text, digit
 * checks, whole-number parsing, letter case, and UTF-8 to code points and back. The loops use
 * EXPECT_ checks, so one wrong row does not hide the rows after it. The rows lean on edges: the
 * limits of int, the switch to exponents, and bytes that are not UTF-8.
 */
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace af {
namespace {

TEST(FormatFloat, PlainDecimalsFromOneHundredThousandthToAQuadrillionExponentsBeyond) {
    struct Case {
        float in;
        const char* out;
    };
    // The expected text describes the stored float and not the literal. A float has 24 significant
    // bits, so 16777217.0f is already 16777216 before formatFloat sees it.
    const Case cases[] = {
        // The shortest text that reads back as the same float.
        {12.0f, "12"}, {12.5f, "12.5"}, {0.1f, "0.1"}, {0.15f, "0.15"}, {1.0f / 3.0f, "0.33333334"},
        {0.0f, "0"}, {-0.0f, "-0"}, {-6.0f, "-6"},
        // Units, prices and scores read whole however large they grow.
        {100000.0f, "100000"}, {-250000.0f, "-250000"}, {1234567.0f, "1234567"}, {16777217.0f, "16777216"},
        {2147483648.0f, "2147483648"}, {1e9f, "1000000000"},
        // The upper edge: 1e15 as a float is 999999986991104; the next float above takes an exponent.
        {1e15f, "999999986991104"}, {-1e15f, "-999999986991104"}, {1.0000001e15f, "1.0000001e+15"},
        {1e16f, "1e+16"}, {1e20f, "1e+20"}, {std::numeric_limits<float>::max(), "3.4028235e+38"},
        // The lower edge: 1e-5 as a float is the smallest magnitude in plain notation.
        {0.001f, "0.001"}, {0.0001f, "0.0001"}, {1e-5f, "0.00001"}, {-1e-5f, "-0.00001"},
        {9.9999e-6f, "9.9999e-06"}, {1e-7f, "1e-07"}, {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::infinity(), "inf"}, {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatFloat(c.in), c.out) << c.out;
}

TEST(AllDigits, OnlyANonEmptyRunOfAsciiDigits) {
    // No range applies here: 2147483648 passes, although parseWholeNumber refuses it as one past
    // the largest int.
    for (const char* yes : {"0", "7", "0012", "2147483648"}) EXPECT_TRUE(allDigits(yes)) << yes;
    // The last entry is a digit in Unicode, but its two bytes lie outside '0' to '9'.
    for (const char* no : {"", " 1", "1 ", "+1", "-1", "1.0", "arc_TEMP0", "\xd9\xa3"}) EXPECT_FALSE(allDigits(no)) << no;
}

TEST(ParseWholeNumber, AcceptsOnlySignedDigitsInRange) {
    struct Case {
        const char* in;
        // Holds the parsed number, or nullopt where the text must be refused.
        std::optional<int> out;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"  42  ", 42},
        {"\t-7\n", -7},
        {"+15", 15},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"00000000000000000000012", 12},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"- 5", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"+-1", std::nullopt},
        {"1e3", std::nullopt},
        {"\xd9\xa3", std::nullopt},  // ARABIC-INDIC DIGIT THREE
    };
    for (const Case& c : cases) {
        // No row parses to 12345, so finding it afterwards proves that a refused text left the
        // output alone. For "12a" the call must return false and value must still be 12345.
        int value = 12345;
        const bool ok = parseWholeNumber(c.in, value);
        EXPECT_EQ(ok, c.out.has_value()) << '"' << c.in << '"';
        EXPECT_EQ(value, c.out.value_or(12345)) << '"' << c.in << '"';
    }
}

// Each code point is mapped without a look at its neighbours, so the last Σ of a word becomes σ
// and not the final form ς.
TEST(CaseMapping, SimpleMappingPerCodePoint) {
    struct Case {
        const char* in;
        const char* lower;
        const char* upper;
        const char* flipped;
    };
    const Case cases[] = {
        {"Help", "help", "HELP", "hELP"},
        {"fps_LOCK 60", "fps_lock 60", "FPS_LOCK 60", "FPS_lock 60"},
        {"Привет, Мир", "привет, мир", "ПРИВЕТ, МИР", "пРИВЕТ, мИР"},
        {"Ёлка ёж", "ёлка ёж", "ЁЛКА ЁЖ", "ёЛКА ЁЖ"},
        // Simple mapping keeps one code point: the ligature has no single upper form.
        {"ﬁle", "ﬁle", "ﬁLE", "ﬁLE"},
        {"ΣΊΣΥΦΟΣ", "σίσυφοσ", "ΣΊΣΥΦΟΣ", "σίσυφοσ"},
        {"", "", "", ""},
        {"42 ✓ 🎮", "42 ✓ 🎮", "42 ✓ 🎮", "42 ✓ 🎮"},
        // Bytes that are not UTF-8 pass through untouched.
        {"A\xff" "b", "a\xff" "b", "A\xff" "B", "a\xff" "B"},
        {"Я\xd0", "я\xd0", "Я\xd0", "я\xd0"},
        {"\xed\xa0\x80Z", "\xed\xa0\x80z", "\xed\xa0\x80Z", "\xed\xa0\x80z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toLower(c.in), c.lower) << c.in;
        EXPECT_EQ(toUpper(c.in), c.upper) << c.in;
        EXPECT_EQ(flipCase(c.in), c.flipped) << c.in;
    }
}

TEST(Codepoints, RoundTripAndReplaceWhatIsInvalid) {
    EXPECT_EQ(toCodepoints("aЖ✓🎮"), (std::u32string{U'a', U'Ж', U'✓', U'🎮'}));
    EXPECT_EQ(fromCodepoints(U"aЖ✓🎮"), "aЖ✓🎮");
    // 0xff can never start a sequence, and 0xd0 announces a second byte that 'b' is not. Each
    // becomes one U+FFFD, and the 'b' is kept. The literal is split because "\xd0b" would read the
    // b as another hex digit.
    EXPECT_EQ(toCodepoints("a\xff\xd0" "b"), (std::u32string{U'a', 0xFFFD, 0xFFFD, U'b'}));
    // 0xD800 is a surrogate and 0x110000 is one past the last code point. Both come out as EF BF
    // BD, which is U+FFFD in UTF-8.
    EXPECT_EQ(fromCodepoints(std::u32string{U'x', 0xD800, 0x110000, U'y'}), "x\xEF\xBF\xBD\xEF\xBF\xBDy");
    EXPECT_EQ(fromCodepoints(toCodepoints("")), "");
}

}  // namespace
}  // namespace af
