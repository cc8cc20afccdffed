/*
 * Issues and checks signed session tokens, and offers hashing and random bytes as hex. issue()
 * joins version, player and expiry into a body and appends its MAC; check() splits the token at
 * its dots, computes the MAC again from the same body and only then interprets the fields. Nothing
 * is stored per token, so a token stays valid until its expiry as long as the secret is the same.
 * The time is passed in by the caller, in unix seconds.
 */
#include "server/token.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace srv {

namespace {

std::string hex(const unsigned char* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[p[i] >> 4];
        out[2 * i + 1] = digits[p[i] & 15];
    }
    return out;
}

// Lower-case hex only, 1 to 64 digits. The set has no dot, so a player id cannot shift the fields
// of a token.
bool playerIdShape(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

Tokens::Tokens(std::string secret, std::int64_t lifetimeSeconds)
    : secret_(std::move(secret)), lifetime_(lifetimeSeconds) {
    if (secret_.size() < 32) throw std::invalid_argument("the token secret must be at least 32 bytes");
}

std::string Tokens::mac(const std::string& body) const {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
         reinterpret_cast<const unsigned char*>(body.data()), body.size(), out, &len);
    return hex(out, len);
}

std::string Tokens::issue(const std::string& player, std::int64_t now) const {
    // Player 0123abcd at time 1000 with a lifetime of 3600 gives the body v1.0123abcd.4600.
    const std::string body = "v1." + player + "." + std::to_string(now + lifetime_);
    return body + "." + mac(body);
}

Tokens::Check Tokens::check(const std::string& token, std::int64_t now, Claims& claims) const {
    // The length limit comes first, so an oversized string is turned away before any MAC is
    // computed.
    if (token.size() > 256 || token.rfind("v1.", 0) != 0) return Check::Forged;
    const std::size_t dot2 = token.find('.', 3);
    if (dot2 == std::string::npos) return Check::Forged;
    const std::size_t dot3 = token.find('.', dot2 + 1);
    if (dot3 == std::string::npos) return Check::Forged;
    const std::string body = token.substr(0, dot3);
    // Further dots would stay in this part and make it differ from the hex MAC.
    const std::string given = token.substr(dot3 + 1);
    const std::string want = mac(body);
    // The sizes must match first, because CRYPTO_memcmp reads want.size() bytes from both. Its
    // running time does not depend on where the bytes differ, so it gives no hint of how much of a
    // guess was right.
    if (given.size() != want.size() || CRYPTO_memcmp(given.data(), want.data(), want.size()) != 0)
        return Check::Forged;
    const std::string_view player(token.data() + 3, dot2 - 3);
    const std::string_view expiry(token.data() + dot2 + 1, dot3 - dot2 - 1);
    std::int64_t at = 0;
    const auto [end, ec] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), at);
    // from_chars stops at the first character that is not a digit, so the end is compared too:
    // "4600x" is refused and not read as 4600.
    if (ec != std::errc() || end != expiry.data() + expiry.size() || !playerIdShape(player)) return Check::Forged;
    // The claims are filled for an expired token as well, and left untouched for a forged one.
    claims.player = std::string(player);
    claims.expiresAt = at;
    return now < at ? Check::Valid : Check::Expired;
}

std::string sha256Hex(const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, EVP_sha256(), nullptr);
    return hex(out, len);
}

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> b(bytes);
    // RAND_bytes returns 1 on success; anything else throws, so predictable bytes are not handed
    // out. The result has two characters per byte: 16 bytes give 32.
    if (RAND_bytes(b.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("no random bytes");
    return hex(b.data(), bytes);
}

}  // namespace srv
