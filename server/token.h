#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace srv {

// Session tokens: "v1.PLAYER.EXPIRY.MAC", the MAC an HMAC-SHA256 of the rest under the
// server's secret. Any server with the same secret accepts them: none keeps sessions.
class Tokens {
public:
    struct Claims {
        std::string player;
        std::int64_t expiresAt = 0;  // unix seconds
    };
    enum class Check { Valid, Expired, Forged };

    Tokens(std::string secret, std::int64_t lifetimeSeconds);
    std::string issue(const std::string& player, std::int64_t now) const;
    Check check(const std::string& token, std::int64_t now, Claims& claims) const;
    std::int64_t lifetime() const { return lifetime_; }

private:
    std::string mac(const std::string& body) const;
    std::string secret_;
    std::int64_t lifetime_;
};

// Lower-case hex of a SHA-256, and random bytes as hex, from OpenSSL.
std::string sha256Hex(const std::string& data);
std::string randomHex(std::size_t bytes);

}  // namespace srv
