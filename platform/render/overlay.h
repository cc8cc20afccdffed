#pragma once
#include <string>

#include "platform/core/engine.h"
#include "platform/render/components.h"

// The platform's own full-screen screens (advertisements, the leaderboard, toasts): UI
// objects drawn over every scene, kept alive across scene loads.
namespace af::overlay {

inline constexpr int kOrder = 1000;

// A root UI object laid out in the canvas; kept alive across scene loads.
UiRect& root(Engine& e, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size,
             int order = kOrder);
UiRect& child(Engine& e, const std::string& name, SceneObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
              int order = 0);
Text& text(Engine& e, const std::string& name, SceneObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
           const std::string& s, float fontSize, Color c, TextAlign align = TextAlign::Center);
Button& button(Engine& e, const std::string& name, SceneObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& label, float fontSize);

// Sets a text only when it differs, so that an unchanged frame builds nothing.
inline void setText(Text& t, const std::string& s) {
    if (t.text != s) t.text = s;
}

}  // namespace af::overlay
