/*
 * Checks names and identifiers that come from outside, without changing them. A display name is
 * decoded from UTF-8 one code point at a time, and each code point is held against a fixed set, so
 * lengths are counted in characters and not bytes. Identifiers are plain ASCII and are checked
 * byte by byte. The functions keep no state, so threads may call them at the same time.
 */
#include "server/names.h"

#include <cstdint>

namespace srv {

namespace {

// Decodes one UTF-8 code point; false on a malformed or overlong sequence.
bool next(const std::string& s, std::size_t& i, std::uint32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    int extra = 0;
    if (c < 0x80) {
        cp = c;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else {
        return false;  // nothing the allowed set needs lies beyond three bytes
    }
    // Each continuation byte adds six bits. For the bytes D0 90 the lead leaves 0x10, and 0x10 <<
    // 6 | 0x10 is 0x410, the letter А.
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size() || (b(i + k) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses code points written longer than needed: C0 AF would decode to 0x2F, a slash that
    // belongs in one byte.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800)) return false;
    i += 1 + extra;
    return true;
}

bool allowed(std::uint32_t cp) {
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9')) return true;
    if (cp == ' ' || cp == '_' || cp == '-' || cp == '.') return true;
    // Ё and ё lie outside the unbroken run from А to я, so they are listed apart.
    return (cp >= 0x410 && cp <= 0x44F) || cp == 0x401 || cp == 0x451;  // А-я, Ё, ё
}

}  // namespace

std::string displayNameProblem(const std::string& utf8) {
    std::size_t count = 0;
    std::uint32_t cp = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        if (!next(utf8, i, cp)) return "the name is not valid UTF-8";
        if (!allowed(cp)) return "the name may hold only letters, digits, spaces and _ - .";
        ++count;
    }
    if (count < 3 || count > 20) return "the name must be 3 to 20 characters long";
    // At least three characters are certain here, so front() and back() have something to read.
    if (utf8.front() == ' ' || utf8.back() == ' ') return "the name may not start or end with a space";
    return {};
}

bool validId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == '-'))
            return false;
    return true;
}

}  // namespace srv
