// Case tests and flips that build no strings, in English, Russian and bad bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/case_map.h"
#include "platform/core/text.h"

#include <utf8proc.h>

namespace af {
namespace {

// The browser's case table against the library it was made from, for every code point: a
// newer utf8proc on the desktop shows up here as a table to make again.
TEST(TextCase, BrowserTableMatchesUtf8proc) {
    int wrong = 0;
    for (int cp = 0; cp <= 0x10FFFF; ++cp) {
        const int lower = detail::caseByTable(detail::kLowerRuns, cp), upper = detail::caseByTable(detail::kUpperRuns, cp);
        if (lower != utf8proc_tolower(cp) || upper != utf8proc_toupper(cp)) {
            if (++wrong <= 5) ADD_FAILURE() << "U+" << std::hex << cp << ": table " << lower << "/" << upper;
        }
    }
    EXPECT_EQ(wrong, 0) << "make the table again: tools/case-map-table.cpp";
}

TEST(TextCase, CodepointCount) {
    // A byte that forms no valid character counts as one. The literal is split before b because b
    // is a hex digit and would otherwise join the \xFF escape.
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0}, {"sorry", 5}, {"прости", 6}, {"\xE2\x95\xAA\xE2\x96\x84", 2}, {"a\xFF" "b", 3}, {"\xD0", 1}};
    for (const auto& [text, n] : cases) EXPECT_EQ(codepointCount(text), n) << text;
}

// toLower is the yardstick here; the words are already in lower case, and the texts include
// shorter and longer ones.
TEST(TextCase, EqualsLoweredMatchesToLower) {
    const char* texts[] = {"sorry", "SoRrY", "sorr", "sorryy", "прОсти", "ПРОСТИ", "прости ", "", "\xFFsorry"};
    for (const char* word : {"sorry", "прости", "", "\xFFsorry"})
        for (const char* t : texts) EXPECT_EQ(equalsLowered(t, word), toLower(t) == word) << t << " / " << word;
}

// The position counts characters, not bytes: 2 in "прости" is the third letter, at byte 4. Digits,
// bad bytes and a position at the end leave the string as it was.
TEST(TextCase, FlipCaseAtOneCharacter) {
    struct Case {
        std::string in;
        std::size_t at;
        std::string out;
    };
    const Case cases[] = {
        {"Button", 0, "button"}, {"Button", 5, "ButtoN"},  {"прости", 2, "прОсти"}, {"прОсти", 2, "прости"},
        {"a1b", 1, "a1b"},       {"abc", 3, "abc"},        {"a\xFF" "b", 1, "a\xFF" "b"}, {"a\xFF" "b", 2, "a\xFF" "B"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        flipCaseAt(s, c.at);
        EXPECT_EQ(s, c.out) << c.in << " at " << c.at;
    }
}

}  // namespace
}  // namespace af
