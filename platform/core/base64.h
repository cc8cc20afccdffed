#pragma once
#include <string>

namespace af {

// Standard base64 with padding, as recordings travel between the game and its server.
std::string base64Encode(const std::string& in);
// Strict: anything but whole, padded base64 sets `ok` false and gives an empty string.
std::string base64Decode(const std::string& in, bool& ok);

}  // namespace af
