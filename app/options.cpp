/*
 * Checks single command line values for the option parsers: a server URL and a seed.
 */
#include "app/options.h"

#include <charconv>

namespace af {

bool servicesUrl(const std::string& v) {
    return (v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0) && v.size() > 8 &&
           v.find_first_of(" \t\r\n") == std::string::npos;
}

std::optional<std::uint64_t> parseSeed(const std::string& text) {
    std::uint64_t n = 0;
    const auto* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, n);
    // from_chars stops at the first non-digit, so 12x leaves p short of end.
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return n;
}

std::string badSeed(const std::string& text) {
    return "--seed: not a whole number from 0 to 18446744073709551615: " + text;
}

}  // namespace af
