/*
 * Writes and reads numbers without regard to the locale, and walks UTF-8 text one code point at a
 * time to change its case, count it, compare it or convert it. The case mappings share
 * mapCodepoints, while the functions that build no string step with nextCodepoint. Both move on by
 * a single byte when utf8proc rejects the input, so the loops keep advancing and agree on where
 * characters begin. No state is kept between calls.
 */
#include "platform/core/text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utf8proc.h>

#include "platform/core/case_map.h"

namespace af {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void appendCodepoint(std::string& out, char32_t cp) {
    // The encoder would turn a surrogate into three bytes that are not valid UTF-8, so the check
    // must come first. After it n is 1 to 4 and fits buf.
    if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(cp))) cp = kReplacement;
    utf8proc_uint8_t buf[4];
    auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

// Invalid bytes are copied through unchanged, so mapping never loses or invents bytes.
template <class Map>
std::string mapCodepoints(std::string_view in, Map map) {
    std::string out;
    out.reserve(in.size());
    auto* p = reinterpret_cast<const utf8proc_uint8_t*>(in.data());
    auto left = static_cast<utf8proc_ssize_t>(in.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        auto n = utf8proc_iterate(p, left, &cp);
        if (n <= 0) {
            out.push_back(static_cast<char>(*p));
            // Skipping just one byte lets a good character right after a broken one be found: in
            // C3 41 the C3 is copied and the A is still mapped.
            n = 1;
        } else {
            appendCodepoint(out, static_cast<char32_t>(map(cp)));
        }
        p += n;
        left -= n;
    }
    return out;
}

}  // namespace

std::string formatFloat(float value) {
    char buf[64];
    // Players read units, prices and scores in plain decimals; only what lies beyond that
    // range takes an exponent.
    const float magnitude = std::fabs(value);
    // Zero needs its own test, being below 1e-5. NaN fails both comparisons and infinity fails the
    // upper one, so they take the general form, which writes nan and inf.
    const bool plain = value == 0 || (magnitude >= 1e-5f && magnitude <= 1e15f);
    auto res = plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool parseWholeNumber(std::string_view text, int& out) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t digitsStart = i;
    // Accumulate the magnitude in 64 bits and stop early once it is out of reach, so that
    // long digit runs cannot overflow.
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        // kLimit is 2147483648, so one more digit gives at most 21474836489, far inside 64 bits.
        // 99999999999 stops at 9999999999 after ten digits; the last digit is only stepped over,
        // and the range test below fails.
        if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - '0');
        ++i;
    }
    if (i == digitsStart) return false;
    while (i < n && isSpace(text[i])) ++i;
    if (i != n) return false;
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Testing the signed value lets -2147483648 through while 2147483648 fails.
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

std::string toLower(std::string_view utf8) {
    return mapCodepoints(utf8, [](utf8proc_int32_t c) { return detail::lowerCase(c); });
}

std::string toUpper(std::string_view utf8) {
    return mapCodepoints(utf8, [](utf8proc_int32_t c) { return detail::upperCase(c); });
}

std::string flipCase(std::string_view utf8) {
    return mapCodepoints(utf8, [](utf8proc_int32_t c) {
        // Title-case letters (U+01C5 and kin) have a distinct lower form, so they go down.
        auto lower = detail::lowerCase(c);
        return lower != c ? lower : detail::upperCase(c);
    });
}

std::u32string toCodepoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    auto* p = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    auto left = static_cast<utf8proc_ssize_t>(utf8.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        auto n = utf8proc_iterate(p, left, &cp);
        if (n <= 0) {
            // One replacement per bad byte, so the result's length equals codepointCount of the
            // same text.
            out.push_back(kReplacement);
            n = 1;
        } else {
            out.push_back(static_cast<char32_t>(cp));
        }
        p += n;
        left -= n;
    }
    return out;
}

std::string fromCodepoints(std::u32string_view codepoints) {
    std::string out;
    out.reserve(codepoints.size());
    for (char32_t cp : codepoints) appendCodepoint(out, cp);
    return out;
}

namespace {
// One code point at p: its value (-1 for an invalid byte) and its length in bytes.
utf8proc_ssize_t nextCodepoint(const char* p, std::size_t left, utf8proc_int32_t& cp) {
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(p), static_cast<utf8proc_ssize_t>(left), &cp);
    if (n <= 0) {
        cp = -1;
        // Callers must have at least one byte left; with none, this step would carry them past the
        // end.
        return 1;
    }
    return n;
}
}  // namespace

std::size_t codepointCount(std::string_view utf8) {
    std::size_t count = 0;
    utf8proc_int32_t cp = 0;
    for (std::size_t i = 0; i < utf8.size(); ++count) i += static_cast<std::size_t>(nextCodepoint(utf8.data() + i, utf8.size() - i, cp));
    return count;
}

// Only the text is lowered, so word must already be lower case: HELP matches help, but help never
// matches HELP.
bool equalsLowered(std::string_view utf8, std::string_view word) {
    std::size_t i = 0, j = 0;
    utf8proc_int32_t a = 0, b = 0;
    while (i < utf8.size() && j < word.size()) {
        const auto na = nextCodepoint(utf8.data() + i, utf8.size() - i, a);
        const auto nb = nextCodepoint(word.data() + j, word.size() - j, b);
        if (a < 0 || b < 0) {
            // Invalid bytes are kept as they are by toLower: compare them byte for byte.
            if (a >= 0 || b >= 0 || utf8[i] != word[j]) return false;
        } else if (detail::lowerCase(a) != b) {
            return false;
        }
        // Each side moves by its own length, since a letter and its lower form can differ in
        // bytes.
        i += static_cast<std::size_t>(na);
        j += static_cast<std::size_t>(nb);
    }
    return i == utf8.size() && j == word.size();
}

void flipCaseAt(std::string& utf8, std::size_t index) {
    std::size_t i = 0;
    utf8proc_int32_t cp = 0;
    for (std::size_t k = 0; i < utf8.size(); ++k) {
        const auto n = nextCodepoint(utf8.data() + i, utf8.size() - i, cp);
        if (k == index) {
            if (cp < 0) return;
            auto lower = detail::lowerCase(cp);
            const auto flipped = lower != cp ? lower : detail::upperCase(cp);
            if (flipped == cp) return;
            utf8proc_uint8_t buf[4];
            const auto len = utf8proc_encode_char(flipped, buf);
            // The flipped form can differ in length and shift the bytes after it, so i and n must
            // not be used again.
            utf8.replace(i, static_cast<std::size_t>(n), reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
            return;
        }
        i += static_cast<std::size_t>(n);
    }
}

}  // namespace af
