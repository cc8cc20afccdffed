/*
 * Turns bytes into base64 text and back, three bytes to four characters of six bits each. The
 * encoder's table and the decoder's `value` are inverses and must change together.
 */
#include "platform/core/base64.h"

namespace af {

std::string base64Encode(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The unsigned casts keep bytes above 127 from sign-extending over their neighbours. "Man"
        // packs to 0x4D616E, splits into 19, 22, 5, 46 and comes out as "TWFu".
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
    }
    // One byte left over: "M" becomes "TQ==".
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
    }
    return out;
}

std::string base64Decode(const std::string& in, bool& ok) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    // Empty input is valid too, so only `ok` tells it from a failure.
    ok = in.size() % 4 == 0;
    std::string out;
    if (!ok) return out;
    out.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // Padding counts only in the last two places of the final group. Once seen, nothing
            // but more padding may follow: "TQ=A" fails.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad || (v[k] = value(c)) < 0) {
                ok = false;
                return {};
            }
        }
        const unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>(n >> 16));
        // Each '=' stands for one byte fewer: "TQ==" gives back just "M".
        if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 255));
        if (pad < 1) out.push_back(static_cast<char>(n & 255));
    }
    return out;
}

}  // namespace af
