// The text forms: whole-number parse against a plain reference, the float form read
// back, and case mapping over any bytes.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utf8proc.h>

#include "platform/core/text.h"

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed; the
// locale plays no part.
bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Optional white space, an optional sign, digits, optional white space, in 32 bits.
bool reference(std::string_view s, long long& out) {
    size_t i = 0;
    while (i < s.size() && space(s[i])) ++i;
    bool negative = false;
    // One sign at most is taken: in "+-5" the minus stops the digit loop at once, and the empty
    // run of digits is refused below.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    const size_t end = i;
    while (i < s.size() && space(s[i])) ++i;
    if (start == end || i != s.size()) return false;
    // Leading zeros go before the length is judged, so "00000000012" counts as two digits; one
    // digit is kept so that "000" still reads as 0.
    std::string_view digits = s.substr(start, end - start);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // INT32_MAX has ten digits, so a longer number is out of range anyway, and ten digits cannot
    // overflow the long long below.
    if (digits.size() > 10) return false;
    long long v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    if (negative) v = -v;
    // Tested after the sign is applied, because the range is lopsided: -2147483648 passes and
    // 2147483648 does not.
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = v;
    return true;
}

// Steps through the text by the byte count utf8proc returns for each character; an error is
// negative, and refusing zero as well keeps the loop from standing still. Empty text is valid.
bool validUtf8(std::string_view s) {
    auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    auto left = static_cast<utf8proc_ssize_t>(s.size());
    while (left > 0) {
        utf8proc_int32_t cp;
        const auto n = utf8proc_iterate(p, left, &cp);
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

// Aborts so that the fuzzer sees a broken rule as a crash and keeps the input; unlike assert, it
// also works with NDEBUG.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_text: %s\n", what);
        std::abort();
    }
}

}  // namespace

// The first byte modulo 3 picks the form under test, and the bytes after it are the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: {
        // A marker value: a refused parse must leave the caller's number untouched.
        int got = 12345;
        long long want = 0;
        const bool parsed = af::parseWholeNumber(text, got);
        const bool expected = reference(text, want);
        check(parsed == expected, "parseWholeNumber accepts what the rule refuses, or the reverse");
        check(!parsed ? got == 12345 : got == want, "parseWholeNumber read another value");
        break;
    }
    case 1: {
        if (text.size() < 4) return 0;
        float value;
        // The raw bytes become the float's bits, so infinities, NaNs, subnormals and negative zero
        // all come up.
        std::memcpy(&value, text.data(), sizeof value);
        const std::string form = af::formatFloat(value);
        float back = 0;
        auto [p, ec] = std::from_chars(form.data(), form.data() + form.size(), back);
        check(ec == std::errc() && p == form.data() + form.size(), "the float form does not read back");
        // Only a NaN differs from itself, and its bits may change on the way. Other values are
        // compared by bits, since == would take -0 for 0.
        if (value != value)
            check(back != back, "NaN came back as a number");
        else
            check(std::memcmp(&back, &value, sizeof value) == 0, "the float form reads back as another float");
        break;
    }
    case 2: {
        const std::string lower = af::toLower(text), upper = af::toUpper(text), flipped = af::flipCase(text);
        const std::u32string cps = af::toCodepoints(text);
        const std::string again = af::fromCodepoints(cps);
        // Invalid input need not survive the round trip, but what comes back must be valid in
        // either case.
        if (validUtf8(text)) {
            check(again == text, "valid UTF-8 changed on its way through code points");
            check(validUtf8(lower) && validUtf8(upper) && validUtf8(flipped), "case mapping made invalid UTF-8");
            check(af::toCodepoints(lower).size() == cps.size(), "lower-casing changed the number of characters");
            check(af::toCodepoints(flipped).size() == cps.size(), "flipping case changed the number of characters");
        }
        check(validUtf8(again), "code points came back as invalid UTF-8");
        break;
    }
    }
    return 0;
}
