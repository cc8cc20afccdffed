// The server's pieces that need no store: tokens, names and identifiers, base64.
#include <gtest/gtest.h>

#include "platform/core/base64.h"
#include "server/api.h"
#include "server/names.h"
#include "server/token.h"

namespace srv {
using af::base64Decode;
using af::base64Encode;

namespace {

// Forty bytes, above the 32 that the constructor asks for.
const std::string kSecret(40, 's');

// Issued at 1000 with a lifetime of 3600, the token expires at 4600. Second 4599 is the last valid
// one, because check() wants now to be less than the expiry.
TEST(Tokens, IssuedTokensCheckUntilTheyExpire) {
    Tokens t(kSecret, 3600);
    const std::string token = t.issue("0123abcd", 1000);
    Tokens::Claims c;
    EXPECT_EQ(t.check(token, 1000, c), Tokens::Check::Valid);
    EXPECT_EQ(c.player, "0123abcd");
    EXPECT_EQ(c.expiresAt, 4600);
    EXPECT_EQ(t.check(token, 4599, c), Tokens::Check::Valid);
    EXPECT_EQ(t.check(token, 4600, c), Tokens::Check::Expired);
    // Another server with the same secret accepts it; one with another secret does not.
    EXPECT_EQ(Tokens(kSecret, 60).check(token, 1000, c), Tokens::Check::Valid);
    EXPECT_EQ(Tokens(std::string(40, 't'), 3600).check(token, 1000, c), Tokens::Check::Forged);
}

TEST(Tokens, AlteredTokensAreForged) {
    Tokens t(kSecret, 3600);
    const std::string token = t.issue("0123abcd", 1000);
    std::string longer = token;
    longer.replace(token.find(".4600."), 6, ".9999.");  // a later expiry, same MAC
    std::string otherPlayer = token;
    // Index 3 is the first character of the player, right after "v1.". The 9 is still a hex digit,
    // so it is the MAC that refuses the token and not the shape of the id.
    otherPlayer[3] = '9';
    std::string badMac = token;
    // Picks a digit that surely differs from the one in place, whatever the MAC ends in.
    badMac.back() = badMac.back() == '0' ? '1' : '0';
    Tokens::Claims c;
    // The rest of the list fails at different points: the empty string and "v2" at the prefix,
    // "v1." at the missing second dot, the shortened token at the MAC length, and the ZZ player at
    // the MAC, which was made for another body.
    for (const std::string& forged :
         {longer, otherPlayer, badMac, std::string(), std::string("v1."), token.substr(0, token.size() - 1),
          std::string("v1.ZZ.4600.") + token.substr(token.rfind('.') + 1), "v2" + token.substr(2)})
        EXPECT_EQ(t.check(forged, 1000, c), Tokens::Check::Forged) << forged;
}

// One byte below the minimum, to pin the boundary.
TEST(Tokens, ShortSecretsAreRefused) { EXPECT_THROW(Tokens(std::string(31, 'x'), 60), std::invalid_argument); }

// Each row gives a name and whether it should pass; only the presence of a reason is checked, not
// its wording. The rows sit on both sides of the limits: 2 and 3 characters, 20 and 21.
TEST(DisplayNames, LengthAndCharacters) {
    struct Case {
        const char* name;
        bool fine;
    } cases[] = {
        {"Ziku", true},
        {"abc", true},
        {"ab", false},
        {"twenty_characters_ok", true},
        {"twenty_one_characters", false},
        {"Игрок-7", true},          // Cyrillic counts as one character each
        {"Ёжик ёлка", true},
        {"ИгрокИгрокИгрокИгрок", true},  // 20 Cyrillic letters: 40 bytes
        {" lead", false},
        {"trail ", false},
        {"a<script>", false},
        {"x'; DROP TABLE", false},
        {"tab\there", false},
        {"\xC0\xAF\x61\x62", false},  // an overlong '/'
        {"ab\xE2\x82", false},        // a cut sequence
        {"emoji\xF0\x9F\x98\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(displayNameProblem(c.name).empty(), c.fine) << c.name;
}

// Covers both ends of the length range, 64 accepted against 65 and 0 refused, and characters that
// would have a meaning of their own in a URL path.
TEST(Identifiers, Shape) {
    EXPECT_TRUE(validId("arc_TEMP0"));
    EXPECT_TRUE(validId("A11"));
    EXPECT_TRUE(validId(std::string(64, 'a')));
    EXPECT_FALSE(validId(std::string(65, 'a')));
    EXPECT_FALSE(validId(""));
    EXPECT_FALSE(validId("a/b"));
    EXPECT_FALSE(validId("a b"));
    EXPECT_FALSE(validId("a%20"));
}

TEST(Base64, RoundTripsAndRefusesJunk) {
    // The lengths 0 to 3 go through each padding case. The last string is given its length of 10
    // because it starts with a zero byte, where a C string would end.
    for (const std::string& s : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                std::string("\0\xff\x10 binary", 10)}) {
        // Starts false, so the expectation below holds only if the decoder reports success itself.
        bool ok = false;
        EXPECT_EQ(base64Decode(base64Encode(s), ok), s);
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    EXPECT_EQ(base64Encode("hello"), "aGVsbG8=");
    // In order: padding left out, a character outside the alphabet, too much padding, and padding
    // in the middle.
    for (const char* junk : {"aGVsbG8", "aGV$bG8=", "a===", "aG=sbG8="}) {
        base64Decode(junk, ok);
        EXPECT_FALSE(ok) << junk;
    }
}

}  // namespace
}  // namespace srv
