#pragma once
#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace af {

// Where a later start resumes when the scene the save records is one this build lacks
// (a save from another version, or edited by hand), or none: a start must never be left
// on a screen with nowhere to go.
namespace resume {

inline constexpr const char* kMap = "MainMenu";
inline constexpr const char* kFirstArc = "arc_TEMP0";

// The map once the player has it (bought as a room), else the first arc.
std::string fallbackScene();

// `recorded` when the engine has such a scene; otherwise `fallback`, with a log line that
// names the `key` the scene was read from (nothing is logged for an empty record when
// `quietWhenEmpty`).
std::string sceneOr(const Engine& engine, const std::string& recorded, const std::string& fallback,
                    std::string_view key, bool quietWhenEmpty = false);

}  // namespace resume
}  // namespace af
