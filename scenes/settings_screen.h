#pragma once

namespace af {

class SceneObject;
namespace kit {
class Scope;
}

// The "SettingsButton" on `canvas` and the "SettingsPanel" it opens.
void addSettingsScreen(kit::Scope& s, SceneObject& canvas);

}  // namespace af
