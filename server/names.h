#pragma once
#include <string>

namespace srv {

// A display name: 3 to 20 characters (code points) of letters (Latin or Cyrillic), digits,
// space, '_', '-' and '.', not starting or ending with a space. Returns the reason it is
// refused, or empty when it is fine.
std::string displayNameProblem(const std::string& utf8);

// A board, achievement or report identifier: 1 to 64 of [A-Za-z0-9_.-].
bool validId(const std::string& id);

}  // namespace srv
