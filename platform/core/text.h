#pragma once
#include <string>
#include <cstddef>
#include <string_view>

namespace af {

// The shortest decimal text that reads back as the same float: plain notation for
// magnitudes from 1e-5 to 1e15 (12 -> "12", 0.1f -> "0.1", 100000 -> "100000"), an
// exponent beyond (1e20 -> "1e+20").
std::string formatFloat(float value);

// Non-empty and only the ASCII digits 0-9: how a scene's build index is told from its name.
bool allDigits(std::string_view text);

// Optional white space, an optional sign, decimal digits, optional white space, within
// the 32-bit signed range. Leaves `out` untouched and returns false on anything else.
bool parseWholeNumber(std::string_view text, int& out);

// Unicode simple case mapping, one code point at a time. Bytes that are not valid UTF-8
// are kept as they are.
std::string toLower(std::string_view utf8);
std::string toUpper(std::string_view utf8);
// Upper case becomes lower and lower becomes upper; everything else stays.
std::string flipCase(std::string_view utf8);

// Without building strings, for displays that run every frame. Bytes that are not valid
// UTF-8 count as one character each and have no case.
std::size_t codepointCount(std::string_view utf8);
// Whether the text, lower-cased, reads exactly `word`.
bool equalsLowered(std::string_view utf8, std::string_view word);
// Flips the case of the character at `index` (in code points) in place, as flipCase does;
// an index past the end changes nothing.
void flipCaseAt(std::string& utf8, std::size_t index);

// Each byte that is not part of a valid sequence becomes U+FFFD.
std::u32string toCodepoints(std::string_view utf8);
// Surrogates and values beyond U+10FFFF become U+FFFD.
std::string fromCodepoints(std::u32string_view codepoints);

}  // namespace af
