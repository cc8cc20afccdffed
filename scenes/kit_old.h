#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/body.h"
#include "platform/render/components.h"

// Small builders for the scenes: a named child with a shape, a body with a trigger, a UI
// node laid out in the 1280x720 canvas. They only create and configure; no behaviour.
namespace af::oldkit {

SceneObject& node(Engine& e, const std::string& name, SceneObject* parent = nullptr, Vec3 local = {});

// A child object carrying one shape.
Shape& rect(Engine& e, SceneObject& parent, const std::string& name, Vec2 size, Color c, int order,
            Vec3 local = {});
Shape& circle(Engine& e, SceneObject& parent, const std::string& name, float radius, Color c, int order,
              Vec3 local = {});
Shape& polygon(Engine& e, SceneObject& parent, const std::string& name, std::vector<Vec2> points, Color c,
               int order, Vec3 local = {});
Shape& ring(Engine& e, SceneObject& parent, const std::string& name, float radius, float thickness, Color c,
            int order, Vec3 local = {});
// A regular n-gon, counter-clockwise, first corner at `phaseDeg`.
std::vector<Vec2> ngon(int corners, float radius, float phaseDeg = 0);

// A body that the game drives itself (no gravity), with one trigger.
Body& kinematic(SceneObject& o);
Body& fixed(SceneObject& o);
Collider& triggerBox(SceneObject& o, Vec2 size, Vec2 offset = {});
Collider& triggerCircle(SceneObject& o, float radius);

// ---- UI
struct Anchors {
    Vec2 min{0.5f, 0.5f}, max{0.5f, 0.5f};
};
inline constexpr Anchors kStretch{{0, 0}, {1, 1}};
inline constexpr Anchors kCenter{};
inline constexpr Anchors kTop{{0.5f, 1}, {0.5f, 1}};
inline constexpr Anchors kTopRight{{1, 1}, {1, 1}};

UiRect& uiNode(Engine& e, const std::string& name, SceneObject* parent, Anchors a, Vec2 position, Vec2 size,
               int order = 0);
Text& uiText(Engine& e, const std::string& name, SceneObject* parent, Anchors a, Vec2 position, Vec2 size,
             const std::string& text, float fontSize, Color c, int order = 0);
// A button with a flat background and a centred label.
Button& uiButton(Engine& e, const std::string& name, SceneObject* parent, Anchors a, Vec2 position, Vec2 size,
                 const std::string& label, float fontSize, int order = 0);

}  // namespace af::oldkit
